// The compressed face kind of one face, chosen on its surface's kind. The
// analyses run on a copy of the face; a surface no kind codes is first
// replaced (offsets by their basis's offset, scaled surfaces by unscaled
// ones, blends and fillets by B-splines) and the face is chosen again on
// the replacement.

#include <cmath>
#include <cstdint>
#include <optional>
#include <typeinfo>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgSolverOperations.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "serialization/compressed/conversion/RkXKBlendLoops.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/conversion/RkXKIsoParametricAnalysis.h"
#include "serialization/compressed/conversion/RkXKSurfaceApproximation.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using FaceRef = RkgCountedPtr<RkFace>;
using SurfaceRef = RkgCountedPtr<RkgSurface>;

constexpr double kScaleTolerance = 1e-12;
constexpr double kNormalTolerance = 1e-8;
constexpr double kVanishingNormal = 1e-12;
constexpr double kDegreesPerRadian = 57.295779513082320877;

// The face being chosen for: its XK face until it is attached (released
// when the choice gives up).
struct Choice {
    RkXKFace* xk = nullptr;
    ~Choice() { Drop(); }
    void Drop() {
        if (xk != nullptr) {
            RkgCountedPtr<RkXKFace> release(xk);
            xk = nullptr;
        }
    }
};

RkTopoContext* ContextOf(RkXKBrepDataWriter* writer) {
    return writer != nullptr && !writer->body.IsNull() ? writer->body->TopoContext().GetPointer() : nullptr;
}

// The generic face of the face itself, replacing whatever was built.
std::int32_t Generic(RkXKBrepDataWriter* writer, const FaceRef& face, Choice& choice) {
    choice.Drop();
    return MakeXKAnaGenericFace(writer, face, choice.xk) != 0 ? -1 : 0;
}

// The three scale factors of the surface's transformation; (1, 1, 1)
// without one.
Point3 ScaleTriple(const RkgSurface& surface) {
    const auto* param = dynamic_cast<const RkgParamSurface*>(&surface);
    const RkgTransformation* transformation = param != nullptr ? param->GetTransformationData() : nullptr;
    if (transformation == nullptr) {
        return Point3(1.0, 1.0, 1.0);
    }
    const std::uint8_t behaviour = transformation->GetBehaviour();
    if ((behaviour & RkgTransformation::kNonOrthogonal) != 0) {
        const double* m = transformation->GetLinearPart();
        const auto column = [m](int c) {
            return std::sqrt(m[c] * m[c] + m[3 + c] * m[3 + c] + m[6 + c] * m[6 + c]);
        };
        return Point3(column(0), column(1), column(2));
    }
    if ((behaviour & RkgTransformation::kNonUniformScale) != 0) {
        return transformation->GetScaleVector();
    }
    if ((behaviour & RkgTransformation::kUniformScale) != 0) {
        const double s = transformation->GetScale();
        return Point3(s, s, s);
    }
    return Point3(1.0, 1.0, 1.0);
}

bool IsScaled(const Point3& s) {
    return std::fabs(s.x - 1.0) > kScaleTolerance || std::fabs(s.y - 1.0) > kScaleTolerance ||
           std::fabs(s.z - 1.0) > kScaleTolerance;
}

bool IsReversedIn(const RkgSurface& surface, std::uint8_t direction) {
    const auto* param = dynamic_cast<const RkgParamSurface*>(&surface);
    if (param == nullptr) {
        return false;
    }
    const RkgParam1d& map = direction != 0 ? param->GetUParametrization() : param->GetVParametrization();
    return map.GetCoefficient() < 0.0;
}

bool IsUsableBSpline(const RkgSurface* surface) {
    return surface != nullptr && surface->GetType() == RkgTypeBSplineSurface &&
           static_cast<const RkgBSplineSurface*>(surface)->IsUsable();
}

