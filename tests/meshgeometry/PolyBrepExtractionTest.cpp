// One entity of poly B-rep data, or one edge of it, as stand-alone items:
// exact planar B-rep models, one-entity poly B-rep models and curves, with
// the per-kind producers they come from.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/PolyBrepTestEntities.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "legacy/RkBrepExtractParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkCoEdge.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "meshgeometry/PolyBrepEntityBrepModels.h"
#include "meshgeometry/PolyBrepEntityPolyBrepModels.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/StoredLayoutCheck.h"

namespace {

using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The place of a point in the list is its number in the tests. Its coordinates start at three
// times that number in the pool's float array, so inserting or reordering points changes what the
// index lists below refer to.
RkgCountedPtr<RkPoolOfPoints> PoolOf(const std::vector<Point3>& points) { return palvex::test::UpNormalPool(points); }

// P0 .. P7 of the plane z = 0; P8 .. P10 on the x axis with P0.
std::vector<Point3> Points() {
    // P1 lies on the x axis as well, so 0, 8, 1, 9, 10 run along it and no three of them span a
    // plane. 0, 1, 7, 2 are the corners of a square of side 2.
    return {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 1, 0}, {1, 2, 0}, {0, 3, 0}, {3, 3, 0}, {2, 2, 0},
            {1, 0, 0}, {3, 0, 0}, {4, 0, 0}};
}

// Indices are float offsets, not point numbers: V(7) is {21, 21}. Both halves get the same offset,
// which presumes a pool with one normal per point, stored in the same order.
PointNormalIndex V(std::uint32_t p) { return PointNormalIndex{3 * p, 3 * p}; }

// Takes point numbers like V does; (0, 1, 2) ends up as the index list 0, 0, 3, 3, 6, 6 that the
// triangle test expects.
TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return palvex::test::PairTriangle(a, b, c);
}

// Builds a fan or strip whose vertices each carry their own normal index; the order of the point
// numbers is the order of the run and so decides its triangles and edges.
template <class Run>
Run PerVertexRun(const std::vector<std::uint32_t>& points) {
    Run run;
    for (const std::uint32_t p : points) {
        run.Indices.Append(V(p));
    }
    return run;
}

// The counterpart for runs with one normal: bare point offsets, and (0, 0, 1) appended as three
// floats for the whole run. Given the same point numbers, both builders describe the same
// triangles.
template <class Run>
Run OneNormalRun(const std::vector<std::uint32_t>& points) {
    Run run;
    for (const std::uint32_t p : points) {
        run.PointIndices.Append(3 * p);
    }
    for (float f : {0.0f, 0.0f, 1.0f}) {
        run.Normals.Append(f);
    }
    return run;
}

// The data starts without entities. Each test appends its own and then calls
// ComputeUsedEntitiesFlag before it extracts; keep that order when adding a test.
RkgCountedPtr<RkPolyBrepData> DataOf(const std::vector<Point3>& points, double tolerance = 0.001) {
    return RkgCountedPtr<RkPolyBrepData>(new RkPolyBrepData(PoolOf(points), tolerance));
}

// Sets the entity alone and leaves LoopIndex and EdgeIndex at -1, which selects the whole entity
// and not an edge. The two mode flags keep their defaults, so a triangle comes out as an exact
// face but a fan as one poly model.
RkBrepExtractParameters Whole(std::int32_t entity) {
    RkBrepExtractParameters p;
    p.FaceIndex = entity;
    return p;
}

// A failed evaluation is recorded but does not stop the test, so the point returned then means
// nothing and further mismatches may follow from it.
Point3 CurvePoint(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.EvaluatePoint(t, nullptr, 0, p), 0);
    return p;
}

