// The face references' operations that reach the face's geometry: its
// surface, its loops' curves, edge curve items and one-face models.

#include <cmath>
#include <cstdio>

#include "brepservices/RkBrepHealerServices.h"
#include "brepservices/RkCurveOnSurfaceApproximation.h"
#include "base/RkGraphics.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgCurveRecognition.h"
#include "rkgeom/operations/RkgToleranceConversion.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/operations/RkCurve3dOnSurface.h"
#include "topology/swap/RkStepProtectedInMemory.h"

namespace {

constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
constexpr std::uint32_t kOneFaceModel = 1000058;

using CurveArray = RkNewPureFace::CurveArray;

// The face operations' caller-owned clones, adopted one reference each.
void Adopt(const RkFace::CurveList& raw, CurveArray& out) {
    // Null entries are appended too, which keeps the curves parallel to the counts and senses
    // filled by the same call.
    for (std::uint32_t i = 0; i < raw.size; ++i) {
        out.Append(RkgCountedPtr<RkgCurve>(raw.data[i]));
    }
}

// Runs before the callers' first early return, so a failed call does not leave the results of an
// earlier one in the caller's arrays.
void Empty(RkgArray<std::uint32_t>& counts, CurveArray& curves, RkgArray<bool>& senses) {
    counts.size = 0;
    curves.Clear();
    senses.size = 0;
}

// Every 3D curve scaled in place by the owner's scale: nothing at exactly 1
// unless always is set; the first failure is answered (a null curve fails).
std::uint32_t ScaleCurves(CurveArray& curves, double scale, bool always) {
    if (scale == 1.0 && !always) {
        return 0;
    }
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        // A failure leaves the entries before it scaled and those after it untouched, so the array
        // must not be used after a non-zero answer.
        const std::int32_t status = ScaleCurveGeometry(curves.data[i].GetPointer(), scale);
        if (status != 0) {
            return static_cast<std::uint32_t>(status);
        }
    }
    return 0;
}

// The model tolerance in data units.
double DataTolerance(const RkNewPureFace& face) { return face.GetTolerance() / face.CurrentScale(); }

// A new context copied from the data's (behaviour and the four parameters),
// none without data.
RkgCountedPtr<RkTopoContext> CopiedContext(const RkBrepData* data) {
    RkgCountedPtr<RkTopoContext> copy;
    if (data != nullptr) {
        RkTopoContext::CreateTopoContext(data->TopoContext(), copy);
    }
    return copy;
}

// The referenced face of the loop operations: 200 without owner or face,
// 0xFFFFFFFF when the owner has no data.
std::uint32_t LoopFace(const RkNewPureFace& reference, const RkFace*& face) {
    face = nullptr;
    if (reference.Owner() == nullptr) {
        return kMissing;
    }
    if (reference.Owner()->GetBrepData() == nullptr) {
        return kFailure;
    }
    face = reference.GetFace(nullptr);
    return face != nullptr ? 0 : kMissing;
}

}  // namespace

RkFace* RkNewPureFace::GetFace(std::uint8_t* orientation) {
    if (owner == nullptr) {
        return nullptr;
    }
    RkBrepData* const data = owner->GetBrepData();
    if (data == nullptr) {
        // The orientation reads 2 when the owner has no data. Without an owner the byte is not
        // written at all, so a caller that reads it must set it beforehand.
        if (orientation != nullptr) {
            *orientation = 2;
        }
        return nullptr;
    }
    return data->GetFace(faceIndex, orientation);
}

// Gives the same answers as the overload above; a change to one belongs in both.
const RkFace* RkNewPureFace::GetFace(std::uint8_t* orientation) const {
    if (owner == nullptr) {
        return nullptr;
    }
    const RkBrepData* const data = owner->GetBrepData();
    if (data == nullptr) {
        if (orientation != nullptr) {
            *orientation = 2;
        }
        return nullptr;
    }
    return data->GetFace(faceIndex, orientation);
}

