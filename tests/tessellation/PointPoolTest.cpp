/*
 * Checks a pool of packed float triples, and its variant that also holds normals, through merging,
 * quantising, transforming, copying, borrowing of storage and bounding. Tests build a small pool,
 * run one operation and compare whole arrays through ToVector, so order and length count as much
 * as values. Two numberings run through the merge tests: a mapping holds point numbers, while a
 * remap holds float offsets, three per point. The tests share no state, but several reuse an
 * output array or box between calls to show that old contents are replaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "support/TessellationPools.h"

namespace {

using palvex::test::PoolOf;

// Copies just the first size elements, not the capacity, so a comparison covers the live contents.
// The result is a deep copy and stays valid when the pool later gives up its storage.
std::vector<std::uint32_t> ToVector(const RkgArray<std::uint32_t>& values) {
    return std::vector<std::uint32_t>(values.data, values.data + values.size);
}

std::vector<float> ToVector(const RkgArray<float>& values) {
    return std::vector<float>(values.data, values.data + values.size);
}

// A counted object whose death is seen.
class Lender : public RkgCountedObject {
public:
    // The flag is held by reference and written in the destructor, so the bool must outlive every
    // reference to this object.
    explicit Lender(bool& gone) : dead(gone) {}
    ~Lender() override { dead = true; }

private:
    bool& dead;
};

}  // namespace

// The cell of a coordinate is its quotient by the tolerance, rounded down: at 0.1, 0.14 gives 1
// and -0.01 gives -1. Rounding toward zero would put -0.01 and 0.01 in one cell and merge them.
// Distance alone therefore does not decide: 0.05 and 0.14 are 0.09 apart and stay separate.
TEST(RkPoolOfPoints, MergesByGridCellOfTheTolerance) {
    const struct {
        float x0, x1;
        bool merged;
    } cases[] = {
        {0.05f, 0.14f, false},  // closer than the tolerance, but cells 0 and 1
        {0.11f, 0.19f, true},   // both in cell 1
        {-0.01f, 0.01f, false}, // cells -1 and 0
        {0.31f, 0.39f, true},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({c.x0, 0, 0, c.x1, 0, 0});
        RkgArray<std::uint32_t> mapping;
        // The return value is a flag, not a count: 0 when some point was merged, 1 when each point
        // stayed its own representative. Three separate points also give 1, as the test of
        // unusable tolerances shows.
        EXPECT_EQ(pool->FindCoincidentPoints(0.1f, mapping), c.merged ? 0u : 1u) << c.x0;
        const std::vector<std::uint32_t> expected = {0, c.merged ? 0u : 1u};
        EXPECT_EQ(ToVector(mapping), expected) << c.x0;

        RkgArray<std::uint32_t> remap;
        RkgCountedPtr<RkPoolOfPoints> result;
        // MergePoints returns 0 whether or not anything merged. A caller tells the two outcomes
        // apart by comparing the result pointer with the source pool.
        ASSERT_EQ(pool->MergePoints(0.1f, remap, result), 0u);
        if (c.merged) {
            // A real merge gives a new pool and empties the source, so from here on the points
            // must be read from the result.
            EXPECT_NE(result.GetPointer(), pool.GetPointer());
            EXPECT_EQ(ToVector(result->Coordinates), (std::vector<float>{c.x0, 0, 0})) << "the first point represents";
            EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 0}));
            EXPECT_EQ(pool->Coordinates.size, 0u);
            EXPECT_EQ(pool->Coordinates.capacity, 0u) << "the source keeps no points";
        } else {
            // With nothing to merge the result is another reference to the source itself, which
            // keeps its points. The remap is still filled, with the identity: point 1 starts at
            // float 3.
            EXPECT_EQ(result.GetPointer(), pool.GetPointer());
            EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 3}));
            EXPECT_EQ(pool->Coordinates.size, 6u);
        }
    }
}

TEST(RkPoolOfPoints, MergeRemapsToTheNewOffsetsOfTheRepresentatives) {
    // Points 0 and 2 share a cell, as do 1 and 3; point 4 stands alone.
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0.01f, 0, 0, 5.01f, 5, 5, 0.02f, 0, 0, 5.02f, 5, 5, 9, 9, 9});
    RkgArray<std::uint32_t> remap;
    RkgCountedPtr<RkPoolOfPoints> result;
    ASSERT_EQ(pool->MergePoints(0.5f, remap, result), 0u);
    // Entries are offsets into the new pool, indexed by old point number. The kept points 0, 1 and
    // 4 become the first, second and third, at offsets 0, 3 and 6, so point 4 moves from old
    // offset 12 to 6. Points 2 and 3 take the offsets of their representatives, 0 and 3.
    EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 3, 0, 3, 6}));
    EXPECT_EQ(ToVector(result->Coordinates), (std::vector<float>{0.01f, 0, 0, 5.01f, 5, 5, 9, 9, 9}));
}

// Zero, a negative number and NaN cannot divide space into cells. Such a tolerance is no error:
// the calls act as if no two points coincided, even for points 0 and 1, which are exactly equal
// here.
TEST(RkPoolOfPoints, ToleranceThatGivesNoGridMergesNothing) {
    const float tolerances[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (const float tolerance : tolerances) {
        RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 1, 1, 1, 1, 1, 2, 2, 2});
        RkgArray<std::uint32_t> mapping;
        EXPECT_EQ(pool->FindCoincidentPoints(tolerance, mapping), 1u) << tolerance;
        EXPECT_EQ(ToVector(mapping), (std::vector<std::uint32_t>{0, 1, 2})) << tolerance;
        RkgArray<std::uint32_t> remap;
        RkgCountedPtr<RkPoolOfPoints> result;
        ASSERT_EQ(pool->MergePoints(tolerance, remap, result), 0u);
        EXPECT_EQ(result.GetPointer(), pool.GetPointer()) << tolerance;
        EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 3, 6})) << tolerance;
    }
}

TEST(RkPoolOfPoints, CellsThatAreNotFiniteTakeTheFirstBucketSafely) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Huge values overflow the cell product; NaN cells never equal anything.
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({inf, 0, 0, nan, 0, 0, nan, 0, 0, 3e38f, 3e38f, 0, 0.5f, 0, 0});
    RkgArray<std::uint32_t> mapping;
    pool->FindCoincidentPoints(1e-6f, mapping);
    ASSERT_EQ(mapping.size, 5u);
    EXPECT_EQ(mapping[1], 1u);
    EXPECT_EQ(mapping[2], 2u) << "a NaN cell is nobody's representative";
    EXPECT_EQ(mapping[4], 4u);
}

// One call merges both arrays, each against its own tolerance and with its own remap. At 1.0 the
// points 0.1 and 0.2 fall in cell 0 and 3 in cell 3. At 0.5 both normals fall in cell (0, 0, 2),
// since 0.01 / 0.5 is 0.02; at 0.001 their y cells would differ.
TEST(RkNormalizedPoolOfPoints, MergesPointsAndNormalsEachWithItsTolerance) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->AddPoint(0.1f, 0, 0);
    pool->AddPoint(0.2f, 0, 0);
    pool->AddPoint(3, 0, 0);
    pool->AddNormal(0, 0, 1);
    pool->AddNormal(0, 0.01f, 1);
    RkgArray<std::uint32_t> pointRemap;
    RkgArray<std::uint32_t> normalRemap;
    RkgCountedPtr<RkNormalizedPoolOfPoints> result;
    // Points merge at 1.0 only; normals at 0.5 (with 0.001 they would stay).
    ASSERT_EQ(pool->MergePointsAndNormals(1.0f, 0.5f, pointRemap, normalRemap, result), 0u);
    ASSERT_NE(result.GetPointer(), pool.GetPointer());
    EXPECT_EQ(ToVector(pointRemap), (std::vector<std::uint32_t>{0, 0, 3}));
    EXPECT_EQ(ToVector(normalRemap), (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(ToVector(result->Coordinates), (std::vector<float>{0.1f, 0, 0, 3, 0, 0}));
    EXPECT_EQ(ToVector(result->NormalCoordinates), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(result->Coordinates.capacity, result->Coordinates.size);
    EXPECT_EQ(result->NormalCoordinates.capacity, result->NormalCoordinates.size);
    // As with a plain pool, the source is drained once a new pool is made, and here that includes
    // its normals.
    EXPECT_EQ(pool->Coordinates.capacity, 0u);
    EXPECT_EQ(pool->NormalCoordinates.capacity, 0u);

    RkgCountedPtr<RkNormalizedPoolOfPoints> apart(new RkNormalizedPoolOfPoints);
    apart->AddPoint(0, 0, 0);
    apart->AddPoint(5, 0, 0);
    apart->AddNormal(0, 0, 1);
    apart->AddNormal(1, 0, 0);
    // The remaps and the result still hold values from the first merge. The point remap ends with
    // two entries, not five, so the call replaces the contents instead of appending, and the
    // result switches to the new source pool.
    ASSERT_EQ(apart->MergePointsAndNormals(0.1f, 0.1f, pointRemap, normalRemap, result), 0u);
    EXPECT_EQ(result.GetPointer(), apart.GetPointer());
    EXPECT_EQ(ToVector(pointRemap), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(ToVector(normalRemap), (std::vector<std::uint32_t>{0, 3}));
}

// The array is merged in place, and the last argument is a reference size that can lower the
// tolerance. Here 0.5 brings 1.0 down to 0.05, so 0.9 lands near cell 18, away from cell 0.
// Without the cap all three points would collapse into the first.
TEST(RkPoolOfPoints, MergeCoordinateArrayCapsTheToleranceByTheReferenceSize) {
    // 0.01 and 0.04 share cell 0 at tolerance 0.05; at the given 1.0 so would 0.9.
    RkgArray<float> coordinates;
    for (const float v : {0.01f, 0.0f, 0.0f, 0.04f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f}) {
        coordinates.Append(v);
    }
    RkgArray<std::uint32_t> remap;
    ASSERT_EQ(MergeCoordinateArray(1.0f, coordinates, remap, 0.5), 0u);
    EXPECT_EQ(ToVector(coordinates), (std::vector<float>{0.01f, 0, 0, 0.9f, 0, 0}));
    EXPECT_EQ(coordinates.size, 6u) << "the caller's size is the merged float count";
    EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 0, 3}));

    // Nothing to merge: the caller's values come back as they were.
    RkgArray<float> apart;
    for (const float v : {0.0f, 0.0f, 0.0f, 7.0f, 0.0f, 0.0f}) {
        apart.Append(v);
    }
    // A reference size of 0 does not make the call fail. The points 0 and 7 lie far apart at 0.1
    // and at any smaller positive tolerance, so the remap is the identity and replaces the three
    // entries left from the merge above.
    ASSERT_EQ(MergeCoordinateArray(0.1f, apart, remap, 0.0), 0u);
    EXPECT_EQ(ToVector(apart), (std::vector<float>{0, 0, 0, 7, 0, 0}));
    EXPECT_EQ(ToVector(remap), (std::vector<std::uint32_t>{0, 3}));
}

// A code is the position in the box scaled to 2^bits - 1 steps, plus a half, rounded down. On x
// with 8 bits, 5 gives 127.5 and so 128, 2.5 gives 63.75 and so 64, and 7.5 gives 191.25 and so
// 191. Values outside the box clamp to 0 or 255.
TEST(PointQuantization, RoundsHalfUpAndClampsToTheBox) {
    // The three minima come first, then the three maxima. The y axis has equal ends, so a plain
    // division by its extent would be a division by zero.
    const double box[6] = {0, 0, 0, 10, 0, 4};
    const struct {
        float value;  // on x
        std::uint32_t code;
    } cases[] = {
        {5.0f, 128}, {0.0f, 0}, {10.0f, 255}, {-1.0f, 0}, {11.0f, 255}, {2.5f, 64}, {7.5f, 191},
    };
    for (const auto& c : cases) {
        const float values[3] = {c.value, 3.0f, 1.0f};
        // The slots start at 9, a code that no case expects, so a slot left unwritten shows up as
        // a failure.
        std::uint32_t out[3] = {9, 9, 9};
        ASSERT_EQ(QuantizeCoordinates(values, 3, box, 8, out), 0u);
        EXPECT_EQ(out[0], c.code) << c.value;
        EXPECT_EQ(out[1], 0u) << "an axis of extent 0";
        EXPECT_EQ(out[2], 64u) << "z: 255 / 4 = 63.75";
    }
    // The count argument is a number of floats, not of points, so a single value is allowed and is
    // read as an x coordinate. At 32 bits the scaled value plus a half is 4294967295.5, which a
    // double holds but a float would round up to 2^32, too large for the result.
    const float wide[1] = {1.0f};
    const double unit[6] = {0, 0, 0, 1, 1, 1};
    std::uint32_t top = 0;
    ASSERT_EQ(QuantizeCoordinates(wide, 1, unit, 32, &top), 0u);
    EXPECT_EQ(top, 0xFFFFFFFFu) << "2^32 - 1 is computed without overflow";

    // Going back divides by the same 255 steps, so the top code returns the box maximum exactly.
    // Inner values do not survive a round trip: 5 on x becomes code 128, which stands for about
    // 5.02. An axis without extent returns its minimum.
    const std::uint32_t codes[3] = {255, 0, 128};
    float back[3] = {};
    ASSERT_EQ(DequantizeCoordinates(codes, 3, box, 8, back), 0u);
    EXPECT_EQ(back[0], 10.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_FLOAT_EQ(back[2], static_cast<float>(4.0 * 128 / 255));
}

// A bit count out of range is reported by the return value 0xFFFFFFFF, and the output keeps what
// the caller had in it. The 7 placed in each output beforehand makes any write visible.
TEST(PointQuantization, BitCountsOutsideOneToThirtyTwoFailUntouched) {
    const double box[6] = {0, 0, 0, 1, 1, 1};
    for (const std::uint32_t bits : {0u, 33u, 64u}) {
        const float values[1] = {0.5f};
        std::uint32_t out = 7;
        EXPECT_EQ(QuantizeCoordinates(values, 1, box, bits, &out), 0xFFFFFFFFu) << bits;
        EXPECT_EQ(out, 7u);
        const std::uint32_t codes[1] = {1};
        float back = 7.0f;
        EXPECT_EQ(DequantizeCoordinates(codes, 1, box, bits, &back), 0xFFFFFFFFu) << bits;
        EXPECT_EQ(back, 7.0f);
    }
}

TEST(RkPoolOfPoints, TransformMovesPointsAndKeepsNormalsNormal) {
    RkMatrix translation;
    translation.SetTranslation(1.0, 2.0, 3.0);
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->AddPoint(1, 1, 1);
    pool->AddNormal(0, 0, 1);
    // Points take the whole matrix, but normals are directions and ignore its translation. Adding
    // (1, 2, 3) to the normal would tilt it.
    pool->Transform(translation);
    EXPECT_EQ(ToVector(pool->Coordinates), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(ToVector(pool->NormalCoordinates), (std::vector<float>{0, 0, 1}));

    // The plane y = z, its normal (0, 1, -1) / sqrt 2; y scaled by 2 gives the
    // plane y = 2 z, whose unit normal is (0, 1, -2) / sqrt 5.
    RkMatrix stretch;
    stretch.Scale(1.0, 2.0, 1.0);
    RkgCountedPtr<RkNormalizedPoolOfPoints> plane(new RkNormalizedPoolOfPoints);
    plane->AddPoint(0, 1, 1);
    const float h = static_cast<float>(1 / std::sqrt(2.0));
    plane->AddNormal(0, h, -h);
    // Under an uneven scale a normal must be divided by the factors, not multiplied, to stay
    // perpendicular. (0, h, -h) becomes (0, h / 2, -h), in the ratio 1 to -2, and is then brought
    // to unit length. Multiplying would give the ratio 2 to -1, which is not normal to the plane y
    // = 2 z.
    plane->Transform(stretch);
    EXPECT_EQ(ToVector(plane->Coordinates), (std::vector<float>{0, 2, 1}));
    const float* n = plane->NormalCoordinates.data;
    EXPECT_NEAR(n[0], 0.0, 1e-7);
    EXPECT_NEAR(n[1], 1 / std::sqrt(5.0), 1e-6);
    EXPECT_NEAR(n[2], -2 / std::sqrt(5.0), 1e-6);

    // A uniform scale scales the normals as directions.
    RkMatrix twice;
    twice.Scale(2.0, 2.0, 2.0);
    // No normalisation follows a uniform scale: y goes from 1 / sqrt 5 to 2 / sqrt 5 and the
    // normal ends with length 2. Code that reads normals after Transform cannot count on unit
    // length.
    plane->Transform(twice);
    EXPECT_NEAR(plane->NormalCoordinates.data[1], 2 / std::sqrt(5.0), 1e-6);
}

TEST(RkPoolOfPoints, BorrowedStorageIsNeitherMovedNorFreed) {
    bool ownerGone = false;
    RkgArray<float> lent;
    for (const float v : {1.0f, 2.0f, 3.0f}) {
        lent.Append(v);
    }
    RkgArray<float> lentNormals;
    for (const float v : {0.0f, 0.0f, 1.0f}) {
        lentNormals.Append(v);
    }
    {
        // The inner scope ends the life of the pool and of its copies while the lent arrays live
        // on, so the checks after it can read the lent values again.
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        pool->Coordinates.data = lent.data;
        pool->Coordinates.size = lent.size;
        pool->Coordinates.capacity = lent.capacity;
        pool->NormalCoordinates.data = lentNormals.data;
        pool->NormalCoordinates.size = lentNormals.size;
        pool->NormalCoordinates.capacity = lentNormals.capacity;
        // One mark covers both arrays. The pool now points at the same blocks as the lent arrays,
        // and the mark tells it that these are not its own to change or free.
        pool->BorrowedStorage = 1;
        // The pool holds the only reference to the lender, so the lender lives exactly as long as
        // the pool keeps that reference.
        pool->Owner = new Lender(ownerGone);
        RkMatrix shift;
        shift.SetTranslation(5.0, 5.0, 5.0);
        shift.Scale(1.0, 3.0, 1.0);
        // On borrowed storage Transform leaves the points and the normals as they are, although
        // this matrix would change them.
        pool->Transform(shift);
        EXPECT_EQ(ToVector(lent), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(ToVector(lentNormals), (std::vector<float>{0, 0, 1}));

        // Copying is how borrowed values become owned ones: both ways give fresh arrays, no
        // borrowed mark and no owner. Clone is called on the derived pool but stored as a base
        // pointer, so the type check in the loop confirms that the normals were not sliced off.
        const RkgCountedPtr<RkPoolOfPoints> clone(pool->Clone());
        RkNormalizedPoolOfPoints copy(*pool);
        for (const RkPoolOfPoints* own : {static_cast<const RkPoolOfPoints*>(clone.GetPointer()), static_cast<const RkPoolOfPoints*>(&copy)}) {
            EXPECT_TRUE(own->IsOfType(kRkNormalizedPoolOfPointsType));
            EXPECT_EQ(own->BorrowedStorage, 0u);
            EXPECT_TRUE(own->Owner.IsNull());
            EXPECT_NE(own->Coordinates.data, lent.data);
            EXPECT_EQ(own->Coordinates.capacity, 3u);
            EXPECT_EQ(ToVector(own->Coordinates), (std::vector<float>{1, 2, 3}));
            EXPECT_NE(static_cast<const RkNormalizedPoolOfPoints*>(own)->NormalCoordinates.data, lentNormals.data);
        }
        EXPECT_FALSE(ownerGone);
    }
    EXPECT_TRUE(ownerGone) << "the owner is released with the pool";
    EXPECT_EQ(ToVector(lent), (std::vector<float>{1, 2, 3})) << "the lent storage stays readable";
    EXPECT_EQ(ToVector(lentNormals), (std::vector<float>{0, 0, 1}));
}

// The six fields get different values, so a copy that swaps or forgets one of them fails.
TEST(RkPoolOfPoints, CopiesKeepMarksAndCountsWithExactCapacity) {
    RkPoolOfPoints fresh;
    EXPECT_EQ(fresh.FirstPartCount, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.SecondCount, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.CountOverride, 0u);

    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 2, 3, 4, 5, 6});
    // Room for 40 floats is reserved for only 6 in use, which separates a copy that takes over the
    // capacity from one that allocates just what it needs.
    pool->Coordinates.Reserve(40);
    pool->FirstPassMark = 3;
    pool->SecondPassMark = 6;
    pool->ExtraPointMark = 1;
    pool->FirstPartCount = 11;
    pool->SecondCount = 12;
    pool->CountOverride = 13;
    const RkgCountedPtr<RkPoolOfPoints> clone(pool->Clone());
    const RkPoolOfPoints copy(*pool);
    for (const RkPoolOfPoints* p : {static_cast<const RkPoolOfPoints*>(clone.GetPointer()), &copy}) {
        EXPECT_FALSE(p->IsOfType(kRkNormalizedPoolOfPointsType));
        EXPECT_EQ(p->Coordinates.capacity, 6u);
        EXPECT_EQ(ToVector(p->Coordinates), ToVector(pool->Coordinates));
        EXPECT_EQ(p->FirstPassMark, 3);
        EXPECT_EQ(p->SecondPassMark, 6);
        EXPECT_EQ(p->ExtraPointMark, 1u);
        EXPECT_EQ(p->FirstPartCount, 11u);
        EXPECT_EQ(p->SecondCount, 12u);
        EXPECT_EQ(p->CountOverride, 13u);
    }
}

TEST(RkPoolOfPoints, BoxesAndScalesItsPoints) {
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 5, -2, 4, 0, 3});
    Box3 box;
    ASSERT_EQ(pool->ComputeBoundingBox(box), 0u);
    EXPECT_EQ(box.min.x, 1.0);
    EXPECT_EQ(box.max.y, 5.0);
    RkMatrix shift;
    shift.SetTranslation(10.0, 0.0, 0.0);
    // The box still holds the previous answer. It must be started afresh: if it were only
    // extended, min.x would stay 1 instead of becoming 11.
    ASSERT_EQ(pool->ComputeBoundingBox(box, &shift), 0u);
    EXPECT_EQ(box.min.x, 11.0);
    EXPECT_EQ(box.max.x, 14.0);
    EXPECT_EQ(box.min.z, -2.0);
    EXPECT_EQ(ToVector(pool->Coordinates), (std::vector<float>{1, 5, -2, 4, 0, 3})) << "the box moves, not the points";

    pool->Scale(0.5);
    EXPECT_EQ(ToVector(pool->Coordinates), (std::vector<float>{0.5f, 2.5f, -1, 2, 0, 1.5f}));
    RkPoolOfPoints empty;
    // An empty pool is not an error. It yields an inverted box, with max below min, so a caller
    // has to test for that before using the extents.
    ASSERT_EQ(empty.ComputeBoundingBox(box), 0u);
    EXPECT_LT(box.max.x, box.min.x);
}

TEST(RkPoolOfPoints, NativeSlotsRegisterNothingAndAFailedReadKeepsThePoints) {
    RkDeserialization in;
    RkSerializationWriteContext context;
    RkNormalizedPoolOfPoints normalized;
    RkPoolOfPoints plain;
    // The cast gives both list entries the same pointer type, without which the list would not
    // compile. Either kind of pool must behave alike when reached through the base.
    for (RkPoolOfPoints* pool : {static_cast<RkPoolOfPoints*>(&normalized), &plain}) {
        pool->AddPoint(1, 2, 3);
        // A return of 0 here is no sign that points were read: the pool still holds just the three
        // floats added above.
        EXPECT_EQ(pool->Deserialize(in), 0u);
        EXPECT_EQ(pool->PrepareSerialize(context), 0u);
        EXPECT_EQ(pool->Coordinates.size, 3u) << "a failed read changes nothing";
    }
}
