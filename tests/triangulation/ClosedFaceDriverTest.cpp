// The closed-face driver: loop polygons on faces closed in u or v through
// the seam path (bands), the domain-boundary path (holes in a closed
// sphere), the plain path, and the open-face path; then cylinder, sphere
// and torus faces that cross their seam carried on to their triangulation.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkTypeIds.h"
#include "support/FaceServiceBuilders.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/closed/TessellateClosedFace.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "base/util/RkMapPtrToPtr.h"

namespace {

using namespace palvex::test;

struct UV {
    double u;
    double v;
};

// A face of its own B-rep data and context on the surface, its UV domain
// set when given.
struct ClosedFace {
    ContextPtr context{new RkTopoContext};
    SurfacePtr surface;
    FacePtr face;
    BrepPtr data;
};

ClosedFace FaceOf(const SurfacePtr& surface, const std::vector<LoopPtr>& loops, const Box2* domain = nullptr) {
    ClosedFace f;
    f.surface = surface;
    f.face = Face(surface.GetPointer());
    if (domain != nullptr) {
        EXPECT_EQ(f.face->SetUVDomain(*domain), 0);
    }
    for (const LoopPtr& loop : loops) f.face->AddLoop(loop);
    f.data = Brep(f.context, {f.face}, 0);
    return f;
}

// A loop of UV segments through the points, closed, each on an edge of its
// own without 3D curve.
LoopPtr UVLoop(const std::vector<UV>& points, std::uint8_t orientation = 1) {
    LoopPtr loop(new RkLoop(orientation));
    for (std::size_t k = 0; k < points.size(); ++k) {
        const UV& a = points[k];
        const UV& b = points[(k + 1) % points.size()];
        const EdgePtr edge(new RkEdge(nullptr, Interval()));
        const CurvePtr uv = UVSegment(a.u, a.v, b.u, b.v);
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
    }
    return loop;
}

// The iso-line v from u0 to u1 as one coedge: on a closed face it runs all
// round and crosses the seam where it closes.
LoopPtr IsoLoop(double u0, double u1, double v) {
    LoopPtr loop(new RkLoop(1));
    const EdgePtr edge(new RkEdge(nullptr, Interval()));
    const CurvePtr uv = UVSegment(u0, v, u1, v);
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
    return loop;
}

// The iso-line u from v0 to v1 as one coedge.
LoopPtr IsoLoopInV(double u, double v0, double v1) {
    LoopPtr loop(new RkLoop(1));
    const EdgePtr edge(new RkEdge(nullptr, Interval()));
    const CurvePtr uv = UVSegment(u, v0, u, v1);
    EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
    return loop;
}

// A loop over the given edges in turn, its coedges along UV segments
// between the points (point k to k + 1).
LoopPtr LoopOnEdges(const std::vector<UV>& points, const std::vector<EdgePtr>& edges) {
    LoopPtr loop(new RkLoop(1));
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const UV& a = points[k];
        const UV& b = points[k + 1];
        const CurvePtr uv = UVSegment(a.u, a.v, b.u, b.v);
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edges[k]))), 0);
    }
    return loop;
}

// Clockwise rectangle: a hole for a loop running with the surface.
std::vector<UV> Hole(double u0, double v0, double u1, double v1) { return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}}; }

// The hole a quarter of the domain wide and high about its centre.
std::vector<UV> CentralHole(const Box2& d) {
    const double du = d.max.x - d.min.x;
    const double dv = d.max.y - d.min.y;
    const double um = d.min.x + du / 2;
    const double vm = d.min.y + dv / 2;
    return Hole(um - du / 8, vm - dv / 8, um + du / 8, vm + dv / 8);
}

SurfacePtr Sphere() {
    SurfacePtr out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, out), 0);
    return out;
}

SurfacePtr Torus() {
    SurfacePtr out;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 3.0, 1.0, out), 0);
    return out;
}

// The centre of the UVs of a polygon.
UV Centre(const RkArrayOfStripes& polygon) {
    double u = 0.0, v = 0.0;
    std::uint32_t n = 0;
    for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
        const RkStripe& stripe = *polygon.stripes.data[s];
        for (std::uint32_t k = 0; k < stripe.uvs.size; ++k, ++n) {
            u += stripe.uvs.data[k].u;
            v += stripe.uvs.data[k].v;
        }
    }
    return n == 0 ? UV{0, 0} : UV{u / n, v / n};
}

// Each stripe of the polygon starts on the pool point its predecessor ends
// on, the last one closing on the first.
bool ClosesOnItsPoints(const RkArrayOfStripes& polygon) {
    const std::uint32_t n = polygon.stripes.size;
    for (std::uint32_t s = 0; s < n; ++s) {
        const RkStripe& a = *polygon.stripes.data[s];
        const RkStripe& b = *polygon.stripes.data[(s + 1) % n];
        if (a.pointIndices.size == 0 || b.pointIndices.size == 0 ||
            a.pointIndices.data[a.pointIndices.size - 1] != b.pointIndices.data[0]) {
            return false;
        }
    }
    return n != 0;
}

