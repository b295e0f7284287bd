/*
 * Ties shared B-rep data to a representation item and keeps one reference object per face, by
 * index, for callers that address faces. SetBrepData is the central step: it moves the data's
 * owner link to this model, drops the cache made from the old data and rebuilds the face
 * references, and construction from data and conversion both go through it. Shape questions are
 * answered from the source type first and from the topology when that names no shape. Boxes and
 * tolerances read from the data are multiplied by its scale. The plane class at the end reuses all
 * this for data holding a single planar surface and opts out of conversion.
 */
#include "geometry/RkBrepModel.h"

#include <algorithm>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkNewPureFace.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkStepProtectedInMemory.h"

namespace {

constexpr std::uint32_t kBrepModelPRCType = 232;
// Serves two purposes: as a face count it asks for all faces of the data, and as a status it says
// that no source type could be derived.
constexpr std::uint32_t kNotBuilt = 0xFFFFFFFF;

constexpr std::uint32_t kManifoldSolidSource = 1000026;
constexpr std::uint32_t kShellModelSource = 1000028;
constexpr std::uint32_t kPlaneSource = 1000055;
constexpr std::uint32_t kUntrimmedSurfaceSource = 1000057;
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;
constexpr std::uint32_t kCsgSolidSource = 1000105;
constexpr std::uint32_t kFeatureBasedSolidSource = 1000200;

constexpr std::uint32_t kPlanePRCType = 235;
// The context behaviour of one-face data on a surface other than a B-spline.
constexpr std::uint8_t kOtherSurfaceBehaviour = 8;

// The shape class a source type names, or -1 when it names none.
std::int32_t KindOfSource(std::uint32_t sourceType) {
    // The two solid sources kCsgSolidSource and kFeatureBasedSolidSource fall to the default, so
    // GetModelKind classifies such models by their topology.
    switch (sourceType) {
        case kManifoldSolidSource:
            return RkBrepModel::kSolidKind;
        case kShellModelSource:
            return RkBrepModel::kShellKind;
        case kPlaneSource:
        case kUntrimmedSurfaceSource:
            return RkBrepModel::kUntrimmedSurfaceKind;
        case kTrimmedSurfaceSource:
            return RkBrepModel::kTrimmedSurfaceKind;
        default:
            return RkBrepModel::kUnknownKind;
    }
}

// The first connex decides, through its first shell only.
bool IsClosedSolid(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.Connexes();
    if (connexes.size == 0) {
        return false;
    }
    const RkConnex& first = palvex::detail::NonNull(connexes[0].Get());
    return first.Shells().size != 0 && first.Shells()[0].Get()->IsClosed();
}

}  // namespace

RkBrepModel::RkBrepModel() noexcept = default;

// The copy shares the B-rep data but does not become its owner; the owner link stays with
// whichever model held it. The face references are built anew because each one points back to its
// model.
RkBrepModel::RkBrepModel(const RkBrepModel& other)
    : RkRepresentationItem(other), brepData(other.brepData), sourceType(other.sourceType) {
    BuildFaceReferences(0xFFFFFFFF);
}

// The data is counted and may outlive the model, so its link back here has to be cleared before
// the members are released.
RkBrepModel::~RkBrepModel() {
    DropIwBrep();
    LetGoOfBrepData();
}

void RkBrepModel::LetGoOfBrepData() noexcept {
    // The owner test matters when several models share the data: a copy that goes away must not
    // cut the link to the model that still owns it.
    if (brepData && brepData->GetOwner() == this) {
        brepData->SetOwner(nullptr);
    }
}

// On success the caller receives the one reference given up by Detach(). On failure out stays
// null, and the counted pointer releases the half-made model. Null data gives 200.
std::uint32_t RkBrepModel::CreateFromBrepData(RkBrepData* data, std::uint32_t sourceType, RkBrepModel*& out) {
    out = nullptr;
    if (data == nullptr) {
        return 200;
    }
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
    const std::uint32_t status = model->SetBrepData(RkgCountedPtr<RkBrepData>(data));
    if (status != 0) {
        return status;
    }
    model->sourceType = sourceType;
    model->BuildFaceReferences(0xFFFFFFFF);
    out = model.Detach();
    return 0;
}

RKG_DEFINE_KIND(RkBrepModel, kRkBrepModelType)