// The offset pre-step: W takes the offset its basis makes of itself, or the
// cone an offset cone stands for. -1 for an offset without basis.
std::int32_t ReplaceOffset(const RkFace& face, RkFace& working) {
    const RkgSurface* own = face.Surface().GetPointer();
    if (own == nullptr || !own->IsOfType(RkgTypeOffsetSurface)) {
        return 0;
    }
    const auto& offset = static_cast<const RkgOffsetSurface&>(*own);
    const RkgSurface* basis = offset.GetBasisSurface();
    if (basis == nullptr) {
        return -1;
    }
    if (basis->IsOfType(RkgTypeBSplineSurface) || basis->IsOfType(RkgTypeSurfOfExtrusion) ||
        basis->IsOfType(RkgTypeBlendSurface) || basis->IsOfType(RkgTypeFromCurvesSurface)) {
        return 0;
    }
    SurfaceRef made;
    if (basis->MakeOffset(offset.GetDistance(), made) == 0) {
        if (!made.IsNull()) {
            working.SetSurface(made);
        }
        return 0;
    }
    std::uint8_t done = 0;
    SurfaceRef cone;
    if (ConvertOffsetConeToCone(*own, done, cone) == 0 && done != 0) {
        working.SetSurface(cone);
    }
    return 0;
}

// The generic face attached to the face: what a face gets when its
// surface cannot be copied for the analyses.
std::int32_t AttachGeneric(RkXKBrepDataWriter* writer, const FaceRef& face) {
    Choice choice;
    if (Generic(writer, face, choice) != 0) {
        return -1;
    }
    SetXKAttachment(face.GetPointer(), choice.xk);
    choice.xk = nullptr;
    return 0;
}

// The face chosen again with `replacement` as its surface, then given a
// clone of its own surface back; generic when no clone can be made.
std::int32_t ChooseOnReplacement(RkXKBrepDataWriter* writer, FaceRef* slot, const SurfaceRef& replacement) {
    RkFace& face = *slot->GetPointer();
    SurfaceRef clone;
    if (face.Surface().IsNull() || face.Surface()->Clone(clone) != 0 || clone.IsNull()) {
        return AttachGeneric(writer, *slot);
    }
    face.SetSurface(replacement);
    const std::int32_t status = ChooseXKFaceKind(writer, slot);
    face.SetSurface(clone);
    return status;
}

void RemoveUVCurves(const RkFace& face) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        coedges.data[i]->SetCurveUV(nullptr);
    }
}

// The cone, cylinder, torus and sphere builders on an unscaled surface.
template <typename Builder>
std::int32_t BuildUnscaled(RkXKBrepDataWriter* writer, const FaceRef& working, bool transferDomain, Builder build,
                           Choice& choice) {
    const SurfaceRef previous = working->Surface();
    bool replaced = false;
    if (IsScaled(ScaleTriple(*previous))) {
        SurfaceRef unscaled;
        if (previous->RemoveScaling(unscaled) != 0 || unscaled.IsNull()) {
            return -1;
        }
        if (transferDomain) {
            unscaled->SetDomain(previous->GetDomain());
        }
        working->SetSurface(unscaled);
        replaced = true;
    }
    build(writer, working, choice.xk);
    if (replaced) {
        working->SetSurface(previous);
    }
    return 0;
}

// Fits and analyses a B-spline face: the iso-parametric recognition for a
// face with loops, else (or when it recognises nothing) the B-spline kinds.
std::int32_t BuildBSplineKinds(RkXKBrepDataWriter* writer, const FaceRef& working, bool analyse, Choice& choice) {
    XKFaceUVBoxAnswer answer;
    if (analyse && AnalyseIsoParametricFace(writer, working, choice.xk, &answer) != 0) {
        return 0;
    }
    choice.Drop();
    return BuildXKBSplineFace(writer, working, choice.xk, &answer) != 0 ? -1 : 0;
}