class ClosedFaceDriver : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        granularity = *GetTessGranularity();
        thickness = *GetTessSmallestThickness();
        SetTessGranularity(1e-4);
        SetTessSmallestThickness(1e-6);
        map = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
        map->CreateMaps();
        parameters.EdgeMap = map;
        parameters.ChordHeight = 0.01;
        parameters.Angle = 20.0;
        ResetTessBox();
    }
    void TearDown() override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SessionTest::TearDown();
    }
    std::int32_t Run(ClosedFace& f, RkgCountedPtr<RkSolidFaceTessData>& out, bool withData = true) {
        return TessellateClosedFace(*f.face, *f.context, nullptr, 0, *pool, parameters, out,
                                    withData ? f.data.GetPointer() : nullptr);
    }
    static RkSolidFaceTessDataLClosed* Closed(const RkgCountedPtr<RkSolidFaceTessData>& data) {
        return data && data->IsOfType(kRkSolidFaceTessDataLClosedType)
                   ? static_cast<RkSolidFaceTessDataLClosed*>(data.GetPointer())
                   : nullptr;
    }

    double granularity = 0.0;
    double thickness = 0.0;
    RkgCountedPtr<RkEdgeTessellationMap> map;
    RkGraphicParameters parameters;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool{new RkNormalizedPoolOfPoints};
};

TEST_F(ClosedFaceDriver, AHoleInAWholeSphereGetsTheDomainAsOuterPolygonAndAnOuterLoop) {
    const SurfacePtr sphere = Sphere();
    const Box2 d = sphere->GetDomain();
    const double du = d.max.x - d.min.x;
    const double dv = d.max.y - d.min.y;
    const double um = d.min.x + du / 2;
    const double vm = d.min.y + dv / 2;
    ClosedFace f = FaceOf(sphere, {UVLoop(CentralHole(d))});
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(f, out), 0);
    RkSolidFaceTessDataLClosed* data = Closed(out);
    ASSERT_NE(data, nullptr);
    // The domain rectangle, then the hole.
    ASSERT_EQ(data->closedLoopStripes.size, 2u);
    ASSERT_EQ(data->outerPolygonIndices.size, 1u);
    EXPECT_EQ(data->outerPolygonIndices.data[0], 0u);
    const RkStripe& boundary = *data->closedLoopStripes.data[0].stripes.data[0];
    float umin = 1e30f, umax = -1e30f, vmin = 1e30f, vmax = -1e30f;
    for (std::uint32_t k = 0; k < boundary.uvs.size; ++k) {
        umin = std::min(umin, boundary.uvs.data[k].u);
        umax = std::max(umax, boundary.uvs.data[k].u);
        vmin = std::min(vmin, boundary.uvs.data[k].v);
        vmax = std::max(vmax, boundary.uvs.data[k].v);
    }
    EXPECT_EQ(umin, static_cast<float>(d.min.x));
    EXPECT_EQ(umax, static_cast<float>(d.max.x));
    EXPECT_EQ(vmin, static_cast<float>(d.min.y));
    EXPECT_EQ(vmax, static_cast<float>(d.max.y));
    EXPECT_EQ(boundary.pointIndices.data[0], boundary.pointIndices.data[boundary.pointIndices.size - 1]);
    const UV hole = Centre(data->closedLoopStripes.data[1]);
    EXPECT_NEAR(hole.u, um, du / 16);
    EXPECT_NEAR(hole.v, vm, dv / 16);
    ASSERT_EQ(data->loopStripes.size, 1u);
    ASSERT_EQ(data->loopFlags.size, 1u);
    EXPECT_EQ(data->loopFlags.data[0], 1);
    EXPECT_EQ(data->loopStripesAlt.size, 0u);

    // The face gained its domain outer loop, last, named as the outer loop
    // in the face and in its data: on a sphere two coedges on the seam edge.
    ASSERT_EQ(f.face->Loops().size, 2u);
    const RkLoop& added = *f.face->Loops().data[1];
    EXPECT_TRUE(added.IsOfType(kRkOuterLoopType));
    EXPECT_EQ(f.face->GetOuterLoopIndex(), 1);
    EXPECT_EQ(data->outerLoopIndex, 1);
    ASSERT_EQ(added.CoEdges().size, 2u);
    EXPECT_EQ(added.CoEdges().data[0]->Edge().GetPointer(), added.CoEdges().data[1]->Edge().GetPointer());

    // Once it has one, the face is not given a second.
    RkgCountedPtr<RkSolidFaceTessData> again;
    ASSERT_EQ(Run(f, again), 0);
    ASSERT_NE(Closed(again), nullptr);
    EXPECT_EQ(f.face->Loops().size, 2u);
    EXPECT_EQ(again->outerLoopIndex, 1);
    EXPECT_EQ(Closed(again)->closedLoopStripes.size, 2u);
}