RkSpecificBaseData* RkNewPureFace::GetSpecificBaseData() {
    RkFace* const face = GetFace(nullptr);
    return face != nullptr ? face->GetSpecificBaseData() : nullptr;
}

const RkSpecificBaseData* RkNewPureFace::GetSpecificBaseData() const {
    const RkFace* const face = GetFace(nullptr);
    return face != nullptr ? face->GetSpecificBaseData() : nullptr;
}

// The pointer is borrowed from the face and carries no reference. The methods here pin the owner
// before they ask for it and keep the pin while they use it.
RkgSurface* GetReferencedFaceSurface(const RkNewPureFace& face) {
    const RkFace* const found = face.GetFace(nullptr);
    return found != nullptr ? found->Surface().GetPointer() : nullptr;
}

// The caller owns the clone. Null covers a missing face, a failed clone and a failed scaling
// alike.
RkgSurface* RkNewPureFace::CopySurface(bool scaled) const {
    const RkStepProtectedInMemory pin(owner);
    const RkgSurface* const surface = GetReferencedFaceSurface(*this);
    if (surface == nullptr) {
        return nullptr;
    }
    RkgSurface* copy = nullptr;
    if (surface->Clone(copy) != 0 || copy == nullptr) {
        return nullptr;
    }
    if (scaled && CurrentScale() != 1.0 && ScaleSurfaceGeometry(copy, CurrentScale()) != 0) {
        // Holding the failed copy in a counted pointer releases it on return; without this the
        // clone would leak.
        const RkgCountedPtr<RkgSurface> dropped(copy);
        return nullptr;
    }
    return copy;
}

// UV curves lie in the surface's parameter space, so there is no scaled form as there is for the
// 3D curves.
std::uint32_t RkNewPureFace::GetLoopsUV(RkgArray<std::uint32_t>& counts, CurveArray& curves,
                                        RkgArray<bool>& senses) const {
    Empty(counts, curves, senses);
    const RkStepProtectedInMemory pin(owner);
    const RkFace* face = nullptr;
    if (const std::uint32_t found = LoopFace(*this, face); found != 0) {
        return found;
    }
    RkFace::CurveList raw;
    const std::int32_t status = face->GetUVCurves(counts, raw, senses);
    // Adopted before the status is returned, so that clones made ahead of a failure still have an
    // owner.
    Adopt(raw, curves);
    return static_cast<std::uint32_t>(status);
}

std::uint32_t RkNewPureFace::GetLoops3d(RkgArray<std::uint32_t>& counts, CurveArray& curves, RkgArray<bool>& senses,
                                        bool scaled) const {
    Empty(counts, curves, senses);
    const RkStepProtectedInMemory pin(owner);
    const RkFace* face = nullptr;
    if (const std::uint32_t found = LoopFace(*this, face); found != 0) {
        return found;
    }
    RkFace::CurveList raw;
    const std::int32_t status = face->GetCurves3d(counts, raw, senses);
    Adopt(raw, curves);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    // ScaleCurves fails on a null curve, unlike the loop in GetLoopCurves, which steps over it.
    return scaled ? ScaleCurves(curves, CurrentScale(), false) : 0;
}