std::uint32_t RkBrepModel::GetPRCType() const { return kBrepModelPRCType; }

// Replaces the contents of the list, unlike CollectGeometries, which appends to it. The pointer is
// added as a plain one, without a reference of its own.
std::uint32_t RkBrepModel::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    models.Clear();
    models.Append(this);
    return 0;
}

// Prefers the stored tessellation's box and falls back to the B-rep data when there is none or its
// evaluation fails. The tessellation's box is returned as it is, whereas the B-rep box is
// multiplied by the scale: a corner at 2.0 with scale 10 comes out as 20.0. The array box is
// written only on success.
std::uint32_t RkBrepModel::ComputeBoundingBox(double box[6], std::uint8_t flag) {
    Box3 computed;
    if (GetStoredTessellation() && GetStoredTessellation()->EvaluateBox(&computed, nullptr) == 0) {
        const double corners[6] = {computed.min.x, computed.min.y, computed.min.z,
                                   computed.max.x, computed.max.y, computed.max.z};
        std::copy(corners, corners + 6, box);
        return 0;
    }
    if (!brepData) {
        return 200;
    }
    const std::int32_t status = brepData->ComputeBoundingBox(computed, flag, nullptr);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    const double scale = brepData->GetScale();
    const double corners[6] = {computed.min.x, computed.min.y, computed.min.z,
                               computed.max.x, computed.max.y, computed.max.z};
    for (std::uint32_t i = 0; i < 6; ++i) {
        box[i] = scale == 1.0 ? corners[i] : corners[i] * scale;
    }
    return 0;
}

bool RkBrepModel::IsEmpty() const { return !brepData || brepData->IsEmpty(); }

RKG_DEFINE_CLONE(RkBrepModel, RkRepresentationItem)

RkRepresentationItem* RkBrepModel::ShallowCopy() const { return new RkBrepModel(*this); }

std::uint32_t RkBrepModel::SetBaseTessData(RkBaseTessData* tessellation) {
    return palvex::detail::OfferBaseTessData(baseTessellation, tessellation, kRk3DTessDataType,
                                             static_cast<bool>(GetStoredTessellation()));
}

std::uint32_t RkBrepModel::RemoveBaseTessData() {
    return palvex::detail::ReleaseBaseTessData(baseTessellation, static_cast<bool>(GetStoredTessellation()));
}

RkBaseTessData* RkBrepModel::BaseTessData() const { return baseTessellation.GetPointer(); }

double RkBrepModel::CurrentScale() const { return brepData ? brepData->GetScale() : 1.0; }

// The data's tolerance is brought to the same scaled units as the box; a model without data gives
// 0.
double RkBrepModel::GetTolerance() const { return brepData ? brepData->GetTolerance() * CurrentScale() : 0.0; }

// Passing the data already held skips the clean-up and the rebuilding but still makes this model
// the owner, which lets a copy take over data it shares. Null is accepted and leaves the model
// without data or face references.
std::uint32_t RkBrepModel::SetBrepData(const RkgCountedPtr<RkBrepData>& data) {
    const bool replaced = brepData.GetPointer() != data.GetPointer();
    if (replaced) {
        // The cache was made from the data let go of.
        DropIwBrep();
        // This must come before the assignment below, since it clears the owner link through the
        // brepData member, which still names the old data here.
        LetGoOfBrepData();
    }
    brepData = data;
    if (brepData) {
        brepData->SetOwner(this);
    }
    // References built over other data would index the wrong faces.
    if (replaced) {
        // Cleared here and not left to the builder, which returns early without data and would
        // keep the old references.
        faceReferences.Clear();
        if (brepData) {
            BuildFaceReferences(0xFFFFFFFF);
        }
    }
    return 0;
}

RkgArray<RkgCountedPtr<RkNewPureFace>>* RkBrepModel::FaceReferences() { return &faceReferences; }

// Builds the references on first use if there are none, even though the method is const. A
// negative index or one past the end leaves out null.
void RkBrepModel::GetFace(RkgCountedPtr<RkNewPureFace>& out, std::int32_t index) const {
    out.Release();
    if (faceReferences.size == 0) {
        BuildFaceReferencesOf(0xFFFFFFFF);
    }
    if (index >= 0 && static_cast<std::uint32_t>(index) < faceReferences.size) {
        out = faceReferences.data[index];
    }
}