// The test points are small whole numbers, which a float holds exactly, so this tight bound holds
// although the pool stores floats.
void ExpectNear(const Point3& a, const Point3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The cast is unchecked, so the item must be an RkBrepModel. It raises when there is no face 0,
// since it has no other way to answer without a reference. The result belongs to the model, which
// must outlive it; further faces would go unnoticed.
RkFace& OnlyFace(const RkRepresentationItem& item) {
    const auto& model = static_cast<const RkBrepModel&>(item);
    RkBrepData* data = model.GetBrepData();
    if (data == nullptr || data->GetFace(0) == nullptr) {
        RaiseStrongAssert();
    }
    return *data->GetFace(0);
}

// The six doubles are the minimum corner followed by the maximum corner. They start at zero so
// that a failed call still leaves defined values to compare.
Box3 BoxOf(RkRepresentationItem& item) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(static_cast<RkBrepModel&>(item).ComputeBoundingBox(b, 0), 0u);
    Box3 box;
    box.min = Point3(b[0], b[1], b[2]);
    box.max = Point3(b[3], b[4], b[5]);
    return box;
}

// Compares x and y only, as the models tested with it lie in the plane z = 0.
void ExpectBox(RkRepresentationItem& item, double x0, double y0, double x1, double y1) {
    const Box3 box = BoxOf(item);
    EXPECT_NEAR(box.min.x, x0, 1e-6);
    EXPECT_NEAR(box.min.y, y0, 1e-6);
    EXPECT_NEAR(box.max.x, x1, 1e-6);
    EXPECT_NEAR(box.max.y, y1, 1e-6);
}

// The model's raw tessellation.
RkStoredSRawTessData& RawOf(const RkRepresentationItem& item) {
    const auto& stored = static_cast<const RkPolyBrepModel&>(item).GetStoredTessellation();
    // The type is tested before the downcast below: a model with no stored tessellation, or with
    // one of another type, raises here and is not read as raw data.
    if (!stored || !stored->IsOfType(1000217)) {
        RaiseStrongAssert();
    }
    return static_cast<RkStoredSRawTessData&>(*stored);
}

}  // namespace

// The data holds one triangle, so 0 is the only entity that exists. Each row asks for something
// outside that and must get -1, not an assertion.
TEST(PolyBrepExtraction, RequestsThatSelectNothingAnswerMinusOneWithAnEmptyOutput) {
    const auto data = DataOf(Points());
    data->Triangles.Append(Triangle(0, 1, 2));
    data->ComputeUsedEntitiesFlag();
    struct Row {
        const char* name;
        std::int32_t entity, sub, edge;
    };
    // -1 is the mark for an unset index, and other negative values do not stand for it: edge -5 is
    // refused, where edge -1 with the same entity would select the whole triangle.
    const Row rows[] = {{"defaults", -1, -1, -1},
                        {"past the last entity", 1, -1, -1},
                        {"below -1", -2, -1, -1},
                        {"a sub-index without edge", 0, 0, -1},
                        {"a triangle side past 2", 0, -1, 3},
                        {"a negative triangle side", 0, -1, -5}};
    for (const Row& row : rows) {
        RkBrepExtractParameters p;
        p.FaceIndex = row.entity;
        p.LoopIndex = row.sub;
        p.EdgeIndex = row.edge;
        Items items;
        // The output starts with an item in it, so finding it empty afterwards shows that the
        // refused call itself cleared it.
        items.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve));
        EXPECT_EQ(data->ExtractEntity(p, nullptr, items), -1) << row.name;
        EXPECT_EQ(items.size, 0u) << row.name << ": the output is emptied";
    }
}

// The other tests set just the fields they vary, so their expectations rest on these defaults.
// With SingleItemPerFace at 1 a whole fan comes out as one poly model; the fan test clears it to
// get one exact model per triangle.
TEST(PolyBrepExtraction, DefaultParametersPickNothingAndKeepFansTessellated) {
    const RkBrepExtractParameters p;
    EXPECT_EQ(p.FaceIndex, -1);
    EXPECT_EQ(p.LoopIndex, -1);
    EXPECT_EQ(p.EdgeIndex, -1);
    EXPECT_EQ(p.WholeFaces, 0);
    EXPECT_EQ(p.SingleItemPerFace, 1);
}

