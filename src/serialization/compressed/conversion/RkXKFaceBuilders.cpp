// The compressed faces of planes, cylinders, tori, spheres and cones, and
// the generic face. Each builder tries the iso form first: it stores no
// surface at all.

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

namespace {

// Creates the compressed face for one face of a given surface kind. The plane, cylinder, torus and
// cone builders ask TestIsoFaceSides before they fall back to an analytic form, and the UV curves
// it collects normally travel on to the result; spheres go straight to the analytic form. The Make
// functions only create and fill the object, while the Build functions decide which one to call.
// Results leave as raw pointers in out, which each builder clears first, so a refusal leaves null.
constexpr double kHalfPi = 1.57079632679489661923;
// In radians: a half angle this close to a right angle makes the cone a plane.
constexpr double kFlatConeAngle = 1e-12;
constexpr double kSphereOrientationTolerance = 1e-8;

const RkFace& FaceOf(const XKFaceRef& face) { return palvex::detail::NonNull(face.GetPointer()); }

bool HasLoops(const RkFace& face) { return face.Loops().size != 0; }

// Null covers both a missing surface and one of another kind. The static_casts in the builders
// rely on this test having passed.
const RkgSurface* SurfaceOfKind(const RkFace& face, std::uint32_t kind) {
    const RkgSurface* surface = face.Surface().GetPointer();
    return surface != nullptr && surface->IsOfType(kind) ? surface : nullptr;
}

// The frame of an analytic surface: its placement, the world frame without.
RkgAxis2Placement PlacementOf(const RkgSurface& surface) {
    const RkgAxis2Placement* placement = surface.GetPlacement();
    return placement != nullptr ? *placement : RkgAxis2Placement();
}

// Passes a new object on as its base class. Whatever out held before is not freed, and the
// constant 0 lets a Make function end in one statement.
template <typename Kind>
std::int32_t Hand(Kind* made, RkXKFace*& out) {
    out = made;
    return 0;
}

// The iso face's sense follows the surface's parameters: exchanged u and v,
// or one direction running backwards, turn the face over.
void SetReversedFromParameters(RkXKFace& xk, const RkFace& face, bool start) {
    // Each exchange or single backwards direction flips the sense, so two of them cancel: with
    // start false, swapped parameters and u alone running backwards end as not reversed. A surface
    // that is no parameter surface keeps start.
    bool reversed = start;
    const RkgSurface* surface = SurfaceOfKind(face, RkgTypeParamSurface);
    if (surface != nullptr) {
        const auto& param = static_cast<const RkgParamSurface&>(*surface);
        if (param.IsUVSwapped()) {
            reversed = !reversed;
        }
        const bool uBackwards = param.GetUParametrization().GetCoefficient() < 0.0;
        const bool vBackwards = param.GetVParametrization().GetCoefficient() < 0.0;
        // Both directions running backwards amount to a half turn of the parameter plane, which
        // keeps the orientation; only one alone mirrors it.
        if (uBackwards != vBackwards) {
            reversed = !reversed;
        }
    }
    xk.reversed = reversed ? 1 : 0;
}

Point3 SurfacePoint(const RkgSurface& surface, const Point2& uv, const double* tolerance) {
    Point3 p(0, 0, 0);
    surface.Evaluate(uv, 0, tolerance, 1, &p);
    return p;
}

}  // namespace

// The Make functions share the leading writer and face parameters even where they go unused. All
// of them answer 0 except MakeXKAnaTorus, which is why the builders look at the status of that one
// alone.
std::int32_t MakeXKIsoPlane(RkXKBrepDataWriter*, const XKFaceRef&, RkXKFace*& out) {
    return Hand(new RkXKIsoPlane, out);
}

std::int32_t MakeXKAnaPlane(RkXKBrepDataWriter*, const XKFaceRef&, RkXKFace*& out) {
    return Hand(new RkXKAnaPlane, out);
}

std::int32_t MakeXKIsoCylinder(RkXKBrepDataWriter*, const XKFaceRef&, RkXKFace*& out) {
    return Hand(new RkXKIsoCylinder, out);
}

std::int32_t MakeXKAnaCylinder(RkXKBrepDataWriter*, const XKFaceRef&, const Point3& point, const Point3& direction,
                               RkXKFace*& out) {
    auto* made = new RkXKAnaCylinder;
    made->SetAxis(point, direction);
    return Hand(made, out);
}