void RkBrepModel::GetFace(RkgCountedPtr<RkNewPureFace>& out, std::int32_t index) {
    // The cast selects the const overload; without it the call would come back to this method.
    static_cast<const RkBrepModel&>(*this).GetFace(out, index);
}

// Counts the references that exist and does not build them. With none, the count comes from the
// stored tessellation, then from the base tessellation, and is 0 without either.
std::uint32_t RkBrepModel::FaceCount() const {
    if (faceReferences.size != 0) {
        return faceReferences.size;
    }
    if (GetStoredTessellation()) {
        return GetStoredTessellation()->GetFaceCount();
    }
    return baseTessellation ? baseTessellation->GetFaceCount() : 0;
}

void RkBrepModel::BuildFaceReferences(std::uint32_t count) { BuildFaceReferencesOf(count); }

// Const so that GetFace can fill the list on demand. Existing references are thrown away, so
// pointers into the list do not survive a call. A count other than 0xFFFFFFFF is taken as given,
// without comparing it to the data.
void RkBrepModel::BuildFaceReferencesOf(std::uint32_t count) const {
    if (!brepData) {
        return;
    }
    faceReferences.Clear();
    if (count == 0xFFFFFFFF) {
        count = brepData->FaceCount();
    }
    // The references take a model they may change, so the const of this method has to be cast
    // away.
    auto* const owner = const_cast<RkBrepModel*>(this);
    // A lone face gets a reference class that matches its surface; with several faces each gets
    // the plain class, whatever its surface.
    if (count == 1) {
        RkBrepData::FaceList faces;
        brepData->GetFaces(faces, nullptr);
        const RkFace& face = palvex::detail::NonNull(faces.size != 0 ? faces.data[0].GetPointer() : nullptr);
        const RkgSurface* const surface = face.Surface().GetPointer();
        RkNewPureFace* reference = nullptr;
        // This test comes first because it also covers a null surface, which the type test below
        // would dereference.
        if (!IsUsableSurface(surface)) {
            reference = new RkNewPureVoidFace(owner, 0);
        } else if (surface->GetType() == RkgTypePlane) {
            // Both conditions are needed: a plane whose surface is untrimmed but whose face has
            // loops is still treated as trimmed.
            if (face.Loops().size == 0 && surface->IsUntrimmed()) {
                reference = new RkNewPureUntrimmedPlanarFace(owner, 0);
            } else {
                reference = new RkNewPureTrimmedPlanarFace(owner, 0);
            }
        } else {
            reference = new RkNewPureFace(owner, 0);
        }
        faceReferences.Append(RkgCountedPtr<RkNewPureFace>(reference));
        return;
    }
    faceReferences.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        faceReferences.Append(RkgCountedPtr<RkNewPureFace>(new RkNewPureFace(owner, i)));
    }
}

// Only B-splines can fail here, directly or as the basis of an offset surface. The look through an
// offset goes one level deep, so an offset of an offset counts as usable, as does an offset
// without a basis.
bool RkBrepModel::IsUsableSurface(const RkgSurface* surface) {
    if (surface == nullptr) {
        return false;
    }
    if (surface->GetType() == RkgTypeBSplineSurface) {
        return static_cast<const RkgBSplineSurface*>(surface)->IsUsable();
    }
    if (surface->GetType() == RkgTypeOffsetSurface) {
        const RkgSurface* const basis = static_cast<const RkgOffsetSurface*>(surface)->GetBasisSurface();
        if (basis != nullptr && basis->GetType() == RkgTypeBSplineSurface) {
            return static_cast<const RkgBSplineSurface*>(basis)->IsUsable();
        }
    }
    return true;
}

RkgCountedPtr<RkBrepData>* RkBrepModel::BrepData() { return &brepData; }

RkBrepData* RkBrepModel::GetBrepData() const { return brepData.GetPointer(); }