// Mend: the outer loop's own entry is dropped wherever the loop stands, so
// the loops after it keep their polygons.
TEST_F(ClosedFaceDriver, AnOuterLoopBeforeTheOtherLoopsLeavesThemTheirPolygons) {
    const SurfacePtr sphere = Sphere();
    const Box2 d = sphere->GetDomain();
    const double du = d.max.x - d.min.x;
    const double dv = d.max.y - d.min.y;
    const double v0 = d.min.y + dv / 2;
    ClosedFace f = FaceOf(sphere, {});
    ASSERT_EQ(f.face->AddSurfaceBoundaryLoop(), 0);
    const std::vector<double> centres = {d.min.x + du * 0.25, d.min.x + du * 0.5, d.min.x + du * 0.75};
    for (double c : centres) {
        f.face->AddLoop(UVLoop(Hole(c - du / 20, v0 - dv / 10, c + du / 20, v0 + dv / 10)));
    }
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(f, out), 0);
    RkSolidFaceTessDataLClosed* data = Closed(out);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->outerLoopIndex, 0);
    EXPECT_EQ(f.face->GetOuterLoopIndex(), 0);
    EXPECT_EQ(f.face->Loops().size, 4u) << "no second outer loop";
    ASSERT_EQ(data->loopStripes.size, 3u);
    ASSERT_EQ(data->closedLoopStripes.size, 4u);
    for (std::size_t k = 0; k < centres.size(); ++k) {
        EXPECT_NEAR(Centre(data->loopStripes.data[k]).u, centres[k], du / 40) << k;
        EXPECT_NEAR(Centre(data->closedLoopStripes.data[k + 1]).u, centres[k], du / 40) << k;
    }
}

// Mend: a loop passes as a run along seam edges only when each of its edges
// is used exactly twice; three uses of one edge and one of another do not.
TEST_F(ClosedFaceDriver, OnASphereOnlyALoopUsingEachEdgeTwiceCountsAsAHole) {
    const SurfacePtr sphere = Sphere();
    const Box2 d = sphere->GetDomain();
    const double du = d.max.x - d.min.x;
    const double dv = d.max.y - d.min.y;
    const double u = d.min.x + du / 3;
    const UV low{u, d.min.y + dv * 0.3};
    const UV high{u, d.min.y + dv * 0.6};
    const EdgePtr a(new RkEdge(nullptr, Interval()));
    const EdgePtr b(new RkEdge(nullptr, Interval()));
    const struct {
        const char* name;
        std::vector<UV> points;
        std::vector<EdgePtr> edges;
        bool domainBoundary;
    } cases[] = {
        {"one edge there and back", {low, high, low}, {a, a}, true},
        {"two edges twice each", {low, high, low, high, low}, {a, a, b, b}, true},
        {"one edge thrice, another once", {low, high, low, high, low}, {a, a, a, b}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClosedFace f = FaceOf(sphere, {LoopOnEdges(c.points, c.edges)});
        RkgCountedPtr<RkSolidFaceTessData> out;
        parameters.EdgeMap = nullptr;
        ASSERT_EQ(Run(f, out), 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(Closed(out) != nullptr, c.domainBoundary);
        EXPECT_EQ(f.face->Loops().size, c.domainBoundary ? 2u : 1u);
    }
}

TEST_F(ClosedFaceDriver, HolesOffTheSeamOfACylinderKeepPlainDataWithClosedPolygons) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    const double du = d.max.x - d.min.x;
    const double um = d.min.x + du / 2;
    ClosedFace f = FaceOf(cylinder, {UVLoop(Hole(um - du / 8, 0.5, um + du / 8, 1.5)),
                                     UVLoop(Hole(um + du / 5, 0.5, um + du / 4, 1.5))},
                          &d);
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(f, out), 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(Closed(out), nullptr) << "cylinders never take the domain boundary";
    EXPECT_EQ(f.face->Loops().size, 2u);
    ASSERT_EQ(out->loopStripes.size, 2u);
    EXPECT_EQ(out->loopStripesAlt.size, 0u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(ClosesOnItsPoints(out->loopStripes.data[i])) << i;
    }
}

TEST_F(ClosedFaceDriver, AWholeCylinderBandGoesTheSeamPath) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    ClosedFace f = FaceOf(cylinder, {IsoLoop(d.min.x, d.max.x, 0.0), IsoLoop(d.max.x, d.min.x, 2.0)}, &d);
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(f, out), 0);
    RkSolidFaceTessDataLClosed* data = Closed(out);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->loopStripes.size, 2u);
    EXPECT_EQ(data->loopStripesAlt.size, 2u) << "the distinct polygons travel on the seam path only";
    ASSERT_EQ(data->closedLoopStripes.size, 1u);
    ASSERT_EQ(data->outerPolygonIndices.size, 1u);
    EXPECT_EQ(data->outerPolygonIndices.data[0], 0u);
    EXPECT_EQ(f.face->Loops().size, 2u) << "no outer loop is added";
    EXPECT_EQ(f.face->GetOuterLoopIndex(), static_cast<std::int16_t>(data->outerLoopIndex));
    EXPECT_NE(data->outerLoopIndex, 0xFFFF);
}

