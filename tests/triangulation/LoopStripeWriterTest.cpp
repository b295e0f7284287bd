// Writing a loop's sampled coedges as its UV polygon: shared junctions, UV
// gaps bridged in startUVs and endUVs, the closure on the first point, kinds,
// edge indices and the records left for the face across each edge; then the
// one-pass path for loops with UV curves over a scripted coedge sampler.

#include <cmath>
#include <cstdint>
#include <bit>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkLoop.h"
#include "triangulation/loops/BuildLoopStripesFromUVCurves.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/loops/WriteLoopStripes.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"

namespace {

using palvex::test::EdgePtr;

using Polyline = std::vector<Point2>;

// Samples on the plane z = 0 at the UVs: point (u, v, 0), no pool index.
RkgArray<RkTessSamplePoint> Samples(const Polyline& uvs) {
    RkgArray<RkTessSamplePoint> samples;
    for (std::size_t k = 0; k < uvs.size(); ++k) {
        RkTessSamplePoint s;
        // Parameters are the sample positions 0, 1, 2 and so on, so they rise along the polyline
        // whatever its UVs do.
        s.parameter = static_cast<double>(k);
        s.point = Point3(uvs[k].x, uvs[k].y, 0);
        s.uv = uvs[k];
        samples.Append(s);
    }
    return samples;
}

// The comparison is exact, with no tolerance. It can be, because a snapped UV is expected to be a
// copy of its neighbour's, not merely close to it.
bool Same(const UVFloatPair& a, const UVFloatPair& b) { return a.u == b.u && a.v == b.v; }
// Expected values go through the same narrowing to float as the stored UVs. A double such as 1e-6
// has no exact float equal, so comparing against the unconverted double would fail.
UVFloatPair F(double u, double v) { return {static_cast<float>(u), static_cast<float>(v)}; }

// The reference points into a stripe held by the array's counted pointer, so it is good as long as
// the array keeps that stripe. The index is not checked; tests assert the stripe count first.
const RkStripe& At(const RkArrayOfStripes& out, std::uint32_t k) { return *out.stripes.data[k].GetPointer(); }
// First and Last read without a size check, so the stripe must hold at least one index.
std::uint32_t First(const RkStripe& s) { return s.pointIndices.data[0]; }
std::uint32_t Last(const RkStripe& s) { return s.pointIndices.data[s.pointIndices.size - 1]; }

// A loop of one coedge per polyline, each on an edge of its own unless
// edges are given, in a context on the plane z = 0 with an edge map.
class Loop {
public:
    // Edges in `shared` are matched to coedges by position, and coedges past its end get a new
    // edge. With {shared} and two polylines, coedge 0 lies on the shared edge and coedge 1 on its
    // own. Passing another loop's map lets this loop find what that one recorded.
    explicit Loop(const std::vector<Polyline>& coedges, std::vector<EdgePtr> shared = {},
                  RkgCountedPtr<RkEdgeTessellationMap> map = RkgCountedPtr<RkEdgeTessellationMap>()) {
        // A new map needs CreateMaps before use. A map handed in is taken as it stands, since its
        // records are what the second loop of a test works with.
        if (map.GetPointer() == nullptr) {
            map = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
            map->CreateMaps();
        }
        parameters.EdgeMap = map;
        parameters.ChordHeight = 0.01;
        loop = palvex::test::LoopPtr(new RkLoop(2));
        for (std::size_t i = 0; i < coedges.size(); ++i) {
            edges.push_back(i < shared.size() ? shared[i] : palvex::test::Edge());
            loop->AddCoEdge(palvex::test::CoEdge(edges.back()));
        }
        // The context receives addresses of members of this object, so a Loop has to stay where it
        // was built for as long as its context is used.
        context = std::make_unique<LoopSamplingContext>(plane.GetPointer(), 0, 0, 0, plane->GetDomain(),
                                                        &loop->CoEdges(), &parameters, &pool, 1, 1e-6);
        // One entry is appended per polyline, in order, so entry i describes coedge i. An empty
        // polyline still gets an entry, with no samples in it, which keeps the two lists in step.
        for (const Polyline& line : coedges) {
            CoEdgeSamples samples;
            samples.samples = Samples(line);
            // Recording is on for each coedge by default; tests that reuse or withhold a record
            // switch it off through Coedge(i) before writing.
            samples.recordInEdgeMap = 1;
            context->coEdgeSamples.Append(samples);
        }
    }
    CoEdgeSamples& Coedge(std::uint32_t i) { return context->coEdgeSamples.data[i]; }
    RkEdgeTessellationMap& Map() { return *parameters.EdgeMap; }
    // The lookup goes by the address of the edge, so two loops built on the same edge and map get
    // the same record. The found flag is dropped: callers test the returned pointer for null.
    RkEdgeTessellationRecord* Record(std::uint32_t i) {
        std::uint8_t found = 0;
        return Map().FindEdge(edges[i].GetPointer(), found);
    }
    // Coordinates is a flat list of x, y, z, hence three entries to a point.
    std::uint32_t PoolPoints() const { return pool.Coordinates.size / 3; }

