// The model's toolkit B-rep and the operations that change model and cache
// together.

#include "brepservices/models/RkBrepModelKit.h"

#include <cmath>
#include <memory>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkTransformation3d.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

// Toolkit calls answer 1000 for success while the model's own methods answer 0, so a toolkit
// status has to be compared with this constant and never tested against zero.
constexpr std::uint32_t kKitSuccess = 1000;

// The first face surface that derives from the B-spline class without being
// a plain B-spline or a plane gets a plain B-spline copy, which the
// toolkit's transform scales like any other; the walk stops there.
void ReplaceFirstDerivedBSpline(IwBrep& brep) {
    // Changes the B-rep in place and reports nothing: when the copy can't be made, the face keeps
    // its surface and the caller goes on to the transform.
    const IwTA<IwFace*>& faces = brep.GetFaces();
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
        IwSurface* const surface = faces[i]->GetSurface();
        // IsKindOf also accepts derived classes, so the exact type id is compared next to tell a
        // plain B-spline or a plane from the other derived kinds.
        if (surface == nullptr || !surface->IsKindOf(IwBSplineSurface::kTypeId)) continue;
        const std::uint32_t type = surface->GetTypeId();
        if (type == IwBSplineSurface::kTypeId || type == IwPlane::kTypeId) continue;
        IwBSplineSurfaceDefinition definition;
        IwBSplineSurface* copy = nullptr;
        if (static_cast<const IwBSplineSurface*>(surface)->GetDefinition(definition) != kKitSuccess ||
            IwBSplineSurface::CreateFromKnots(surface->GetContext(), definition, copy) != kKitSuccess ||
            copy == nullptr) {
            return;
        }
        // The definition is rebuilt from knots, so the copy takes over the UV domain the old
        // surface had; otherwise the face could end up on a wider domain. No face holds the copy
        // yet, which is why a failure destroys it here.
        if (copy->RestrictDomain(surface->GetUVDomain()) != kKitSuccess) {
            copy->Destroy(1);
            return;
        }
        // SetSurface hands back the surface it replaces, and that one is destroyed at once.
        DestroyIwObject(faces[i]->SetSurface(copy));
        return;
    }
}

// Every face, edge and vertex tolerance and the B-rep's own follow a scaling
// of the geometry by g, as they do when the library data is scaled.
void ScaleKitTolerances(IwBrep& brep, double g) {
    // Must run once per successful transform, because the factor is multiplied onto the stored
    // values: with g = 25.4 a tolerance of 0.01 becomes 0.254, and a second run would scale it
    // again.
    const IwTA<IwVertex*>& vertices = brep.GetVertices();
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i)
        vertices[i]->SetTolerance(vertices[i]->GetTolerance() * g, false);
    const IwTA<IwEdge*>& edges = brep.GetEdges();
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) edges[i]->SetTolerance(edges[i]->GetTolerance() * g, false);
    const IwTA<IwFace*>& faces = brep.GetFaces();
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) faces[i]->SetTolerance(faces[i]->GetTolerance() * g);
    brep.SetTolerance(brep.GetTolerance() * g);
}

// New B-rep data rebuilt from the cache in a context made from the model's:
// null when any step fails.
RkgCountedPtr<RkBrepData> RebuildFromKit(const RkBrepData& data, const IwBrep& brep, double g) {
    // The model's own data and context are only read here, so a null result leaves the caller free
    // to scale the old data instead.
    RkgCountedPtr<RkTopoContext> context;
    if (RkTopoContext::CreateTopoContext(data.TopoContext(), context) != 0 || !context) return {};
    context->SetBehaviourBit0(true);
    context->SetBehaviourBit3(true);
    // Granularity, tolerance and smallest face thickness are lengths and grow with the geometry:
    // for g = 1000 a granularity of 1e-6 becomes 1e-3.
    context->SetContextParameters(context->StoredGranularity() * g, context->GetTolerance() * g,
                                  context->StoredSmallestFaceThickness() * g, 1.0);
    RkBrepData* made = nullptr;
    if (RkBrepData::CreateEmpty(context.GetPointer(), context->Behaviour(), made) != 0 || made == nullptr) return {};
    // The counted pointer takes the new data before the topology is built, so a failed build
    // releases it on return.
    RkgCountedPtr<RkBrepData> rebuilt(made);
    if (BuildTopologyFromIwBrep(rebuilt.GetPointer(), &brep, 0) != 0) return {};
    return rebuilt;
}