// Singular loops are skipped while the face has others; when every loop is
// singular they are polygonised after all. A coedge with neither curve nor
// vertex cannot be sampled, so polygonising it shows as the failure.
TEST_F(ClosedFaceDriver, SingularLoopsArePolygonisedOnlyWhenTheFaceHasNoOther) {
    const SurfacePtr sphere = Sphere();
    const auto singular = [] {
        LoopPtr loop(new RkLoop(1));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, Edge()))), 0);
        EXPECT_TRUE(loop->IsSingular());
        return loop;
    };
    ClosedFace mixed = FaceOf(sphere, {singular(), UVLoop(CentralHole(sphere->GetDomain()))});
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(mixed, out), 0);
    ASSERT_NE(Closed(out), nullptr) << "the hole alone decides: the domain boundary";
    // Mend: the skipped loop leaves no empty polygon behind, which would make
    // the face's loops invalid and leave it without triangles.
    EXPECT_EQ(out->loopStripes.size, 1u);
    EXPECT_EQ(Closed(out)->closedLoopStripes.size, 2u);
    EXPECT_TRUE(out->HasValidLoopStripes());
    out->outputKind = 0x20;
    EXPECT_EQ(out->Triangulate(sphere.GetPointer(), 0), 0u);
    EXPECT_GT(out->triangles.size, 0u);

    ClosedFace alone = FaceOf(sphere, {singular(), singular()});
    RkgCountedPtr<RkSolidFaceTessData> none;
    EXPECT_NE(Run(alone, none), 0);
    EXPECT_FALSE(none) << "a failing loop polygon leaves the out pointer unset";
}

TEST_F(ClosedFaceDriver, AFaceClosedInNeitherDirectionTakesTheSampledPolygonsAndItsOuterLoop) {
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "with B-rep data" : "without B-rep data");
        FaceFixture square = PlanarSquare(0.0, 1.0, true, false);
        ClosedFace f;
        f.context = square.context;
        f.face = square.face;
        f.data = square.data;
        f.surface = square.face->Surface();
        f.face->AddLoop(UVLoop(Hole(0.25, 0.25, 0.75, 0.75)));
        f.face->SetOuterLoopIndex(-1);
        RkgCountedPtr<RkSolidFaceTessData> out;
        // Mend: without B-rep data the face takes the index its data found.
        ASSERT_EQ(Run(f, out, withData), 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(Closed(out), nullptr);
        ASSERT_EQ(out->loopStripes.size, 2u);
        EXPECT_EQ(out->outerLoopIndex, 0);
        EXPECT_EQ(f.face->GetOuterLoopIndex(), 0);

        // A known index is the one the data takes.
        f.face->SetOuterLoopIndex(1);
        RkgCountedPtr<RkSolidFaceTessData> known;
        ASSERT_EQ(Run(f, known, withData), 0);
        EXPECT_EQ(known->outerLoopIndex, 1);
        EXPECT_EQ(f.face->GetOuterLoopIndex(), 1);
    }
}

TEST_F(ClosedFaceDriver, AFaceWithoutSurfaceFails) {
    FacePtr face(new RkFace);
    ContextPtr context(new RkTopoContext);
    RkgCountedPtr<RkSolidFaceTessData> out;
    EXPECT_EQ(TessellateClosedFace(*face, *context, nullptr, 0, *pool, parameters, out, nullptr), -1);
    EXPECT_FALSE(out);
}

// ----------------------------------------------------------------
// One loop's polygon on a closed face.

struct LoopPolygon {
    std::int32_t status = -1;
    std::uint8_t seamFlag = 0;
    std::int8_t orientation = 0;
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
};

LoopPolygon PolygonOf(ClosedFace& f, const Box2& domain, RkNormalizedPoolOfPoints& pool,
                      RkGraphicParameters& parameters) {
    LoopPolygon out;
    RkLoop& loop = *f.face->Loops().data[0];
    out.status = loop.GetTessellationUV(f.context.GetPointer(), f.surface.GetPointer(), 0, domain, &pool,
                                        &parameters, &out.all, &out.distinct, out.seamFlag, out.orientation);
    return out;
}