    RkgCountedPtr<RkgSurface> plane = palvex::test::Plane();
    RkGraphicParameters parameters;
    RkPoolOfPoints pool;
    palvex::test::LoopPtr loop;
    std::vector<EdgePtr> edges;
    // Declared after the plane, parameters, pool and loop it was given, so it is destroyed before
    // them.
    std::unique_ptr<LoopSamplingContext> context;
    RkArrayOfStripes out;
};

// The sides run counter-clockwise round the unit square, and each ends exactly where the next
// begins. Of the 12 samples, the 4 corners appear twice, which leaves 8 distinct points.
const std::vector<Polyline> kSquare = {{{0, 0}, {0.5, 0}, {1, 0}},
                                       {{1, 0}, {1, 0.5}, {1, 1}},
                                       {{1, 1}, {0.5, 1}, {0, 1}},
                                       {{0, 1}, {0, 0.5}, {0, 0}}};

class LoopStripeWriter : public palvex::test::SessionTest {};

TEST_F(LoopStripeWriter, SquareSharesItsJunctionsAndClosesOnItsFirstPoint) {
    Loop loop(kSquare);
    // The box is shared state outside the loop, so it is reset here for the extents read at the
    // end to come from this loop.
    ResetTessBox();
    ASSERT_EQ(WriteLoopStripes(*loop.context, loop.out, nullptr), 0);
    ASSERT_EQ(loop.out.stripes.size, 4u);
    // Four corners and four middles, each once in the pool.
    EXPECT_EQ(loop.PoolPoints(), 8u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const RkStripe& stripe = At(loop.out, k);
        EXPECT_EQ(stripe.GetKind(), 1) << k;
        // Edges get their indices in the order they enter the new map, which here is the order of
        // the coedges.
        EXPECT_EQ(stripe.edgeIndex, static_cast<std::int32_t>(k)) << k;
        EXPECT_EQ(stripe.pointIndices.size, 3u) << k;
        EXPECT_EQ(stripe.startUVs.size + stripe.endUVs.size, 0u) << k;
        // The modulo makes the last pass compare stripe 3 with stripe 0, so the closure is checked
        // by the same lines as the inner junctions.
        EXPECT_EQ(Last(stripe), First(At(loop.out, (k + 1) % 4))) << k;
        EXPECT_TRUE(Same(stripe.uvs.data[2], At(loop.out, (k + 1) % 4).uvs.data[0])) << k;
        // The record holds the face's own stripe, so repairs reach it.
        RkEdgeTessellationRecord* record = loop.Record(k);
        ASSERT_NE(record, nullptr) << k;
        ASSERT_EQ(record->stripes.size, 1u) << k;
        EXPECT_EQ(record->stripes.data[0].GetPointer(), loop.out.stripes.data[k].GetPointer()) << k;
        EXPECT_EQ(record->points.data[1].poolIndex, stripe.pointIndices.data[1]) << k;
    }
    const Box3& box = *GetTessBox();
    EXPECT_EQ(box.min.x, 0.0);
    EXPECT_EQ(box.max.x, 1.0);
    EXPECT_EQ(box.max.y, 1.0);
}

struct GapCase {
    const char* name;
    // The second coedge's start, next to the first one's end (0, 0).
    Point2 start;
    // The second coedge's last sample, next to the loop's start (0, 1).
    Point2 end;
    // The two flags say where the second stripe should carry a bridge: at its start in startUVs,
    // at its end in endUVs.
    bool bridgeAtStart;
    bool bridgeAtEnd;
};

TEST_F(LoopStripeWriter, GapsOfAMillionthOrMoreAreBridgedSmallerOnesSnap) {
    const std::vector<GapCase> cases = {
        {"joined", {5e-7, 5e-7}, {0, 1}, false, false},
        {"u gap of 1e-6", {1e-6, 0}, {0, 1}, true, false},
        {"v gap", {0, 3e-6}, {0, 1}, true, false},
        {"closing gap", {0, 0}, {1e-6, 1}, false, true},
    };
    for (const GapCase& c : cases) {
        // With two coedges, both junctions touch the second one: its start meets the first one's
        // end, and its end meets the loop's start. The first coedge therefore never has a gap of
        // its own to bridge.
        Loop loop({{{0, 1}, {0, 0.5}, {0, 0}}, {c.start, {1, 0.5}, c.end}});
        ASSERT_EQ(WriteLoopStripes(*loop.context, loop.out, nullptr), 0) << c.name;
        ASSERT_EQ(loop.out.stripes.size, 2u) << c.name;
        const RkStripe& first = At(loop.out, 0);
        const RkStripe& second = At(loop.out, 1);
        // Every joint is one pool point, bridged or not.
        EXPECT_EQ(First(second), Last(first)) << c.name;
        EXPECT_EQ(Last(second), First(first)) << c.name;
        EXPECT_EQ(first.startUVs.size + first.endUVs.size, 0u) << c.name;
        if (c.bridgeAtStart) {
            // A bridge holds at least its two ends. It runs from the previous coedge's last UV to
            // this coedge's own first UV, and uvs keeps that own UV as its first entry.
            ASSERT_GE(second.startUVs.size, 2u) << c.name;
            EXPECT_TRUE(Same(second.startUVs.data[0], F(0, 0))) << c.name;
            EXPECT_TRUE(Same(second.startUVs.data[second.startUVs.size - 1], F(c.start.x, c.start.y))) << c.name;
            EXPECT_TRUE(Same(second.uvs.data[0], F(c.start.x, c.start.y))) << c.name;
        } else {
            EXPECT_EQ(second.startUVs.size, 0u) << c.name;
            // After a snap the stored UV is the neighbour's. In the joined case the sample (5e-7,
            // 5e-7) is written as (0, 0).
            EXPECT_TRUE(Same(second.uvs.data[0], first.uvs.data[first.uvs.size - 1])) << c.name;
        }
        if (c.bridgeAtEnd) {
            // The closing bridge runs the other way round: from this coedge's own last UV to the
            // loop's first UV.
            ASSERT_GE(second.endUVs.size, 2u) << c.name;
            EXPECT_TRUE(Same(second.endUVs.data[0], F(c.end.x, c.end.y))) << c.name;
            EXPECT_TRUE(Same(second.endUVs.data[second.endUVs.size - 1], F(0, 1))) << c.name;
        } else {
            EXPECT_EQ(second.endUVs.size, 0u) << c.name;
            EXPECT_TRUE(Same(second.uvs.data[second.uvs.size - 1], first.uvs.data[0])) << c.name;
        }
    }
}

TEST_F(LoopStripeWriter, OneCoedgeLoopEndsOnItsFirstIndex) {
    // The last sample repeats the first, so the coedge is its own neighbour at the closure. Four
    // samples give four indices but three pool points, the fourth index being the first again.
    Loop loop({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}});
    ASSERT_EQ(WriteLoopStripes(*loop.context, loop.out, nullptr), 0);
    ASSERT_EQ(loop.out.stripes.size, 1u);
    const RkStripe& stripe = At(loop.out, 0);
    ASSERT_EQ(stripe.pointIndices.size, 4u);
    EXPECT_EQ(Last(stripe), First(stripe));
    EXPECT_EQ(stripe.endUVs.size, 0u);
    EXPECT_EQ(loop.PoolPoints(), 3u);
}