// Step 9: the surface restricted to the face's UV box and replaced by an
// approximating B-spline. -1 only when a builder fails.
std::int32_t Approximate(RkXKBrepDataWriter* writer, const FaceRef& face, const FaceRef& working,
                         RkTopoContext& context, Choice& choice) {
    working->UpdateUVDomain(context, 0);
    Box2 box;
    XKUVCurveSet curves;
    if (ComputeFaceUVBoxAndCurves(context, working, box, curves, nullptr) != 0) {
        curves.Clear();
        if (working->ComputeUVDomain(context, true, box) != 0 && working->ComputeUVDomain(context, false, box) != 0) {
            working->GetUVDomain(box);
        }
    }
    working->UpdateLoops();
    working->SurfaceSlot()->RestrictToBox(box);
    std::uint8_t ok = 0;
    RkgBSplineSurface* made = nullptr;
    const std::int32_t status = ApproximateFaceSurfaceByBSpline(context, working, *working->Surface(), ok, made);
    const SurfaceRef approximation(made);
    if (ok == 0 || status != 0 || approximation.IsNull()) {
        if (Generic(writer, face, choice) != 0) {
            return -1;
        }
    } else if (!IsUsableBSpline(approximation.GetPointer())) {
        return Generic(writer, face, choice);
    } else {
        working->SetSurface(approximation);
        if (BuildBSplineKinds(writer, working, working->Loops().size != 0, choice) != 0) {
            return -1;
        }
    }
    if (choice.xk != nullptr) {
        choice.xk->SetLoopCurves(curves);
    }
    return 0;
}

// Step 7: a blend surface. 1 when the approximation branch must go on.
std::int32_t ChooseBlend(RkXKBrepDataWriter* writer, FaceRef* slot, const FaceRef& working,
                         RkTopoContext& context, std::int32_t& result) {
    RkFace& face = *slot->GetPointer();
    const RkFace::LoopList loops = face.Loops();
    const auto restoreLoops = [&] {
        face.SetLoopCount(loops.size);
        for (std::uint32_t i = 0; i < loops.size; ++i) {
            face.SetLoop(i, loops.data[i]);
        }
    };
    double range[2] = {1.0, -1.0};
    std::int32_t unwrapped = -1;
    const auto& blend = static_cast<const RkgBlendSurface&>(*working->Surface());
    const RkgCurve* centre = blend.GetCentreCurve();
    if (centre == nullptr || !(centre->IsOfType(RkgTypeCircle) || centre->IsOfType(RkgTypeEllipse) ||
                               centre->IsOfType(RkgTypeLine))) {
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        face.GetCoEdges(coedges);
        RkgArray<bool> had;
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            had.Append(!coedges.data[i]->CurveUV().IsNull());
        }
        std::uint8_t closed = 0;
        unwrapped = UnwrapBlendFaceLoops(GetXKTolerance(), slot, closed, range);
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            if (!had.data[i]) {
                coedges.data[i]->SetCurveUV(nullptr);
            }
        }
    } else {
        working->ComputeUVCurves(context);
        RemoveUVCurves(*working);
    }
    const Interval uRange(range[0], range[1]);
    RkgApproximateBlendSurface(*working->SurfaceSlot(), *GetXKTolerance(), unwrapped == 0 ? &uRange : nullptr);
    const RkgSurface* approximation = blend.GetApproximation();
    if (approximation != nullptr) {
        SurfaceRef replacement;
        if (approximation->Clone(replacement) != 0 || replacement.IsNull()) {
            restoreLoops();
            result = AttachGeneric(writer, *slot);
            return 0;
        }
        result = ChooseOnReplacement(writer, slot, replacement);
        restoreLoops();
        return 0;
    }
    restoreLoops();
    return 1;
}

// Step 8: a surface RKGEOM converts into a B-spline.
std::int32_t ChooseConverted(RkXKBrepDataWriter* writer, FaceRef* slot, const FaceRef& working, Choice& choice,
                             bool& chosen) {
    const RkFace& face = *slot->GetPointer();
    const Point3 s = ScaleTriple(*face.Surface());
    const double mean = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) / std::sqrt(3.0);
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    parameters.tolerance = *GetXKTolerance() / (mean > 0.0 ? mean : 1.0);
    {
        RkTopoContext temporary(1);
        working->UpdateUVDomain(temporary, 0);
    }
    SurfaceRef converted;
    if (working->Surface()->ConvertToBSpline(nullptr, parameters, nullptr, converted) != 0 || converted.IsNull()) {
        chosen = false;
        return Generic(writer, *slot, choice);
    }
    chosen = true;
    return ChooseOnReplacement(writer, slot, converted);
}

}  // namespace