std::vector<std::pair<float, float>> PolygonUVs(const RkArrayOfStripes& polygon) {
    std::vector<std::pair<float, float>> out;
    for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
        const RkStripe& stripe = *polygon.stripes.data[s];
        for (std::uint32_t k = 0; k < stripe.uvs.size; ++k) out.emplace_back(stripe.uvs.data[k].u, stripe.uvs.data[k].v);
    }
    return out;
}

TEST_F(ClosedFaceDriver, ALoopAroundACylinderIsSplitAtTheSeamWithItsOrientationLeftUnknown) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    // Orientation byte unknown: on a closed face it stays so.
    LoopPtr circle = IsoLoop(d.min.x, d.max.x, 0.5);
    circle->SetOrientationWithSurface(2);
    ClosedFace f = FaceOf(cylinder, {circle}, &d);
    const LoopPolygon p = PolygonOf(f, d, *pool, parameters);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.orientation, 2);
    EXPECT_EQ(p.seamFlag, 1);
    ASSERT_EQ(p.all.stripes.size, 1u);
    ASSERT_EQ(p.distinct.stripes.size, 1u);
    // The closing step across the seam: the seam sample at umax, then the
    // first sample at umin, both on the loop's first pool point.
    const RkStripe& stripe = *p.all.stripes.data[0];
    const std::uint32_t n = stripe.uvs.size;
    ASSERT_GE(n, 3u);
    EXPECT_EQ(stripe.uvs.data[n - 2].u, static_cast<float>(d.max.x));
    EXPECT_EQ(stripe.uvs.data[n - 1].u, static_cast<float>(d.min.x));
    EXPECT_EQ(stripe.uvs.data[0].u, static_cast<float>(d.min.x));
    EXPECT_EQ(stripe.pointIndices.data[n - 2], stripe.pointIndices.data[0]);
    EXPECT_EQ(stripe.pointIndices.data[n - 1], stripe.pointIndices.data[0]);
    // The iso-line's own last sample lies on the seam too: the same point.
    ASSERT_GE(n, 4u);
    EXPECT_EQ(stripe.uvs.data[n - 3].u, static_cast<float>(d.max.x));
    EXPECT_EQ(stripe.pointIndices.data[n - 3], stripe.pointIndices.data[0]);
    EXPECT_EQ(stripe.edgeIndex, 0) << "the edge is indexed in the run's map";

    // The same loop while the refinement mesh lends samples but not this
    // coedge's: -1.
    RkMapPtrToPtr lent;
    palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = &lent;
    const LoopPolygon missing = PolygonOf(f, d, *pool, parameters);
    palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = nullptr;
    EXPECT_EQ(missing.status, -1);
    EXPECT_EQ(missing.orientation, 2);
}

// A hole off the seam closes on its first pool point: its four coedges
// share their junctions, and the last sample, back at the start, is no copy.
TEST_F(ClosedFaceDriver, AHoleOffTheSeamClosesOnItsFirstPoolPoint) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    const double du = d.max.x - d.min.x;
    const double um = d.min.x + du / 2;
    ClosedFace f = FaceOf(cylinder, {UVLoop(Hole(um - du / 8, 0.5, um + du / 8, 1.5))}, &d);
    const LoopPolygon p = PolygonOf(f, d, *pool, parameters);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.seamFlag, 0);
    ASSERT_EQ(p.all.stripes.size, 4u);
    std::set<std::uint32_t> used;
    std::uint32_t entries = 0;
    for (std::uint32_t s = 0; s < 4; ++s) {
        const RkStripe& stripe = *p.all.stripes.data[s];
        entries += stripe.pointIndices.size;
        used.insert(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
    }
    const RkStripe& last = *p.all.stripes.data[3];
    EXPECT_EQ(last.pointIndices.data[last.pointIndices.size - 1], p.all.stripes.data[0]->pointIndices.data[0]);
    EXPECT_TRUE(ClosesOnItsPoints(p.all));
    // Four junctions and the start counted once each: every pool point is
    // an entry's, once.
    EXPECT_EQ(used.size(), entries - 4);
    EXPECT_EQ(pool->Coordinates.size / 3, used.size());
}