// The source type wins over the topology: data with one face and kShellModelSource is a shell.
// Otherwise a closed first shell makes a solid, two or more faces a shell, and a single face a
// trimmed or untrimmed surface depending on whether it has loops. No data or no faces gives
// kUnknownKind.
std::int32_t RkBrepModel::GetModelKind(RkgCountedPtr<RkBrepData>* data, std::uint32_t sourceType) {
    const std::int32_t named = KindOfSource(sourceType);
    if (named != kUnknownKind) {
        return named;
    }
    if (data == nullptr || !*data) {
        return kUnknownKind;
    }
    RkBrepData& brep = *data->Get();
    if (IsClosedSolid(brep)) {
        return kSolidKind;
    }
    RkBrepData::FaceList faces;
    brep.GetFaces(faces, nullptr);
    if (faces.size >= 2) {
        return kShellKind;
    }
    if (faces.size == 1) {
        return faces[0].Get()->Loops().size != 0 ? kTrimmedSurfaceKind : kUntrimmedSurfaceKind;
    }
    return kUnknownKind;
}

// The kind is worked out again on each call here and in the tests below, so a change of source
// type or data shows at once.
bool RkBrepModel::IsSolid() { return GetModelKind(&brepData, sourceType) == kSolidKind; }

bool RkBrepModel::IsShell() { return GetModelKind(&brepData, sourceType) == kShellKind; }

bool RkBrepModel::IsSurface() {
    const std::int32_t kind = GetModelKind(&brepData, sourceType);
    return kind == kUntrimmedSurfaceKind || kind == kTrimmedSurfaceKind;
}

bool RkBrepModel::IsTrimmedSurface() { return GetModelKind(&brepData, sourceType) == kTrimmedSurfaceKind; }

std::uint32_t RkBrepModel::Write(void* argument) { return CallWriterEntry(kRkBrepModelWriter, this, argument); }

std::uint32_t RkBrepModel::CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) {
    if (brepData) {
        geometries.Append(brepData.GetPointer());
    }
    return 0;
}

std::uint32_t RkBrepModel::SetScale(double scale) {
    return brepData ? static_cast<std::uint32_t>(brepData->SetScale(scale)) : 200;
}

std::uint32_t RkBrepModel::CheckValidity(std::uint8_t markModified) {
    constexpr std::uint8_t kRepair = 0x04;
    if (!brepData) {
        return 200;
    }
    // A repair may reorient or rebuild what the cached toolkit B-rep was
    // made from.
    if (markModified != 0) {
        DropIwBrep();
    }
    // Whatever nonzero value the caller passes, the data receives the same kRepair flag.
    return brepData->CheckValidity(markModified != 0 ? kRepair : 0, nullptr);
}

// Walks the face references and not the data's own list, so the result is empty until they are
// built. Each FaceIndex() must fit the present data, which is why SetBrepData rebuilds them. A
// face without a surface adds a null entry, keeping positions in step with the references.
std::uint32_t RkBrepModel::GetFaceSurfaces(RkgArray<RkgSurface*>& surfaces) {
    surfaces.Clear();
    surfaces.Reserve(faceReferences.size);
    for (std::uint32_t i = 0; i < faceReferences.size; ++i) {
        const RkNewPureFace& reference = palvex::detail::NonNull(faceReferences.data[i].GetPointer());
        const RkFace* const face = palvex::detail::NonNull(brepData.GetPointer()).GetFace(reference.FaceIndex());
        surfaces.Append(palvex::detail::NonNull(face).Surface().GetPointer());
    }
    return 0;
}

// Surfaces are compared by address, so two equal planes held as separate objects do not count as
// common. No faces also gives null.
RkgSurface* RkBrepModel::FindCommonSurface() {
    RkgArray<RkgSurface*> surfaces;
    if (GetFaceSurfaces(surfaces) != 0 || surfaces.size == 0) {
        return nullptr;
    }
    for (std::uint32_t i = 1; i < surfaces.size; ++i) {
        if (surfaces.data[i] != surfaces.data[0]) {
            return nullptr;
        }
    }
    return surfaces.data[0];
}

RkgSurface* RkBrepModel::GetCommonSurface() {
    // The protection object lasts for the whole search, as the faces and surfaces are read through
    // this model.
    const RkStepProtectedInMemory protection(this);
    return FindCommonSurface();
}

// Asks the first face reference only. A model without references counts as unbounded and not
// planar.
bool RkBrepModel::IsUnbounded(std::uint8_t* isPlanar) const {
    std::uint8_t planar = 0;
    const bool unbounded =
        faceReferences.size == 0 || palvex::detail::NonNull(faceReferences.data[0].GetPointer()).IsUntrimmed(&planar);
    if (isPlanar != nullptr) {
        *isPlanar = planar;
    }
    return unbounded;
}

