#pragma once
// The prefix table of the PRC Double coding, in the order of the published table
// (by exponent; within one exponent the frequent values before the exponent row).

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

struct DoubleCodeRow {
    std::uint32_t code;   // the code bits, first bit most significant
    std::uint8_t length;  // 2-22
    std::uint8_t kind;    // 0: a frequent magnitude, 1: an exponent
    std::uint64_t value;  // kind 0: the IEEE-754 pattern; kind 1: the biased exponent
};

constexpr std::uint32_t kDoubleCodeRowCount = 2077;
constexpr std::uint32_t kDoubleCodeMaxLength = 22;

PALVEX_API extern const DoubleCodeRow kDoubleCodeRows[kDoubleCodeRowCount];

}  // namespace palvex::detail