// Two coedges meeting on the seam, the first ending at umax and the second
// starting at umin: the junction is one pool point on both sides, the loop
// closes on its first point, and the pool holds no point the polygon does
// not use.
TEST_F(ClosedFaceDriver, CoedgesMeetingOnTheSeamShareOnePoolPoint) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    const double um = (d.min.x + d.max.x) / 2;
    LoopPtr loop(new RkLoop(1));
    const std::pair<UV, UV> sides[2] = {{{um, 0.5}, {d.max.x, 0.5}}, {{d.min.x, 0.5}, {um, 0.5}}};
    for (const auto& [a, b] : sides) {
        const EdgePtr edge(new RkEdge(nullptr, Interval()));
        const CurvePtr uv = UVSegment(a.u, a.v, b.u, b.v);
        ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
    }
    ClosedFace f = FaceOf(cylinder, {loop}, &d);
    const LoopPolygon p = PolygonOf(f, d, *pool, parameters);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.seamFlag, 1);
    ASSERT_EQ(p.all.stripes.size, 2u);
    const RkStripe& first = *p.all.stripes.data[0];
    const RkStripe& second = *p.all.stripes.data[1];
    ASSERT_GE(second.pointIndices.size, 3u);
    EXPECT_EQ(first.uvs.data[first.uvs.size - 1].u, static_cast<float>(d.max.x));
    EXPECT_EQ(second.uvs.data[0].u, static_cast<float>(d.max.x));
    EXPECT_EQ(second.uvs.data[1].u, static_cast<float>(d.min.x));
    EXPECT_EQ(second.pointIndices.data[0], first.pointIndices.data[first.pointIndices.size - 1]);
    EXPECT_EQ(second.pointIndices.data[1], second.pointIndices.data[0]);
    EXPECT_EQ(second.pointIndices.data[second.pointIndices.size - 1], first.pointIndices.data[0]);
    std::set<std::uint32_t> used;
    for (const RkStripe* stripe : {&first, &second}) {
        used.insert(stripe->pointIndices.data, stripe->pointIndices.data + stripe->pointIndices.size);
    }
    EXPECT_EQ(pool->Coordinates.size / 3, used.size());
}

// The domain outer loop stands for a face no loop bounds: a loop crossing
// the seam beside it is a contradiction, answered -1 (and, under the leak
// checker, with nothing left behind).
TEST_F(ClosedFaceDriver, ALoopCrossingTheSeamBesideTheDomainOuterLoopFails) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
    // Alone the loop makes a band.
    ClosedFace alone = FaceOf(cylinder, {IsoLoop(d.min.x, d.max.x, 1.0)}, &d);
    RkgCountedPtr<RkSolidFaceTessData> band;
    ASSERT_EQ(Run(alone, band), 0);
    ASSERT_NE(Closed(band), nullptr);
    EXPECT_EQ(Closed(band)->closedLoopStripes.size, 1u);

    ClosedFace f = FaceOf(cylinder, {}, &d);
    ASSERT_EQ(f.face->AddSurfaceBoundaryLoop(), 0);
    f.face->AddLoop(IsoLoop(d.min.x, d.max.x, 1.0));
    RkgCountedPtr<RkSolidFaceTessData> out;
    EXPECT_EQ(Run(f, out), -1);
    EXPECT_EQ(f.face->Loops().size, 2u);
}

// An unbounded v: no seam line at the start, each coedge gets its own over
// its v range, so the loop is split as on the bounded face.
TEST_F(ClosedFaceDriver, AnUnboundedDirectionGivesEachCoedgeItsOwnSeam) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 own = cylinder->GetDomain();
    const Box2 bounded(Point2(own.min.x, -1.0), Point2(own.max.x, 1.0));
    const Box2 unbounded(Point2(own.min.x, -12345.0), Point2(own.max.x, 12345.0));
    std::vector<std::pair<float, float>> uvs[2];
    for (int k = 0; k < 2; ++k) {
        const Box2& d = k == 0 ? bounded : unbounded;
        ClosedFace f = FaceOf(cylinder, {IsoLoop(d.min.x, d.max.x, 0.5)});
        const LoopPolygon p = PolygonOf(f, d, *pool, parameters);
        ASSERT_EQ(p.status, 0) << k;
        EXPECT_EQ(p.seamFlag, 1) << k;
        uvs[k] = PolygonUVs(p.all);
    }
    EXPECT_EQ(uvs[0], uvs[1]);
}

// ----------------------------------------------------------------
// End to end: faces crossing their seam, triangulated.

struct SeamCase {
    const char* name;
    SurfacePtr surface;
    Box2 domain;
    std::vector<LoopPtr> loops;
    // Distance of a point from the exact surface.
    double (*deviation)(const Point3&);
    // The face is closed in v, its seam at vmax, rather than in u.
    bool closedInV = false;
};

double CylinderDeviation(const Point3& p) { return std::fabs(std::hypot(p.x, p.y) - 1.0); }
double SphereDeviation(const Point3& p) { return std::fabs(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 1.0); }
double TorusDeviation(const Point3& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 3.0, p.z) - 1.0); }

