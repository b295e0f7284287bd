#pragma once
// Faces for the toolkit services on B-reps: edges whose UV curves break at a
// corner (one face, or two faces sharing the edge), and B-spline faces whose
// surface breaks along an iso-line.

#include <gtest/gtest.h>

#include <vector>

#include <functional>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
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
struct PolylinePath {
    std::vector<Point3> points;
    std::vector<double> parameters;
};

// The kinked edge from (x0, 0) through (x0 + 1, -0.2) to (x0 + 2, 0), turning
// at parameter 1 of [0, 2].
inline PolylinePath KinkedPath(double x0 = 0.0) {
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

// The same path run the other way over the same parameter range.
inline PolylinePath Reversed(const PolylinePath& path) {
    PolylinePath back;
    const double sum = path.parameters.front() + path.parameters.back();
    for (std::size_t k = path.points.size(); k-- > 0;) {
        back.points.push_back(path.points[k]);
        back.parameters.push_back(sum - path.parameters[k]);
    }
    return back;
}

// How the fixtures give coedges their UV curves: along their edge (the UV
// byte equal to the loop byte), or along their loop (UV byte 1, the curve
// reversed on a coedge against its edge).
enum class UVSense { AlongEdge, AlongLoop };

// A coedge of the edge with loop byte `sense` and the UV curve of the path
// (which runs along the edge), laid out by the mode.
inline CoEdgePtr SideOf(const EdgePtr& edge, std::uint8_t sense, const PolylinePath* path, RkCoEdge* neighbour,
                        UVSense mode = UVSense::AlongEdge) {
    const bool flip = mode == UVSense::AlongLoop && sense == 0;
    const CurvePtr uv = path == nullptr ? CurvePtr() : PolylineBSpline(flip ? Reversed(*path).points : path->points,
                                                                       flip ? Reversed(*path).parameters
                                                                            : path->parameters,
                                                                       2);
    const std::uint8_t uvSense = uv.IsNull() ? 2 : (mode == UVSense::AlongLoop ? 1 : sense);
    return CoEdgePtr(new RkCoEdge(sense, neighbour, uv.GetPointer(), uvSense, edge));
}

// A straight edge from `from` to `to` (a new edge, its curve in that
// direction) with its coedge of loop byte `sense`.
inline CoEdgePtr StraightSide(const Point3& from, const Point3& to, std::uint8_t sense = 1,
                              UVSense mode = UVSense::AlongEdge) {
    const EdgePtr edge(new RkEdge(Segment(from, to, 3).GetPointer(), Interval()));
    const PolylinePath path{{from, to}, {0, 1}};
    return SideOf(edge, sense, &path, nullptr, mode);
}

// The face above the kinked edge (its loop counter-clockwise, or clockwise
// with every loop byte 0) and, with `second`, the face below it whose coedge
// has that UV curve (without `secondHasCurve`, none). The edge's 3D curve is
// the first path. `surfaceAbove` replaces the plane of the face above when
// given.
inline KinkedEdgeFixture KinkedEdgeFaces(const PolylinePath& first, bool clockwise = false,
                                         const PolylinePath* second = nullptr, bool secondHasCurve = true,
                                         RkgSurface* surfaceAbove = nullptr, UVSense mode = UVSense::AlongEdge) {
    KinkedEdgeFixture f;
    const Point3 a = first.points.front(), b = first.points.back();
    const Point3 aTop(a.x, 1, 0), bTop(b.x, 1, 0);
    f.edge = EdgePtr(new RkEdge(PolylineBSpline(first.points, first.parameters, 3).GetPointer(), Interval()));
    const SurfacePtr plane = Plane();
    RkgSurface* const upper = surfaceAbove != nullptr ? surfaceAbove : plane.GetPointer();
    LoopPtr loop;
    CoEdgePtr kinked;
    if (!clockwise) {
        kinked = SideOf(f.edge, 1, &first, nullptr, mode);
        loop = Loop({kinked, StraightSide(b, bTop, 1, mode), StraightSide(bTop, aTop, 1, mode),
                     StraightSide(aTop, a, 1, mode)},
                    1);
    } else {
        // The same sides run the other way: each coedge against its edge.
        kinked = SideOf(f.edge, 0, &first, nullptr, mode);
        loop = Loop({kinked, StraightSide(aTop, a, 0, mode), StraightSide(bTop, aTop, 0, mode),
                     StraightSide(b, bTop, 0, mode)},
                    1);
    }
    f.above = Face(upper, {loop});
    f.above->SetOuterLoopIndex(0);
    if (second == nullptr) {
        f.data = Brep(f.context, {f.above}, 0);
        return f;
    }
    const Point3 aLow(a.x, -1, 0), bLow(b.x, -1, 0);
    const CoEdgePtr partner = SideOf(f.edge, 0, secondHasCurve ? second : nullptr, kinked.GetPointer(), mode);
    f.below = Face(plane.GetPointer(), {Loop({StraightSide(aLow, bLow, 1, mode), StraightSide(bLow, b, 1, mode),
                                              partner, StraightSide(a, aLow, 1, mode)},
                                             1)});
    f.below->SetOuterLoopIndex(0);
    f.data = Brep(f.context, {f.above, f.below}, 0);
    return f;
}

// The knots of one direction of a B-spline surface.
struct KnotLayout {
    std::uint32_t degree;
    std::vector<double> knots;
    std::vector<std::uint32_t> multiplicities;

    std::vector<double> Full() const {
        std::vector<double> full;
        for (std::size_t k = 0; k < knots.size(); ++k) full.insert(full.end(), multiplicities[k], knots[k]);
        return full;
    }
    // Greville abscissae: with poles there, the direction's parameter is
    // the coordinate itself.
    std::vector<double> Greville() const {
        const std::vector<double> full = Full();
        std::vector<double> out;
        for (std::size_t i = 0; i + degree + 1 < full.size(); ++i) {
            double sum = 0.0;
            for (std::uint32_t k = 1; k <= degree; ++k) sum += full[i + k];
            out.push_back(sum / degree);
        }
        return out;
    }
};

// A B-spline surface over the Greville poles (x = u, y = v) whose heights
// come from the pole indices.
inline SurfacePtr GrevilleSurface(const KnotLayout& u, const KnotLayout& v,
                                  const std::function<double(std::size_t, std::size_t)>& height) {
    const std::vector<double> gu = u.Greville(), gv = v.Greville();
    RkgArray<Point3> net;
    for (std::size_t i = 0; i < gu.size(); ++i)
        for (std::size_t j = 0; j < gv.size(); ++j) net.Append(Point3(gu[i], gv[j], height(i, j)));
    const auto doubles = [](const std::vector<double>& values) {
        return RkgArray<double>(static_cast<std::uint32_t>(values.size()), values.data());
    };
    const auto counts = [](const std::vector<std::uint32_t>& values) {
        return RkgArray<std::uint32_t>(static_cast<std::uint32_t>(values.size()), values.data());
    };
    SurfacePtr surface;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, doubles(u.knots), doubles(v.knots), counts(u.multiplicities),
                                 counts(v.multiplicities), u.degree, v.degree, 0, 0, surface),
              0);
    return surface;
}