TEST_F(LoopStripeWriter, RepeatedMiddlePointsAddNoEntryUnlessTheRefinementLendsSamples) {
    const Polyline repeated = {{0, 0}, {0.5, 0}, {0.5, 0}, {1, 0}};
    for (const bool lent : {false, true}) {
        RkMapPtrToPtr lentSamples;
        // A non-null map pointer is enough to change the outcome: the map itself is empty here,
        // and the samples still come from the context.
        palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = lent ? &lentSamples : nullptr;
        Loop loop({repeated, {{1, 0}, {0, 0}}});
        const std::int32_t status = WriteLoopStripes(*loop.context, loop.out, nullptr);
        // The pointer is cleared before the status is asserted. A failing ASSERT returns from the
        // test at once, which would leave the shared context pointing at a map that no longer
        // exists.
        palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = nullptr;
        ASSERT_EQ(status, 0);
        // Without lending, the second (0.5, 0) is dropped and three indices remain; with it, all
        // four samples get an entry.
        EXPECT_EQ(At(loop.out, 0).pointIndices.size, lent ? 4u : 3u) << lent;
        // The second coedge adds nothing to the pool in either case, since both its ends are
        // junctions already written.
        EXPECT_EQ(loop.PoolPoints(), lent ? 4u : 3u) << lent;
    }
}

