// Writing edge records: the first face's samples and its own stripe, the
// stripes of the faces that reuse them, the face data attached to a record,
// and split points inserted into the stripes along a shared edge.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/stripes/InsertSplitPointIntoStripe.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"

namespace {

using palvex::test::Edge;
using palvex::test::EdgePtr;

RkgArray<RkTessSamplePoint> Samples(std::uint32_t count) {
    RkgArray<RkTessSamplePoint> samples;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkTessSamplePoint sample;
        sample.parameter = 0.5 * i;
        sample.point = Point3(i, 1, 2);
        sample.poolIndex = 3 * i;
        sample.uv = Point2(i, -1.0 * i);
        samples.Append(sample);
    }
    return samples;
}

RkEdgeTessellationRecord* RecordOf(RkEdgeTessellationMap& map, const RkEdge* edge) {
    std::uint8_t found = 0;
    return map.FindEdge(edge, found);
}

RkgCountedPtr<RkgSurface> Plane() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(frame, plane), 0);
    return plane;
}

class EdgeRecordsTest : public palvex::test::SessionTest {};

TEST_F(EdgeRecordsTest, RecordEdgeStoresTheSamplesAndTheFaceStripeItself) {
    const RkgCountedPtr<RkgSurface> surface = Plane();
    const EdgePtr edge = Edge();
    const RkgCountedPtr<RkStripe> stripe(new RkStripe);
    const RkgArray<RkTessSamplePoint> samples = Samples(3);

    RkEdgeTessellationMap map;
    EXPECT_EQ(map.RecordEdge(edge.Get(), samples, stripe.GetPointer(), surface.GetPointer(), 1), -1)
        << "no record map";
    EXPECT_EQ(stripe->GetReferenceCount(), 1u);

    map.CreateMaps();
    map.UseCount = 6;
    ASSERT_EQ(map.RecordEdge(edge.Get(), samples, stripe.GetPointer(), surface.GetPointer(), 1), 0);
    RkEdgeTessellationRecord* const record = RecordOf(map, edge.Get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->generation, 6u);
    EXPECT_EQ(record->hasUVCurve, 1);
    EXPECT_EQ(record->surface, surface.GetPointer());
    EXPECT_TRUE(record->faceTessData.IsNull());
    ASSERT_EQ(record->points.size, 3u);
    EXPECT_NE(record->points.data, samples.data) << "a copy of the samples";
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record->points.data[i].parameter, 0.5 * i);
        EXPECT_EQ(record->points.data[i].point.x, i);
        EXPECT_EQ(record->points.data[i].poolIndex, 3 * i);
        EXPECT_EQ(record->points.data[i].uv.y, -1.0 * i);
    }
    ASSERT_EQ(record->stripes.size, 1u);
    EXPECT_EQ(record->stripes.data[0].GetPointer(), stripe.GetPointer()) << "the face's stripe, not a clone";
    EXPECT_EQ(stripe->GetReferenceCount(), 2u);

    // Recording the edge again replaces the record and frees the old one.
    const RkgCountedPtr<RkStripe> other(new RkStripe);
    ASSERT_EQ(map.RecordEdge(edge.Get(), Samples(2), other.GetPointer(), nullptr, 0), 0);
    EXPECT_EQ(stripe->GetReferenceCount(), 1u) << "the replaced record released its stripe";
    EXPECT_EQ(map.EdgeRecordMap->GetCount(), 1u);
    RkEdgeTessellationRecord* const second = RecordOf(map, edge.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->points.size, 2u);
    EXPECT_EQ(second->hasUVCurve, 0);

    // Without a stripe the record holds none, so readers never meet a null.
    const EdgePtr bare = Edge();
    ASSERT_EQ(map.RecordEdge(bare.Get(), samples, nullptr, nullptr, 0), 0);
    RkEdgeTessellationRecord* const empty = RecordOf(map, bare.Get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->stripes.size, 0u);
    EXPECT_EQ(empty->points.size, 3u);

    // A record without face data answers null for it, as it is asked for
    // by the closed-face loop code.
    std::uint8_t found = 0;
    RkSolidFaceTessData* faceData = reinterpret_cast<RkSolidFaceTessData*>(&found);
    EXPECT_EQ(map.FindEdge(bare.Get(), found, nullptr, nullptr, nullptr, &faceData), empty);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(faceData, nullptr);
}

