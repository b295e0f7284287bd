#pragma once
// Topologies for the UV-curve and UV-domain services: bodies sharing one
// context, faces sharing one surface, singular loops, faces on cylinders and
// other closed surfaces with their UV curves.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <ostream>
#include <vector>

#include "FaceServiceBuilders.h"
#include "TopologyBuilders.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgParameterMappedSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "topology/RkVertex.h"

namespace palvex::test {

// ---- Curve removal, parametrisations, edge splits, domain fitting --------

// The square [lo, hi]^2 of a plane whose (u, v) is (x, y) (Plane() or any
// plane through the origin with the x and y axes), counter-clockwise, every
// coedge with its UV segment and/or its edge's 3D segment.
inline FacePtr SquareFace(const SurfacePtr& plane, double lo, double hi, bool withUV, bool with3d) {
    const Point2 corners[4] = {Point2(lo, lo), Point2(hi, lo), Point2(hi, hi), Point2(lo, hi)};
    LoopPtr loop(new RkLoop(1));
    for (int k = 0; k < 4; ++k) {
        const Point2& a = corners[k];
        const Point2& b = corners[(k + 1) % 4];
        const CurvePtr curve3d = with3d ? Segment(Point3(a.x, a.y, 0), Point3(b.x, b.y, 0), 3) : CurvePtr();
        const CurvePtr uv = withUV ? UVSegment(a.x, a.y, b.x, b.y) : CurvePtr();
        const EdgePtr edge(new RkEdge(curve3d.GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), withUV ? 1 : 2, edge))), 0);
    }
    return Face(plane.GetPointer(), {loop});
}

// Two B-rep data in one context, each one square face on a plane of its own:
// the first over [0, 1]^2, the second over [2, 3]^2, each with the curves
// asked for.
struct TwoBodies {
    ContextPtr context{new RkTopoContext};
    BrepPtr first;
    BrepPtr second;
    FacePtr firstFace;
    FacePtr secondFace;
};

inline TwoBodies TwoBodyContext(bool firstUV, bool first3d, bool secondUV, bool second3d) {
    TwoBodies bodies;
    bodies.firstFace = SquareFace(Plane(), 0, 1, firstUV, first3d);
    bodies.secondFace = SquareFace(Plane(), 2, 3, secondUV, second3d);
    bodies.first = Brep(bodies.context, {bodies.firstFace}, 0);
    bodies.second = Brep(bodies.context, {bodies.secondFace}, 0);
    return bodies;
}

inline TwoBodies TwoBodyContext(bool withUV, bool with3d) { return TwoBodyContext(withUV, with3d, withUV, with3d); }

// A loop of one coedge on an edge that starts and ends at one vertex and has
// neither a 3D nor a UV curve (a collapsed boundary, such as a cone's apex).
inline LoopPtr SingularLoop(const Point3& at) {
    const RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(at, 0.0));
    const EdgePtr edge(new RkEdge(vertex, vertex, nullptr, Interval(), 0.0));
    return Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))}, 1);
}

// Each coedge of each loop of the face, in order.
inline std::vector<CoEdgePtr> CoEdgesOf(const FacePtr& face) {
    std::vector<CoEdgePtr> out;
    for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
        const RkLoop& loop = *face->Loops().data[l];
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            out.push_back(loop.CoEdges().data[c]);
        }
    }
    return out;
}

// How many coedges of the face carry a UV curve, and how many reach a 3D
// curve through their edge.
struct CurveCounts {
    std::uint32_t uv = 0;
    std::uint32_t curves3d = 0;
    bool operator==(const CurveCounts&) const = default;
};

inline void PrintTo(const CurveCounts& counts, std::ostream* os) {
    *os << "{uv " << counts.uv << ", 3d " << counts.curves3d << "}";
}

inline CurveCounts CountCurves(const FacePtr& face) {
    CurveCounts counts;
    for (const CoEdgePtr& coedge : CoEdgesOf(face)) {
        counts.uv += coedge->CurveUV().IsNull() ? 0 : 1;
        counts.curves3d += coedge->Curve3d().IsNull() ? 0 : 1;
    }
    return counts;
}