// The placement with its origin taken from model units into the data's.
RkgAxis2Placement InDataUnits(const RkgAxis2Placement& placement, double c) {
    // Only the origin is a length, so the directions stay as they are. With c = 25.4 an origin of
    // (254, 0, 0) becomes (10, 0, 0); c = 0 is left out because it can't divide.
    RkgAxis2Placement copy = placement;
    if (c != 1.0 && c != 0.0) {
        const Point3& o = placement.GetOrigin();
        copy.SetFrame(Point3(o.x / c, o.y / c, o.z / c), placement.GetXDirection(), placement.GetYDirection(),
                      placement.GetZDirection());
    }
    return copy;
}

}  // namespace

// The model takes ownership of the B-rep and notes which data it belongs to. Call it after the
// data has been set, since the current data pointer is what gets recorded; passing the B-rep
// already held only renews that record.
void RkBrepModel::SetCachedIwBrep(IwBrep* brep) noexcept {
    if (brep != iwBrep) DropIwBrep();
    iwBrep = brep;
    iwBrepData = brepData.GetPointer();
}

// Both fields are cleared before the object is destroyed, so the model never points at a B-rep
// that is being torn down.
void RkBrepModel::DropIwBrep() noexcept {
    IwBrep* const old = iwBrep;
    iwBrep = nullptr;
    iwBrepData = nullptr;
    DestroyIwObject(old);
}

// A model without data answers false, so true means that data exists and holds no 3D curve.
bool RkBrepModel::HasNo3dCurves() const { return brepData && !brepData->HasSomeCurve3d(); }

// A matching cache is returned as it is, so force and second have an effect only when the B-rep
// has to be built.
std::int32_t EnsureIwBrep(RkBrepModel& model, std::uint8_t force, RkBrepData* second) {
    if (model.CachedIwBrep() != nullptr) return 0;
    // A cache left from data replaced through the holder matches nothing.
    model.DropIwBrep();
    RkBrepData& data = palvex::detail::NonNull(model.GetBrepData());
    if (!data.IsBehaviourBit0Set()) (void)data.TessellateFaces();
    IwBrep* made = nullptr;
    const std::int32_t status = ConvertBrepDataToIwBrep(&data, data.IsBehaviourBit2Set(), &made, force != 0, second);
    if (status == 0) model.SetCachedIwBrep(made);
    return status;
}

// With detach the model forgets the B-rep without destroying it: the caller then owns it, and the
// next request builds a new one. Without detach the pointer stays the model's and is lost with the
// next change that drops the cache.
std::uint32_t RkBrepModel::GetIwBrep(std::uint8_t detach, std::uint8_t force, IwBrep*& out, RkBrepData* second) {
    out = nullptr;
    const std::int32_t status = EnsureIwBrep(*this, force, second);
    if (status != 0) return static_cast<std::uint32_t>(status);
    out = iwBrep;
    if (detach != 0) {
        iwBrep = nullptr;
        iwBrepData = nullptr;
    }
    return 0;
}

