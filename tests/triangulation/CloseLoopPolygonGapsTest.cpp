// Closing loop polygons: joints that share one pool index, UV gaps bridged
// in the next stripe's startUVs or, for the closing joint, the last stripe's
// endUVs, and polygons that cannot be closed left as they came.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkFace.h"
#include "triangulation/loops/CloseLoopPolygonGaps.h"

namespace {

// One polygon sample. Polygon uses the same two numbers as the UV pair and as x and y of the pool
// point.
struct Entry {
    float u;
    float v;
};

// The plane passes through the origin with its axes along x and y, which fits the pool points (u,
// v, 0) made by Polygon.
RkgCountedPtr<RkgSurface> Plane() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(frame, plane), 0);
    return plane;
}

// Every entry gets a pool point of its own, as if each coedge had been
// sampled apart from its neighbours.
RkArrayOfStripes Polygon(const std::vector<std::vector<Entry>>& stripes, RkPoolOfPoints& pool) {
    RkArrayOfStripes polygon;
    for (const auto& entries : stripes) {
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        for (const Entry& e : entries) {
            // The index counts floats, not points: the second point of an empty pool gets 3. Equal
            // coordinates still get an index each, so joined ends begin with different indices and
            // the call has work to do even where the UVs agree.
            stripe->pointIndices.Append(pool.AddPoint(e.u, e.v, 0.0f));
            stripe->uvs.Append({e.u, e.v});
        }
        polygon.stripes.Append(stripe);
    }
    return polygon;
}

// Follows the pointer unchecked, so it must not be used on the polygon with a null stripe;
// Snapshot tests the pointer for itself.
const RkStripe& At(const RkArrayOfStripes& polygon, std::uint32_t k) { return *polygon.stripes.data[k].GetPointer(); }

// These four helpers need a stripe with entries. With a size of 0, the unsigned size - 1 would
// wrap round to a huge index.
std::uint32_t FirstIndex(const RkStripe& s) { return s.pointIndices.data[0]; }
std::uint32_t LastIndex(const RkStripe& s) { return s.pointIndices.data[s.pointIndices.size - 1]; }
const UVFloatPair& FirstUV(const RkStripe& s) { return s.uvs.data[0]; }
const UVFloatPair& LastUV(const RkStripe& s) { return s.uvs.data[s.uvs.size - 1]; }

// Exact comparison is meant: snapping copies a UV, so no rounding has to be allowed for. A NaN is
// unequal even to itself, which is why Snapshot compares bits instead.
bool Same(const UVFloatPair& a, const UVFloatPair& b) { return a.u == b.u && a.v == b.v; }

// A bridge runs from -> to, both ends included, and stays within the box of
// its two ends (a UV segment sampler walks one coordinate, then the other).
void ExpectBridge(const RkgArray<UVFloatPair>& bridge, const UVFloatPair& from, const UVFloatPair& to,
                  const char* name) {
    // Guards the reads of the first and last point below. In a helper, ASSERT leaves only the
    // helper, and the calling test goes on.
    ASSERT_GE(bridge.size, 2u) << name;
    EXPECT_TRUE(Same(bridge.data[0], from)) << name;
    EXPECT_TRUE(Same(bridge.data[bridge.size - 1], to)) << name;
    for (std::uint32_t i = 0; i < bridge.size; ++i) {
        const UVFloatPair& uv = bridge.data[i];
        EXPECT_TRUE(uv.u >= std::fmin(from.u, to.u) && uv.u <= std::fmax(from.u, to.u) &&
                    uv.v >= std::fmin(from.v, to.v) && uv.v <= std::fmax(from.v, to.v))
            << name << " bridge point " << i << " (" << uv.u << ", " << uv.v << ")";
    }
}