TEST_F(EdgeRecordsTest, AddEdgeStripeAppendsOnlyToAnExistingRecord) {
    const EdgePtr edge = Edge();
    const EdgePtr unknown = Edge();
    const RkgCountedPtr<RkStripe> first(new RkStripe);
    const RkgCountedPtr<RkStripe> second(new RkStripe);

    RkEdgeTessellationMap map;
    EXPECT_FALSE(map.AddEdgeStripe(edge.Get(), second)) << "no record map";
    map.CreateMaps();
    ASSERT_EQ(map.RecordEdge(edge.Get(), Samples(2), first.GetPointer(), nullptr, 0), 0);

    EXPECT_FALSE(map.AddEdgeStripe(unknown.Get(), second)) << "edge without record";
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(map.EdgeRecordMap->GetCount(), 1u) << "no record made for it";
    EXPECT_FALSE(map.AddEdgeStripe(edge.Get(), RkgCountedPtr<RkStripe>())) << "null stripe";

    EXPECT_TRUE(map.AddEdgeStripe(edge.Get(), second));
    RkEdgeTessellationRecord* const record = RecordOf(map, edge.Get());
    ASSERT_EQ(record->stripes.size, 2u);
    EXPECT_EQ(record->stripes.data[0].GetPointer(), first.GetPointer());
    EXPECT_EQ(record->stripes.data[1].GetPointer(), second.GetPointer());
    EXPECT_EQ(second->GetReferenceCount(), 2u);
}