// WholeFaces decides the form for the same triangle: 0 gives an exact model with a face of three
// coedges, 1 gives a poly B-rep model.
TEST(PolyBrepExtraction, ATriangleBecomesOnePlanarFaceOrOneTriangleModel) {
    const auto data = DataOf(Points());
    data->Triangles.Append(Triangle(0, 1, 2));
    data->ComputeUsedEntitiesFlag();
    // Copied by value before the first extraction, because both the models' coordinates and the
    // source pool itself are compared with it later.
    const std::vector<float> before(data->pool->Coordinates.data,
                                    data->pool->Coordinates.data + data->pool->Coordinates.size);

    Items exact;
    ASSERT_EQ(data->ExtractEntity(Whole(0), nullptr, exact), 0);
    ASSERT_EQ(exact.size, 1u);
    ASSERT_TRUE(exact.data[0]->IsOfType(kRkBrepModelType));
    RkFace& face = OnlyFace(*exact.data[0]);
    ASSERT_EQ(face.Loops().size, 1u);
    EXPECT_EQ(face.Loops().data[0]->CoEdges().size, 3u);
    ExpectBox(*exact.data[0], 0, 0, 2, 2);

    RkBrepExtractParameters asPoly = Whole(0);
    asPoly.WholeFaces = 1;
    // Twice: the first model must not take the source's points with it.
    for (int pass = 0; pass < 2; ++pass) {
        Items poly;
        ASSERT_EQ(data->ExtractEntity(asPoly, nullptr, poly), 0) << pass;
        ASSERT_EQ(poly.size, 1u);
        ASSERT_TRUE(poly.data[0]->IsOfType(kRkPolyBrepModelType));
        const auto& model = static_cast<const RkPolyBrepModel&>(*poly.data[0]);
        EXPECT_EQ(model.GetSourceType(), 1000030u);
        EXPECT_TRUE(model.IsFacetedShell());
        RkStoredSRawTessData& raw = RawOf(model);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(raw));
        EXPECT_EQ(raw.face.usedEntities, kPolyBrepTriangles) << "exactly that triangle";
        EXPECT_EQ(raw.GetNumberOfTriangles(), 1u);
        // Same points at the same offsets: (normal, point) per corner.
        EXPECT_EQ(storedtest::Values(raw.triangulatedIndices), (std::vector<std::uint32_t>{0, 0, 3, 3, 6, 6}));
        // The model gets all the points of the pool, also those the triangle does not use. That is
        // why the offsets 0, 3, 6 stay valid without renumbering.
        EXPECT_EQ(storedtest::Values(raw.coordinates), before);
    }
    EXPECT_EQ(std::vector<float>(data->pool->Coordinates.data,
                                 data->pool->Coordinates.data + data->pool->Coordinates.size),
              before)
        << "the source keeps its points";
}

TEST(PolyBrepExtraction, AFanBecomesOneModelPerTriangleInOrderOrOnePolyModel) {
    const auto data = DataOf(Points());
    // Centre P0, then (2, 0), (2, 1), (1, 2), (0, 2): three triangles with
    // different boxes.
    data->Fans.Append(PerVertexRun<RkTriangleFan>({0, 1, 3, 4, 2}));
    // Every vertex on the x axis: no triangle makes a face.
    data->Fans.Append(PerVertexRun<RkTriangleFan>({0, 8, 1, 9, 10}));
    data->ComputeUsedEntitiesFlag();

    // Entity 0 is the first fan and entity 1 the collinear one. Clearing SingleItemPerFace asks
    // for an exact model for each triangle.
    RkBrepExtractParameters exact = Whole(0);
    exact.SingleItemPerFace = 0;
    Items models;
    ASSERT_EQ(data->ExtractEntity(exact, nullptr, models), 0);
    ASSERT_EQ(models.size, 3u);
    // Five vertices make 5 - 2 = 3 triangles around P0: (P0, P1, P3) reaches x 2 and y 1, (P0, P3,
    // P4) reaches 2 and 2, (P0, P4, P2) reaches 1 and 2. As the boxes differ, a change of order
    // fails here.
    ExpectBox(*models.data[0], 0, 0, 2, 1);
    ExpectBox(*models.data[1], 0, 0, 2, 2);
    ExpectBox(*models.data[2], 0, 0, 1, 2);

    Items poly;
    ASSERT_EQ(data->ExtractEntity(Whole(0), nullptr, poly), 0);
    ASSERT_EQ(poly.size, 1u);
    ASSERT_TRUE(poly.data[0]->IsOfType(kRkPolyBrepModelType));
    EXPECT_EQ(RawOf(*poly.data[0]).GetNumberOfTriangles(), 3u);

    // An entity that exists but yields no model is answered with 0 and an empty list, unlike a
    // request that selects nothing, which is answered with -1.
    exact.FaceIndex = 1;
    Items none;
    none.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve));
    EXPECT_EQ(data->ExtractEntity(exact, nullptr, none), 0) << "degenerate triangles are skipped, not failed";
    EXPECT_EQ(none.size, 0u);
}

