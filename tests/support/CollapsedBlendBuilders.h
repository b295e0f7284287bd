#pragma once
// Faces on three-curve blends whose arcs all turn about one point: the rail
// and the tangent curve are circles of latitude on a sphere, so whatever
// spine stands near the sphere's centre, the blend is (nearly) a piece of
// that sphere. The face covers the blend's whole domain, its coedges the
// box's sides in UV with no edge curves yet.

#include <cmath>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "support/AnalyticFaceBuilders.h"

namespace palvex::test {

// The circle of latitude `latitude` (radians) on the sphere about centre
// with the world's axes, over [0, sweep] of longitude.
inline CurvePtr LatitudeCircle(const Point3& centre, double radius, double latitude, double sweep) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(centre.x, centre.y, centre.z + radius * std::sin(latitude)), Point3(1, 0, 0),
                               Point3(0, 1, 0), 0),
              0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius * std::cos(latitude), circle), 0);
    // The circle's own unit of turn (its whole interval is one turn).
    const Interval turn = circle->GetInterval();
    EXPECT_EQ(circle->SetInterval(Interval(turn.min, turn.min + (turn.max - turn.min) * sweep / (2 * 3.141592653589793))),
              0);
    return circle;
}

// A degree-1 B-spline through the points over [0, 1].
inline CurvePtr PolygonSpine(std::initializer_list<Point3> corners) {
    RkgArray<Point3> points;
    for (const Point3& p : corners) {
        points.Append(p);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        knots.Append(static_cast<double>(i) / (points.size - 1));
        multiplicities.Append(i == 0 || i + 1 == points.size ? 2u : 1u);
    }
    CurvePtr spine;
    EXPECT_EQ(MakeBSplineCurve(points, nullptr, knots, multiplicities, 1, 3, 0, spine), 0);
    return spine;
}

// A small circle about the point, in the world's XY plane: a spine that is
// no B-spline.
inline CurvePtr RingSpine(const Point3& centre, double radius) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr ring;
    EXPECT_EQ(MakeCircle(frame, radius, ring), 0);
    return ring;
}

// The face on the blend of the spine, the rail and the tangent curve.
inline AnalyticFace BlendFace(const CurvePtr& spine, const CurvePtr& rail, const CurvePtr& tangent,
                              double tolerance) {
    SurfacePtr blend;
    EXPECT_EQ(MakeBlend01Surface(spine.GetPointer(), rail.GetPointer(), tangent.GetPointer(), blend), 0);
    AnalyticFace built = FaceOnBox(blend, blend->GetDomain());
    built.context->SetTolerance(tolerance);
    return built;
}

}  // namespace palvex::test