std::uint32_t RkBrepModel::Scale(const double* factor) {
    if (factor == nullptr || !brepData) return 200;
    // The scale stored on the model is worked into the geometry along with the factor, and then
    // reset to 1. A stored scale of 2 and a factor of 3 scale the geometry by 6; a factor of 1
    // still applies the stored scale.
    const double g = CurrentScale() * *factor;
    // A NaN fails this comparison and so reaches the finite check below.
    if (std::fabs(g - 1.0) < 1e-12) return 0;
    // The data refuses these (20); the kit would take a negative one as a
    // point reflection.
    if (!std::isfinite(g) || g <= 0.0) return 20;
    if (CachedIwBrep() == nullptr) DropIwBrep();
    if (iwBrep != nullptr) {
        ReplaceFirstDerivedBSpline(*iwBrep);
        const IwVector3d vector{g, g, g};
        if (iwBrep->Transform(IwAxis2Placement(), &vector) != kKitSuccess) {
            // The kit may have moved part of the B-rep before it refused:
            // what is left matches nothing, and the data alone is scaled.
            DropIwBrep();
        } else {
            ScaleKitTolerances(*iwBrep, g);
            const RkgCountedPtr<RkBrepData> rebuilt = RebuildFromKit(*brepData, *iwBrep, g);
            if (!rebuilt) {
                DropIwBrep();
            } else {
                // The cache is taken out of the model while the data is replaced, so that the
                // replacement can't drop the B-rep the new data was just rebuilt from. Setting it
                // back afterwards ties it to the new data.
                IwBrep* const kept = iwBrep;
                iwBrep = nullptr;
                (void)SetBrepData(rebuilt);
                SetCachedIwBrep(kept);
                (void)SetScale(1.0);
                return 0;
            }
        }
    }
    // Reached without a cache, or after the toolkit route gave up and dropped it. That route works
    // on separate data, so brepData is still unscaled here and g is applied just once.
    const std::uint32_t status = brepData->Scale(g);
    if (status != 0) return status;
    (void)SetScale(1.0);
    return 0;
}

// The cached B-rep was made from the geometry before the change, so success drops it and the next
// request rebuilds it; with any other status the cache stays.
std::uint32_t RkBrepModel::UnshareGeometry() {
    if (!brepData) return 200;
    const std::int32_t status = brepData->UnshareGeometry(true, true);
    if (status == 0) DropIwBrep();
    return static_cast<std::uint32_t>(status);
}

std::uint32_t RkBrepModel::UnitizeUVDomains() {
    if (!brepData) return 200;
    RkTopoContext& context = palvex::detail::NonNull(brepData->TopoContext().GetPointer());
    const std::int32_t status = RkTopoTools::UnitizeUVDomains(context, nullptr);
    if (status == 0) DropIwBrep();
    return static_cast<std::uint32_t>(status);
}

std::uint32_t RkBrepModel::AlignPeriodicUVCurves() {
    if (!brepData) return 200;
    // 7 means the loops were shifted: the cache is dropped and the caller gets 0. A plain 0 means
    // nothing moved, so the cache still matches and is kept.
    const std::int32_t status = RkBrepHealer::ComputeUVLoopShifts(*brepData);
    if (status == 7) {
        DropIwBrep();
        return 0;
    }
    return static_cast<std::uint32_t>(status);
}

std::uint32_t RkBrepModel::ComputeUVCurves() {
    RkBrepData& data = palvex::detail::NonNull(brepData.GetPointer());
    // Without 3D curves the answer is 0 with no computation, and the cache is kept.
    if (HasNo3dCurves()) return 0;
    const std::int32_t status = data.ComputeUVCurves(0);
    if (status == 0) DropIwBrep();
    return static_cast<std::uint32_t>(status);
}

std::uint32_t RkBrepModel::UpdateUVDomain() {
    if (!brepData) return 200;
    RkTopoContext& context = palvex::detail::NonNull(brepData->TopoContext().GetPointer());
    const std::int32_t status = RkTopoTools::UpdateUVDomain(context, brepData.GetPointer(), 0);
    if (status == 0) DropIwBrep();
    return static_cast<std::uint32_t>(status);
}

namespace {

// The comparison is exact on purpose: a tolerance change however small makes the cached B-rep
// outdated.
bool SameTolerances(const RkToleranceStatistics& a, const RkToleranceStatistics& b) {
    return a.count == b.count && a.minimum == b.minimum && a.maximum == b.maximum && a.sum == b.sum;
}

}  // namespace

