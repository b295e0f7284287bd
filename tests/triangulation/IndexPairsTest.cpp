// Index pair lists and whole stripe arrays: order, search, the closing test,
// completeness, copies and boxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/IndexPairs.h"

namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Order and repeats are kept as given, because the find test depends on positions and the
// pair-count test on duplicates.
RkgArray<IndexPair> MakePairs(const Pairs& values) {
    RkgArray<IndexPair> pairs;
    for (const auto& [first, second] : values) {
        IndexPair pair;
        pair.first = first;
        pair.second = second;
        pairs.Append(pair);
    }
    return pairs;
}

// Gives the list back as a standard vector, so that one EXPECT_EQ compares length, order and both
// members of each pair.
Pairs Read(const RkgArray<IndexPair>& pairs) {
    Pairs values;
    for (std::uint32_t i = 0; i < pairs.size; ++i) {
        values.emplace_back(pairs.data[i].first, pairs.data[i].second);
    }
    return values;
}

// The two counts are separate so that a test can build a stripe whose indices and UVs disagree.
// The indices are offsets into the pool's flat coordinate array, so neighbouring points are 3
// apart: 0, 3, 6.
RkgCountedPtr<RkStripe> Stripe(const std::vector<std::uint32_t>& indices, std::uint32_t uvCount) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    for (const std::uint32_t index : indices) {
        stripe->pointIndices.Append(index);
    }
    for (std::uint32_t i = 0; i < uvCount; ++i) {
        UVFloatPair uv;
        uv.u = static_cast<float>(i);
        stripe->uvs.Append(uv);
    }
    return stripe;
}

}  // namespace

TEST(IndexPairs, CompareOrdersByFirstThenSecondAsSignedValues) {
    // Read as signed 32-bit values, 0x80000000 is the lowest number and 0xFFFFFFFF is -1, so both
    // come before 0 and 1. An unsigned comparison would turn the result around in those rows.
    const struct {
        std::uint32_t a1, a2, b1, b2;
        std::int32_t expected;
    } cases[] = {
        {1, 2, 1, 2, 0},   {1, 2, 2, 0, -1}, {2, 0, 1, 9, 1},   {1, 2, 1, 3, -1},
        {1, 3, 1, 2, 1},   {0x80000000u, 0, 1, 0, -1},          {1, 0, 0x80000000u, 0, 1},
        {0xFFFFFFFFu, 5, 0, 5, -1},          {4, 0xFFFFFFFFu, 4, 0, -1}, {4, 0x7FFFFFFFu, 4, 0x80000000u, 1},
    };
    for (const auto& c : cases) {
        const IndexPair a{c.a1, c.a2};
        const IndexPair b{c.b1, c.b2};
        EXPECT_EQ(CompareIndexPairs(&a, &b), c.expected) << c.a1 << "," << c.a2 << " vs " << c.b1 << "," << c.b2;
        // Swapping the arguments must flip the sign and leave 0 as it is; a sort depends on this
        // symmetry.
        EXPECT_EQ(CompareIndexPairs(&b, &a), -c.expected);
    }
}

TEST(IndexPairs, FindGivesTheFirstEqualPairOrAllOnes) {
    // {2, 1} stands at positions 1 and 3, so the search must answer 1. {4, 3} is not found
    // although {3, 4} is present, since the order within a pair counts.
    const RkgArray<IndexPair> pairs = MakePairs({{1, 2}, {2, 1}, {3, 4}, {2, 1}, {1, 3}});
    const struct {
        std::uint32_t first, second, expected;
    } cases[] = {{1, 2, 0}, {2, 1, 1}, {3, 4, 2}, {1, 3, 4}, {1, 4, 0xFFFFFFFFu}, {4, 3, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindIndexPair(pairs, IndexPair{c.first, c.second}), c.expected) << c.first << "," << c.second;
    }
    // Position 0 is a valid answer, so a search in an empty list must give all ones instead, even
    // for the pair (0, 0).
    EXPECT_EQ(FindIndexPair(RkgArray<IndexPair>(), IndexPair{0, 0}), 0xFFFFFFFFu);
}