std::vector<SeamCase> SeamCases() {
    std::vector<SeamCase> cases;
    {
        const SurfacePtr cylinder = UnitCylinder();
        const Box2 own = cylinder->GetDomain();
        const Box2 d(Point2(own.min.x, 0.0), Point2(own.max.x, 2.0));
        cases.push_back({"cylinder band", cylinder, d,
                         {IsoLoop(d.min.x, d.max.x, 0.0), IsoLoop(d.max.x, d.min.x, 2.0)}, &CylinderDeviation});
    }
    {
        const SurfacePtr sphere = Sphere();
        const Box2 d = sphere->GetDomain();
        // The zone between two parallels.
        const double v0 = d.min.y + (d.max.y - d.min.y) * 0.3;
        const double v1 = d.min.y + (d.max.y - d.min.y) * 0.7;
        const Box2 zone(Point2(d.min.x, v0), Point2(d.max.x, v1));
        cases.push_back({"sphere zone", sphere, zone, {IsoLoop(d.min.x, d.max.x, v0), IsoLoop(d.max.x, d.min.x, v1)},
                         &SphereDeviation});
    }
    {
        const SurfacePtr torus = Torus();
        const Box2 d = torus->GetDomain();
        const double v0 = d.min.y + (d.max.y - d.min.y) * 0.1;
        const double v1 = d.min.y + (d.max.y - d.min.y) * 0.6;
        const Box2 band(Point2(d.min.x, v0), Point2(d.max.x, v1));
        cases.push_back({"torus band", torus, band, {IsoLoop(d.min.x, d.max.x, v0), IsoLoop(d.max.x, d.min.x, v1)},
                         &TorusDeviation});
        // The band the other way: over part of u, all round the tube.
        const double u0 = d.min.x + (d.max.x - d.min.x) * 0.1;
        const double u1 = d.min.x + (d.max.x - d.min.x) * 0.6;
        const Box2 round(Point2(u0, d.min.y), Point2(u1, d.max.y));
        cases.push_back({"torus band round the tube", torus, round,
                         {IsoLoopInV(u1, d.min.y, d.max.y), IsoLoopInV(u0, d.max.y, d.min.y)}, &TorusDeviation, true});
    }
    return cases;
}

TEST_F(ClosedFaceDriver, FacesCrossingTheirSeamTriangulateClosedAlongItAndOnTheSurface) {
    for (SeamCase& c : SeamCases()) {
        SCOPED_TRACE(c.name);
        pool = RkgCountedPtr<RkNormalizedPoolOfPoints>(new RkNormalizedPoolOfPoints);
        ClosedFace f = FaceOf(c.surface, c.loops, &c.domain);
        RkgCountedPtr<RkSolidFaceTessData> out;
        ASSERT_EQ(Run(f, out), 0);
        RkSolidFaceTessDataLClosed* data = Closed(out);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->closedLoopStripes.size, 1u);

        // Both sides of the seam carry the same pool points, one per seam
        // sample.
        const float smin = static_cast<float>(c.closedInV ? c.domain.min.y : c.domain.min.x);
        const float smax = static_cast<float>(c.closedInV ? c.domain.max.y : c.domain.max.x);
        std::map<float, std::set<std::uint32_t>> low, high;
        std::set<std::uint32_t> seam;
        for (std::uint32_t s = 0; s < data->closedLoopStripes.data[0].stripes.size; ++s) {
            const RkStripe& stripe = *data->closedLoopStripes.data[0].stripes.data[s];
            for (std::uint32_t k = 0; k < stripe.uvs.size; ++k) {
                const float across = c.closedInV ? stripe.uvs.data[k].v : stripe.uvs.data[k].u;
                const float along = c.closedInV ? stripe.uvs.data[k].u : stripe.uvs.data[k].v;
                if (across == smin) low[along].insert(stripe.pointIndices.data[k]);
                if (across == smax) {
                    high[along].insert(stripe.pointIndices.data[k]);
                    seam.insert(stripe.pointIndices.data[k]);
                }
            }
        }
        EXPECT_GE(high.size(), 2u);
        EXPECT_EQ(low, high);
        for (const auto& [v, points] : high) {
            EXPECT_EQ(points.size(), 1u) << "seam sample at " << v << " on several pool points";
        }
        // The band holds every pool point made for the face: no copy of a
        // point is left unused.
        std::set<std::uint32_t> inBand;
        for (std::uint32_t s = 0; s < data->closedLoopStripes.data[0].stripes.size; ++s) {
            const RkStripe& stripe = *data->closedLoopStripes.data[0].stripes.data[s];
            inBand.insert(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
        }
        EXPECT_EQ(inBand.size(), pool->Coordinates.size / 3);

        ASSERT_EQ(BuildFillStripesForFace(*data, *c.surface, parameters), 0);
        data->outputKind = 0x20;
        ASSERT_EQ(TriangulateFace(data, *c.surface, 0, 0, nullptr, nullptr, nullptr), 0);
        ASSERT_GT(data->triangles.size, 0u);

        const RkgArray<float>& xyz = pool->Coordinates;
        const auto at = [&](std::uint32_t i) { return Point3(xyz.data[i], xyz.data[i + 1], xyz.data[i + 2]); };
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        double worst = 0.0;
        for (std::uint32_t t = 0; t < data->triangles.size; ++t) {
            const TriangleIndices& tri = data->triangles.data[t];
            Point3 centre;
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = tri.corners[k].point;
                const std::uint32_t b = tri.corners[(k + 1) % 3].point;
                const Point3 p = at(a);
                const Point3 q = at(b);
                centre = Point3(centre.x + p.x / 3, centre.y + p.y / 3, centre.z + p.z / 3);
                if (a != b) ++uses[std::minmax(a, b)];
                EXPECT_LT(c.deviation(p), 1e-5) << "corner off the surface";
                // The chord of each edge, at its middle.
                worst = std::max(worst, c.deviation(Point3((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2)));
            }
            worst = std::max(worst, c.deviation(centre));
        }
        EXPECT_LE(worst, parameters.ChordHeight);
        // The mesh's border is the two loops: no edge between seam points
        // is used by one triangle only.
        int openSeamEdges = 0;
        for (const auto& [edge, count] : uses) {
            EXPECT_LE(count, 2);
            if (count == 1 && seam.count(edge.first) != 0 && seam.count(edge.second) != 0) ++openSeamEdges;
        }
        EXPECT_EQ(openSeamEdges, 0);
    }
}