// A plane z = 0 whose (u, v) is (x, y), restricted to the box.
inline SurfacePtr PlaneOver(const Box2& domain) {
    const SurfacePtr plane = Plane();
    EXPECT_EQ(plane->SetDomain(domain), 0);
    return plane;
}

// A face on the surface bounded by the UV rectangle (UV curves only, counter-
// clockwise), the rectangle stored as its UV domain unless unset is asked.
inline FacePtr UVRectangleFace(const SurfacePtr& surface, const Box2& rectangle, bool storeDomain = true) {
    const FacePtr face = Face(surface.GetPointer(), {UVPolygon({rectangle.min, Point2(rectangle.max.x, rectangle.min.y),
                                                                rectangle.max, Point2(rectangle.min.x, rectangle.max.y)})});
    if (storeDomain) {
        EXPECT_EQ(face->SetUVDomain(rectangle), 0);
    }
    return face;
}

// Faces of one B-rep data in a context of their own.
struct FaceSet {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    std::vector<FacePtr> faces;
};

inline FaceSet FacesInOneBody(std::initializer_list<FacePtr> faces) {
    FaceSet set;
    set.faces = faces;
    set.data = Brep(set.context, faces, 0);
    return set;
}

// ---- end of the curve removal, parametrisation, split and fitting block ---

// ---- Torus face boxes, domain re-centring, UV shifts, face UV domains ------

// A torus about the z axis (u the major angle, v the tube angle, both in
// degrees over [0, 360] unless a domain is given).
inline SurfacePtr TorusOf(double major, double minor, const Box2* domain = nullptr) {
    SurfacePtr torus;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), major, minor, torus), 0);
    if (domain != nullptr) {
        EXPECT_EQ(torus->SetDomain(*domain), 0);
    }
    return torus;
}

// The arc of the circle of the radius about (0, 0, z) in the plane z from
// angle a0 to a1 (degrees).
inline CurvePtr ArcAt(double radius, double z, double a0, double a1) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr arc;
    EXPECT_EQ(MakeCircle(frame, radius, arc), 0);
    EXPECT_EQ(arc->SetInterval(Interval(a0, a1)), 0);
    return arc;
}

// The tube circle of a torus about the z axis at the major angle (degrees).
inline CurvePtr TubeCircle(double major, double minor, double angle) {
    const double a = angle * std::numbers::pi / 180.0;
    RkgAxis2Placement frame;
    const Point3 radial(std::cos(a), std::sin(a), 0);
    EXPECT_EQ(frame.Initialize(Point3(major * radial.x, major * radial.y, 0), radial, Point3(0, 0, 1), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, minor, circle), 0);
    return circle;
}

// The band of the torus between the major angles a0 and a1 (degrees), 3D
// curves only: the outer equator arc, the tube circle at a1, the inner
// equator arc and the tube circle at a0. extraUV adds a coedge with only a
// UV curve over that segment.
inline FaceFixture TorusBand(const SurfacePtr& torus, double major, double minor, double a0, double a1,
                             const CurvePtr& extraUV = CurvePtr()) {
    std::vector<CoEdgeCurves> curves = {{CurvePtr(), ArcAt(major + minor, 0, a0, a1)},
                                        {CurvePtr(), TubeCircle(major, minor, a1)},
                                        {CurvePtr(), ArcAt(major - minor, 0, a0, a1)},
                                        {CurvePtr(), TubeCircle(major, minor, a0)}};
    LoopPtr loop(new RkLoop(1));
    for (const CoEdgeCurves& c : curves) {
        const EdgePtr edge(new RkEdge(c.curve3d.GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
    }
    if (extraUV) {
        const EdgePtr edge(new RkEdge(nullptr, Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, extraUV.GetPointer(), 1, edge))), 0);
    }
    return FaceOn(torus, {loop});
}