// The bits of every index and UV and the bridge counts (bits, so that a NaN
// left in place compares equal).
struct Snapshot {
    explicit Snapshot(const RkArrayOfStripes& polygon) {
        for (std::uint32_t k = 0; k < polygon.stripes.size; ++k) {
            const RkStripe* s = polygon.stripes.data[k].GetPointer();
            std::vector<std::uint32_t> values;
            // A null stripe is recorded as an empty list and a stripe without entries as a list
            // holding its bridge count, so the two can't compare equal.
            if (s != nullptr) {
                values.assign(s->pointIndices.data, s->pointIndices.data + s->pointIndices.size);
                // Runs over the stripe's own count of UVs, because one damaged polygon has fewer
                // UVs than indices.
                for (std::uint32_t i = 0; i < s->uvs.size; ++i) {
                    values.push_back(std::bit_cast<std::uint32_t>(s->uvs.data[i].u));
                    values.push_back(std::bit_cast<std::uint32_t>(s->uvs.data[i].v));
                }
                // Packs both bridge counts into one number: 2 start and 3 end points give 302. The
                // two stay apart as long as a start bridge has fewer than 100 points.
                values.push_back(s->startUVs.size + 100 * s->endUVs.size);
            }
            stripes.push_back(values);
        }
    }
    bool operator==(const Snapshot&) const = default;
    std::vector<std::vector<std::uint32_t>> stripes;
};

class CloseLoopPolygonGapsTest : public palvex::test::SessionTest {
protected:
    // Declared before the face, which is made from its pointer: members are initialised in order
    // of declaration.
    RkgCountedPtr<RkgSurface> plane = Plane();
    palvex::test::FacePtr face = palvex::test::Face(plane.GetPointer());
    RkGraphicParameters parameters;
    // Shared by all polygons of one test, so indices keep growing from one table row to the next.
    // The table test therefore reads the indices it expects from each polygon instead of fixing
    // them.
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};
};

