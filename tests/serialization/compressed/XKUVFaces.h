#pragma once
// Faces on surfaces whose parameters are known, for the tests of the face
// analyses and builders: degree-1 B-spline patches, UV lines and polylines,
// and quads whose coedges carry the UV lines between their corners.

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "serialization/compressed/XKWriteTopology.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineMakers.h"

namespace xktest {

using CurveRef = RkgCountedPtr<RkgCurve>;
using SurfaceRef = RkgCountedPtr<RkgSurface>;

inline void ExpectPoint(const Point3& actual, const Point3& expected, double within) {
    EXPECT_NEAR(actual.x, expected.x, within);
    EXPECT_NEAR(actual.y, expected.y, within);
    EXPECT_NEAR(actual.z, expected.z, within);
}

inline void ExpectBox(const Box2& actual, const Box2& expected, double within = 1e-9) {
    EXPECT_NEAR(actual.min.x, expected.min.x, within);
    EXPECT_NEAR(actual.min.y, expected.min.y, within);
    EXPECT_NEAR(actual.max.x, expected.max.x, within);
    EXPECT_NEAR(actual.max.y, expected.max.y, within);
}

// Whether every coordinate is a whole number of grid steps.
inline bool OnGrid(const Point3& p, double step) {
    for (const double v : {p.x, p.y, p.z}) {
        const double n = v / step;
        if (std::fabs(n - std::round(n)) > 1e-6) {
            return false;
        }
    }
    return true;
}

inline RkgArray<Point3> Points(std::initializer_list<Point3> list) {
    RkgArray<Point3> out;
    for (const Point3& p : list) {
        out.Append(p);
    }
    return out;
}

inline RkgArray<double> Values(std::initializer_list<double> list) {
    RkgArray<double> out;
    for (double v : list) {
        out.Append(v);
    }
    return out;
}

// A degree-1 patch over [0, 1]^2 through the u-major net (uCount rows).
inline SurfaceRef Patch(std::initializer_list<Point3> net, std::uint32_t uCount) {
    const std::uint32_t vCount = static_cast<std::uint32_t>(net.size()) / uCount;
    auto knots = [](std::uint32_t count) {
        RkgArray<double> k;
        k.Append(0.0);
        for (std::uint32_t i = 0; i < count; ++i) {
            k.Append(static_cast<double>(i) / (count - 1));
        }
        k.Append(1.0);
        return k;
    };
    SurfaceRef out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(Points(net), nullptr, knots(uCount), knots(vCount), 1, 1, out), 0);
    return out;
}

// S(u, v) = (10u, 10v, 0).
inline SurfaceRef FlatPatch() {
    return Patch({Point3(0, 0, 0), Point3(0, 10, 0), Point3(10, 0, 0), Point3(10, 10, 0)}, 2);
}

inline CurveRef UVLine(const Point2& a, const Point2& b) {
    CurveRef out;
    EXPECT_EQ(MakeLineSegment(Point3(a.x, a.y, 0), Point3(b.x, b.y, 0), 2, out), 0);
    return out;
}

// A degree-1 UV polyline through the points, parameter 0 to 1.
inline CurveRef UVPolyline(std::initializer_list<Point3> points) {
    RkgArray<double> knots;
    const std::uint32_t n = static_cast<std::uint32_t>(points.size());
    knots.Append(0.0);
    for (std::uint32_t i = 0; i < n; ++i) {
        knots.Append(static_cast<double>(i) / (n - 1));
    }
    knots.Append(1.0);
    CurveRef out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(Points(points), nullptr, knots, 1, 2, out), 0);
    return out;
}

inline Point3 At(const RkgSurface& s, const Point2& uv) {
    Point3 p;
    EXPECT_EQ(s.EvaluatePoint(uv, p), 0);
    return p;
}

// The quad of the UV rectangle's corners, counter-clockwise from (u0, v0);
// with uv set, each coedge carries the UV line between its corners.
inline Quad QuadOn(const SurfaceRef& surface, const Box2& box, bool uv) {
    const Point2 corners[4] = {box.min, Point2(box.max.x, box.min.y), box.max, Point2(box.min.x, box.max.y)};
    const Point3 points[4] = {At(*surface, corners[0]), At(*surface, corners[1]), At(*surface, corners[2]),
                              At(*surface, corners[3])};
    Quad q = xktest::MakeQuad(points, surface.GetPointer());
    if (uv) {
        for (int k = 0; k < 4; ++k) {
            q.coedges[k]->SetCurveUVAndOrientation(UVLine(corners[k], corners[(k + 1) % 4]).GetPointer(), 1);
        }
    }
    return q;
}

}  // namespace xktest