TEST(PolyBrepExtraction, ATriangleSideBecomesOneSegmentCurve) {
    const auto data = DataOf(Points());
    data->Triangles.Append(Triangle(0, 1, 2));
    TriangleOneNormal one;
    // These are offsets, not point numbers, so the triangle is P1, P2, P3. It becomes entity 1,
    // because numbering goes on from the per-vertex triangles to the one-normal ones.
    one.SetPoints(3, 6, 9);
    data->TrianglesOneNormal.Append(one);
    data->ComputeUsedEntitiesFlag();
    const std::vector<Point3> p = Points();
    struct Row {
        std::int32_t entity, edge;
        Point3 from, to;
    };
    // Side k runs from corner k to corner (k + 1) mod 3. Side 2 of entity 1 therefore leads from
    // its third corner P3 back to its first, P1.
    const Row rows[] = {{0, 0, p[0], p[1]}, {0, 1, p[1], p[2]}, {0, 2, p[2], p[0]},
                        {1, 0, p[1], p[2]}, {1, 2, p[3], p[1]}};
    for (const Row& row : rows) {
        RkBrepExtractParameters edge;
        edge.FaceIndex = row.entity;
        edge.EdgeIndex = row.edge;
        Items items;
        ASSERT_EQ(data->ExtractEntity(edge, nullptr, items), 0) << row.entity << " side " << row.edge;
        ASSERT_EQ(items.size, 1u);
        ASSERT_TRUE(items.data[0]->IsOfType(kRkCurveType));
        const RkgCurve* curve = static_cast<const RkCurve&>(*items.data[0]).GetCurve();
        ASSERT_NE(curve, nullptr);
        // The start is checked at the lower end of the interval and the finish at the upper end,
        // so a curve with the right points but the opposite direction fails.
        const Interval range = curve->GetInterval();
        ExpectNear(CurvePoint(*curve, range.min), row.from, "start");
        ExpectNear(CurvePoint(*curve, range.max), row.to, "end");
    }
}