// Finds the first coedge of loop A whose edge also lies in loop B; the edges must be the same
// object. Finding none is still status 0, with both outputs at 0xFFFFFFFF. If both sides name the
// same loop, its first coedge with an edge matches itself. Face and loop indices must be valid, as
// they are used directly.
std::uint32_t RkBrepModel::GetCoEdgesOfCommonEdge(std::uint32_t faceA, std::uint32_t loopA, std::uint32_t faceB,
                                                 std::uint32_t loopB, std::uint32_t& coedgeA,
                                                 std::uint32_t& coedgeB) {
    coedgeA = coedgeB = 0xFFFFFFFF;
    if (!brepData) {
        return 200;
    }
    RkBrepData::FaceList faces;
    brepData->GetFaces(faces, nullptr);
    const auto loopOf = [&](std::uint32_t face, std::uint32_t loop) -> const RkLoop& {
        const RkFace& held = palvex::detail::NonNull(faces[static_cast<std::int32_t>(face)].GetPointer());
        return palvex::detail::NonNull(held.Loops()[static_cast<std::int32_t>(loop)].GetPointer());
    };
    const RkLoop::CoEdgeList& first = loopOf(faceA, loopA).CoEdges();
    const RkLoop::CoEdgeList& second = loopOf(faceB, loopB).CoEdges();
    for (std::uint32_t i = 0; i < first.size; ++i) {
        const RkEdge* const edge = palvex::detail::NonNull(first.data[i].GetPointer()).Edge().GetPointer();
        // Without this test two coedges that both lack an edge would be reported as sharing one.
        if (edge == nullptr) {
            continue;
        }
        for (std::uint32_t j = 0; j < second.size; ++j) {
            if (palvex::detail::NonNull(second.data[j].GetPointer()).Edge().GetPointer() == edge) {
                coedgeA = i;
                coedgeB = j;
                return 0;
            }
        }
    }
    return 0;
}

bool RkBrepModel::HasUVCurves() const { return brepData && brepData->HasUVCurves(); }

bool RkBrepModel::HasCurves3d() const { return brepData && brepData->HasCurves3d(); }

bool RkBrepModel::HasSomeUVCurve() const { return brepData && brepData->HasSomeUVCurve(); }

bool RkBrepModel::HasSomeCurve3d() const { return brepData && brepData->HasSomeCurve3d(); }

bool RkBrepModel::HasOtherGeometryKinds() const { return brepData && brepData->HasOtherGeometryKinds(); }

// Keeps a source type that already names a solid, shell or surface; kPlaneSource is not among them
// and is derived again. For the rest a solid comes first, then the face count decides: three faces
// give kShellModelSource, one face with a loop kTrimmedSurfaceSource. Without faces the old source
// type stays.
std::uint32_t RkBrepModel::DeriveSourceType() {
    switch (sourceType) {
        case kManifoldSolidSource:
        case kShellModelSource:
        case kUntrimmedSurfaceSource:
        case kTrimmedSurfaceSource:
        case kCsgSolidSource:
        case kFeatureBasedSolidSource:
            return 0;
        default:
            break;
    }
    if (!brepData) {
        return 200;
    }
    if (brepData->IsSolid()) {
        sourceType = kManifoldSolidSource;
        return 0;
    }
    RkgArray<RkFace*> faces;
    const std::int32_t status = static_cast<const RkBrepData&>(*brepData).GetFaces(faces, nullptr);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    if (faces.size >= 2) {
        sourceType = kShellModelSource;
    } else if (faces.size == 1) {
        sourceType = palvex::detail::NonNull(faces.data[0]).Loops().size != 0 ? kTrimmedSurfaceSource
                                                                                : kUntrimmedSurfaceSource;
    } else {
        return kNotBuilt;
    }
    return 0;
}