TEST_F(LoopStripeWriter, FaceAcrossReusesTheRecordedPointsAsKindTwo) {
    const EdgePtr shared = palvex::test::Edge();
    Loop first({{{0, 0}, {0.3, 0.1}, {0.6, -0.1}, {1, 0}}, {{1, 0}, {0, 0}}}, {shared});
    ASSERT_EQ(WriteLoopStripes(*first.context, first.out, nullptr), 0);
    RkEdgeTessellationRecord* record = first.Record(0);
    ASSERT_NE(record, nullptr);
    // Taken before the second loop is written, to show afterwards that the reuse left the record
    // untouched.
    const std::uint32_t generation = record->generation;

    // The face across walks the edge the other way, with the recorded
    // samples reversed into its loop order.
    Loop second({{{1, 0}, {0.6, -0.1}, {0.3, 0.1}, {0, 0}}, {{0, 0}, {1, -1}, {1, 0}}}, {shared}, first.parameters.EdgeMap);
    RkgArray<RkTessSamplePoint>& samples = second.Coedge(0).samples;
    samples = record->points;
    samples.Reverse(0, samples.size);
    // Zero marks the samples as taken from the map. Their pool indices are then reused, and the
    // stripe becomes kind 2 instead of kind 1.
    second.Coedge(0).computedHere = 0;
    second.Coedge(0).recordInEdgeMap = 0;
    // This counts coordinates, not points, which is why one new point shows up below as an
    // increase of 3.
    const std::uint32_t points = first.pool.Coordinates.size;
    // The recorded pool indices refer to the first loop's pool, so the second loop has to write
    // into that same pool for them to name the right points.
    second.context->pointPool = &first.pool;
    second.parameters.EdgeMap = first.parameters.EdgeMap;
    ASSERT_EQ(WriteLoopStripes(*second.context, second.out, nullptr), 0);

    const RkStripe& reused = At(second.out, 0);
    const RkStripe& original = At(first.out, 0);
    EXPECT_EQ(reused.GetKind(), 2);
    EXPECT_EQ(reused.edgeIndex, original.edgeIndex);
    ASSERT_EQ(reused.pointIndices.size, 4u);
    // The walk is reversed, so the two middle points swap places: position 1 here is position 2 in
    // the original, and the other way round.
    EXPECT_EQ(reused.pointIndices.data[1], original.pointIndices.data[2]);
    EXPECT_EQ(reused.pointIndices.data[2], original.pointIndices.data[1]);
    // Only the second face's own middle point is new; the record is as it was.
    EXPECT_EQ(first.pool.Coordinates.size, points + 3);
    EXPECT_EQ(first.Record(0), record);
    EXPECT_EQ(record->generation, generation);
    EXPECT_EQ(record->stripes.size, 1u);
}