// A fan has three edges: centre to first rim point, the whole rim as one curve, and last rim point
// to centre. A strip has four: first rung, side through the even positions, last rung, side
// through the odd positions. Only the ends are compared, not the course of the rim through P3 and
// P4.
TEST(PolyBrepExtraction, FanAndStripEdgesFollowTheirBoundaries) {
    const std::vector<Point3> p = Points();
    const auto fan = DataOf(p);
    fan->Fans.Append(PerVertexRun<RkTriangleFan>({0, 1, 3, 4, 2}));
    fan->ComputeUsedEntitiesFlag();
    const auto strip = DataOf(p);
    strip->StripsOneNormal.Append(OneNormalRun<RkTriangleStripeNoNormal>({0, 1, 2, 3}));
    strip->ComputeUsedEntitiesFlag();
    struct Row {
        const char* what;
        // A borrowed pointer; the handles fan and strip above keep the data alive for the whole
        // loop.
        RkPolyBrepData* data;
        std::int32_t edge;
        Point3 from, to;
    };
    const Row rows[] = {
        {"fan centre to first", fan.GetPointer(), 0, p[0], p[1]},
        {"fan rim chained", fan.GetPointer(), 1, p[1], p[2]},
        {"fan last back to centre", fan.GetPointer(), 2, p[2], p[0]},
        {"strip first rung", strip.GetPointer(), 0, p[0], p[1]},
        {"strip even side", strip.GetPointer(), 1, p[0], p[2]},
        {"strip last rung", strip.GetPointer(), 2, p[2], p[3]},
        {"strip odd side", strip.GetPointer(), 3, p[1], p[3]},
    };
    for (const Row& row : rows) {
        RkBrepExtractParameters edge;
        edge.FaceIndex = 0;
        edge.EdgeIndex = row.edge;
        Items items;
        ASSERT_EQ(row.data->ExtractEntity(edge, nullptr, items), 0) << row.what;
        ASSERT_EQ(items.size, 1u) << row.what;
        const RkgCurve* curve = static_cast<const RkCurve&>(*items.data[0]).GetCurve();
        ASSERT_NE(curve, nullptr) << row.what;
        const Interval range = curve->GetInterval();
        ExpectNear(CurvePoint(*curve, range.min), row.from, row.what);
        ExpectNear(CurvePoint(*curve, range.max), row.to, row.what);
    }
    // The strip's edges are numbered 0 to 3, so 4 is the first number past them. The test fixes
    // that the status is not 0, not which value it has.
    RkBrepExtractParameters past;
    past.FaceIndex = 0;
    past.EdgeIndex = 4;
    Items none;
    EXPECT_NE(strip->ExtractEntity(past, nullptr, none), 0) << "a strip has four edges";
    EXPECT_EQ(none.size, 0u);
}

// An identity system changes nothing, so the items report no coordinate system at all. The handle
// here keeps the system alive during the call, which receives a plain pointer.
TEST(PolyBrepExtraction, AnIdentityCoordinateSystemLeavesTheItemsWithout) {
    const auto data = DataOf(Points());
    data->Triangles.Append(Triangle(0, 1, 2));
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkCoordinateSystem> identity(new RkCoordinateSystem);
    Items items;
    ASSERT_EQ(data->ExtractEntity(Whole(0), identity.GetPointer(), items), 0);
    ASSERT_EQ(items.size, 1u);
    EXPECT_EQ(items.data[0]->GetCoordinateSystem(), nullptr);
}