// The arrays run in parallel over the coedges of all loops, one loop after the other: entry k of
// each curve and sense array belongs to the same coedge, and counts holds the number of coedges
// per loop. CreateEdgeCurve relies on this to find a coedge by its position.
std::uint32_t RkNewPureFace::GetLoopCurves(RkgArray<std::uint32_t>& counts, CurveArray& curves3d,
                                           CurveArray& curvesUV, RkgArray<bool>& loopSenses,
                                           RkgArray<bool>& uvSenses, bool scaled) const {
    Empty(counts, curves3d, loopSenses);
    curvesUV.Clear();
    uvSenses.size = 0;
    const RkStepProtectedInMemory pin(owner);
    const RkFace* face = nullptr;
    if (const std::uint32_t found = LoopFace(*this, face); found != 0) {
        return found;
    }
    RkFace::CurveList raw3d;
    RkFace::CurveList rawUV;
    const std::int32_t status = face->GetLoopCurves(counts, raw3d, rawUV, loopSenses, uvSenses);
    Adopt(raw3d, curves3d);
    Adopt(rawUV, curvesUV);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    // Only the 3D curves are scaled; the UV curves keep their parameter values.
    if (!scaled || CurrentScale() == 1.0) {
        return 0;
    }
    // Coedges without 3D curve keep their null entry.
    for (std::uint32_t i = 0; i < curves3d.size; ++i) {
        if (curves3d.data[i]) {
            const std::int32_t scaling = ScaleCurveGeometry(curves3d.data[i].GetPointer(), CurrentScale());
            if (scaling != 0) {
                return static_cast<std::uint32_t>(scaling);
            }
        }
    }
    return 0;
}

// Takes the stored 3D curves and fills each gap with a curve computed from the coedge's UV curve,
// so that on success no entry is null. A single gap that cannot be filled fails the whole call.
std::uint32_t RkNewPureFace::GetEdgeCurves3d(RkgArray<std::uint32_t>& counts, CurveArray& curves3d,
                                             RkgArray<bool>& senses, bool scaled) const {
    curves3d.Clear();
    const RkStepProtectedInMemory pin(owner);
    const RkgSurface* const surface = GetReferencedFaceSurface(*this);
    if (surface == nullptr) {
        return kMissing;
    }
    CurveArray curvesUV;
    RkgArray<bool> loopSenses;
    RkgArray<bool> uvSenses;
    // Asked for unscaled, since the gaps are filled with curves in data units; the scale is then
    // applied once to the complete list at the end.
    const std::uint32_t status = GetLoopCurves(counts, curves3d, curvesUV, loopSenses, uvSenses, false);
    if (status != 0) {
        return status;
    }
    // The surface and UV curves are in data units, so the tolerance must be too: a model tolerance
    // of 0.01 at scale 10 gives 0.001.
    const double dataTolerance = DataTolerance(*this);
    bool closedU = false;
    bool closedV = false;
    const RkBrepData* const data = BrepData();
    // Closure is looked up only when the context asks for it. Otherwise both flags stay false and
    // ComputeCurve3dOnSurface is told of an open surface, even where it closes.
    if (data != nullptr && data->TopoContext() && data->TopoContext()->IsBehaviourBit1Set()) {
        closedU = surface->IsClosed(1);
        closedV = surface->IsClosed(0);
    }
    senses.size = 0;
    const Box2 domain = surface->GetDomain();
    for (std::uint32_t k = 0; k < curves3d.size; ++k) {
        if (curves3d.data[k]) {
            senses.Append(loopSenses.data[k]);
            continue;
        }
        // A curve computed from the UV curve follows that curve's direction, so it takes the UV
        // sense; a stored 3D curve takes its own loop sense above.
        senses.Append(uvSenses.data[k]);
        const RkgCurve* const uv = curvesUV.data[k].GetPointer();
        if (uv == nullptr || uv->GetType() != RkgTypeBSplineCurve) {
            return kFailure;
        }
        const Interval range = uv->GetInterval();
        Box3 box;
        if (uv->ComputeBoundingBox(range, box) != 0) {
            return kFailure;
        }
        RkgCountedPtr<RkgCurve> rebuilt;
        std::int32_t made = 0;
        double reached = dataTolerance;
        // Decides whether the UV curve can be evaluated directly. On a domain of 0 to 1 both ways,
        // a curve whose u runs from 0.9 to 1.1 leaves the domain and goes to
        // ComputeCurve3dOnSurface, which also gets the closure flags. The box is
        // three-dimensional, but only its x and y mean something for a UV curve.
        if (Box2Contains(domain, Box2(Point2(box.min.x, box.min.y), Point2(box.max.x, box.max.y)), false)) {
            made = surface->MakeCurve3dFromUV(*uv, range, &reached, rebuilt);
        } else {
            made = ComputeCurve3dOnSurface(*surface, closedU, closedV, *uv, dataTolerance, nullptr, rebuilt);
            // Success without a curve means that no special treatment was given, so the direct
            // evaluation is tried after all. A real failure is not retried.
            if (made == 0 && !rebuilt) {
                made = surface->MakeCurve3dFromUV(*uv, range, &reached, rebuilt);
            }
        }
        if (made != 0 || !rebuilt) {
            return kFailure;
        }
        curves3d.data[k] = rebuilt;
    }
    return scaled ? ScaleCurves(curves3d, CurrentScale(), true) : 0;
}