std::int32_t MakeXKIsoTorus(RkXKBrepDataWriter*, const XKFaceRef&, std::uint8_t flag, RkXKFace*& out) {
    auto* made = new RkXKIsoTorus;
    made->torusFlag = flag;
    return Hand(made, out);
}

std::int32_t MakeXKAnaTorus(RkXKBrepDataWriter*, const XKFaceRef& face, const Point3& centre, const Point3& major,
                            const Point3& minor, RkXKFace*& out) {
    out = nullptr;
    // The unique_ptr frees the torus when Prepare refuses it; release hands it over only after
    // success.
    std::unique_ptr<RkXKAnaTorus> made(new RkXKAnaTorus);
    // Vectors the face cannot give would write a torus the reader cannot
    // rebuild: no face then.
    if (!made->Prepare(face.GetPointer(), centre, major, minor)) {
        return -1;
    }
    return Hand(made.release(), out);
}

std::int32_t MakeXKAnaSphere(RkXKBrepDataWriter*, const XKFaceRef&, const Point3& centre, RkXKFace*& out) {
    auto* made = new RkXKAnaSphere;
    made->SetCentre(centre);
    return Hand(made, out);
}

std::int32_t MakeXKIsoCone(RkXKBrepDataWriter*, const XKFaceRef&, RkXKFace*& out) {
    return Hand(new RkXKIsoCone, out);
}

std::int32_t MakeXKAnaCone(RkXKBrepDataWriter*, const XKFaceRef&, const Point3& axisPoint, const Point3& apex,
                           RkXKFace*& out) {
    auto* made = new RkXKAnaCone;
    made->SetAxis(axisPoint, apex);
    return Hand(made, out);
}

// Tests neither the surface kind nor the loops, so it also takes faces that the other builders
// refuse.
std::int32_t MakeXKAnaGenericFace(RkXKBrepDataWriter*, const XKFaceRef& face, RkXKFace*& out) {
    const RkFace& brepFace = FaceOf(face);
    auto* made = new RkXKAnaGenericFace;
    made->surface = brepFace.Surface();
    return Hand(made, out);
}

// Gives the start vertex of the first coedge. A face without coedges leaves out as it was and
// still answers true, so the caller has to preset it.
bool FindFaceVertexPoint(const XKFaceRef& face, Point3& out) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    FaceOf(face).GetCoEdges(coedges);
    if (coedges.size != 0) {
        const RkgCountedPtr<RkVertex> start = palvex::detail::NonNull(coedges.data[0].GetPointer()).StartVertex();
        palvex::detail::NonNull(start.GetPointer()).Point(out);
    }
    return true;
}

std::int32_t BuildXKGenericFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out) {
    out = nullptr;
    return MakeXKAnaGenericFace(writer, face, out);
}

// Always refuses, with the signature of the simple builders; the face reference still passes
// through the NonNull check.
std::int32_t RefuseXKFace(RkXKBrepDataWriter*, const XKFaceRef& face, RkXKFace*& out) {
    FaceOf(face);
    out = nullptr;
    return -1;
}

// curves belongs to the caller and receives the sides found by the iso test. A null normal leaves
// the face's own value alone.
std::int32_t BuildXKPlaneFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out,
                              XKUVCurveSet& curves, const Point3* normal) {
    out = nullptr;
    if (!HasLoops(FaceOf(face))) {
        return -1;
    }
    // With neither indices nor deviations asked for, a straight side of the plane may be answered
    // from its ends, so its entry in curves can stay null.
    if (TestIsoFaceSides(nullptr, face, curves, nullptr, nullptr)) {
        MakeXKIsoPlane(writer, face, out);
    } else {
        MakeXKAnaPlane(writer, face, out);
    }
    out->SetLoopCurves(curves);
    if (normal != nullptr) {
        // Both faces that can have been made above are planes, which is what allows this cast.
        static_cast<RkXKPlane*>(out)->normal = *normal;
    }
    return 0;
}