// A face whose edges are the segment between the points there and back: its
// edge box is the segment's box.
inline FaceFixture SegmentFace(const SurfacePtr& surface, const Point3& a, const Point3& b) {
    return FaceOn(surface, {LoopOf({{CurvePtr(), Segment(a, b, 3)}, {CurvePtr(), Segment(b, a, 3)}})});
}

// A straight edge between new vertices at its ends.
inline EdgePtr EdgeWithVertices(const CurvePtr& curve) {
    Point3 a, b;
    EXPECT_EQ(curve->GetEndPoints(a, b), 0);
    const RkgCountedPtr<RkVertex> start(new RkUniqueVertex(a, 0.0));
    const RkgCountedPtr<RkVertex> end(new RkUniqueVertex(b, 0.0));
    return EdgePtr(new RkEdge(start, end, curve.GetPointer(), Interval(), 0.0));
}

// A face of its own context whose one loop runs over the 3D curves, each on
// an edge with its end vertices, coedges along them.
inline FaceFixture FaceOver3dCurves(const SurfacePtr& surface, std::initializer_list<CurvePtr> curves) {
    LoopPtr loop(new RkLoop(1));
    for (const CurvePtr& curve : curves) {
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, EdgeWithVertices(curve)))), 0);
    }
    return FaceOn(surface, {loop});
}

// The flat degree-1 B-spline over [0, size]^2 of z = 0 with a net of nu x nv
// points; its (u, v) in [0, 1]^2 is (x, y) / size.
inline SurfacePtr FlatNet(std::uint32_t nu, std::uint32_t nv, double size) {
    RkgArray<Point3> net;
    for (std::uint32_t i = 0; i < nu; ++i) {
        for (std::uint32_t j = 0; j < nv; ++j) {
            net.Append(Point3(size * i / (nu - 1), size * j / (nv - 1), 0));
        }
    }
    const auto knots = [](std::uint32_t n) {
        RkgArray<double> k;
        k.Append(0.0);
        for (std::uint32_t i = 0; i < n; ++i) {
            k.Append(static_cast<double>(i) / (n - 1));
        }
        k.Append(1.0);
        return k;
    };
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, knots(nu), knots(nv), 1, 1, out), 0);
    return out;
}

// The axis-parallel square [x0, x1] x [y0, y1] at height z as four 3D
// segments with vertices, counter-clockwise.
inline FaceFixture SquareOver3d(const SurfacePtr& surface, double x0, double y0, double x1, double y1, double z) {
    return FaceOver3dCurves(surface, {Segment(Point3(x0, y0, z), Point3(x1, y0, z), 3),
                                      Segment(Point3(x1, y0, z), Point3(x1, y1, z), 3),
                                      Segment(Point3(x1, y1, z), Point3(x0, y1, z), 3),
                                      Segment(Point3(x0, y1, z), Point3(x0, y0, z), 3)});
}

// The quarter-round blend of radius 1 between the floor z = 0 (v 0) and the
// wall x = 0 (v 1) about the line x = 1, z = 1: u is y over [0, length].
inline SurfacePtr CornerBlend(double length = 4.0) {
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    SurfacePtr floor, wall, out;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    EXPECT_EQ(MakePlane(upright, wall), 0);
    const CurvePtr spine = Segment(Point3(1, 0, 1), Point3(1, length, 1), 3);
    EXPECT_EQ(MakeBlendSurface(spine.GetPointer(), floor.GetPointer(), wall.GetPointer(), 1.0, 1.0, out), 0);
    return out;
}

// The corner blend's point at (u, v), the arc continued past v 1.
inline Point3 CornerBlendPoint(double u, double v) {
    const double phi = v * std::numbers::pi / 2.0;
    return Point3(1.0 - std::sin(phi), u, 1.0 - std::cos(phi));
}

// The section arc of the corner blend at u from v 0 to v1.
inline CurvePtr CornerBlendArc(double u, double v1) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(1, u, 1), Point3(0, 0, -1), Point3(-1, 0, 0), 0), 0);
    CurvePtr arc;
    EXPECT_EQ(MakeCircle(frame, 1.0, arc), 0);
    EXPECT_EQ(arc->SetInterval(Interval(0.0, 90.0 * v1)), 0);
    return arc;
}