// A loop index within the counts picks a coedge of that loop: its 3D curve is cloned, or first
// built from the UV curve. A loop index past the counts asks for a side of the surface's own
// boundary instead. The result can be 0 with a null out, so callers must test both;
// CreateNamedEdgeCurve turns that case into 200.
std::uint32_t RkNewPureFace::CreateEdgeCurve(double tolerance, std::int32_t loop, std::int32_t coedge,
                                             bool exactOnSurface, RkCurve*& out) const {
    out = nullptr;
    if (loop < 0 || coedge < 0) {
        return kFailure;
    }
    const RkStepProtectedInMemory pin(owner);
    RkgSurface* const surface = GetReferencedFaceSurface(*this);
    if (surface == nullptr) {
        return kMissing;
    }
    RkgArray<std::uint32_t> counts;
    CurveArray curves3d;
    CurveArray curvesUV;
    RkgArray<bool> loopSenses;
    RkgArray<bool> uvSenses;
    const std::uint32_t status = GetLoopCurves(counts, curves3d, curvesUV, loopSenses, uvSenses, false);
    if (status != 0) {
        return status;
    }
    const double dataTolerance = DataTolerance(*this);
    RkgCountedPtr<RkgCurve> curve;
    if (static_cast<std::uint32_t>(loop) >= counts.size) {
        // The natural boundary of an untrimmed B-spline face, round the
        // parameter rectangle.
        if (surface->GetType() != RkgTypeBSplineSurface || coedge > 3) {
            return kFailure;
        }
        const Box2 domain = surface->GetDomain();
        const double isoTolerance = tolerance / 10.0;
        // Coedges 0 to 3 go round the rectangle: lowest v, highest u, highest v, lowest u.
        // Direction 0 goes with a v value and 1 with a u value, so the two tables must keep the
        // same order. For a domain from (0, 0) to (2, 1) the values are 0, 2, 1, 0, and coedge 1
        // is the line at u = 2.
        const double values[4] = {domain.min.y, domain.max.x, domain.max.y, domain.min.x};
        const std::uint8_t directions[4] = {0, 1, 0, 1};
        RkgCountedPtr<RkgCurve> iso;
        const std::int32_t made =
            surface->CreateIsoCurve(&values[coedge], &isoTolerance, directions[coedge], iso);
        if (made != 0) {
            return static_cast<std::uint32_t>(made);
        }
        RkgCountedPtr<RkgCurve> converted;
        // The conversion is optional: when it fails or yields nothing, the iso curve is used as it
        // came.
        if (iso && ConvertWithTolerance(*iso, dataTolerance, nullptr, converted) == 0 && converted) {
            iso = converted;
        }
        curve = iso;
    } else {
        if (static_cast<std::uint32_t>(coedge) >= counts.data[loop]) {
            return kFailure;
        }
        // The arrays are flat, so the coedges of the earlier loops are added to the position in
        // this one: with counts 4 and 3, loop 1 and coedge 2 give entry 6.
        std::uint32_t k = static_cast<std::uint32_t>(coedge);
        for (std::int32_t l = 0; l < loop; ++l) {
            k += counts.data[l];
        }
        if (!curves3d.data[k]) {
            const RkgCountedPtr<RkgCurve>& uv = curvesUV.data[k];
            if (!uv || uv->GetType() != RkgTypeBSplineCurve) {
                return kFailure;
            }
            RkgCountedPtr<RkgCurve> rebuilt;
            // The exact form keeps the curve defined by the surface and its UV curve, with no
            // approximation error; the other form approximates it within the data tolerance.
            const std::int32_t made =
                exactOnSurface
                    ? MakeCurveOnSurface(RkgCountedPtr<RkgSurface>(surface), uv, rebuilt)
                    : ApproximateCurveOnSurface(*surface, *uv, uv->GetInterval(), dataTolerance, rebuilt);
            if (made != 0) {
                return static_cast<std::uint32_t>(made);
            }
            if (!rebuilt) {
                return kMissing;
            }
            // Stored in the local array only, so that the clone below serves both cases; the face
            // itself does not gain a 3D curve.
            curves3d.data[k] = rebuilt;
        }
        if (curves3d.data[k]->Clone(curve) != 0 || !curve) {
            return 0;
        }
    }
    if (!curve) {
        return 0;
    }
    // The curve stays in data units and the scale goes along in the copied context; scaling the
    // geometry as well would count it twice.
    const RkgCountedPtr<RkTopoContext> context = CopiedContext(BrepData());
    out = new RkCurve(curve.GetPointer(), context.GetPointer());
    return 0;
}