// Entities are numbered through the kinds in the order they are appended here: poly faces,
// triangles, fans, strips, then the one-normal forms in the same order. With one entity per kind
// the number is also the bit position of the kind's flag, so entity 6, the one-normal fan, has
// flag 1 << 6.
TEST(PolyBrepExtraction, EveryKindMakesAFacetedSurfaceModelOfItsOwnKindAlone) {
    const auto data = DataOf(Points());
    RkPolyFace face;
    RkgArray<PointNormalIndex> loop;
    for (std::uint32_t v : {0u, 1u, 7u, 2u}) {
        loop.Append(V(v));
    }
    face.Loops.Append(loop);
    face.Normal[2] = 1.0f;
    data->PolyFaces.Append(face);
    data->Triangles.Append(Triangle(0, 1, 2));
    data->Fans.Append(PerVertexRun<RkTriangleFan>({0, 1, 3, 4}));
    data->Strips.Append(PerVertexRun<RkTriangleStripe>({0, 1, 2, 3}));
    RkPolyFaceNoNormal plain;
    RkgArray<std::uint32_t> plainLoop;
    for (std::uint32_t v : {0u, 1u, 7u, 2u}) {
        plainLoop.Append(3 * v);
    }
    plain.Loops.Append(plainLoop);
    plain.Normal[2] = 1.0f;
    data->PolyFacesOneNormal.Append(plain);
    TriangleOneNormal one;
    one.SetPoints(0, 3, 6);
    // The length of 5 is deliberate: a normal that was recomputed or scaled to unit length on the
    // way would show 1 in the check at the end.
    one.SetNormal(0.0f, 0.0f, 5.0f);
    data->TrianglesOneNormal.Append(one);
    data->FansOneNormal.Append(OneNormalRun<RkTriangleFanNoNormal>({0, 1, 3, 4}));
    data->StripsOneNormal.Append(OneNormalRun<RkTriangleStripeNoNormal>({0, 1, 2, 3}));
    data->ComputeUsedEntitiesFlag();
    // Indexed by entity. A square loop, a fan or a strip of four vertices gives 4 - 2 = 2
    // triangles, a triangle 1.
    const std::uint32_t triangles[8] = {2, 1, 2, 2, 2, 1, 2, 2};
    for (std::int32_t entity = 0; entity < 8; ++entity) {
        RkBrepExtractParameters p = Whole(entity);
        p.WholeFaces = 1;
        Items items;
        ASSERT_EQ(data->ExtractEntity(p, nullptr, items), 0) << entity;
        ASSERT_EQ(items.size, 1u) << entity;
        const auto& model = static_cast<const RkPolyBrepModel&>(*items.data[0]);
        EXPECT_EQ(model.GetSourceType(), 1000030u) << entity;
        RkStoredSRawTessData& raw = RawOf(model);
        EXPECT_TRUE(storedtest::StoredLayoutHolds(raw)) << entity;
        // Poly faces travel into the model's own triangulation step; every
        // other kind arrives as itself.
        const std::uint16_t kind = static_cast<std::uint16_t>(1u << entity);
        if (entity != 0 && entity != 4) {
            EXPECT_EQ(raw.GetNumberOfTriangles(), triangles[entity]) << entity;
            EXPECT_EQ(raw.face.usedEntities, kind) << entity;
        }
    }
    // The one-normal triangle's own normal travels with it.
    Items items;
    RkBrepExtractParameters p = Whole(5);
    p.WholeFaces = 1;
    ASSERT_EQ(data->ExtractEntity(p, nullptr, items), 0);
    const RkStoredSRawTessData& raw = RawOf(*items.data[0]);
    ASSERT_GE(raw.normals.size, 3u);
    // startTriangulated is the position of the face's first entry in the index list, and that
    // entry is a normal offset. Two lookups are thus needed to reach the normal: position to
    // offset, offset to floats.
    const float* n = raw.normals.data + raw.triangulatedIndices.data[raw.face.startTriangulated];
    EXPECT_FLOAT_EQ(n[2], 5.0f);
}

