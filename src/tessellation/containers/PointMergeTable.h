#pragma once
// The bucket table behind the point merges. Which table is used never
// changes a result: points merge by exact cell, the first point of a cell in
// index order represents it, whatever the bucket of the cell. The choice is
// only a matter of speed, kept here for the benchmark and the test that pins
// both tables to the same results.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

enum class MergeTableSizing : std::uint8_t {
    // The three-step chained table (5003, 17003, 53003 buckets) up to 53003
    // points; above that the table sized to the point count.
    Automatic = 0,
    // Always the three-step chained table, whatever the point count: chains
    // grow with the count past 53003 buckets.
    ThreeStep = 1,
    // Always an open-addressed table of at least twice the point count,
    // keyed by a mix of the cell's bits.
    SizedToCount = 2,
};

// Process-wide, like the rest of the merge state: merges run one at a time.
PALVEX_API void SetMergeTableSizing(MergeTableSizing sizing) noexcept;
PALVEX_API MergeTableSizing GetMergeTableSizing() noexcept;

// The most cells one lookup of the merge of these coordinates walks past
// with the given table (the longest chain of the chained table, the longest
// probe run of the sized one). 0 for a tolerance that gives no grid.
PALVEX_API std::uint32_t LongestMergeChain(const RkgArray<float>& coordinates, float tolerance,
                                           MergeTableSizing sizing);

}  // namespace palvex::detail