// Asks CreateEdgeCurve for the exact form, then tries to replace it with a converted curve under a
// slowly loosened tolerance. If no replacement is found, the item keeps its exact geometry, so a
// failed search is not an error by itself. Either way the item is named before it is handed out.
std::uint32_t RkNewPureFace::CreateNamedEdgeCurve(double tolerance, std::int32_t loop, std::int32_t coedge,
                                                  RkCurve*& out) const {
    out = nullptr;
    RkCurve* made = nullptr;
    const std::uint32_t status = CreateEdgeCurve(tolerance, loop, coedge, true, made);
    if (status != 0) {
        return status;
    }
    if (made == nullptr) {
        return kMissing;
    }
    // Owned from here on, so the early returns below release the item.
    RkgCountedPtr<RkCurve> item(made);
    const RkCurveParameterization parameterization(*item);
    if (parameterization.curve == nullptr) {
        return kMissing;
    }
    const RkgCurve& geometry = *parameterization.curve;
    if (!geometry.NeedsNoConversion()) {
        const double scale = parameterization.Scale();
        // The search ends at ten times the tolerance, or at 0.01 if that is smaller. From 0.0001
        // it tries 0.0001 and 0.001; from 0.02 it tries 0.02 once, since the limit is tested after
        // the attempt.
        const double limit = tolerance * 10.0 < 0.01 ? tolerance * 10.0 : 0.01;
        RkgCountedPtr<RkgCurve> result;
        for (double t = tolerance;; t *= 10.0) {
            const std::int32_t converted =
                ConvertWithTolerance(geometry, t / scale, &parameterization.interval, result);
            // Only success without a result leads to a looser attempt; an error status ends the
            // call.
            if (converted != 0) {
                return static_cast<std::uint32_t>(converted);
            }
            if (result || t >= limit) {
                break;
            }
        }
        // Last resort for a curve on surface alone, back at the tolerance first asked for and not
        // at the loosened one.
        if (!result && geometry.GetType() == RkgTypeCurveOnSurface) {
            RkgApproximationParameters parameters;
            parameters.tolerance = tolerance / scale;
            const std::int32_t approximated =
                geometry.Approximate(&parameterization.interval, parameters, nullptr, result);
            if (approximated != 0) {
                return static_cast<std::uint32_t>(approximated);
            }
        }
        if (result) {
            RkgCountedPtr<RkTopoContext> copied;
            RkTopoContext::CreateTopoContext(RkgCountedPtr<RkTopoContext>(parameterization.context), copied);
            // The assignment drops the previous item, from which parameterization and geometry
            // were read, so neither may be used after it. That is why the context is copied first.
            item = RkgCountedPtr<RkCurve>(new RkCurve(result.GetPointer(), copied.GetPointer()));
        }
    }
    // A fixed text with the 0-based indices, not a catalogue entry.
    char text[64];
    // The coedge comes first and the loop second, so coedge 2 of loop 0 reads "Edges 3d 2 Loop 0".
    // Two ten-digit indices make 35 characters, well within the buffer.
    std::snprintf(text, sizeof text, "Edges 3d %d Loop %d", coedge, loop);
    item->SetName(RkString(text));
    out = item.Detach();
    return 0;
}