std::uint32_t RkBrepModel::UpdateTolerances(std::uint8_t adjust, std::uint8_t update) {
    if (!brepData) return 200;
    // Vertices widened to the curve ends of their coedges (7 when one grew),
    // then the item tolerances gathered against the body's and, with update,
    // applied. The update answers 0 also when it changed tolerances, so the
    // change is read from the tolerances before and after it.
    const std::int32_t adjusted = adjust != 0 ? brepData->AdjustCoEdgeTolerances() : 0;
    const double body = brepData->GetTolerance();
    RkToleranceStatistics before;
    std::int32_t updated = brepData->UpdateTolerances(update != 0, &before);
    // With both flags zero the call only gathers, so its status goes back unchanged and the cache
    // is kept.
    if (adjust == 0 && update == 0) return static_cast<std::uint32_t>(updated);
    if (updated == 0 && update != 0) {
        // This second call passes false, so it measures without applying anything. If the largest
        // tolerance went from 0.01 to 0.02, the maximum and the sum differ and the result becomes
        // 7.
        RkToleranceStatistics after;
        if (brepData->UpdateTolerances(false, &after) != 0 || brepData->GetTolerance() != body ||
            !SameTolerances(before, after))
            updated = 7;
    }
    if (adjusted == 0 && updated == 0) return 0;
    // The toolkit B-rep carries face, edge and vertex tolerances of its own, which no longer agree
    // with the data.
    DropIwBrep();
    return 7;
}

// The mirroring is a separate first step, a flip of z about the default placement: (1, 2, 3)
// becomes (1, 2, -3) before scale and placement apply. If the second step fails, the B-rep is
// already flipped, so after -1 it must not be used further.
std::int32_t TransformIwBrep(IwBrep& brep, const RkCartesianTransformation3d& transformation, double /*tolerance*/) {
    if (transformation.IsMirrored()) {
        const IwVector3d flip{1.0, 1.0, -1.0};
        if (brep.Transform(IwAxis2Placement(), &flip) != kKitSuccess) return -1;
    }
    IwAxis2Placement placement;
    KitAxis2PlacementFromRkg(placement, *transformation.AxisPlacement());
    const double* const factors = transformation.Scale();
    const IwVector3d vector{factors[0], factors[1], factors[2]};
    const std::uint32_t status = brep.Transform(placement, transformation.IsScaled() ? &vector : nullptr);
    return status == kKitSuccess ? 0 : -1;
}

// A null scale counts as 1. The data is transformed directly, and the cache is dropped only once
// that has succeeded.
std::int32_t TransformModelByPlacement(RkBrepModel& model, const RkgAxis2Placement& placement, const double* scale) {
    RkBrepData* const data = model.GetBrepData();
    if (data == nullptr) return 200;
    const RkgAxis2Placement copy = InDataUnits(placement, model.CurrentScale());
    const std::uint32_t status = data->Transform(copy, scale != nullptr ? *scale : 1.0);
    if (status == 0) model.DropIwBrep();
    return static_cast<std::int32_t>(status);
}