TEST_F(LoopStripeWriter, EndsSampledHereTakeTheRecordedPointsOfTheirNeighbours) {
    Loop first(kSquare);
    ASSERT_EQ(WriteLoopStripes(*first.context, first.out, nullptr), 0);
    RkEdgeTessellationRecord* record = first.Record(0);
    ASSERT_NE(record, nullptr);
    // Side 0 of the square runs (0, 0), (0.5, 0), (1, 0), and its record keeps that order, so
    // positions 0, 1 and 2 are the origin, the middle and the right end.
    const std::uint32_t atOrigin = record->points.data[0].poolIndex;
    const std::uint32_t middle = record->points.data[1].poolIndex;
    const std::uint32_t atRight = record->points.data[2].poolIndex;

    // The face below: three coedges sampled here, then the shared edge taken
    // from the map, walked from (1, 0) back to (0, 0). Its ends are the ends
    // of the coedges before it and of the loop's first one.
    Loop second({{{0, 0}, {0, -1}}, {{0, -1}, {1, -1}}, {{1, -1}, {1, 0}}, {{1, 0}, {0.5, 0}, {0, 0}}},
                {palvex::test::Edge(), palvex::test::Edge(), palvex::test::Edge(), first.edges[0]},
                first.parameters.EdgeMap);
    RkgArray<RkTessSamplePoint>& reused = second.Coedge(3).samples;
    reused = record->points;
    reused.Reverse(0, reused.size);
    second.Coedge(3).computedHere = 0;
    second.Coedge(3).recordInEdgeMap = 0;
    // Both faces must use one pool, or the indices in the record would point at unrelated
    // coordinates.
    second.context->pointPool = &first.pool;
    const std::uint32_t points = first.PoolPoints();
    ASSERT_EQ(WriteLoopStripes(*second.context, second.out, nullptr), 0);

    ASSERT_EQ(second.out.stripes.size, 4u);
    // Coedge 0 comes before the shared one in the loop, yet its first point must already carry the
    // recorded index. A new point there would put two pool points at the origin and split the
    // junction between the faces.
    EXPECT_EQ(First(At(second.out, 0)), atOrigin) << "the loop starts on the recorded end";
    EXPECT_EQ(Last(At(second.out, 2)), atRight) << "the coedge before ends on the recorded start";
    const RkStripe& shared = At(second.out, 3);
    ASSERT_EQ(shared.pointIndices.size, 3u);
    EXPECT_EQ(shared.pointIndices.data[0], atRight);
    EXPECT_EQ(shared.pointIndices.data[1], middle);
    EXPECT_EQ(shared.pointIndices.data[2], atOrigin);
    // Only (0, -1) and (1, -1) are new.
    EXPECT_EQ(first.PoolPoints(), points + 2);
    // What the face below recorded for its own edges names the shared points.
    RkEdgeTessellationRecord* right = second.Record(2);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->points.data[right->points.size - 1].poolIndex, atRight);
}

TEST_F(LoopStripeWriter, RecordRunsAlongTheEdgeWithThePartnerUVs) {
    Loop loop({{{0, 0}, {0.5, 0}, {1, 0}}, {{1, 0}, {0, 0}}});
    // The loop walks this coedge against its edge, so the record has to be turned round to run
    // along the edge.
    loop.Coedge(0).againstEdge = 1;
    loop.Coedge(1).recordInEdgeMap = 0;
    // Headers (count, offset) for both coedges, then coedge 0's partner UVs
    // in loop order.
    RkgArray<RkTessEntryPair> table;
    // Three UV pairs starting at entry 2, the first one after the two headers.
    table.Append({3, 2});
    // A count of zero: coedge 1 has no partner UVs.
    table.Append({0, 0});
    const float partner[3][2] = {{10, 20}, {11, 21}, {12, 22}};
    for (const auto& p : partner) {
        // The table's entries are pairs of 32-bit integers, so each float travels as its bit
        // pattern, not as a converted number.
        table.Append({std::bit_cast<std::uint32_t>(p[0]), std::bit_cast<std::uint32_t>(p[1])});
    }
    ASSERT_EQ(WriteLoopStripes(*loop.context, loop.out, &table), 0);
    RkEdgeTessellationRecord* record = loop.Record(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hasUVCurve, 1);
    ASSERT_EQ(record->points.size, 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Along the edge: the loop's samples reversed, each with its UV on
        // the face across.
        EXPECT_EQ(record->points.data[k].point.x, 1.0 - 0.5 * k) << k;
        // Points and partner UVs are reversed together. For k = 0 the point is x = 1, the loop's
        // last sample, and its partner UV is the last pair, (12, 22).
        EXPECT_EQ(record->points.data[k].uv.x, partner[2 - k][0]) << k;
        EXPECT_EQ(record->points.data[k].uv.y, partner[2 - k][1]) << k;
    }
    // Coedge 1 had recording switched off, so its edge has no record.
    EXPECT_EQ(loop.Record(1), nullptr);
    // The loop's own stripe keeps the face's UVs.
    EXPECT_TRUE(Same(At(loop.out, 0).uvs.data[1], F(0.5, 0)));
}

