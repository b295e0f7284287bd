// Recognisers of planes, cylinders, cones, spheres and tori.

#include <algorithm>
#include <cmath>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

using palvex::detail::Along;
using palvex::detail::Length;
using palvex::detail::Unit;

// Returned when a definition or a needed iso-curve cannot be had. Items created before that point
// are not withdrawn here.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// The iso-curve at parameter 0: of constant first parameter when direction
// is set, else of constant second parameter.
std::int32_t IsoAtZero(const RkgSurface& surface, double tolerance, bool direction, RkgCountedPtr<RkgCurve>& out) {
    const double zero = 0.0;
    return surface.GetIsoCurve(&zero, &tolerance, direction, out);
}

}  // namespace

// A plane yields a single item, a coordinate system built from the surface's own placement and its
// three scale factors.
std::uint32_t RkgPlaneExtractor::Extract() {
    RkgAxis2Placement placement;
    Point3 scale;
    static_cast<const RkgParamSurface*>(Surface)->CopyTransformation(placement, scale);
    const double triple[3] = {scale.x, scale.y, scale.z};
    Create(new RkCoordinateSystem(new RkCartesianTransformation3d(placement, triple, false)), nullptr,
           u"Plane axis system");
    return 0;
}

std::uint32_t RkgCylinderExtractor::Extract() {
    // Swapped parameters exchange the two iso-curve families. Passing the flag as the direction
    // therefore selects the circle in both cases: constant second parameter normally, constant
    // first when swapped.
    const bool swapped = Surface->IsUVSwapped();
    RkgCountedPtr<RkgCurve> circle;
    if (IsoAtZero(*Surface, Tolerance, swapped, circle) != 0) {
        return kFailed;
    }
    RkgAxis2Placement placement;
    double radius = 0.0;
    Point3 scale;
    if (static_cast<const RkgCylinder*>(Surface)->GetDefinition(placement, radius, scale) != 0) {
        return kFailed;
    }
    const Point3 origin = placement.GetOrigin();
    const Point3 z = placement.GetZDirection();
    Point3 near(0, 0, 0);
    Point3 far(0, 0, 0);
    ProjectBoxOnAxis(Box, origin, z, near, far);
    // The axis normally spans the face's box projected on the cylinder's axis. When no line comes
    // of those two points, the block below supplies a length of its own.
    if (!CreateLine(near, far, u"STEP:1002", u"Cylinder axis")) {
        // Three scaled radii to each side of the origin: radius 2 with scale 1 gives an axis from
        // -6 to 6. Its middle is the origin, so the shift below is zero and the circle stays where
        // it is.
        const double half = 3.0 * radius * scale.x;
        near = Along(origin, z, -half);
        far = Along(origin, z, half);
        CreateLine(near, far, u"STEP:1002", u"Cylinder axis");
    }
    // The circle moves from the placement's origin to the middle of the axis.
    const Point3 span = Vector3Difference(far, near);
    const Point3 middle = Along(near, Unit(span), Length(span) / 2.0);
    Point3 toward = Vector3Difference(near, origin);
    if (Length(toward) == 0.0) {
        toward = Vector3Difference(far, origin);
    }
    const Point3 shift = Vector3Scale(Unit(toward), Length(Vector3Difference(middle, origin)));
    RkgAxis2Placement translation;
    // A frame along the global X and Y axes makes this a pure translation, which keeps the
    // circle's orientation and radius. The circle is tested because a successful iso-curve call is
    // not taken as proof of a curve.
    if (circle && translation.Initialize(shift, Point3(1, 0, 0), Point3(0, 1, 0), 0) == 0) {
        circle->Transform(translation, nullptr);
    }
    CreateCurve(circle, u"STEP:802", u"Cylinder circle");
    return 0;
}