std::int32_t TransformModelThroughKit(RkBrepModel& model, const RkCartesianTransformation3d& transformation) {
    // Rigid motions and uniform scales can be applied to the data itself; only mirrored or
    // unevenly scaled ones need the toolkit and the topology rebuild below.
    if (!transformation.IsMirrored() && !transformation.IsNonUniformScale()) {
        double uniform = 1.0;
        (void)transformation.GetUniformScale(uniform);
        return TransformModelByPlacement(model, *transformation.AxisPlacement(), &uniform);
    }
    if (model.GetBrepData() == nullptr) return 200;
    RkgCountedPtr<RkBrepModel> converted;
    RkBrepModel* work = &model;
    // The conversion goes into a second model, so the caller's model keeps its data until the last
    // step has succeeded.
    if (model.HasOtherGeometryKinds()) {
        RkConversionParameters parameters;
        parameters.computeUVCurves = 1;
        RkBrepModel* made = nullptr;
        const std::uint32_t status = model.CreateConverted(parameters, made);
        // Held before the status is tested, so a model returned along with a failure is released
        // too.
        converted = made;
        if (status != 0) return static_cast<std::int32_t>(status);
        if (made == nullptr) return 200;
        work = made;
    }
    const std::int32_t ensured = EnsureIwBrep(*work, 0, nullptr);
    if (ensured != 0) return ensured;
    const IwBrep& cache = palvex::detail::NonNull(work->CachedIwBrep());
    // The transform runs on a copy: if it or the rebuild fails, the cached B-rep is untouched and
    // still matches its data.
    KitBrepHolder copy(IwBrep::Create(cache.GetContext(), cache));
    if (!copy) return -1;
    double signedScale[3];
    transformation.GetScaleVector(signedScale);
    const IwVector3d vector{signedScale[0], signedScale[1], signedScale[2]};
    // The copy is in the data's units: the placement's origin is brought
    // there as the placement transformation does.
    IwAxis2Placement placement;
    KitAxis2PlacementFromRkg(placement, InDataUnits(*transformation.AxisPlacement(), model.CurrentScale()));
    const std::uint32_t kit = copy->Transform(placement, &vector);
    if (kit != kKitSuccess) {
        ReportKitStatus(kit, "__FILE__", 588, nullptr);
        return -1;
    }
    RkgCountedPtr<RkTopoContext> context;
    const std::int32_t created = RkTopoContext::CreateTopoContext(model.GetBrepData()->TopoContext(), context);
    if (created != 0) return created;
    if (!context) return 200;
    context->SetBehaviourBit0(true);
    RkBrepData* rebuilt = nullptr;
    const std::int32_t built = CreateBrepDataFromIwBrep(copy.get(), context.GetPointer(), &rebuilt);
    if (built != 0) return built;
    (void)model.SetBrepData(RkgCountedPtr<RkBrepData>(rebuilt));
    // Comes after SetBrepData because the cache is recorded against the data current at this
    // moment. The release passes the transformed copy from the holder to the model.
    model.SetCachedIwBrep(copy.release());
    return 0;
}

// Works on a model made from the single face. On 0 the caller owns the B-rep in out; on any
// failure the answer is -1 and out is null.
std::int32_t MakeFaceIwBrep(const RkBrepModel& model, std::int32_t index, IwBrep*& out, std::uint8_t convert,
                            const RkConversionParameters& parameters) {
    out = nullptr;
    if (index < 0) return -1;
    RkgCountedPtr<RkNewPureFace> face;
    model.GetFace(face, index);
    if (!face) return -1;
    RkBrepModel* made = nullptr;
    if (CreateFromPureBrep(*face, made) != 0 || made == nullptr) return -1;
    const RkgCountedPtr<RkBrepModel> single(made);
    (void)single->UpdateUVDomain();
    RkgCountedPtr<RkBrepModel> work = single;
    if (convert != 0 || single->HasOtherGeometryKinds()) {
        // Only the tolerance, the two scales, the type tables and the approximation modes come
        // from the caller. The passes are fixed here, so the caller's own pass flags have no
        // effect on a single face.
        RkConversionParameters own;
        own.continueOnKitFailure = 0;
        own.approximationFlag1 = 0;
        own.approximationFlag2 = 0;
        own.updateUVDomains = 1;
        own.createUVCurves = 1;
        own.rebuildThroughKitIfFlagged = 1;
        own.repairUVCurvesThroughKit = 0;
        own.computeUVCurves = 0;
        own.forceParametrisation = 1;
        own.tolerance = parameters.tolerance;
        own.unitScale = parameters.unitScale;
        own.targetScale = parameters.targetScale;
        own.typeTable1 = parameters.typeTable1;
        own.typeTable2 = parameters.typeTable2;
        own.approximationMode1 = parameters.approximationMode1;
        own.approximationMode2 = parameters.approximationMode2;
        RkBrepModel* converted = nullptr;
        const std::uint32_t status = single->CreateConverted(own, converted);
        const RkgCountedPtr<RkBrepModel> held(converted);
        if (status != 0 || converted == nullptr) return -1;
        work = held;
    } else {
        // A factor of 1 is no empty call: it works the stored scale into the geometry, so a stored
        // 25.4 enlarges the face by 25.4 and leaves a scale of 1.
        const double one = 1.0;
        (void)single->Scale(&one);
    }
    // Detached, because the temporary model is released on return and must not take the B-rep with
    // it. The pointer alone decides between success and -1.
    IwBrep* brep = nullptr;
    (void)work->GetIwBrep(1, 0, brep, nullptr);
    out = brep;
    return out != nullptr ? 0 : -1;
}