// One face on a B-spline surface bounded by four edges along its iso-lines:
// u over [uFrom, uTo] (within the surface's), v over the surface's whole
// range. The v direction must be of degree 1, so that the iso-lines across
// are polylines through the surface's points at the v knots. No UV curves
// and no vertices: the conversion to the kit makes them.
struct BSplineFaceFixture {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    SurfacePtr surface;
};

inline BSplineFaceFixture BSplineFace(const KnotLayout& u, const KnotLayout& v, double uFrom, double uTo,
                                      const std::function<double(std::size_t, std::size_t)>& height) {
    EXPECT_EQ(v.degree, 1u);
    BSplineFaceFixture f;
    f.surface = GrevilleSurface(u, v, height);
    const std::vector<double> gu = u.Greville(), gv = v.Greville();
    // Along u at the first and last v: the surface's boundary rows.
    const auto row = [&](std::size_t j) {
        std::vector<Point3> poles;
        for (std::size_t i = 0; i < gu.size(); ++i) poles.push_back(Point3(gu[i], gv[j], height(i, j)));
        RkgArray<Point3> p(static_cast<std::uint32_t>(poles.size()), poles.data());
        RkgArray<double> k(static_cast<std::uint32_t>(u.knots.size()), u.knots.data());
        RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(u.multiplicities.size()), u.multiplicities.data());
        CurvePtr curve;
        EXPECT_EQ(MakeBSplineCurve(p, nullptr, k, m, u.degree, 3, 0, curve), 0);
        if (uFrom > u.knots.front() || uTo < u.knots.back()) {
            EXPECT_EQ(curve->SetInterval(Interval(uFrom, uTo)), 0);
        }
        return curve;
    };
    // Across at a u: through the surface's points at the v knots.
    const auto column = [&](double at) {
        std::vector<Point3> points;
        for (double t : v.knots) {
            Point3 p;
            EXPECT_EQ(f.surface->Evaluate(Point2(at, t), 0, nullptr, 0, &p), 0);
            points.push_back(p);
        }
        return PolylineBSpline(points, v.knots, 3);
    };
    const auto edge = [](const CurvePtr& curve) { return EdgePtr(new RkEdge(curve.GetPointer(), Interval())); };
    const EdgePtr bottom = edge(row(0)), top = edge(row(gv.size() - 1));
    const EdgePtr left = edge(column(uFrom)), right = edge(column(uTo));
    const auto use = [](const EdgePtr& e, std::uint8_t sense) {
        return CoEdgePtr(new RkCoEdge(sense, nullptr, nullptr, 2, e));
    };
    const FacePtr face =
        Face(f.surface.GetPointer(), {Loop({use(bottom, 1), use(right, 1), use(top, 0), use(left, 0)}, 1)});
    face->SetOuterLoopIndex(0);
    f.data = Brep(f.context, {face}, 0);
    return f;
}

