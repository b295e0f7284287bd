/*
 * Checks that merging points by grid cell gives the same result whichever hash table does the
 * work. A slow ordered map supplies the expected representative of every point, and each input
 * then runs through the three-step table, the table sized to the count and the automatic choice.
 * The choice of table is a setting outside the pools, so each run selects it through a scope
 * object that puts it back afterwards. Further cases cover input with nothing to merge and the
 * length of the bucket chains, which affects speed and not the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "tessellation/containers/PointMergeTable.h"
#include "tessellation/containers/RkPoolOfPoints.h"

using palvex::detail::MergeTableSizing;

namespace {

std::vector<float> ToVector(const RkgArray<float>& values) {
    return std::vector<float>(values.data, values.data + values.size);
}

std::vector<std::uint32_t> ToVector(const RkgArray<std::uint32_t>& values) {
    return std::vector<std::uint32_t>(values.data, values.data + values.size);
}

void Assign(RkgArray<float>& target, const std::vector<float>& values) {
    target.size = 0;
    for (const float v : values) {
        target.Append(v);
    }
}

// Restores the library's own choice after each case.
class SizingScope {
public:
    explicit SizingScope(MergeTableSizing sizing) { palvex::detail::SetMergeTableSizing(sizing); }
    // Goes back to Automatic rather than to the value found before, so two of these scopes must
    // not be nested.
    ~SizingScope() { palvex::detail::SetMergeTableSizing(MergeTableSizing::Automatic); }
};

// The representative of every point by brute force: the first point, in
// index order, of the same f32 cell; a cell with a NaN value matches nothing.
std::vector<std::uint32_t> FirstOfCell(const std::vector<float>& values, float tolerance) {
    // Multiplying by the reciprocal can round differently from dividing by the tolerance, and near
    // a cell border that changes the cell. The tolerance must not be 0.
    const float scale = 1.0f / tolerance;
    std::map<std::array<float, 3>, std::uint32_t> first;
    std::vector<std::uint32_t> mapping(values.size() / 3);
    for (std::uint32_t i = 0; i < mapping.size(); ++i) {
        std::array<float, 3> cell{};
        bool comparable = true;
        for (int k = 0; k < 3; ++k) {
            cell[k] = std::floor(values[3 * i + k] * scale) + 0.0f;  // one cell for -0 and +0
            // NaN has to stay out of the map: it compares false with everything, which breaks the
            // ordering std::map needs. Infinities do compare and may share a cell.
            comparable = comparable && !std::isnan(cell[k]);
        }
        // try_emplace leaves an existing entry alone, so a cell keeps the lowest index that
        // reached it. Points are visited in index order for this reason.
        mapping[i] = comparable ? first.try_emplace(cell, i).first->second : i;
    }
    return mapping;
}

std::vector<float> RandomWithRepeats(std::uint32_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    std::vector<float> values;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Every tenth point is an exact copy of an earlier one, so there is something to merge at
        // any tolerance. The first copy is made at i = 9, so the range 0 to i - 1 is never empty.
        if (i % 10 == 9) {
            const std::uint32_t earlier = std::uniform_int_distribution<std::uint32_t>(0, i - 1)(random);
            for (int k = 0; k < 3; ++k) {
                values.push_back(values[3 * earlier + k]);
            }
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            values.push_back(coordinate(random));
        }
    }
    return values;
}

// Two points per cell, a quarter tolerance apart, on a regular grid.
std::vector<float> PairedGrid(std::uint32_t side, float tolerance) {
    std::vector<float> values;
    for (std::uint32_t z = 0; z < side; ++z) {
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                // Only x differs within a pair, and both values stay inside cell x. The other
                // coordinates sit in mid-cell, away from rounding at the borders. Side 40 gives
                // 64000 cells and 128000 points.
                for (const float jitter : {0.1f, 0.35f}) {
                    values.push_back((static_cast<float>(x) + jitter) * tolerance);
                    values.push_back((static_cast<float>(y) + 0.5f) * tolerance);
                    values.push_back((static_cast<float>(z) + 0.5f) * tolerance);
                }
            }
        }
    }
    return values;
}

// Signed zeros, infinities, NaN, huge values and cell boundaries.
std::vector<float> Awkward() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    // Thirteen points, used at tolerance 0.1. Scaling takes the huge values to infinity, so both
    // of those points land in one cell. 0.09 falls in cell 0 and joins the very first point, 0.1
    // opens cell 1, and -0.01 is in cell -1. Five points merge and eight remain.
    return {0.0f,  0.0f, 0.0f,  -0.0f, 0.0f,  -0.0f,  // one cell
            inf,   1.0f, 2.0f,  inf,   1.0f,  2.0f,   // one cell
            nan,   0.0f, 0.0f,  nan,   0.0f,  0.0f,   // never merged
            -inf,  inf,  0.0f,  huge,  -huge, 0.5f,  huge, -huge, 0.55f, -0.01f, 0.0f, 0.0f,
            0.09f, 0.0f, 0.0f,  0.1f,  0.0f,  0.0f,  -0.01f, 0.0f, 0.0f};
}

struct MergeResult {
    std::uint32_t found = 0;
    std::vector<std::uint32_t> mapping;
    std::vector<std::uint32_t> remap;
    std::vector<float> merged;
    bool samePool = false;
    std::vector<std::uint32_t> normalRemap;
    std::vector<float> mergedNormals;
};

MergeResult RunAll(const std::vector<float>& values, float tolerance, MergeTableSizing sizing) {
    // Must outlive every merge below, since its destructor switches the table back.
    const SizingScope scope(sizing);
    MergeResult out;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    Assign(pool->Coordinates, values);
    RkgArray<std::uint32_t> mapping;
    out.found = pool->FindCoincidentPoints(tolerance, mapping);
    out.mapping = ToVector(mapping);
    RkgArray<std::uint32_t> remap;
    RkgCountedPtr<RkPoolOfPoints> merged;
    EXPECT_EQ(pool->MergePoints(tolerance, remap, merged), 0u);
    out.remap = ToVector(remap);
    out.merged = ToVector(merged->Coordinates);
    // Compares the pointers, not the contents: with nothing to merge the call is expected to hand
    // back the pool it was given.
    out.samePool = merged.GetPointer() == pool.GetPointer();

    // The same values as normals at twice the tolerance, beside the points.
    RkgCountedPtr<RkNormalizedPoolOfPoints> both(new RkNormalizedPoolOfPoints);
    Assign(both->Coordinates, values);
    Assign(both->NormalCoordinates, values);
    RkgArray<std::uint32_t> pointRemap;
    RkgArray<std::uint32_t> normalRemap;
    RkgCountedPtr<RkNormalizedPoolOfPoints> mergedBoth;
    // Different tolerances make the two remaps differ, so mixing up points and normals would show.
    // The points must still map just as they did when merged alone.
    EXPECT_EQ(both->MergePointsAndNormals(tolerance, 2 * tolerance, pointRemap, normalRemap, mergedBoth), 0u);
    EXPECT_EQ(ToVector(pointRemap), out.remap);
    out.normalRemap = ToVector(normalRemap);
    out.mergedNormals = ToVector(mergedBoth->NormalCoordinates);
    return out;
}

// Bitwise, so that NaN coordinates compare equal to themselves.
void ExpectSameFloats(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // NaN is unequal even to itself, so a pair of them is accepted explicitly. -0 and +0 pass
        // as equal.
        EXPECT_TRUE(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))) << what << " at " << i;
    }
}

}  // namespace

TEST(PointMergeTable, EveryTableGivesTheFirstPointOfEachCell) {
    const struct {
        const char* name;
        std::vector<float> values;
        float tolerance;
    } cases[] = {
        // Below and above the largest three-step table, so that the automatic
        // choice takes each table once.
        {"random 2000", RandomWithRepeats(2000, 1), 0.01f},
        {"random 60000", RandomWithRepeats(60000, 2), 0.01f},
        {"coarse random 60000", RandomWithRepeats(60000, 3), 0.5f},
        {"paired grid 40^3", PairedGrid(40, 0.01f), 0.01f},
        {"awkward values", Awkward(), 0.1f},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint32_t> expected = FirstOfCell(c.values, c.tolerance);
        std::uint32_t merges = 0;
        for (std::uint32_t i = 0; i < expected.size(); ++i) {
            // A point that is not its own representative disappears in the merge, so this is also
            // the number of points lost, three floats each.
            merges += expected[i] != i ? 1 : 0;
        }
        // Input without repeats would take the path that returns the pool itself, and the
        // expectations below would not apply.
        ASSERT_GT(merges, 0u) << c.name << ": the input must merge something";

        const MergeResult step = RunAll(c.values, c.tolerance, MergeTableSizing::ThreeStep);
        // 0 means that coincident points were found; input without them gives 1.
        EXPECT_EQ(step.found, 0u) << c.name;
        EXPECT_EQ(step.mapping, expected) << c.name;
        EXPECT_FALSE(step.samePool) << c.name;
        EXPECT_EQ(step.merged.size(), 3 * (expected.size() - merges)) << c.name;
        for (const auto sizing : {MergeTableSizing::SizedToCount, MergeTableSizing::Automatic}) {
            const MergeResult other = RunAll(c.values, c.tolerance, sizing);
            EXPECT_EQ(other.found, step.found) << c.name;
            EXPECT_EQ(other.mapping, step.mapping) << c.name;
            EXPECT_EQ(other.remap, step.remap) << c.name;
            EXPECT_EQ(other.samePool, step.samePool) << c.name;
            ExpectSameFloats(other.merged, step.merged, c.name);
            EXPECT_EQ(other.normalRemap, step.normalRemap) << c.name;
            ExpectSameFloats(other.mergedNormals, step.mergedNormals, c.name);
        }
    }
}

TEST(PointMergeTable, EveryTableLeavesDistinctCellsAlone) {
    // One point per cell: the pool itself comes back with the identity remap.
    std::vector<float> values;
    // The index is split as x + 50 * y + 2500 * z, so no two points share a cell. 70000 cells
    // cannot have a bucket each in a table of 53003, so different cells that meet in one bucket
    // must still be kept apart.
    for (std::uint32_t i = 0; i < 70000; ++i) {
        values.push_back(static_cast<float>(i % 50) + 0.5f);
        values.push_back(static_cast<float>((i / 50) % 50) + 0.5f);
        values.push_back(static_cast<float>(i / 2500) + 0.5f);
    }
    for (const auto sizing :
         {MergeTableSizing::ThreeStep, MergeTableSizing::SizedToCount, MergeTableSizing::Automatic}) {
        const MergeResult result = RunAll(values, 1.0f, sizing);
        EXPECT_EQ(result.found, 1u) << int(sizing);
        EXPECT_TRUE(result.samePool) << int(sizing);
        ASSERT_EQ(result.remap.size(), 70000u);
        for (std::uint32_t i = 0; i < 70000; i += 6999) {
            // A remap entry is the offset of the point's first coordinate, not its number, so the
            // identity is 3 * i.
            EXPECT_EQ(result.remap[i], 3 * i) << int(sizing);
        }
    }
}

TEST(PointMergeTable, LongestChainCountsTheCellsOfOneBucket) {
    // At tolerance 1 the three-step table puts cells (0, 0, z) in bucket
    // z mod 5003: z = 0, 5003 and 10006 share one; repeats add no cell.
    const struct {
        std::vector<float> values;
        std::uint32_t longest;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, 1},
        {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 5003.5f}, 2},
        {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 5003.5f, 0.5f, 0.5f, 10006.5f, 0.7f, 0.7f, 0.7f}, 3},
        {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.5f}, 1},
    };
    for (const auto& c : cases) {
        RkgArray<float> values;
        Assign(values, c.values);
        EXPECT_EQ(palvex::detail::LongestMergeChain(values, 1.0f, MergeTableSizing::ThreeStep), c.longest);
        // How the sized table spreads these cells is left open; only a chain of at least one cell
        // is required.
        EXPECT_GE(palvex::detail::LongestMergeChain(values, 1.0f, MergeTableSizing::SizedToCount), 1u);
        // A tolerance of 0 gives no cells, and the expected answer is 0 rather than a failure.
        EXPECT_EQ(palvex::detail::LongestMergeChain(values, 0.0f, MergeTableSizing::ThreeStep), 0u);
    }
}

TEST(PointMergeTable, SizedTableKeepsChainsShortWhereTheStepTableCannot) {
    // A million-cell grid walks long chains in 53003 buckets of
    // 17 cx + 101 cy + cz; the sized table spreads it.
    RkgArray<float> values;
    // Every point has a cell of its own, up to (59, 59, 55). By the formula above the keys run
    // from 0 to 17 * 59 + 101 * 59 + 55 = 7017, so only 7018 buckets are used and the fullest
    // holds at least 29 cells.
    for (std::uint32_t i = 0; i < 200000; ++i) {
        values.Append(static_cast<float>(i % 60) + 0.5f);
        values.Append(static_cast<float>((i / 60) % 60) + 0.5f);
        values.Append(static_cast<float>(i / 3600) + 0.5f);
    }
    const std::uint32_t step = palvex::detail::LongestMergeChain(values, 1.0f, MergeTableSizing::ThreeStep);
    const std::uint32_t sized = palvex::detail::LongestMergeChain(values, 1.0f, MergeTableSizing::SizedToCount);
    // Integer division makes this 3, the chain that even a perfect spread over all buckets could
    // not avoid. The telling check is the last one, which compares the two tables.
    EXPECT_GE(step, 200000u / 53003u);
    EXPECT_LT(sized, 64u);
    EXPECT_LT(sized, step);
}