TEST(IndexPairs, EveryPairTwiceSortsTheListAndCountsEachPair) {
    // The third column is the list after the call: the function sorts its argument in place, also
    // when the answer is false. An empty list gives false, although it has no pair with a wrong
    // count.
    const struct {
        Pairs given;
        bool expected;
        Pairs sorted;
    } cases[] = {
        {{}, false, {}},
        {{{1, 2}, {1, 2}}, true, {{1, 2}, {1, 2}}},
        {{{1, 2}, {1, 2}, {1, 2}}, false, {{1, 2}, {1, 2}, {1, 2}}},
        {{{1, 2}, {2, 3}, {1, 2}, {2, 3}}, true, {{1, 2}, {1, 2}, {2, 3}, {2, 3}}},
        {{{1, 2}}, false, {{1, 2}}},
        // Same first index, different second: each pair counts alone.
        {{{1, 3}, {1, 2}, {1, 3}, {1, 2}}, true, {{1, 2}, {1, 2}, {1, 3}, {1, 3}}},
        {{{1, 3}, {1, 2}, {1, 3}}, false, {{1, 2}, {1, 3}, {1, 3}}},
        {{{1, 2}, {2, 1}}, false, {{1, 2}, {2, 1}}},
        // Signed order: the large index comes first.
        {{{1, 5}, {0x80000000u, 1}, {1, 5}, {0x80000000u, 1}},
         true,
         {{0x80000000u, 1}, {0x80000000u, 1}, {1, 5}, {1, 5}}},
        // A count of four is not two.
        {{{7, 8}, {7, 8}, {7, 8}, {7, 8}}, false, {{7, 8}, {7, 8}, {7, 8}, {7, 8}}},
    };
    for (const auto& c : cases) {
        RkgArray<IndexPair> pairs = MakePairs(c.given);
        EXPECT_EQ(EveryIndexPairTwice(pairs), c.expected) << c.given.size();
        EXPECT_EQ(Read(pairs), c.sorted) << c.given.size();
    }
}

TEST(RkArrayOfStripes, CompleteNeedsStripesWithAsManyIndicesAsUVs) {
    // An array without stripes is not complete, but one holding a single empty stripe is, because
    // 0 indices match 0 UVs. One mismatched stripe is enough to fail the whole array.
    const struct {
        const char* what;
        std::vector<std::pair<std::vector<std::uint32_t>, std::uint32_t>> stripes;
        bool expected;
    } cases[] = {
        {"no stripe", {}, false},
        {"3 indices, 2 UVs", {{{0, 3, 6}, 2}}, false},
        {"one consistent stripe", {{{0, 3, 6}, 3}}, true},
        {"an empty stripe counts as consistent", {{{}, 0}}, true},
        {"second stripe short of indices", {{{0, 3}, 2}, {{3}, 2}}, false},
    };
    for (const auto& c : cases) {
        RkArrayOfStripes array;
        for (const auto& [indices, uvs] : c.stripes) {
            array.stripes.Append(Stripe(indices, uvs));
        }
        EXPECT_EQ(array.IsComplete(), c.expected) << c.what;
    }
    // The null stripe follows a consistent one, so the check can't end early on a mismatch and has
    // to reach the null, which throws rather than giving false.
    RkArrayOfStripes withNull;
    withNull.stripes.Append(Stripe({0}, 1));
    withNull.stripes.Append(RkgCountedPtr<RkStripe>());
    EXPECT_THROW(withNull.IsComplete(), RkStrongAssertFailed);
    // The pool holds the one point that the first stripe refers to, so the null stripe is what the
    // box computation trips over.
    RkPoolOfPoints pool;
    pool.AddPoint(0, 0, 0);
    Box3 box;
    EXPECT_THROW(withNull.ComputeBoundingBox(box, pool, nullptr), RkStrongAssertFailed);
    EXPECT_THROW(withNull.Clone(), RkStrongAssertFailed);
}