TEST_F(EdgeRecordsTest, SetEdgeFaceTessDataClonesReplacesAndClears) {
    const EdgePtr edge = Edge();
    const RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    const RkgCountedPtr<RkSolidFaceTessData> held(new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
    RkSolidFaceTessData& face = *held;
    face.loopStripes.Append(RkArrayOfStripes());
    const RkgCountedPtr<RkStripe> stripe(new RkStripe);
    face.loopStripes.data[0].stripes.Append(stripe);

    RkEdgeTessellationMap map;
    EXPECT_EQ(map.SetEdgeFaceTessData(edge.Get(), &face), -1) << "no record map";
    map.CreateMaps();
    EXPECT_EQ(map.SetEdgeFaceTessData(edge.Get(), &face), -1) << "no record";
    EXPECT_EQ(map.EdgeRecordMap->GetCount(), 0u);
    ASSERT_EQ(map.RecordEdge(edge.Get(), Samples(2), nullptr, nullptr, 0), 0);

    ASSERT_EQ(map.SetEdgeFaceTessData(edge.Get(), &face), 0);
    RkEdgeTessellationRecord* const record = RecordOf(map, edge.Get());
    ASSERT_FALSE(record->faceTessData.IsNull());
    const RkgCountedPtr<RkSolidFaceTessData> firstClone = record->faceTessData;
    EXPECT_NE(firstClone.GetPointer(), &face);
    ASSERT_EQ(firstClone->loopStripes.size, 1u);
    ASSERT_EQ(firstClone->loopStripes.data[0].stripes.size, 1u);
    EXPECT_NE(firstClone->loopStripes.data[0].stripes.data[0].GetPointer(), stripe.GetPointer()) << "cloned stripes";
    EXPECT_EQ(firstClone->GetReferenceCount(), 2u);

    ASSERT_EQ(map.SetEdgeFaceTessData(edge.Get(), &face), 0);
    EXPECT_EQ(firstClone->GetReferenceCount(), 1u) << "the previous clone is released";
    EXPECT_NE(record->faceTessData.GetPointer(), firstClone.GetPointer());

    ASSERT_EQ(map.SetEdgeFaceTessData(edge.Get(), nullptr), 0);
    EXPECT_TRUE(record->faceTessData.IsNull());
}

// The first face records its stripe along the edge; the second face splits
// the edge and repairs every stripe the record lists: the repair must reach
// the stripe that sits in the first face's polygon.
TEST_F(EdgeRecordsTest, ASplitByTheSecondFaceReachesTheFirstFacesStoredStripe) {
    const RkgCountedPtr<RkPoolOfPoints> points(new RkPoolOfPoints);
    RkPoolOfPoints& pool = *points;
    const std::uint32_t b = pool.AddPoint(0, 0, 0);
    const std::uint32_t c = pool.AddPoint(2, 0, 0);
    const std::uint32_t a = pool.AddPoint(1, 0, 0);
    const EdgePtr edge = Edge();

    const RkgCountedPtr<RkSolidFaceTessData> held(new RkSolidFaceTessData(points.GetPointer(), 1, 0xFFFF, 0xFFFF));
    RkSolidFaceTessData& firstFace = *held;
    firstFace.loopStripes.Append(RkArrayOfStripes());
    RkgCountedPtr<RkStripe> along(new RkStripe);
    along->pointIndices.Append(b);
    along->uvs.Append({0.0f, 0.0f});
    along->pointIndices.Append(c);
    along->uvs.Append({2.0f, 0.0f});
    firstFace.loopStripes.data[0].stripes.Append(along);

    RkEdgeTessellationMap map;
    map.CreateMaps();
    ASSERT_EQ(map.RecordEdge(edge.Get(), Samples(2), along.GetPointer(), nullptr, 0), 0);
    along = nullptr;  // only the face and the record hold it now

    RkgArray<RkgCountedPtr<RkStripe>>* stripes = nullptr;
    std::uint8_t found = 0;
    ASSERT_NE(map.FindEdge(edge.Get(), found, &stripes), nullptr);
    ASSERT_NE(stripes, nullptr);
    for (std::uint32_t i = 0; i < stripes->size; ++i) {
        InsertSplitPointIntoStripe(a, b, c, *stripes->data[i].GetPointer(), pool, 1e-12, nullptr);
    }
    const RkStripe& stored = *firstFace.loopStripes.data[0].stripes.data[0].GetPointer();
    ASSERT_EQ(stored.pointIndices.size, 3u);
    EXPECT_EQ(stored.pointIndices.data[1], a);
    EXPECT_EQ(stored.uvs.data[1].u, 1.0f);
    EXPECT_TRUE(stored.IsConsistent());
}

// --- InsertSplitPointIntoStripe ------------------------------------------

// Pool points on the x axis: the segment b (0) - c (4), the split point a at
// 1 (parameter 0.25 from b), d and e at b's and c's places under other
// indices, f at a point next to b, x and y far away. Each index has its UV;
// an interpolation from b towards c gives (15, 30), the wrong way round
// (from c towards b) (25, 50).
struct Pool {
    Pool() {
        b = Add(0, 0, 0, 10, 20);
        c = Add(4, 0, 0, 30, 60);
        a = Add(1, 0, 0, -1, -1);
        d = Add(0, 0, 0, 10, 20);
        e = Add(4, 0, 0, 30, 60);
        f = Add(0.001, 0, 0, 10, 20);
        x = Add(-5, 5, 0, 0, 0);
        y = Add(9, 5, 0, 50, 90);
        near = Add(0.001, 0, 0, -1, -1);
        same = Add(0, 0, 0, 11, 21);
    }
    std::uint32_t Add(double px, double py, double pz, float u, float v) {
        const std::uint32_t index = points.AddPoint3d(Point3(px, py, pz));
        uvOf.resize(index / 3 + 1);
        uvOf[index / 3] = {u, v};
        return index;
    }
    RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& indices) const {
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        for (const std::uint32_t index : indices) {
            stripe->pointIndices.Append(index);
            stripe->uvs.Append(index / 3 < uvOf.size() ? uvOf[index / 3] : UVFloatPair{});
        }
        return stripe;
    }
    RkPoolOfPoints points;
    std::vector<UVFloatPair> uvOf;
    std::uint32_t a, b, c, d, e, f, x, y, near, same;
};