std::int32_t ConvertOffsetConeToCone(const RkgSurface& offset, std::uint8_t& done, RkgCountedPtr<RkgSurface>& out) {
    done = 0;
    if (!offset.IsOfType(RkgTypeOffsetSurface)) {
        return 0;
    }
    const auto& surface = static_cast<const RkgOffsetSurface&>(offset);
    const RkgSurface* basis = surface.GetBasisSurface();
    if (basis == nullptr || basis->GetType() != RkgTypeCone) {
        return 0;
    }
    const auto& cone = static_cast<const RkgCone&>(*basis);
    double radius = 0.0;
    double halfAngle = 0.0;
    cone.GetDefinition(radius, halfAngle);
    const RkgAxis2Placement frame = cone.GetPlacement() != nullptr ? *cone.GetPlacement() : RkgAxis2Placement();
    const Point3& origin = frame.GetOrigin();
    const Point3& z = frame.GetZDirection();
    const double d = surface.GetDistance();
    Point3 p;
    Point3 n;
    if (offset.Evaluate(Point2(0.0, 0.0), 0, &kNormalTolerance, 1, &p) != 0 ||
        offset.EvaluateNormal(Point2(0.0, 0.0), &kNormalTolerance, 1, n) != 0 ||
        std::sqrt(Vector3Dot(n, n)) < kVanishingNormal) {
        return -1;
    }
    n = Vector3Scale(n, 1.0 / std::sqrt(Vector3Dot(n, n)));
    const double distance = Point3Distance(p, origin);
    const double k = distance > radius && radius + d > distance ? 1.0 : -1.0;
    // The signed distance: an inward offset moves the section the other way
    // along the axis.
    const Point3 newOrigin = Vector3Add(origin, Vector3Scale(z, d * Vector3Dot(n, z)));
    RkgAxis2Placement placement;
    if (placement.Initialize(newOrigin, frame.GetXDirection(), frame.GetYDirection(), 0) != 0) {
        return 0;
    }
    const double newRadius = radius + k * std::fabs(d) * std::fabs(std::cos(halfAngle));
    RkgCountedPtr<RkgSurface> made;
    if (MakeCone(placement, newRadius, halfAngle * kDegreesPerRadian, made) != 0 || made.IsNull()) {
        return 0;
    }
    if (IsReversedIn(*basis, 1)) {
        made->Reverse(1);
    }
    if (IsReversedIn(*basis, 0)) {
        made->Reverse(0);
    }
    if (basis->IsUVSwapped()) {
        made->SwapUV();
    }
    out = made;
    done = 1;
    return 0;
}