// The face of the corner blend over u in [u0, u1] and v in [0, v1], 3D
// curves only: the floor line, the arc at u1, the line at v1, the arc at u0.
inline FaceFixture CornerBlendFace(const SurfacePtr& blend, double u0, double u1, double v1) {
    const CurvePtr arc0 = CornerBlendArc(u0, v1);
    const CurvePtr arc1 = CornerBlendArc(u1, v1);
    return FaceOver3dCurves(blend, {Segment(CornerBlendPoint(u0, 0), CornerBlendPoint(u1, 0), 3), arc1,
                                    Segment(CornerBlendPoint(u1, v1), CornerBlendPoint(u0, v1), 3), arc0});
}

// The straight spine curve (two records, no surfaces) from a to b over
// [0, |b - a|].
inline CurvePtr StraightSpine(const Point3& a, const Point3& b) {
    const Point3 d(b.x - a.x, b.y - a.y, b.z - a.z);
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    RkgArray<RkgSpineRecord> records;
    for (int k = 0; k < 2; ++k) {
        RkgSpineRecord record;
        record.position = k == 0 ? a : b;
        record.tangent = Point3(d.x / length, d.y / length, d.z / length);
        record.parameter = k * length;
        records.Append(record);
    }
    CurvePtr spine;
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, records, spine), 0);
    return spine;
}

// The revolution about the z axis of the segment x = distance, z in
// [-1, 1] (u the angle in degrees, v along the segment).
inline SurfacePtr FarRevolution(double distance) {
    return SurfacePtr(new RkgSurfOfRevolution(RkgAxis2Placement(),
                                              Segment(Point3(distance, 0, -1), Point3(distance, 0, 1), 3).GetPointer()));
}

// Its band between the angles a0 and a1 (degrees), 3D curves only.
inline FaceFixture RevolutionBand(const SurfacePtr& revolution, double distance, double a0, double a1) {
    const auto rim = [distance](double angle, double z) {
        const double a = angle * std::numbers::pi / 180.0;
        return Point3(distance * std::cos(a), distance * std::sin(a), z);
    };
    return FaceOver3dCurves(revolution, {ArcAt(distance, -1, a0, a1), Segment(rim(a1, -1), rim(a1, 1), 3),
                                         ArcAt(distance, 1, a0, a1), Segment(rim(a0, 1), rim(a0, -1), 3)});
}

// The unit cylinder about the z axis read in radians: u over [0, 2 pi]
// (periodic, period 2 pi), v the height over [-10, 10].
inline SurfacePtr RadianCylinder() {
    const RkgParam2d mapping(RkgParam1d(Interval(0.0, 2.0 * std::numbers::pi), 180.0 / std::numbers::pi, 0.0),
                             RkgParam1d(Interval(-10.0, 10.0)));
    SurfacePtr out;
    EXPECT_EQ(MakeParameterMappedSurface(UnitCylinder().GetPointer(), mapping, out), 0);
    return out;
}

// The UV rectangle's face on the surface without a stored domain.
inline FacePtr UVBoxFace(const SurfacePtr& surface, double u0, double v0, double u1, double v1) {
    return UVRectangleFace(surface, Box2(Point2(u0, v0), Point2(u1, v1)), false);
}

// The union of the boxes of the face's UV curves (u, v).
inline Box2 UVCurvesBox(const FacePtr& face) {
    Box3 all;
    for (const CoEdgePtr& coedge : CoEdgesOf(face)) {
        if (const RkgCurve* uv = coedge->CurveUV().GetPointer()) {
            Box3 box;
            EXPECT_EQ(uv->ComputeBoundingBox(uv->GetInterval(), box), 0);
            Box3Union(all, box);
        }
    }
    return Box2(Point2(all.min.x, all.min.y), Point2(all.max.x, all.max.y));
}

// ---- end of the torus, re-centring, shift and face-domain block -----------

}  // namespace palvex::test