TEST_F(LoopStripeWriter, CoedgeWithoutSamplesRaises) {
    Loop loop({{{0, 0}, {1, 0}}, {}});
    // An empty coedge raises here instead of giving a failure status. The one-pass path treats
    // such a coedge differently and can step over it.
    EXPECT_THROW(WriteLoopStripes(*loop.context, loop.out, nullptr), RkStrongAssertFailed);
}

// --- The one-pass path over a scripted sampler ----------------------------

struct SamplerCall {
    // Kept apart from the copied point, so that a call without a previous end can be told from one
    // whose previous end is (0, 0).
    bool hasPreviousEnd;
    Point2 previousEnd;
    std::uint8_t curveSamplerFlag;
    std::uint8_t periodicHandling;
};

struct Script {
    std::vector<Polyline> coedges;
    // The log doubles as the script's position: its length is the number of the next polyline to
    // hand out.
    std::vector<SamplerCall> calls;
    // The number of the call that should fail; -1 matches no call.
    std::int32_t failAt = -1;
    std::uint8_t fresh = 1;
};

// The sampler is passed as a plain function and has no parameter for test data, so its script
// lives in one static object. Whatever a test leaves in it stays until it is assigned afresh.
Script& Current() {
    static Script script;
    return script;
}

// Stands in for the coedge sampler by answering call i with polyline i. It ignores the coedge it
// is given, so the polylines must be listed in the order the coedges are asked for.
std::int32_t ScriptedSampler(const RkLoop*, const RkCoEdge*, const RkGraphicParameters*, const Box2*, std::uint8_t,
                             std::uint8_t,
                             std::uint8_t curveSamplerFlag, const Point2* previousEnd,
                             RkgArray<RkTessSamplePoint>& samples, std::uint8_t* record, std::uint8_t*,
                             std::uint8_t* computedHere, std::uint8_t periodicHandling, double, std::uint8_t*,
                             RkgArray<UVFloatPair>&, RkgArray<UVFloatPair>** partner) {
    Script& script = Current();
    // Read before the call is logged; after the push it would be one too high.
    const std::size_t i = script.calls.size();
    script.calls.push_back({previousEnd != nullptr, previousEnd != nullptr ? *previousEnd : Point2(),
                            curveSamplerFlag, periodicHandling});
    // A failing call has already been logged but leaves the outputs as they were. Calls beyond the
    // end of the script fail too. An empty polyline is no failure: it returns 0 with no samples.
    if (static_cast<std::int32_t>(i) == script.failAt || i >= script.coedges.size()) {
        return -1;
    }
    samples = Samples(script.coedges[i]);
    *record = 1;
    *computedHere = script.fresh;
    *partner = nullptr;
    return 0;
}

// Takes the coedges, parameters and pool from the loop but not its context, so the polylines a
// Loop was built with have no effect here. The samples come from the script or from the
// refinement.
std::int32_t OnePass(Loop& loop) {
    return palvex::detail::BuildLoopStripesFromUVCurvesWith(
        &ScriptedSampler, loop.loop.GetPointer(), loop.plane.GetPointer(), loop.plane->GetDomain(), 0, 0,
        &loop.loop->CoEdges(), &loop.parameters, 1e-6, &loop.pool, loop.out);
}

