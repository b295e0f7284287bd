/*
 * Checks triangulation on cylinders and tori, which close on themselves, and on a plane split by
 * an extra line, including which side of a loop is kept. The end-to-end tests fill a LoopFace with
 * loops and loose points, run TriangulateFace and judge the result by counts, areas or centroids
 * read back from the pool. The others drive the engine directly: StartDelaunayEngine, then
 * periodic setup or added vertices, then StopDelaunayEngine. Both kinds share the global
 * delaunayEngine, so tests that turn its periodic flags on clear them by hand, and others check
 * that TriangulateFace leaves them zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "FaceBuilder.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/face/TriangulateFace.h"

using facetest::LoopFace;
using facetest::UVPoint;

namespace {

// A stripe of surface points at the given parameters.
RkStripe* SurfaceStripe(LoopFace& f, const RkgSurface& surface, const std::vector<UVPoint>& uv) {
    std::vector<std::uint32_t> indices;
    for (const UVPoint& p : uv) {
        // The stripe needs each point twice: in 3D through its pool index, and as the unchanged
        // (u, v) pair. Both lists must keep the same order and length.
        Point3 q;
        surface.EvaluatePoint(Point2(p.u, p.v), q);
        indices.push_back(f.pool->AddPoint3d(q));
    }
    return LoopFace::Stripe(indices, uv);
}

// The band runs once around the cylinder, so its two loops are circles that do not bound a disk in
// (u, v). The result must be the same with and without oriented loops.
TEST(TriangulateFacePeriodic, CylinderBandIsClosedAcrossTheSeam) {
    RkgCountedPtr<RkgSurface> cylinder(new RkgCylinder(RkgAxis2Placement(), 1.0));
    constexpr int kAround = 12;
    for (const std::uint8_t oriented : {std::uint8_t{1}, std::uint8_t{0}}) {
        LoopFace f;
        std::vector<UVPoint> bottom;
        std::vector<UVPoint> top;
        // The modulo makes the last point repeat the first: i = 12 gives u = 0, not 360, so the
        // step from 330 to 0 crosses the seam. The top runs the other way, 0, 330, 300 and so on,
        // which puts the band on the left of both loops.
        for (int i = 0; i <= kAround; ++i) {
            bottom.push_back({360.0 * (i % kAround) / kAround, 0.0});
            top.push_back({360.0 * ((kAround - i) % kAround) / kAround, 1.0});
        }
        for (const auto& loopUV : {bottom, top}) {
            RkArrayOfStripes loop;
            loop.stripes.Append(RkgCountedPtr<RkStripe>(SurfaceStripe(f, *cylinder, loopUV)));
            f.face->loopStripes.Append(loop);
            f.face->loopFlags.Append(1);
        }
        f.face->hasOrientedLoop = oriented;
        f.face->outputKind = 0x20;
        ASSERT_EQ(TriangulateFace(f.face.Get(), *cylinder, 0, 0, nullptr, nullptr, nullptr), 0);
        // Every vertex on the boundary of the band: T = 2n - b = n.
        EXPECT_EQ(f.face->triangles.size, 2u * kAround) << int(oriented);
        double area = 0.0;
        const RkgArray<float>& xyz = f.pool->Coordinates;
        for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
            const TriangleIndices& t = f.face->triangles.data[i];
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                // A corner's point is an offset into the flat float array, not a point number; x,
                // y and z follow from there.
                const std::uint32_t at = t.corners[k].point;
                p[k] = Point3(xyz.data[at], xyz.data[at + 1], xyz.data[at + 2]);
            }
            // Half the length of the cross product of two edges is the triangle's area in space,
            // whatever its winding.
            const Point3 a(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
            const Point3 b(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
            const Point3 n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
            area += std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2;
        }
        // The prism of a regular 12-gon of radius 1 and height 1.
        EXPECT_NEAR(area, kAround * 2 * std::sin(M_PI / kAround), 1e-5);
    }
}

TEST(TriangulateFaceRegions, ExtraPolylineSplitsTheFaceIntoNumberedRegions) {
    RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    LoopFace f;
    f.AddLoop({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}}, 1);
    f.face->hasOrientedLoop = 1;
    RkArrayOfStripes line;
    std::vector<UVPoint> uv = {{0.5, 0}, {0.5, 0.5}, {0.5, 1}};
    // The line's ends reuse the loop's own pool points: (0.5, 0) is point 1 at offset 3 and (0.5,
    // 1) is point 4 at offset 12. Reordering the loop above would break these two numbers.
    std::vector<std::uint32_t> indices = {3, f.Point(uv[1]), 12};
    line.stripes.Append(RkgCountedPtr<RkStripe>(LoopFace::Stripe(indices, uv)));
    f.face->fillStripes.Append(line);
    const std::uint8_t extra = 1;
    RkgArray<std::uint32_t> regions;
    ASSERT_EQ(TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, &extra, &regions), 0);
    // Regions run parallel to the triangles: entry i is the region number of triangle i.
    ASSERT_EQ(regions.size, f.face->triangles.size);
    std::set<std::uint32_t> left;
    std::set<std::uint32_t> right;
    const RkgArray<float>& xyz = f.pool->Coordinates;
    for (std::uint32_t i = 0; i < regions.size; ++i) {
        const TriangleIndices& t = f.face->triangles.data[i];
        // On this plane x equals u. The line at u = 0.5 consists of mesh edges, so no triangle
        // straddles it and the centroid settles the side.
        const double gu =
            (xyz.data[t.corners[0].point] + xyz.data[t.corners[1].point] + xyz.data[t.corners[2].point]) / 3;
        (gu < 0.5 ? left : right).insert(regions.data[i]);
    }
    // One distinct number per side means no region leaks across the line or breaks up within a
    // side. Zero is ruled out below as a region number.
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NE(*left.begin(), *right.begin());
    EXPECT_NE(*left.begin(), 0u);
    EXPECT_NE(*right.begin(), 0u);
}

}  // namespace

namespace {

TEST(TriangulateFacePeriodic, PeriodicDomainIsReadUnscaledThenScaled) {
    RkgCountedPtr<RkgSurface> cylinder(new RkgCylinder(RkgAxis2Placement(), 1.0));
    StartDelaunayEngine(false);
    DelaunayEngineState& e = delaunayEngine;
    // Setup takes the period from the surface before any scale is set, so it reads the plain 360
    // in u and zero in the open v direction.
    SetupPeriodicDomain(*cylinder, 1e-6);
    EXPECT_EQ(e.uPeriodic, 1);
    EXPECT_EQ(e.vPeriodic, 0);
    EXPECT_DOUBLE_EQ(e.uPeriod, 360.0);
    EXPECT_EQ(e.vPeriod, 0.0);
    e.uScale = 2.0;
    e.vScale = 0.5;
    // The vertices go in unscaled. Their v values 4 and 6 become 2 and 3 under the scale 0.5,
    // while their u values do not narrow the domain, since a periodic direction takes the full 360
    // * 2 = 720.
    AddVertexUV({10.0f, 4.0f, 0, 0, 0, 0});
    AddVertexUV({20.0f, 6.0f, 0, 0, 0, 3});
    ScalePeriodicDomain(*cylinder);
    // u spans the whole scaled period, v the scaled extent of the vertices.
    EXPECT_DOUBLE_EQ(e.periodicDomain.min.x, 0.0);
    EXPECT_DOUBLE_EQ(e.periodicDomain.max.x, 720.0);
    EXPECT_DOUBLE_EQ(e.uPeriod, 720.0);
    EXPECT_DOUBLE_EQ(e.periodicDomain.min.y, 2.0);
    EXPECT_DOUBLE_EQ(e.periodicDomain.max.y, 3.0);
    // The state is global, so the flag and scales changed here are put back before the next test
    // runs.
    e.uPeriodic = 0;
    e.uScale = e.vScale = 1.0;
    StopDelaunayEngine();
}

// Periodic only where the face's domain closes the surface: a torus band
// over part of v is meshed periodically in u alone.
TEST(TriangulateFacePeriodic, PeriodicDirectionsFollowTheFacesDomain) {
    const RkgCountedPtr<RkgSurface> torus(new RkgTorus(RkgAxis2Placement(), 3.0, 1.0));
    const RkgCountedPtr<RkgSurface> cylinder(new RkgCylinder(RkgAxis2Placement(), 1.0));
    const Box2 t = torus->GetDomain();
    const Box2 c = cylinder->GetDomain();
    // In these boxes x is u and y is v, so tv and tu are the torus's full periods. The cases below
    // cut fractions of them.
    const double tv = t.max.y - t.min.y;
    const double tu = t.max.x - t.min.x;
    struct Case {
        const char* name;
        const RkgSurface* surface;
        Box2 face;
        std::uint8_t u;
        std::uint8_t v;
    };
    const Case cases[] = {
        {"unknown face domain: the surface's", torus.Get(), Box2(), 1, 1},
        {"whole torus", torus.Get(), t, 1, 1},
        // The face driver's retry on a shifted parameterisation moves the
        // face's domain: its width still spans the periods.
        {"whole torus, shifted", torus.Get(),
         Box2(Point2(t.min.x - 30, t.min.y + 45), Point2(t.max.x - 30, t.max.y + 45)), 1, 1},
        {"band over part of v", torus.Get(),
         Box2(Point2(t.min.x, t.min.y + 0.1 * tv), Point2(t.max.x, t.min.y + 0.6 * tv)), 1, 0},
        {"band over part of u", torus.Get(), Box2(Point2(t.min.x + 0.2 * tu, t.min.y), Point2(t.max.x, t.max.y)), 0, 1},
        {"patch", torus.Get(), Box2(Point2(t.min.x + 1, t.min.y + 1), Point2(t.min.x + 2, t.min.y + 2)), 0, 0},
        {"cylinder band", cylinder.Get(), Box2(Point2(c.min.x, 0.0), Point2(c.max.x, 2.0)), 1, 0},
        {"cylinder strip", cylinder.Get(), Box2(Point2(c.min.x, 0.0), Point2(c.max.x - 1.0, 2.0)), 0, 0},
    };
    DelaunayEngineState& e = delaunayEngine;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartDelaunayEngine(false);
        // The face's box decides whether a direction is periodic. The period itself, checked
        // below, is still the width of the surface's whole domain and is zero for a direction left
        // open.
        SetupPeriodicDomain(*k.surface, k.face, 1e-6);
        const Box2 d = k.surface->GetDomain();
        EXPECT_EQ(e.uPeriodic, k.u);
        EXPECT_EQ(e.vPeriodic, k.v);
        EXPECT_DOUBLE_EQ(e.uPeriod, k.u != 0 ? d.max.x - d.min.x : 0.0);
        EXPECT_DOUBLE_EQ(e.vPeriod, k.v != 0 ? d.max.y - d.min.y : 0.0);
        e.uPeriodic = e.vPeriodic = 0;
        StopDelaunayEngine();
    }
}

TEST(TriangulateFacePeriodic, EmptyMeshHasNoTriangle) {
    StartDelaunayEngine(false);
    EXPECT_TRUE(MeshHasNoTriangle());
    AddVertexUV({0, 0, 0, 0, 0, 0});
    AddVertexUV({1, 0, 0, 0, 0, 3});
    AddVertexUV({0, 1, 0, 0, 0, 6});
    delaunayEngine.recentTriangle = nullptr;
    // Three vertices off one line are the smallest input that yields a triangle, so the answer
    // must flip after this call.
    BuildDelaunay();
    EXPECT_FALSE(MeshHasNoTriangle());
    StopDelaunayEngine();
}

}  // namespace

namespace {

// A cylinder that also reports the kind whose loops never tell the outside
// by their direction.
class RayCastCylinder : public RkgCylinder {
public:
    RayCastCylinder() : RkgCylinder(RkgAxis2Placement(), 1.0) {}
    // The base class still answers for its own types, so the surface remains a cylinder to callers
    // that ask for one.
    bool IsOfType(std::uint32_t type) const override { return type == 15039 || RkgCylinder::IsOfType(type); }
};

// Two circles around a cylinder at heights 0.25 and 0.75, both running so
// that the band between them lies on their right, with surface points
// above and below the band.
void AddBandOnTheRight(LoopFace& f, const RkgSurface& cylinder) {
    constexpr int kAround = 24;
    std::vector<UVPoint> bottom;
    std::vector<UVPoint> top;
    // The bottom runs towards smaller u (0, 345, 330) and the top towards larger u (0, 15, 30),
    // the reverse of the closed band test. Moving towards smaller u, larger v lies on the right.
    for (int i = 0; i <= kAround; ++i) {
        bottom.push_back({360.0 * ((kAround - i) % kAround) / kAround, 0.25});
        top.push_back({360.0 * (i % kAround) / kAround, 0.75});
    }
    for (const auto& loopUV : {bottom, top}) {
        RkArrayOfStripes loop;
        loop.stripes.Append(RkgCountedPtr<RkStripe>(SurfaceStripe(f, cylinder, loopUV)));
        f.face->loopStripes.Append(loop);
        f.face->loopFlags.Append(1);
    }
    std::vector<UVPoint> fill;
    // The half step puts these 144 points at u = 7.5, 22.5 and so on, between the loop points.
    // None has v inside the band, so material outside it can be meshed as well.
    for (int i = 0; i < kAround; ++i) {
        for (const double v : {0.0, 0.1, 0.2, 0.8, 0.9, 1.0}) {
            fill.push_back({360.0 * (i + 0.5) / kAround, v});
        }
    }
    RkArrayOfStripes points;
    points.stripes.Append(RkgCountedPtr<RkStripe>(SurfaceStripe(f, cylinder, fill)));
    f.face->fillStripes.Append(points);
}

}  // namespace

TEST(TriangulateFacePeriodic, LoopDirectionDecidesUnlessTheSurfaceKindAsksForTheRay) {
    struct Case {
        bool rayCastKind;
        std::uint8_t oriented;
        bool keepsBand;
    };
    // Just one combination drops the band: an ordinary cylinder with oriented loops, where the
    // band on the right counts as outside. In the other three the direction is ignored and the
    // band stays.
    const Case cases[] = {{false, 1, false}, {false, 0, true}, {true, 1, true}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rayCastKind) * 10 + c.oriented);
        RkgCountedPtr<RkgSurface> cylinder(c.rayCastKind ? new RayCastCylinder()
                                                         : new RkgCylinder(RkgAxis2Placement(), 1.0));
        LoopFace f;
        AddBandOnTheRight(f, *cylinder);
        f.face->hasOrientedLoop = c.oriented;
        f.face->outputKind = 0x20;
        ASSERT_EQ(TriangulateFace(f.face.Get(), *cylinder, 0, 0, nullptr, nullptr, nullptr), 0);
        // Without this check an empty result would pass the loop below unnoticed.
        ASSERT_GT(f.face->triangles.size, 0u);
        const RkgArray<float>& xyz = f.pool->Coordinates;
        for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
            const TriangleIndices& t = f.face->triangles.data[i];
            // The height on the cylinder is v, so the centroid's z tells band from surroundings.
            // Each triangle must fall on the expected side, not just the majority.
            const double z = (xyz.data[t.corners[0].point + 2] + xyz.data[t.corners[1].point + 2] +
                              xyz.data[t.corners[2].point + 2]) / 3;
            EXPECT_EQ(z > 0.25 && z < 0.75, c.keepsBand) << z;
        }
        EXPECT_EQ(delaunayEngine.uPeriodic, 0);
    }
}

TEST(TriangulateFacePeriodic, TorusWithoutOrientedLoopsKeepsEveryTriangle) {
    RkgCountedPtr<RkgSurface> torus(new RkgTorus(RkgAxis2Placement(), 3.0, 1.0));
    struct Case {
        std::uint8_t oriented;
        bool keepsAll;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        LoopFace f;
        // A small square loop and points all over the torus.
        std::vector<UVPoint> square = {{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100}};
        RkArrayOfStripes loop;
        loop.stripes.Append(RkgCountedPtr<RkStripe>(SurfaceStripe(f, *torus, square)));
        f.face->loopStripes.Append(loop);
        f.face->loopFlags.Append(1);
        std::vector<UVPoint> fill;
        // The 600 points cover u from 3.6 to 351.6 and v from 10.8 to 352.8. Nine of them fall
        // inside the square, so the oriented case has interior points too.
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 20; ++j) {
                fill.push_back({(i + 0.3) * 12.0, (j + 0.6) * 18.0});
            }
        }
        RkArrayOfStripes points;
        points.stripes.Append(RkgCountedPtr<RkStripe>(SurfaceStripe(f, *torus, fill)));
        f.face->fillStripes.Append(points);
        f.face->hasOrientedLoop = c.oriented;
        f.face->outputKind = 0x20;
        ASSERT_EQ(TriangulateFace(f.face.Get(), *torus, 0, 0, nullptr, nullptr, nullptr), 0);
        // A closed torus has T = 2n over its n points (the loop's corners,
        // its conforming points and the 600 others); a disk has fewer.
        std::set<std::uint32_t> used;
        for (std::uint32_t i = 0; i < f.face->triangles.size; ++i) {
            for (const PointNormalIndex& corner : f.face->triangles.data[i].corners) {
                used.insert(corner.point);
            }
        }
        // 604 is the 600 loose points plus the square's four corners. The count is a lower bound
        // because conforming points may be added on the loop.
        EXPECT_GE(used.size(), c.keepsAll ? 604u : 4u);
        EXPECT_EQ(f.face->triangles.size == 2 * used.size(), c.keepsAll) << f.face->triangles.size;
        EXPECT_GT(f.face->triangles.size, 0u);
        EXPECT_EQ(delaunayEngine.uPeriodic, 0);
        EXPECT_EQ(delaunayEngine.vPeriodic, 0);
    }
}