std::vector<std::uint32_t> Indices(const RkStripe& stripe) {
    return {stripe.pointIndices.data, stripe.pointIndices.data + stripe.pointIndices.size};
}

TEST_F(EdgeRecordsTest, SplitPointsGoBetweenTheEntriesOfTheirSegment) {
    const Pool p;
    const std::uint32_t a = p.a, b = p.b, c = p.c, d = p.d, e = p.e, x = p.x, y = p.y;
    const struct {
        const char* name;
        std::vector<std::uint32_t> entries;
        std::uint32_t position;  // where a lands
    } cases[] = {
        {"pair (b, c)", {b, c}, 1},
        {"pair found reversed (c, b)", {c, b}, 1},
        {"pair inside a longer stripe", {x, b, c, y}, 2},
        {"first entry at b's place, then c", {d, c, y}, 1},
        {"first entry at c's place, then b", {e, b, y}, 1},
        {"last entry at c's place after b", {x, b, e}, 2},
        {"last entry at b's place after c", {x, c, d}, 2},
        {"inner entry at b's place before c", {x, d, c, y}, 2},
        {"inner entry at c's place before b", {x, e, b, y}, 2},
        {"inner b before an entry at c's place", {x, b, e, y}, 2},
        {"inner c before an entry at b's place", {x, c, d, y}, 2},
    };
    for (const auto& t : cases) {
        RkgCountedPtr<RkStripe> stripe = p.Stripe(t.entries);
        InsertSplitPointIntoStripe(a, b, c, *stripe, p.points, 1e-12, nullptr);
        std::vector<std::uint32_t> expected = t.entries;
        expected.insert(expected.begin() + t.position, a);
        EXPECT_EQ(Indices(*stripe), expected) << t.name;
        ASSERT_TRUE(stripe->IsConsistent()) << t.name;
        // Whichever end matched by index, the UV runs from b's side to c's.
        EXPECT_FLOAT_EQ(stripe->uvs.data[t.position].u, 15.0f) << t.name;
        EXPECT_FLOAT_EQ(stripe->uvs.data[t.position].v, 30.0f) << t.name;
    }
}