TEST(PolyBrepEntityBrepModels, PolyFaceLoopsBecomeBoundaries) {
    // 0..3 an outer square of side 4, 4..7 a hole, 8 repeats point 0, 9
    // repeats point 1 exactly.
    const auto pool = PoolOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0},
                              {2, 1, 0}, {0, 0, 0}, {4, 0, 0}});
    const auto loopOf = [](const std::vector<std::uint32_t>& points) {
        RkgArray<PointNormalIndex> loop;
        for (const std::uint32_t p : points) {
            loop.Append(V(p));
        }
        return loop;
    };
    struct Row {
        const char* name;
        std::vector<std::vector<std::uint32_t>> loops;
        std::int32_t status;
        // The expected number of coedges in each loop that remains, in order; its length is the
        // expected number of loops.
        std::vector<std::uint32_t> coedges;
    };
    // Coinciding neighbours add no coedge: five points with P8 on P0, or with P9 on P1, still give
    // 4. A three-entry loop with a repeat is left out, which is harmless beside a good loop but
    // leaves nothing to build when it stands alone, hence -1.
    const Row rows[] = {
        {"a square", {{0, 1, 2, 3}}, 0, {4}},
        {"a square with a hole", {{0, 1, 2, 3}, {4, 5, 6, 7}}, 0, {4, 4}},
        {"a last point back on the first", {{0, 1, 2, 3, 8}}, 0, {4}},
        {"two consecutive points that coincide", {{0, 1, 9, 2, 3}}, 0, {4}},
        {"a degenerate hole is dropped", {{0, 1, 2, 3}, {4, 4, 5}}, 0, {4}},
        {"only a three-vertex loop repeating a point", {{0, 1, 0}}, -1, {}},
        {"no loop", {}, -1, {}},
    };
    for (const Row& row : rows) {
        RkPolyFace face;
        for (const auto& loop : row.loops) {
            face.Loops.Append(loopOf(loop));
        }
        // Starts as a non-null pointer that must not be read through, so that null after a failed
        // call shows that the call reset it.
        RkBrepModel* out = reinterpret_cast<RkBrepModel*>(&face);
        const std::int32_t status = CreateFromPolyFace(face, pool, out);
        EXPECT_EQ(status, row.status) << row.name;
        // The model arrives with count 0, and this handle raises it to 1. Wrapping it before any
        // assertion means that an early return from the test still releases it.
        const RkgCountedPtr<RkBrepModel> model(out);
        if (row.status != 0) {
            EXPECT_EQ(out, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(out, nullptr) << row.name;
        EXPECT_EQ(out->GetReferenceCount(), 1u) << row.name << ": handed out with count 0";
        RkFace& made = OnlyFace(*model);
        // Asserted rather than expected, because the loop below indexes row.coedges with the loop
        // number.
        ASSERT_EQ(made.Loops().size, row.coedges.size()) << row.name;
        for (std::uint32_t l = 0; l < made.Loops().size; ++l) {
            EXPECT_EQ(made.Loops().data[l]->CoEdges().size, row.coedges[l]) << row.name << " loop " << l;
        }
        // The hole is bounded by its own points only, the outer loop by
        // the square's corners.
        for (std::uint32_t l = 0; l < made.Loops().size; ++l) {
            // Loop 0 is the square with coordinates 0 to 4, loop 1 the hole with 1 to 2. A hole
            // edge that reached a corner of the square would leave its range.
            const double low = l == 0 ? 0.0 : 1.0;
            const double high = l == 0 ? 4.0 : 2.0;
            const auto& coedges = made.Loops().data[l]->CoEdges();
            for (std::uint32_t k = 0; k < coedges.size; ++k) {
                const RkgCountedPtr<RkgCurve> curve = coedges.data[k]->Curve3d();
                ASSERT_TRUE(curve) << row.name;
                const Interval range = curve->GetInterval();
                for (const double t : {range.min, range.max}) {
                    const Point3 p = CurvePoint(*curve, t);
                    EXPECT_TRUE(p.x >= low - 1e-9 && p.x <= high + 1e-9 && p.y >= low - 1e-9 && p.y <= high + 1e-9)
                        << row.name << " loop " << l << " reaches (" << p.x << ", " << p.y << ")";
                }
            }
        }
    }
}

TEST(PolyBrepEntityBrepModels, DeleteUnreferencedItemsDeletesOnlyWhatNobodyHolds) {
    RkgCountedPtr<RkgCurve> held;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, held), 0);
    // Nobody holds this one: without the call it would leak (the leak
    // checker of the sanitizer build sees it).
    RkgCurve* loose = nullptr;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(0, 1, 0), 3, loose), 0);
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(loose->GetReferenceCount(), 0u);
    // The array holds plain pointers, so appending does not change a reference count. The held
    // line stays at 1 and the loose one at 0, which is the difference the call decides by.
    RkgArray<RkgCountedObject*> items;
    items.Append(held.GetPointer());
    items.Append(nullptr);
    items.Append(loose);
    DeleteUnreferencedItems(items);
    // The null entry is passed over and the array keeps its length. Its third entry now refers to
    // a deleted line and must not be used.
    EXPECT_EQ(items.size, 3u);
    EXPECT_EQ(held->GetReferenceCount(), 1u);
    EXPECT_EQ(CurvePoint(*held, held->GetInterval().max).x, 1.0);
}