// Swaps this model's data for that of a converted model and moves the matching topology references
// over to it. An empty model is left alone with status 0. Entries that are moved leave the
// references list, while those on other data stay for the caller.
std::uint32_t RkBrepModel::Convert(const RkBrepConversionOptions& options,
                                   RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                                   RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& /*referenceHolders*/) {
    if (IsEmpty()) {
        return 0;
    }
    RkBrepModel* made = nullptr;
    const std::uint32_t status = CreateConverted(options, made);
    // A model handed out despite a failure is not used, but is released.
    const RkgCountedPtr<RkBrepModel> converted(made);
    if (status != 0 || converted.IsNull()) {
        return status;
    }
    // Holding the old data keeps its address from being reused, so the comparison in the loop
    // below can still recognise its references.
    const RkgCountedPtr<RkBrepData> old = brepData;
    const RkgCountedPtr<RkBrepData> replacement = converted->brepData;
    // Ownership of the new data passes to this model here. When the temporary model is destroyed
    // it finds itself no longer the owner and leaves the link alone.
    SetBrepData(replacement);
    // Both tessellations came with the replaced data. The stored one goes first because
    // SetBaseTessData passes on whether one is present.
    SetStoredTessellation(nullptr);
    (void)SetBaseTessData(nullptr);
    const RkgCountedPtr<RkStep> target(replacement.GetPointer());
    // Runs backwards because RemoveAt shifts the later entries down; going forwards would skip the
    // entry after each one removed.
    for (std::uint32_t i = references.size; i-- > 0;) {
        RkReferenceOnTopoItem& reference = palvex::detail::NonNull(references.data[i].GetPointer());
        if (reference.BrepData().GetPointer() == old.GetPointer()) {
            (void)reference.RetargetFaces(target);
            references.RemoveAt(i);
        }
    }
    return 0;
}

// ---- RkPlane

RkPlane::RkPlane() noexcept { SetSourceType(kPlaneSource); }

// A null surface leaves a plane without data, just as the default constructor does. A surface that
// cannot be turned into one-face data raises an assertion.
RkPlane::RkPlane(RkgSurface* plane) {
    SetSourceType(kPlaneSource);
    if (plane == nullptr) {
        return;
    }
    RkBrepData* made = nullptr;
    if (RkBrepData::CreateFromSurface(plane, nullptr, kOtherSurfaceBehaviour, made) != 0 || made == nullptr) {
        RaiseStrongAssert();
    }
    SetBrepData(RkgCountedPtr<RkBrepData>(made));
}

RkPlane::RkPlane(const RkgCountedPtr<RkBrepData>& data) {
    SetSourceType(kPlaneSource);
    (void)SetBrepData(data);
}

RkgSurface* RkPlane::GetSingleSurface() { return FindCommonSurface(); }

namespace {

// Lets a surface through only if it is a plane, so callers may cast the result to RkgPlane after a
// null test.
RkgSurface* IfPlane(RkgSurface* surface) {
    return surface != nullptr && surface->GetType() == RkgTypePlane ? surface : nullptr;
}

}  // namespace

RkgSurface* RkPlane::GetPlaneSurface() { return IfPlane(GetSingleSurface()); }

RkgSurface* RkPlane::GetPlaneSurfaceProtected() { return IfPlane(GetCommonSurface()); }

// Copies the placement while the protection is still held, so the caller gets a value that does
// not depend on the surface. Without a plane surface the result is a default placement.
RkgAxis2Placement& RkPlane::GetPlacement(RkgAxis2Placement& out) {
    const RkStepProtectedInMemory protection(this);
    const RkgSurface* const plane = GetPlaneSurface();
    out = plane != nullptr ? *static_cast<const RkgPlane*>(plane)->GetPlacement() : RkgAxis2Placement();
    return out;
}

RkPlane::~RkPlane() = default;

RKG_DEFINE_KIND(RkPlane, kRkPlaneType)

std::uint32_t RkPlane::GetPRCType() const { return kPlanePRCType; }

RKG_DEFINE_CLONE(RkPlane, RkRepresentationItem)

RkRepresentationItem* RkPlane::ShallowCopy() const { return new RkPlane(*this); }

// Replaces the base conversion with a step that reports success and leaves both the plane's data
// and the references list as they were.
std::uint32_t RkPlane::Convert(const RkBrepConversionOptions& /*options*/,
                               RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& /*references*/,
                               RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& /*referenceHolders*/) {
    return 0;
}

std::uint32_t RkPlane::Write(void* argument) { return CallWriterEntry(kRkPlaneWriter, this, argument); }
