#pragma once
// Faces for the toolkit services on B-reps: edges whose UV curves break at a
// corner (one face, or two faces sharing the edge), and B-spline faces whose
// surface breaks along an iso-line.

#include <gtest/gtest.h>

#include <vector>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "support/TopologyBuilders.h"

namespace palvex::test {

// A polyline as a degree-1 B-spline of the dimension, reaching points[k] at
// parameters[k] (so each inner parameter is a knot where it may turn).
inline CurvePtr PolylineBSpline(const std::vector<Point3>& points, const std::vector<double>& parameters,
                                std::uint32_t dimension) {
    EXPECT_EQ(points.size(), parameters.size());
    RkgArray<Point3> poles(static_cast<std::uint32_t>(points.size()), points.data());
    RkgArray<double> knots(static_cast<std::uint32_t>(parameters.size()), parameters.data());
    RkgArray<std::uint32_t> multiplicities;
    for (std::size_t k = 0; k < parameters.size(); ++k)
        multiplicities.Append(k == 0 || k + 1 == parameters.size() ? 2 : 1);
    CurvePtr out;
    EXPECT_EQ(MakeBSplineCurve(poles, nullptr, knots, multiplicities, 1, dimension, 0, out), 0);
    return out;
}

// A UV curve (and the 3D curve over it on the plane z = 0 in x, y) through
// the points at the parameters.
struct PolylineSpec {
    std::vector<Point3> points;
    std::vector<double> parameters;
};

// The kinked edge from (x0, 0) through (x0 + 1, -0.2) to (x0 + 2, 0), turning
// at parameter 1 of [0, 2].
inline PolylineSpec KinkedPath(double x0 = 0.0) {
    return {{Point3(x0, 0, 0), Point3(x0 + 1, -0.2, 0), Point3(x0 + 2, 0, 0)}, {0, 1, 2}};
}

// Faces around the kinked edge, on the plane whose parameters are x and y.
struct KinkedEdgeFixture {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    EdgePtr edge;
    FacePtr above;  // runs along the edge
    FacePtr below;  // runs against it; null for a boundary edge
};

// A coedge of the edge with both bytes `sense` and its UV curve.
inline CoEdgePtr SideOf(const EdgePtr& edge, std::uint8_t sense, const CurvePtr& uv, RkCoEdge* neighbour) {
    return CoEdgePtr(new RkCoEdge(sense, neighbour, uv.GetPointer(), uv.IsNull() ? 2 : sense, edge));
}

// A straight edge with its coedge (both bytes 1, UV segment along it).
inline CoEdgePtr StraightSide(const Point3& from, const Point3& to) {
    const EdgePtr edge(new RkEdge(Segment(from, to, 3).GetPointer(), Interval()));
    return CoEdgePtr(new RkCoEdge(1, nullptr, Segment(from, to, 2).GetPointer(), 1, edge));
}

// The face above the kinked edge (its loop counter-clockwise, or clockwise
// with every byte 0) and, with `second`, the face below it whose coedge has
// that UV curve (null: no UV curve). The edge's 3D curve is the first path.
// `surfaceAbove` replaces the plane of the face above when given.
inline KinkedEdgeFixture KinkedEdgeFaces(const PolylineSpec& first, bool clockwise = false,
                                         const PolylineSpec* second = nullptr, bool secondHasCurve = true,
                                         RkgSurface* surfaceAbove = nullptr) {
    KinkedEdgeFixture f;
    const Point3 a = first.points.front(), b = first.points.back();
    const Point3 aTop(a.x, 1, 0), bTop(b.x, 1, 0);
    f.edge = EdgePtr(new RkEdge(PolylineBSpline(first.points, first.parameters, 3).GetPointer(), Interval()));
    const CurvePtr uvAbove = PolylineBSpline(first.points, first.parameters, 2);
    const SurfacePtr plane = Plane();
    RkgSurface* const upper = surfaceAbove != nullptr ? surfaceAbove : plane.GetPointer();
    LoopPtr loop;
    CoEdgePtr kinked;
    if (!clockwise) {
        kinked = SideOf(f.edge, 1, uvAbove, nullptr);
        loop = Loop({kinked, StraightSide(b, bTop), StraightSide(bTop, aTop), StraightSide(aTop, a)}, 1);
    } else {
        // The same sides run the other way: each coedge against its edge.
        kinked = SideOf(f.edge, 0, uvAbove, nullptr);
        const auto against = [](const Point3& from, const Point3& to) {
            const EdgePtr edge(new RkEdge(Segment(to, from, 3).GetPointer(), Interval()));
            return CoEdgePtr(new RkCoEdge(0, nullptr, Segment(to, from, 2).GetPointer(), 0, edge));
        };
        loop = Loop({kinked, against(a, aTop), against(aTop, bTop), against(bTop, b)}, 1);
    }
    f.above = Face(upper, {loop});
    f.above->SetOuterLoopIndex(0);
    if (second == nullptr) {
        f.data = Brep(f.context, {f.above}, 0);
        return f;
    }
    const Point3 aLow(a.x, -1, 0), bLow(b.x, -1, 0);
    const CurvePtr uvBelow = secondHasCurve ? PolylineBSpline(second->points, second->parameters, 2) : CurvePtr();
    const CoEdgePtr partner = SideOf(f.edge, 0, uvBelow, kinked.GetPointer());
    f.below = Face(plane.GetPointer(),
                   {Loop({StraightSide(aLow, bLow), StraightSide(bLow, b), partner, StraightSide(a, aLow)}, 1)});
    f.below->SetOuterLoopIndex(0);
    f.data = Brep(f.context, {f.above, f.below}, 0);
    return f;
}

}  // namespace palvex::test