// `count` faces side by side along x, each on a surface of its own with the
// u knots shifted by the knots' span per face, neighbours sharing the edge
// between them (the heights must vanish on the first and last u poles so
// that the shared edges lie on both surfaces).
inline BSplineFaceFixture BSplineStrip(const KnotLayout& u, const KnotLayout& v, std::uint32_t count,
                                       const std::function<double(std::size_t, std::size_t)>& height) {
    EXPECT_EQ(v.degree, 1u);
    BSplineFaceFixture f;
    const double span = u.knots.back() - u.knots.front();
    std::vector<FacePtr> faces;
    EdgePtr shared;
    CoEdgePtr sharedUse;
    for (std::uint32_t n = 0; n < count; ++n) {
        KnotLayout shifted = u;
        for (double& k : shifted.knots) k += n * span;
        const SurfacePtr surface = GrevilleSurface(shifted, v, height);
        const std::vector<double> gu = shifted.Greville(), gv = v.Greville();
        const auto row = [&](std::size_t j) {
            std::vector<Point3> poles;
            for (std::size_t i = 0; i < gu.size(); ++i) poles.push_back(Point3(gu[i], gv[j], height(i, j)));
            RkgArray<Point3> p(static_cast<std::uint32_t>(poles.size()), poles.data());
            RkgArray<double> k(static_cast<std::uint32_t>(shifted.knots.size()), shifted.knots.data());
            RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(shifted.multiplicities.size()),
                                      shifted.multiplicities.data());
            CurvePtr curve;
            EXPECT_EQ(MakeBSplineCurve(p, nullptr, k, m, shifted.degree, 3, 0, curve), 0);
            return EdgePtr(new RkEdge(curve.GetPointer(), Interval()));
        };
        const auto column = [&](double at) {
            std::vector<Point3> points;
            for (double t : v.knots) {
                Point3 p;
                EXPECT_EQ(surface->Evaluate(Point2(at, t), 0, nullptr, 0, &p), 0);
                points.push_back(p);
            }
            return EdgePtr(new RkEdge(PolylineBSpline(points, v.knots, 3).GetPointer(), Interval()));
        };
        const EdgePtr left = shared.IsNull() ? column(shifted.knots.front()) : shared;
        const EdgePtr right = column(shifted.knots.back());
        const CoEdgePtr leftUse(new RkCoEdge(0, sharedUse.GetPointer(), nullptr, 2, left));
        const CoEdgePtr rightUse(new RkCoEdge(1, nullptr, nullptr, 2, right));
        const FacePtr face = Face(surface.GetPointer(), {Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, row(0))),
                                                              rightUse,
                                                              CoEdgePtr(new RkCoEdge(0, nullptr, nullptr, 2,
                                                                                     row(gv.size() - 1))),
                                                              leftUse},
                                                             1)});
        face->SetOuterLoopIndex(0);
        faces.push_back(face);
        shared = right;
        sharedUse = rightUse;
        if (n == 0) f.surface = surface;
    }
    ShellPtr shell(new RkShell(0));
    for (const FacePtr& face : faces) EXPECT_EQ(shell->AddFace(face, 1), 0);
    f.data = Brep(f.context, {Connex({shell})});
    return f;
}

}  // namespace palvex::test