// Builds the data of a one-face model in one of two ways: a face with loops is taken as it is,
// with its trimming, while a face without loops is rebuilt from its surface alone. Both ways then
// share the making of the model, the context parameters and the copy of the specific base data.
std::uint32_t CreateFromPureBrep(const RkNewPureFace& face, RkBrepModel*& out) {
    out = nullptr;
    std::uint8_t orientation = 2;
    const RkFace* const found = face.GetFace(&orientation);
    if (found == nullptr) {
        return kMissing;
    }
    const RkBrepData* const data = face.BrepData();
    const RkgCountedPtr<RkTopoContext> context = data != nullptr ? data->TopoContext() : RkgCountedPtr<RkTopoContext>();
    if (!context) {
        return kMissing;
    }
    RkBrepData* made = nullptr;
    RkgCountedPtr<RkBrepData> holder;
    if (found->Loops().size != 0) {
        const std::int32_t status = RkBrepData::CreateFromFace(RkgCountedPtr<RkFace>(const_cast<RkFace*>(found)),
                                                               orientation, context.GetPointer(),
                                                               context->Behaviour(), made);
        if (status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        holder = made;
    } else {
        if (!found->Surface()) {
            return kMissing;
        }
        const std::int32_t status =
            CreateBrepDataFromSurface(*found->Surface(), context->GetTolerance(), holder, 1);
        if (status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        // The data made from a surface is expected to hold its face in the first shell of the
        // first connex. Each level is tested for being there before it is entered.
        const auto& connexes = holder->Connexes();
        RkShell* const shell = connexes.size != 0 && connexes.data[0] && connexes.data[0]->Shells().size != 0
                                   ? connexes.data[0]->Shells().data[0].GetPointer()
                                   : nullptr;
        if (shell == nullptr) {
            return kMissing;
        }
        if (shell->FaceOrientations().size != 1) {
            return kFailure;
        }
        // The shell was built without knowledge of the source face's orientation, so its only face
        // is set again with that orientation; otherwise a reversed face could come out turned
        // over.
        shell->SetFace(0, shell->Faces().data[0], orientation);
    }
    RkBrepModel* model = nullptr;
    const std::uint32_t status = RkBrepModel::CreateFromBrepData(holder.GetPointer(), kOneFaceModel, model);
    if (status != 0) {
        return status;
    }
    RkgCountedPtr<RkBrepModel> result(model);
    if (holder->TopoContext()) {
        // Building from a surface was given the tolerance only, so granularity, smallest thickness
        // and scale are taken from the source context here. Without the scale the model would have
        // a different size.
        holder->TopoContext()->SetContextParameters(context->StoredGranularity(), context->GetTolerance(),
                                                    context->StoredSmallestFaceThickness(), context->GetScale());
    }
    if (const RkSpecificBaseData* const record = found->GetSpecificBaseData(); record != nullptr) {
        // The model gets its own copy, because the source face keeps its record.
        result->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    out = result.Detach();
    return 0;
}