TEST_F(EdgeRecordsTest, SplitPointsWithoutAPlaceLeaveTheStripeAlone) {
    const Pool p;
    const std::uint32_t a = p.a, b = p.b, c = p.c, x = p.x, y = p.y;
    const struct {
        const char* name;
        std::vector<std::uint32_t> entries;
        std::uint32_t a, b, c;
        double squaredTolerance;
    } cases[] = {
        {"no entry of the segment", {x, y, x}, a, b, c, 1e-12},
        {"a single entry", {b}, a, b, c, 1e-12},
        {"ends apart by more than the tolerance", {x, p.f, c, y}, a, b, c, 1e-12},
        // f is within 0.01 of b: the same stripe takes a once the tolerance
        // allows (below), but not when a itself is the entry next to c.
        {"the split point already next to the segment", {x, p.near, c, y}, p.near, b, c, 1e-4},
        {"segment of zero length", {b, p.same}, a, b, p.same, 1e-12},
        {"split point outside the pool", {b, c}, 9999, b, c, 1e-12},
        {"segment end outside the pool", {b, c}, a, b, 9999, 1e-12},
        {"tolerance not a number", {x, p.d, c, y}, a, b, c, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& t : cases) {
        RkgCountedPtr<RkStripe> stripe = p.Stripe(t.entries);
        InsertSplitPointIntoStripe(t.a, t.b, t.c, *stripe, p.points, t.squaredTolerance, nullptr);
        EXPECT_EQ(Indices(*stripe), t.entries) << t.name;
        EXPECT_EQ(stripe->uvs.size, t.entries.size()) << t.name;
    }

    // The control of the case above: another index at the same place as the
    // split point is matched.
    RkgCountedPtr<RkStripe> control = p.Stripe({x, p.f, c, y});
    InsertSplitPointIntoStripe(p.near, b, c, *control, p.points, 1e-4, nullptr);
    EXPECT_EQ(Indices(*control), (std::vector<std::uint32_t>{x, p.f, p.near, c, y}));

    // A stripe whose arrays disagree is not touched.
    RkgCountedPtr<RkStripe> broken = p.Stripe({b, c});
    broken->uvs.size = 1;
    InsertSplitPointIntoStripe(a, b, c, *broken, p.points, 1e-12, nullptr);
    EXPECT_EQ(broken->pointIndices.size, 2u);
    EXPECT_EQ(broken->uvs.size, 1u);
}

TEST_F(EdgeRecordsTest, TheSurfaceRefinesTheInterpolatedUV) {
    // On the plane z = 0 the UV of a point is its (x, y); the stripe's UVs
    // are deliberately off, so only the projection gives (1, 0).
    const RkgCountedPtr<RkgSurface> plane = Plane();
    const Pool p;
    RkgCountedPtr<RkStripe> stripe = p.Stripe({p.b, p.c});
    InsertSplitPointIntoStripe(p.a, p.b, p.c, *stripe, p.points, 1e-12, plane.GetPointer());
    ASSERT_EQ(stripe->pointIndices.size, 3u);
    EXPECT_NEAR(stripe->uvs.data[1].u, 1.0f, 1e-6);
    EXPECT_NEAR(stripe->uvs.data[1].v, 0.0f, 1e-6);
    // The ends keep theirs.
    EXPECT_EQ(stripe->uvs.data[0].u, 10.0f);
    EXPECT_EQ(stripe->uvs.data[2].u, 30.0f);
}

TEST_F(EdgeRecordsTest, UnwrapTowardsMatchesWholePeriodSteps) {
    // The stepping the arithmetic replaces, as the reference.
    const auto stepped = [](double x, double reference, double period) {
        while (reference - x > 0.5 * period) {
            x += period;
        }
        while (reference - x < -0.5 * period) {
            x -= period;
        }
        return x;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, reference, period;
    } cases[] = {
        {1.0, 361.0, 360.0},     {359.0, 1.0, 360.0},    {0.0, 180.0, 360.0},  {0.0, 540.0, 360.0},
        {0.0, -180.0, 360.0},    {0.0, -540.0, 360.0},   {5.0, 5.0, 360.0},    {0.1, 6.2, 2 * std::numbers::pi},
        {0.0, 1e4, 2 * std::numbers::pi},    {-1e4, 3.0, 2 * std::numbers::pi},  {10.0, 0.0, 1.0},     {0.25, 0.75, 1.0},
        {0.75, 0.25, 1.0},       {0.0, 1.5, 1.0},
    };
    for (const auto& t : cases) {
        const double expected = stepped(t.x, t.reference, t.period);
        EXPECT_NEAR(palvex::detail::UnwrapTowards(t.x, t.reference, t.period), expected, 1e-9 * (1 + std::fabs(expected)))
            << t.x << " towards " << t.reference << " by " << t.period;
    }
    // What the steps would loop on forever, or never finish, is kept.
    EXPECT_EQ(palvex::detail::UnwrapTowards(3.0, 1e9, 0.0), 3.0);
    EXPECT_EQ(palvex::detail::UnwrapTowards(3.0, 1e9, -1.0), 3.0);
    EXPECT_EQ(palvex::detail::UnwrapTowards(3.0, 1e9, nan), 3.0);
    EXPECT_EQ(palvex::detail::UnwrapTowards(3.0, inf, 360.0), 3.0);
    EXPECT_TRUE(std::isnan(palvex::detail::UnwrapTowards(nan, 1.0, 360.0)));
    // Far from the reference it takes one step, not billions.
    EXPECT_NEAR(palvex::detail::UnwrapTowards(0.0, 1e12 + 0.5, 1.0), 1e12, 1.0);
}

}  // namespace