// The whole sphere with a hole, through the domain-boundary path and the
// triangulation: on the surface, open only along the hole, and its area the
// sphere's less the hole's.
TEST_F(ClosedFaceDriver, AWholeSphereWithAHoleTriangulatesOpenOnlyAtTheHole) {
    const SurfacePtr sphere = Sphere();
    ClosedFace f = FaceOf(sphere, {UVLoop(CentralHole(sphere->GetDomain()))});
    RkgCountedPtr<RkSolidFaceTessData> out;
    ASSERT_EQ(Run(f, out), 0);
    RkSolidFaceTessDataLClosed* data = Closed(out);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->closedLoopStripes.size, 2u);
    std::set<std::uint32_t> hole;
    for (std::uint32_t s = 0; s < data->closedLoopStripes.data[1].stripes.size; ++s) {
        const RkStripe& stripe = *data->closedLoopStripes.data[1].stripes.data[s];
        hole.insert(stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size);
    }
    ASSERT_EQ(BuildFillStripesForFace(*data, *sphere, parameters), 0);
    data->outputKind = 0x20;
    ASSERT_EQ(TriangulateFace(data, *sphere, 0, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_GT(data->triangles.size, 0u);

    const RkgArray<float>& xyz = pool->Coordinates;
    const auto at = [&](std::uint32_t i) { return Point3(xyz.data[i], xyz.data[i + 1], xyz.data[i + 2]); };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    double worst = 0.0;
    double area = 0.0;
    for (std::uint32_t t = 0; t < data->triangles.size; ++t) {
        const TriangleIndices& tri = data->triangles.data[t];
        Point3 p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = at(tri.corners[k].point);
            const std::uint32_t a = tri.corners[k].point;
            const std::uint32_t b = tri.corners[(k + 1) % 3].point;
            if (a != b) ++uses[std::minmax(a, b)];
        }
        for (int k = 0; k < 3; ++k) {
            const Point3& q = p[(k + 1) % 3];
            const Point3 middle((p[k].x + q.x) / 2, (p[k].y + q.y) / 2, (p[k].z + q.z) / 2);
            worst = std::max(worst, SphereDeviation(middle));
        }
        worst = std::max(worst, SphereDeviation(Point3((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                                                       (p[0].z + p[1].z + p[2].z) / 3)));
        const Point3 a(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
        const Point3 b(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
        area += std::hypot(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x) / 2;
    }
    EXPECT_LE(worst, parameters.ChordHeight);
    int open = 0;
    int openOffTheHole = 0;
    for (const auto& [edge, count] : uses) {
        EXPECT_LE(count, 2);
        if (count == 1) {
            ++open;
            // The fill's rows at a pole are copies of the pole point: their
            // edges have no length and open nothing.
            const Point3 p = at(edge.first);
            const Point3 q = at(edge.second);
            const bool hasLength = std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) > 1e-9;
            if (hasLength && (hole.count(edge.first) == 0 || hole.count(edge.second) == 0)) ++openOffTheHole;
        }
    }
    EXPECT_GT(open, 0) << "the hole is open";
    EXPECT_EQ(openOffTheHole, 0) << "closed along the seam and at the poles";
    // The hole spans a quarter turn in u and a quarter of the v range.
    const double pi = std::numbers::pi;
    const double exact = 4 * pi - (pi / 2) * 2 * std::sin(pi / 8);
    EXPECT_NEAR(area, exact, 0.02 * exact);
}

}  // namespace