TEST(PolyBrepEntityBrepModels, TrianglesFansAndStripsSkipWhatMakesNoPlane) {
    const auto pool = PoolOf(Points());
    RkBrepModel* out = nullptr;
    // P0, P8 and P1 are (0, 0), (1, 0) and (2, 0). A single triangle without a plane is a failure
    // with a null model, whereas a run merely skips such a triangle.
    EXPECT_NE(CreateFromTriangle(Triangle(0, 8, 1), pool, out), 0) << "collinear";
    EXPECT_EQ(out, nullptr);
    TriangleOneNormal one;
    one.SetPoints(0, 3, 6);
    ASSERT_EQ(CreateFromTriangle(one, pool, out), 0);
    const RkgCountedPtr<RkBrepModel> held(out);
    ExpectBox(*held, 0, 0, 2, 2);

    struct Row {
        const char* name;
        std::vector<std::uint32_t> vertices;
        std::uint32_t models;
    };
    // P0, P8, P1 lie on the x axis.
    const Row fans[] = {{"five vertices, one collinear triangle", {0, 8, 1, 3, 4}, 2},
                        {"four vertices", {0, 1, 3, 4}, 2},
                        {"two vertices", {0, 1}, 0}};
    for (const Row& row : fans) {
        RkBrepModelList models;
        // The status is 0 in every row, even for two vertices that make no triangle, so a caller
        // has to look at the list size. In the first row (0, 8, 1) is skipped and (0, 1, 3) and
        // (0, 3, 4) remain.
        EXPECT_EQ(CreateFromTriangleFan(PerVertexRun<RkTriangleFan>(row.vertices), pool, models), 0);
        EXPECT_EQ(models.size, row.models) << row.name;
        RkBrepModelList plain;
        EXPECT_EQ(CreateFromTriangleFan(OneNormalRun<RkTriangleFanNoNormal>(row.vertices), pool, plain), 0);
        EXPECT_EQ(plain.size, row.models) << row.name << ", one normal";
    }
    // A flat strip: (0, 1, 2) and (3, 2, 1) share one orientation.
    RkBrepModelList strip;
    EXPECT_EQ(CreateFromTriangleStripe(PerVertexRun<RkTriangleStripe>({0, 1, 2, 3}), pool, strip), 0);
    ASSERT_EQ(strip.size, 2u);
    // Both triangles fill the same box, so the boxes cannot show which way each one runs; the
    // normals below do that.
    ExpectBox(*strip.data[0], 0, 0, 2, 2);
    ExpectBox(*strip.data[1], 0, 0, 2, 2);
    Point3 n0, n1;
    // Taken in strip order as (1, 2, 3), the second triangle would run clockwise and its normal
    // point down. Turned to (3, 2, 1) it runs counter-clockwise like (0, 1, 2), so both normals
    // agree.
    ASSERT_EQ(OnlyFace(*strip.data[0]).Surface()->EvaluateNormal(Point2(0, 0), nullptr, 1, n0), 0);
    ASSERT_EQ(OnlyFace(*strip.data[1]).Surface()->EvaluateNormal(Point2(0, 0), nullptr, 1, n1), 0);
    EXPECT_NEAR(n0.z, n1.z, 1e-9);
    EXPECT_NEAR(std::fabs(n0.z), 1.0, 1e-9);
}

TEST(PolyBrepEntityBrepModels, AnOffsetOutsideThePoolRaises) {
    const auto pool = PoolOf(Points());
    RkBrepModel* out = nullptr;
    // Point 400 starts at offset 1200, while the pool ends after 11 points, or 33 floats. This
    // raises and is not skipped as a degenerate triangle would be.
    EXPECT_THROW((void)CreateFromTriangle(Triangle(0, 1, 400), pool, out), RkStrongAssertFailed);
    RkBrepModelList models;
    EXPECT_THROW((void)CreateFromTriangleFan(PerVertexRun<RkTriangleFan>({0, 1, 400}), pool, models),
                 RkStrongAssertFailed);
    EXPECT_EQ(models.size, 0u);
}