TEST(RkArrayOfStripes, CloneCopiesEveryStripeDeeply) {
    RkArrayOfStripes source;
    source.stripes.Append(Stripe({0, 3}, 2));
    source.stripes.Append(Stripe({6}, 1));
    // The second stripe gets a kind and an edge index of its own, to show that the clone carries
    // the kind over but starts with edge index -1.
    source.stripes.data[1]->SetKind(2);
    source.stripes.data[1]->edgeIndex = 4;
    RkArrayOfStripes* copy = source.Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->stripes.size, 2u);
    for (std::uint32_t s = 0; s < 2; ++s) {
        const RkStripe& a = *source.stripes.data[s];
        const RkStripe& b = *copy->stripes.data[s];
        EXPECT_NE(&a, &b);
        ASSERT_EQ(b.pointIndices.size, a.pointIndices.size);
        EXPECT_EQ(b.pointIndices.data[0], a.pointIndices.data[0]);
        EXPECT_EQ(b.uvs.size, a.uvs.size);
        EXPECT_EQ(b.GetKind(), a.GetKind());
        EXPECT_EQ(b.edgeIndex, -1);
        EXPECT_EQ(b.GetReferenceCount(), 1u);
    }
    // Writing through the copy shows that the index arrays are separate storage and not just
    // separate stripe objects.
    copy->stripes.data[0]->pointIndices.data[0] = 42;
    EXPECT_EQ(source.stripes.data[0]->pointIndices.data[0], 0u);
    // The caller owns the array that Clone returns. The source's reference count is still 1
    // afterwards, so the copy neither kept nor released a share in the source's stripes.
    delete copy;
    EXPECT_EQ(source.stripes.data[0]->GetReferenceCount(), 1u);

    const RkArrayOfStripes empty;
    RkArrayOfStripes* none = empty.Clone();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->stripes.size, 0u);
    delete none;
}

TEST(RkArrayOfStripes, BoxIsTheUnionOfTheStripesMovedByTheMatrix) {
    RkPoolOfPoints pool;
    pool.AddPoint(0, 0, 0);
    pool.AddPoint(3, -1, 2);
    pool.AddPoint(-2, 4, 1);
    RkArrayOfStripes array;
    // The box starts with real extents. With no stripes it must come back inverted, min above max,
    // which shows that the old contents are dropped and not merged.
    Box3 box(Point3(0, 0, 0), Point3(5, 5, 5));
    array.ComputeBoundingBox(box, pool, nullptr);
    EXPECT_GT(box.min.x, box.max.x);
    array.stripes.Append(Stripe({0, 3}, 2));
    // The empty stripe sits between two filled ones and must add nothing to the union. Offsets 0
    // and 3 give (0, 0, 0) and (3, -1, 2), offset 6 gives (-2, 4, 1), so the union runs from (-2,
    // -1, 0) to (3, 4, 2).
    array.stripes.Append(Stripe({}, 0));
    array.stripes.Append(Stripe({6}, 1));
    RkMatrix shift;
    shift.SetTranslation(10.0, -20.0, 0.5);
    const struct {
        const RkMatrix* matrix;
        Point3 min, max;
    } cases[] = {
        {nullptr, Point3(-2, -1, 0), Point3(3, 4, 2)},
        {&shift, Point3(8, -21, 0.5), Point3(13, -16, 2.5)},
    };
    // Both cases reuse the same box, so the second result would be too large if the first were
    // still in it. The shift moves min x from -2 to 8 and max y from 4 to -16.
    for (const auto& c : cases) {
        array.ComputeBoundingBox(box, pool, c.matrix);
        EXPECT_EQ(box.min.x, c.min.x);
        EXPECT_EQ(box.min.y, c.min.y);
        EXPECT_EQ(box.min.z, c.min.z);
        EXPECT_EQ(box.max.x, c.max.x);
        EXPECT_EQ(box.max.y, c.max.y);
        EXPECT_EQ(box.max.z, c.max.z);
    }
}