std::uint32_t RkgConeExtractor::Extract() {
    RkgAxis2Placement placement;
    double radius = 0.0;
    double angle = 0.0;
    bool reversed = false;
    Point3 scale;
    if (static_cast<const RkgCone*>(Surface)->GetDefinition(placement, radius, angle, reversed, scale) != 0) {
        return kFailed;
    }
    const Point3 origin = placement.GetOrigin();
    const Point3 z = placement.GetZDirection();
    const bool swapped = Surface->IsUVSwapped();
    // With a zero radius at the placement's origin, the origin is the apex and a point replaces
    // the base circle. The comparison is exact.
    const bool hasBase = radius != 0.0;
    if (!hasBase) {
        CreatePoint(origin, u"STEP:803", u"Cone Apex");
    } else {
        RkgCountedPtr<RkgCurve> circle;
        if (IsoAtZero(*Surface, Tolerance, swapped, circle) != 0 || !circle) {
            return kFailed;
        }
        CreateCurve(circle, u"STEP:804", u"Cone base circle");
    }
    // Half the box diagonal serves as reach to each side of the origin: a box of 2 by 3 by 6 has
    // diagonal 7 and gives 3.5. Without a box the reach is 1.
    const double h = Box != nullptr ? Length(Vector3Difference(Box->max, Box->min)) / 2.0 : 1.0;
    // For a reversed cone the plus and minus ends change sides along the Z direction.
    const double s = reversed ? -1.0 : 1.0;
    const Point3 plus = Along(origin, z, s * h);
    const Point3 minus = Along(origin, z, -s * h);
    RkgCountedPtr<RkgCurve> axis;
    if (MakeLineFromPoints(minus, plus, 3, axis) == 0 && axis) {
        // Option 0 keeps the full line between the minus and plus ends. Any other value trims it
        // to the projection of the box.
        if (AxisOption == 0) {
            CreateCurve(axis, u"STEP:805", u"Cone axis");
        } else {
            const Point3 e = Unit(Vector3Difference(minus, plus));
            Point3 near(0, 0, 0);
            Point3 far(0, 0, 0);
            ProjectBoxOnAxis(Box, minus, e, near, far);
            CreateLine(near, far, u"STEP:805", u"Cone axis");
            if (!hasBase) {
                // A unit circle half a unit beyond the far end marks an apex.
                const Point3 d = Unit(Vector3Difference(far, near));
                RkgAxis2Placement mark;
                RkgCountedPtr<RkgCurve> unit;
                // The mark is centred on the axis with radius 1, and is created without key or
                // text.
                if (mark.Initialize(Along(far, d, 0.5), placement.GetXDirection(), d, 1) == 0 &&
                    MakeCircle(mark, 1.0, unit) == 0) {
                    CreateCurve(unit, nullptr, nullptr);
                }
            }
        }
    }
    // These angles get no generatrix. The comparisons are exact, so an angle of 89.999 still gets
    // one.
    if (angle != 0.0 && angle != 90.0 && angle != -90.0) {
        RkgCountedPtr<RkgCurve> generatrix;
        // The inverse of the flag used for the base circle selects the other family, the straight
        // lines along the cone.
        if (IsoAtZero(*Surface, Tolerance, !swapped, generatrix) != 0 || !generatrix) {
            return kFailed;
        }
        const Interval range = generatrix->GetInterval();
        const double tolerance = 1e-8;
        RkgArray<CurveProjectionResult> atPlus;
        RkgArray<CurveProjectionResult> atMinus;
        // Both axis ends are projected on the generatrix, and the parameters of their feet bound
        // the segment.
        if (generatrix->ProjectPoint(range, plus, 1, nullptr, &tolerance, 0, atPlus) != 0 ||
            generatrix->ProjectPoint(range, minus, 1, nullptr, &tolerance, 0, atMinus) != 0) {
            return kFailed;
        }
        // Without a foot for either end the segment has no interval: none.
        if (atPlus.size != 0 && atMinus.size != 0) {
            const double t1 = atPlus.data[0].parameter;
            const double t2 = atMinus.data[0].parameter;
            // Which foot has the smaller parameter depends on the curve's direction, so they are
            // sorted: 4 and -2 give the interval -2 to 4.
            if (generatrix->SetInterval(Interval(std::min(t1, t2), std::max(t1, t2))) == 0) {
                CreateCurve(generatrix, u"STEP:806", u"Segment of generatrice curve");
            }
        }
    }
    return 0;
}

std::uint32_t RkgSphereExtractor::Extract() {
    // The type is checked before the cast, since the cast itself verifies nothing.
    if (Surface->GetType() != RkgTypeSphere) {
        return kFailed;
    }
    RkgAxis2Placement placement;
    double radius = 0.0;
    Point3 scale;
    if (static_cast<const RkgSphere*>(Surface)->GetDefinition(placement, radius, scale) != 0) {
        return kFailed;
    }
    // The circles are built from the placement rather than taken from the surface, so the scale
    // has to be applied to the radius here.
    const double r = radius * scale.x;
    const Point3 origin = placement.GetOrigin();
    RkgCountedPtr<RkgCurve> base;
    if (MakeCircle(placement, r, base) == 0) {
        CreateCurve(base, u"STEP:1003", u"Sphere base circle");
    }
    // The second circle lies in the former YZ plane.
    const Point3 y = placement.GetYDirection();
    // Both directions are copied before Initialize overwrites the placement. The old Y and Z
    // become the new X and Y, which leaves the old X as the normal of the second circle.
    const Point3 z = placement.GetZDirection();
    (void)placement.Initialize(origin, y, z, 0);
    RkgCountedPtr<RkgCurve> second;
    if (MakeCircle(placement, r, second) == 0) {
        CreateCurve(second, u"STEP:807", u"Sphere second circle");
    }
    CreatePoint(origin, u"STEP:1015", u"Sphere center");
    return 0;
}

std::uint32_t RkgTorusExtractor::Extract() {
    // One flag serves both circles: as it stands it selects the major one, inverted the minor one.
    // If the minor curve fails, the major circle has already been created.
    const bool swapped = Surface->IsUVSwapped();
    RkgCountedPtr<RkgCurve> major;
    if (IsoAtZero(*Surface, Tolerance, swapped, major) != 0) {
        return kFailed;
    }
    CreateCurve(major, u"STEP:808", u"Torus major circle");
    RkgCountedPtr<RkgCurve> minor;
    if (IsoAtZero(*Surface, Tolerance, !swapped, minor) != 0) {
        return kFailed;
    }
    CreateCurve(minor, u"STEP:809", u"Torus minor circle");
    // Only the value 1 adds this axis, whereas the cone extractor reacts to every nonzero value.
    if (AxisOption == 1) {
        RkgAxis2Placement placement;
        double majorRadius = 0.0;
        double minorRadius = 0.0;
        Point3 scale;
        (void)static_cast<const RkgTorus*>(Surface)->GetDefinition(placement, majorRadius, minorRadius, scale);
        // The larger radius sets the length, four times to each side of the centre: radii 5 and 2
        // give ends at 20 and -20.
        const double h = std::max(majorRadius, minorRadius);
        const Point3 z = Unit(placement.GetZDirection());
        // The torus axis shares the minor circle's key.
        CreateLine(Along(placement.GetOrigin(), z, 4.0 * h), Along(placement.GetOrigin(), z, -4.0 * h), u"STEP:809",
                   u"Torus axis");
    }
    return 0;
}