namespace {

// A face on a plane of the library's own kind whose coedges, without UV
// curves, run on edges along lines of its own kind between vertices of its
// own kinds.
bool IsPlaneOfLines(const RkFace& face) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || &typeid(*surface) != &typeid(RkgPlane)) {
        return false;
    }
    const auto ownVertex = [](const RkgCountedPtr<RkVertex>& vertex) {
        const RkVertex* v = vertex.GetPointer();
        return v == nullptr || &typeid(*v) == &typeid(RkUniqueVertex) || &typeid(*v) == &typeid(RkMultipleVertex);
    };
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop* loop = face.Loops().data[l].GetPointer();
        if (loop == nullptr) {
            return false;
        }
        for (std::uint32_t k = 0; k < loop->CoEdges().size; ++k) {
            const RkCoEdge* coedge = loop->CoEdges().data[k].GetPointer();
            const RkEdge* edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
            const RkgCurve* curve = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
            if (curve == nullptr || !coedge->CurveUV().IsNull() || &typeid(*curve) != &typeid(RkgLine) ||
                &typeid(*edge) != &typeid(RkEdge) || &typeid(*coedge) != &typeid(RkCoEdge) ||
                !ownVertex(edge->StartVertex()) || !ownVertex(edge->EndVertex())) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::int32_t ChooseXKFaceKind(RkXKBrepDataWriter* writer, RkgCountedPtr<RkFace>* slot) {
    const FaceRef& face = *slot;
    const RkFace& own = palvex::detail::NonNull(face.GetPointer());
    Choice choice;
    // Made only for a body without a context: a context per face costs its
    // allocations for nothing.
    std::optional<RkTopoContext> fallback;
    RkTopoContext* bodyContext = ContextOf(writer);
    RkTopoContext& context = bodyContext != nullptr ? *bodyContext : fallback.emplace();

    // A face without a surface has none to analyse or approximate: the
    // generic form carries its null surface, as the reader takes it.
    if (own.Surface().IsNull()) {
        return AttachGeneric(writer, face);
    }
    // A plane face's builder only reads the face: the working copy the other
    // kinds change would be dropped unchanged. Taken where the copy cannot
    // fail but for want of memory (a plane bounded by line edges of their
    // own kinds) and where the copy's attachments play no part (kept-coded
    // faces test the copy's iso read mark).
    if (IsPlaneOfLines(own) && IsXKKeepCodedGeometry() == 0 && GetXKAttachment(&own) == nullptr) {
        if (own.Loops().size != 0) {
            XKUVCurveSet curves;
            BuildXKPlaneFace(writer, face, choice.xk, curves, nullptr);
        }
        if (choice.xk == nullptr && Generic(writer, face, choice) != 0) {
            return -1;
        }
        SetXKAttachment(face.GetPointer(), choice.xk);
        choice.xk = nullptr;
        return 0;
    }
    // A face that cannot be copied cannot be analysed: it keeps its surface.
    RkFace* copied = nullptr;
    if (own.CopyTopology(copied) != 0 || copied == nullptr) {
        return AttachGeneric(writer, face);
    }
    const FaceRef working(copied);
    if (ReplaceOffset(own, *working) != 0) {
        return -1;
    }
    const RkgSurface* surface = working->Surface().GetPointer();
    const std::uint32_t type = surface != nullptr ? surface->GetType() : 0;
    const bool hasLoops = working->Loops().size != 0;
    bool approximate = false;
    switch (type) {
    case RkgTypeBSplineSurface:
        if (!IsUsableBSpline(surface)) {
            if (Generic(writer, face, choice) != 0) {
                return -1;
            }
        } else if (BuildBSplineKinds(writer, working, hasLoops && IsXKKeepCodedGeometry() == 0, choice) != 0) {
            return -1;
        }
        break;
    case RkgTypePlane:
        if (hasLoops) {
            XKUVCurveSet curves;
            BuildXKPlaneFace(writer, working, choice.xk, curves, nullptr);
        }
        break;
    case RkgTypeCone:
        if (BuildUnscaled(writer, working, true, BuildXKConeFace, choice) != 0) {
            return -1;
        }
        break;
    case RkgTypeCylinder:
        if (BuildUnscaled(writer, working, true, BuildXKCylinderFace, choice) != 0) {
            return -1;
        }
        break;
    case RkgTypeTorus:
        if (BuildUnscaled(writer, working, false, BuildXKTorusFace, choice) != 0) {
            return -1;
        }
        break;
    case RkgTypeSphere:
        if (BuildUnscaled(writer, working, false, BuildXKSphereFace, choice) != 0) {
            return -1;
        }
        break;
    case RkgTypeBlendSurface: {
        std::int32_t result = 0;
        if (ChooseBlend(writer, slot, working, context, result) == 0) {
            return result;
        }
        approximate = true;
        break;
    }
    case RkgTypeBlend01Surface:
    case RkgTypeFilletSurface: {
        bool chosen = false;
        const std::int32_t status = ChooseConverted(writer, slot, working, choice, chosen);
        if (chosen || status != 0) {
            return status;
        }
        break;
    }
    default:
        approximate = true;
        break;
    }
    if (approximate && Approximate(writer, face, working, context, choice) != 0) {
        return -1;
    }
    if (choice.xk == nullptr && Generic(writer, face, choice) != 0) {
        return -1;
    }
    SetXKAttachment(face.GetPointer(), choice.xk);
    choice.xk = nullptr;
    return 0;
}