class OnePassLoopStripes : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The granularity is a global setting, so the old value is saved here and put back in
        // TearDown for the tests that follow.
        granularity = *GetTessGranularity();
        // With 1e-4, five granularities make a snapping distance of 5e-4.
        SetTessGranularity(1e-4);
        // A new script also empties the call log, whose length must start at 0 for the first
        // polyline to be used.
        Current() = Script();
    }
    void TearDown() override {
        SetTessGranularity(granularity);
        SessionTest::TearDown();
    }
    double granularity = 0.0;
};

TEST_F(OnePassLoopStripes, SnapsWithinFiveGranularitiesWhereTheFourStepPathBridges) {
    // A gap of three granularities in u at the junction (0, 0).
    const std::vector<Polyline> coedges = {{{0, 1}, {0, 0.5}, {0, 0}}, {{3e-4, 0}, {1, 0.5}, {0, 1}}};
    Current().coedges = coedges;
    Loop onePass(coedges);
    ASSERT_EQ(OnePass(onePass), 0);
    ASSERT_EQ(onePass.out.stripes.size, 2u);
    // The gap of 3e-4 is below 5e-4, so the start snaps to (0, 0) and no bridge is written.
    EXPECT_EQ(At(onePass.out, 1).startUVs.size, 0u);
    EXPECT_TRUE(Same(At(onePass.out, 1).uvs.data[0], F(0, 0)));
    EXPECT_EQ(First(At(onePass.out, 1)), Last(At(onePass.out, 0)));
    EXPECT_EQ(Last(At(onePass.out, 1)), First(At(onePass.out, 0)));

    Loop fourStep(coedges);
    ASSERT_EQ(WriteLoopStripes(*fourStep.context, fourStep.out, nullptr), 0);
    // The same gap is far above the 1e-6 limit of this path, so here it is bridged.
    EXPECT_GE(At(fourStep.out, 1).startUVs.size, 2u);

    // The sampler is asked with curve-sampler flag 0 and no periodic handling,
    // each coedge from the previous one's end.
    ASSERT_EQ(Current().calls.size(), 2u);
    EXPECT_FALSE(Current().calls[0].hasPreviousEnd);
    EXPECT_TRUE(Current().calls[1].hasPreviousEnd);
    EXPECT_EQ(Current().calls[1].previousEnd.y, 0.0);
    for (const SamplerCall& call : Current().calls) {
        EXPECT_EQ(call.curveSamplerFlag, 0);
        EXPECT_EQ(call.periodicHandling, 0);
    }
}

TEST_F(OnePassLoopStripes, LoopStartsAtTheFirstCoedgeWithSamples) {
    // Coedges 0 and 2 have no samples, so the two stripes come from coedges 1 and 3.
    Current().coedges = {{}, {{0, 0}, {1, 0}}, {}, {{1, 0}, {1, 1}, {0, 0}}};
    // The empty polylines just give the loop its four coedges.
    Loop loop(std::vector<Polyline>(4));
    ASSERT_EQ(OnePass(loop), 0);
    ASSERT_EQ(loop.out.stripes.size, 2u);
    const RkStripe& first = At(loop.out, 0);
    const RkStripe& last = At(loop.out, 1);
    EXPECT_EQ(First(last), Last(first));
    EXPECT_EQ(Last(last), First(first));
    EXPECT_EQ(loop.PoolPoints(), 3u);
    // Indices count the edges that entered the map, not the coedges: coedge 1's edge gets 0 and
    // coedge 3's gets 1.
    EXPECT_EQ(first.edgeIndex, 0);
    EXPECT_EQ(last.edgeIndex, 1);
    // An edge whose coedge had no samples never enters the map, which answers -1 for it.
    EXPECT_EQ(loop.Map().GetIndex(loop.edges[0].GetPointer()), -1);
    EXPECT_EQ(loop.Map().GetIndex(loop.edges[2].GetPointer()), -1);
    // No previous end until a coedge had samples; then the last one's end.
    ASSERT_EQ(Current().calls.size(), 4u);
    EXPECT_FALSE(Current().calls[0].hasPreviousEnd);
    EXPECT_FALSE(Current().calls[1].hasPreviousEnd);
    ASSERT_TRUE(Current().calls[2].hasPreviousEnd);
    ASSERT_TRUE(Current().calls[3].hasPreviousEnd);
    // Coedge 2 gave no samples, so the end (1, 0) of coedge 1 is carried past it.
    EXPECT_EQ(Current().calls[3].previousEnd.x, 1.0);
    EXPECT_EQ(Current().calls[3].previousEnd.y, 0.0);
}