// A triangle of three stripes in UV, (1, 0) -> (0, 1) -> (0, 0) -> (1, 0),
// whose second stripe starts off its joint by (du, dv) and whose last stripe
// ends off the start by (eu, ev).
TEST_F(CloseLoopPolygonGapsTest, JointsShareOneIndexAndGapsAreBridged) {
    // Half of the 1e-6 from which a gap is bridged. Added to 1 it rounds to about 4.8e-7, still
    // not zero and still below the limit.
    const float tiny = 5e-7f;
    // The gaps of 1e-6 are placed where the coordinate is 0, since there the float sum is exact.
    // Near 1 the floats are about 1.2e-7 apart, so 1 + 1e-6 would come out as a gap of about
    // 9.5e-7 and snap. The last two columns tell whether a bridge is expected at the second stripe
    // and at the closing joint.
    const struct {
        const char* name;
        float du, dv, eu, ev;
        bool bridged, closingBridged;
    } cases[] = {
        {"joined ends", 0, 0, 0, 0, false, false},
        {"ends apart by less than 1e-6 in u and v snap", tiny, tiny, -tiny, tiny, false, false},
        {"a gap of 1e-6 in u is bridged", 1e-6f, 0, 0, 0, true, false},
        {"a closing gap of 1e-6 in v is bridged", 0, 0, 0, 1e-6f, false, true},
        {"a wide gap", 0.25f, 0, 0, 0, true, false},
        {"the closing gap goes to the last stripe", 0, 0, 0, 0.25f, false, true},
        {"both", 1e-6f, 0.5f, -0.125f, 0.25f, true, true},
    };
    for (const auto& t : cases) {
        RkArrayOfStripes polygon = Polygon({{{1, 0}, {0.5f, 0.5f}, {0, 1}},
                                            {{0 + t.du, 1 + t.dv}, {0, 0.5f}, {0, 0}},
                                            {{0, 0}, {0.5f, 0}, {1 + t.eu, 0 + t.ev}}},
                                           *pool);
        const std::uint32_t startIndex = FirstIndex(At(polygon, 0));
        // Copies, not references: the call may overwrite the UVs in the stripes, and the checks
        // below need the values from before.
        const UVFloatPair startUV = FirstUV(At(polygon, 0));
        const UVFloatPair joint = LastUV(At(polygon, 0));
        const UVFloatPair secondFirst = FirstUV(At(polygon, 1));
        const UVFloatPair closingLast = LastUV(At(polygon, 2));
        const std::uint32_t jointIndex = LastIndex(At(polygon, 0));

        ASSERT_EQ(CloseLoopPolygonGaps(polygon, *face, parameters, 0.0, *pool), 0) << t.name;

        // The modulo takes in the closing joint: after stripe 2 comes stripe 0.
        for (std::uint32_t k = 0; k < 3; ++k) {
            const RkStripe& s = At(polygon, k);
            const RkStripe& next = At(polygon, (k + 1) % 3);
            EXPECT_EQ(LastIndex(s), FirstIndex(next)) << t.name << ": joint after stripe " << k;
            // Closing changes end entries in place; the bridge points go to the separate arrays
            // and don't lengthen a stripe.
            EXPECT_EQ(s.pointIndices.size, 3u) << t.name;
        }
        // Shows which of the two indices survives: the earlier stripe's last index is written over
        // the next stripe's first. At the closing joint it is the start of the first stripe that
        // is kept.
        EXPECT_EQ(FirstIndex(At(polygon, 1)), jointIndex) << t.name;
        EXPECT_EQ(LastIndex(At(polygon, 2)), startIndex) << t.name;
        EXPECT_EQ(At(polygon, 0).startUVs.size, 0u) << t.name << ": never a bridge before the first stripe";
        EXPECT_EQ(At(polygon, 0).endUVs.size, 0u) << t.name;
        EXPECT_EQ(At(polygon, 1).endUVs.size, 0u) << t.name;
        EXPECT_EQ(At(polygon, 2).startUVs.size, 0u) << t.name << ": that joint was exact";
        EXPECT_TRUE(Same(FirstUV(At(polygon, 0)), startUV)) << t.name;

        const RkStripe& second = At(polygon, 1);
        if (t.bridged) {
            EXPECT_TRUE(Same(FirstUV(second), secondFirst)) << t.name << ": a bridged stripe keeps its UV";
            // The bridge leads from the end of the first stripe to the untouched start of the
            // second. For the wide gap that is from (0, 1) to (0.25, 1).
            ExpectBridge(second.startUVs, joint, secondFirst, t.name);
        } else {
            EXPECT_TRUE(Same(FirstUV(second), joint)) << t.name << ": snapped to the previous last UV";
            EXPECT_EQ(second.startUVs.size, 0u) << t.name;
        }
        const RkStripe& last = At(polygon, 2);
        if (t.closingBridged) {
            EXPECT_TRUE(Same(LastUV(last), closingLast)) << t.name;
            // Runs in the loop's direction, from the last stripe's own end to the start of the
            // first stripe.
            ExpectBridge(last.endUVs, closingLast, startUV, t.name);
        } else {
            // The last stripe gives way here: an end at about (1 - 5e-7, 5e-7) becomes exactly (1,
            // 0), while the loop's start stays put.
            EXPECT_TRUE(Same(LastUV(last), startUV)) << t.name;
            EXPECT_EQ(last.endUVs.size, 0u) << t.name;
        }
    }
}

TEST_F(CloseLoopPolygonGapsTest, AOneStripeLoopClosesOntoItself) {
    {
        // The last sample is the first one again (its own pool point).
        RkArrayOfStripes polygon = Polygon({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}, *pool);
        const std::uint32_t first = FirstIndex(At(polygon, 0));
        ASSERT_EQ(CloseLoopPolygonGaps(polygon, *face, parameters, 0.0, *pool), 0);
        const RkStripe& s = At(polygon, 0);
        // The stripe is its own successor, so its last index takes the value of its first,
        // although the two samples had pool points of their own.
        EXPECT_EQ(LastIndex(s), first);
        EXPECT_EQ(s.endUVs.size, 0u);
        EXPECT_EQ(s.startUVs.size, 0u);
        EXPECT_EQ(s.pointIndices.data[1], 3u) << "inner entries stay";
    }
    {
        // The polygon stops at (1, 1) and its start is (0, 0), so the closing joint has a gap of 1
        // in both coordinates.
        RkArrayOfStripes polygon = Polygon({{{0, 0}, {1, 0}, {1, 1}}}, *pool);
        const std::uint32_t first = FirstIndex(At(polygon, 0));
        ASSERT_EQ(CloseLoopPolygonGaps(polygon, *face, parameters, 0.0, *pool), 0);
        const RkStripe& s = At(polygon, 0);
        EXPECT_EQ(LastIndex(s), first);
        // The pool index is joined even across a gap, while the UV stays where it was; the bridge
        // makes up the difference.
        EXPECT_TRUE(Same(LastUV(s), UVFloatPair{1, 1}));
        ExpectBridge(s.endUVs, {1, 1}, {0, 0}, "open one-stripe loop");
        EXPECT_EQ(s.startUVs.size, 0u);
    }
}