// The surface kind is checked only for the analytic form; a face that passes the iso test needs no
// cylinder surface, because the iso form stores none.
std::int32_t BuildXKCylinderFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out) {
    out = nullptr;
    const RkFace& brepFace = FaceOf(face);
    if (!HasLoops(brepFace)) {
        return -1;
    }
    XKUVCurveSet curves;
    if (TestIsoFaceSides(nullptr, face, curves, nullptr, nullptr)) {
        MakeXKIsoCylinder(writer, face, out);
    } else {
        const RkgSurface* surface = SurfaceOfKind(brepFace, RkgTypeCylinder);
        if (surface == nullptr) {
            return -1;
        }
        const Box2 domain = surface->GetDomain();
        const bool swapped = surface->IsUVSwapped();
        // Samples the middle of the straight parameter at the start of the other one. The straight
        // parameter is v, or u when the parameters are exchanged, and the derivative picked below
        // switches with it.
        const Point2 at = swapped ? Point2(0.5 * (domain.min.x + domain.max.x), domain.min.y)
                                  : Point2(domain.min.x, 0.5 * (domain.min.y + domain.max.y));
        Point3 grid[4];
        surface->Evaluate(at, 1, GetXKFineTolerance(), 1, grid);
        // The derivative along the straight parameter is the axis.
        Point3 direction = swapped ? grid[2] : grid[1];
        Vector3Normalize(direction);
        Point3 vertex(0, 0, 0);
        FindFaceVertexPoint(face, vertex);
        const RkgAxis2Placement placement = PlacementOf(*surface);
        Point3 origin = placement.GetOrigin();
        // Slides the axis point along the axis to the level of a face vertex: origin (0, 0, 0), z
        // (0, 0, 1) and vertex (5, 0, 7) give (0, 0, 7). In keep-coded mode the placement's origin
        // has to stay as it is.
        if (IsXKKeepCodedGeometry() == 0) {
            const Point3& z = placement.GetZDirection();
            origin = Vector3Add(origin, Vector3Scale(z, Vector3Dot(Vector3Difference(vertex, origin), z)));
        }
        MakeXKAnaCylinder(writer, face, origin, direction, out);
    }
    out->SetLoopCurves(curves);
    SetReversedFromParameters(*out, brepFace, false);
    return 0;
}

// A sphere made for a vanishing major radius is returned at once, without loop curves or a sense
// taken from the parameters.
std::int32_t BuildXKTorusFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out) {
    out = nullptr;
    const RkFace& brepFace = FaceOf(face);
    const RkgSurface* surface = SurfaceOfKind(brepFace, RkgTypeTorus);
    if (!HasLoops(brepFace) || surface == nullptr) {
        return -1;
    }
    const auto& torus = static_cast<const RkgTorus&>(*surface);
    const RkgAxis2Placement placement = PlacementOf(torus);
    const double major = torus.GetMajorRadius();
    const double minor = torus.GetMinorRadius();
    if (std::fabs(major) < *GetXKTolerance()) {
        // No hole left: the torus is a sphere about its centre.
        return MakeXKAnaSphere(writer, face, placement.GetOrigin(), out);
    }
    XKUVCurveSet curves;
    if (TestIsoFaceSides(nullptr, face, curves, nullptr, nullptr)) {
        // The analytic form carries its radii as vector lengths: a major radius of 5 along X (1,
        // 0, 0) is passed as (5, 0, 0), and the minor radius scales Y in the same way.
        MakeXKIsoTorus(writer, face, 0, out);
    } else if (MakeXKAnaTorus(writer, face, placement.GetOrigin(), Vector3Scale(placement.GetXDirection(), major),
                              Vector3Scale(placement.GetYDirection(), minor), out) != 0) {
        return -1;
    }
    out->SetLoopCurves(curves);
    // A negative major radius starts the face as reversed, and the parameter flips are then
    // counted from there.
    SetReversedFromParameters(*out, brepFace, major < 0.0);
    return 0;
}

std::int32_t BuildXKSphereFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out) {
    out = nullptr;
    const RkFace& brepFace = FaceOf(face);
    const RkgSurface* surface = SurfaceOfKind(brepFace, RkgTypeSphere);
    if (!HasLoops(brepFace) || surface == nullptr) {
        return -1;
    }
    const Point3 centre = PlacementOf(*surface).GetOrigin();
    MakeXKAnaSphere(writer, face, centre, out);
    const Point2 corner = surface->GetDomain().min;
    Point3 normal(0, 0, 0);
    surface->EvaluateNormal(corner, &kSphereOrientationTolerance, 1, normal);
    const Point3 point = SurfacePoint(*surface, corner, &kSphereOrientationTolerance);
    // Compares the surface normal with the outward direction at one domain corner. For a centre at
    // the origin, the point (2, 0, 0) with normal (-1, 0, 0) gives -2, so the normal points
    // inwards and the face is reversed.
    if (Vector3Dot(Vector3Difference(point, centre), normal) < 0.0) {
        out->reversed = 1;
    }
    return 0;
}