TEST_F(OnePassLoopStripes, FailuresAnswerMinusOne) {
    const Polyline a = {{0, 0}, {1, 0}};
    const Polyline b = {{1, 0}, {0, 0}};
    const struct {
        const char* name;
        std::vector<Polyline> script;
        std::size_t coedges;
        std::int32_t failAt;
    } cases[] = {
        {"no coedge", {}, 0, -1},
        {"no samples anywhere", {{}, {}}, 2, -1},
        {"last coedge without samples", {a, {}}, 2, -1},
        {"sampler fails", {a, b}, 2, 1},
    };
    for (const auto& c : cases) {
        // Without a new script, the calls logged by the previous case would shift the polylines
        // and the failing position of this one.
        Current() = Script();
        Current().coedges = c.script;
        Current().failAt = c.failAt;
        Loop loop(std::vector<Polyline>(c.coedges));
        EXPECT_EQ(OnePass(loop), -1) << c.name;
    }
    // The entry samples through SampleCoEdgeUV, which fails on a loop
    // without a face's surface and coedges without curves.
    Loop loop({a, b});
    EXPECT_EQ(BuildLoopStripesFromUVCurves(loop.loop.GetPointer(), loop.plane.GetPointer(), 0, loop.plane->GetDomain(),
                                           0, 0, &loop.loop->CoEdges(), &loop.parameters, 1e-6, &loop.pool, loop.out),
              -1);
}

TEST_F(OnePassLoopStripes, RefinementSamplesReplaceTheSampler) {
    const RkgArray<RkTessSamplePoint> a = Samples({{0, 0}, {0.5, 0.5}, {0.5, 0.5}, {1, 0}});
    const RkgArray<RkTessSamplePoint> b = Samples({{1, 0}, {0, 0}});
    Loop loop(std::vector<Polyline>(2));
    RkMapPtrToPtr lent;
    // The map goes from a coedge's address to the address of its sample array. It holds bare
    // addresses, so `a` and `b` have to outlive both runs.
    lent[reinterpret_cast<std::uintptr_t>(loop.loop->CoEdges().data[0].GetPointer())] =
        reinterpret_cast<std::uintptr_t>(&a);
    palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = &lent;
    // Only coedge 0 has lent samples at this point. The run is expected to fail instead of asking
    // the sampler for coedge 1.
    const std::int32_t missing = OnePass(loop);
    lent[reinterpret_cast<std::uintptr_t>(loop.loop->CoEdges().data[1].GetPointer())] =
        reinterpret_cast<std::uintptr_t>(&b);
    // The second run gets an array of its own, so nothing from the failed run can count among its
    // stripes.
    RkArrayOfStripes again;
    const std::int32_t status = palvex::detail::BuildLoopStripesFromUVCurvesWith(
        &ScriptedSampler, loop.loop.GetPointer(), loop.plane.GetPointer(), loop.plane->GetDomain(), 0, 0,
        &loop.loop->CoEdges(), &loop.parameters, 1e-6, &loop.pool, again);
    // Cleared before the first assertion, so an early return cannot leave the shared context
    // pointing at the local map.
    palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = nullptr;
    EXPECT_EQ(missing, -1);
    ASSERT_EQ(status, 0);
    // The log covers both runs: the sampler was not called for the coedge with missing samples
    // either.
    EXPECT_TRUE(Current().calls.empty());
    ASSERT_EQ(again.stripes.size, 2u);
    // Kind 1, nothing recorded, and the repeated point dropped on this path.
    EXPECT_EQ(At(again, 0).GetKind(), 1);
    // Four samples give three indices here, whereas WriteLoopStripes keeps a repeated point while
    // samples are lent.
    EXPECT_EQ(At(again, 0).pointIndices.size, 3u);
    EXPECT_EQ(loop.Record(0), nullptr);
}

}  // namespace