TEST_F(CloseLoopPolygonGapsTest, PolygonsThatCannotBeClosedAreLeftAsTheyCame) {
    RkArrayOfStripes empty;
    // A polygon without stripes has no joint to close and counts as a success.
    EXPECT_EQ(CloseLoopPolygonGaps(empty, *face, parameters, 0.0, *pool), 0);
    EXPECT_EQ(empty.stripes.size, 0u);

    // Makes a new polygon on each call, since each case damages the one it gets. Its joints agree
    // exactly in UV, so without damage it closes.
    const auto square = [this] {
        return Polygon({{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}}, *pool);
    };
    const struct {
        const char* name;
        void (*damage)(RkArrayOfStripes&);
    } cases[] = {
        {"a null stripe", [](RkArrayOfStripes& p) { p.stripes.data[2] = nullptr; }},
        {"a stripe without entries",
         [](RkArrayOfStripes& p) {
             // Both counts are cleared so that they still agree; otherwise the case would be the
             // same as the one with fewer UVs than indices.
             p.stripes.data[1]->pointIndices.size = 0;
             p.stripes.data[1]->uvs.size = 0;
         }},
        {"a stripe with fewer UVs than indices", [](RkArrayOfStripes& p) { p.stripes.data[3]->uvs.size = 1; }},
        {"a last entry outside the pool", [](RkArrayOfStripes& p) { p.stripes.data[3]->pointIndices.data[1] = 1u << 30; }},
        {"a first entry outside the pool", [](RkArrayOfStripes& p) { p.stripes.data[0]->pointIndices.data[0] = 9999; }},
        {"a last UV not a number",
         [](RkArrayOfStripes& p) { p.stripes.data[1]->uvs.data[1].v = std::numeric_limits<float>::quiet_NaN(); }},
        {"an infinite first UV",
         [](RkArrayOfStripes& p) { p.stripes.data[2]->uvs.data[0].u = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& t : cases) {
        RkArrayOfStripes polygon = square();
        t.damage(polygon);
        // Taken after the damage and before the call. The undamaged joints still have a different
        // index on each side, so joining even one of them before the failure is found would show
        // up as a change. The whole polygon thus has to be checked before the first write.
        const Snapshot before(polygon);
        EXPECT_EQ(CloseLoopPolygonGaps(polygon, *face, parameters, 0.0, *pool), -1) << t.name;
        EXPECT_TRUE(Snapshot(polygon) == before) << t.name;
    }

    // A face without surface closes joined polygons but cannot bridge a gap.
    const palvex::test::FacePtr bare = palvex::test::Face(nullptr);
    RkArrayOfStripes joined = square();
    // Snapping and sharing an index need no surface; only building a bridge does.
    EXPECT_EQ(CloseLoopPolygonGaps(joined, *bare, parameters, 0.0, *pool), 0);
    EXPECT_EQ(LastIndex(At(joined, 3)), FirstIndex(At(joined, 0)));
    // The first joint jumps from (1, 0) to (1, 0.5) and needs a bridge, while the closing joint at
    // (0, 0) is exact.
    RkArrayOfStripes gapped = Polygon({{{0, 0}, {1, 0}}, {{1, 0.5f}, {0, 0}}}, *pool);
    const Snapshot before(gapped);
    EXPECT_EQ(CloseLoopPolygonGaps(gapped, *bare, parameters, 0.0, *pool), -1);
    // The exact closing joint must not have been joined either: a failed bridge leaves the whole
    // polygon as it was.
    EXPECT_TRUE(Snapshot(gapped) == before);
}

}  // namespace