// Tries the forms in order: a plane for a flat cone, a plane for sides without axial height, the
// iso cone when its error stays small, and last the analytic cone.
std::int32_t BuildXKConeFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out) {
    out = nullptr;
    const RkFace& brepFace = FaceOf(face);
    const RkgSurface* surface = SurfaceOfKind(brepFace, RkgTypeCone);
    if (!HasLoops(brepFace) || surface == nullptr) {
        return -1;
    }
    const auto& cone = static_cast<const RkgCone&>(*surface);
    double radius = 0.0;
    double halfAngle = 0.0;
    cone.GetDefinition(radius, halfAngle);
    XKUVCurveSet curves;
    if (std::fabs(std::fabs(halfAngle) - kHalfPi) < kFlatConeAngle) {
        BuildXKPlaneFace(writer, face, out, curves, nullptr);
        // BuildXKPlaneFace leaves out null exactly when it refuses, so the pointer stands in for
        // its status.
        return out != nullptr ? 0 : -1;
    }
    const double t = *GetXKTolerance();
    double deviations[4] = {-1.0, -1.0, -1.0, -1.0};
    bool iso = false;
    // Asking for deviations matters twice: the error estimate below needs them, and no side is
    // then answered without its UV curve. An iso answer that brings no curves goes on to the
    // analytic cone.
    if (TestIsoFaceSides(nullptr, face, curves, nullptr, deviations) && curves.size != 0) {
        std::uint8_t planar = 0;
        // Unset measures keep the analytic cone.
        double ruling = std::nan("");
        double arc = std::nan("");
        std::uint8_t firstIsArc = 0;
        // Rulings run along u exactly when the parameters are exchanged, hence the flag. No axis
        // is passed, so the height comes from the half angle.
        MeasureConeSides(face, curves, cone.IsUVSwapped() ? 1 : 0, halfAngle, planar, ruling, arc, firstIsArc,
                         nullptr);
        if (planar != 0) {
            return MakeXKAnaPlane(writer, face, out);
        }
        // Picks the deviation of the arc side, which is side 0 or side 1 of the two measured.
        const double w = deviations[firstIsArc != 0 ? 0 : 1];
        // A short arc fixes a long ruling poorly, so its deviation is scaled by ruling over half
        // the arc. With w = 0.001 and arc = 4, a ruling of 10 gives 0.005 and one of 100 gives
        // 0.05; a tolerance of 0.01 accepts only the first. arc > 0 guards the division.
        iso = std::isfinite(ruling) && std::isfinite(arc) && arc > 0.0 && t > w * ruling / (arc / 2.0);
    }
    if (iso) {
        MakeXKIsoCone(writer, face, out);
    } else {
        double value = 0.0;
        std::uint8_t landedFlag = 0;
        cone.GetApexParameter(value, landedFlag);
        const Box2 domain = cone.GetDomain();
        // The value is a u value exactly when the parameters are exchanged.
        const Point2 at = cone.IsUVSwapped() ? Point2(value, 0.5 * (domain.min.y + domain.max.y))
                                             : Point2(0.5 * (domain.min.x + domain.max.x), value);
        const Point3 apex = SurfacePoint(cone, at, GetXKFineTolerance());
        const RkgAxis2Placement placement = PlacementOf(cone);
        const Point3& z = placement.GetZDirection();
        Point3 axisPoint = placement.GetOrigin();
        // Outside keep-coded mode the second axis point comes from the vertex farthest along the
        // axis from the apex, which gives the longest base for the direction. If no vertex is far
        // enough the face is refused before anything is created.
        if (IsXKKeepCodedGeometry() == 0) {
            Point3 far;
            if (!FindFarAxisPoint(face, apex, z, far)) {
                return -1;
            }
            double s = 0.0;
            RkgProjectPointOnLine(apex, z, far, s);
            axisPoint = Vector3Add(apex, Vector3Scale(z, s));
        }
        // Two points closer than the tolerance cannot carry the axis direction, for instance when
        // the placement's origin is the apex itself. A step of one z vector from the apex replaces
        // the second point.
        if (Point3Distance(axisPoint, apex) < t) {
            axisPoint = Vector3Add(apex, z);
        }
        MakeXKAnaCone(writer, face, axisPoint, apex, out);
    }
    out->SetLoopCurves(curves);
    SetReversedFromParameters(*out, brepFace, false);
    return 0;
}
