#pragma once
// Number conversions that the markup layouts share: the count of decimals a
// precision stands for, and decimal text of a markup read as a number. All
// of them ignore the process locale, so a layout reads and writes the same
// digits in every locale.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// The precision printed in fixed notation with `printedDecimals` decimals
// (6 for "%lf", 10 for "%.10lf"): the index of the first "1" of that text
// minus one, at least 0. 0.1 gives 1, 0.01 gives 2, 1.0 and 0.5 give 0.
PALVEX_API std::int32_t PrecisionDecimals(double precision, int printedDecimals);

// The leading decimal integer of the text after white space, with an
// optional sign; 0 when there is none. Values beyond 32 bits are clamped.
PALVEX_API std::int32_t TextToInteger(const RkString& text);

// The leading decimal number of the text after white space (sign, digits,
// "." and decimals, exponent); 0.0 when there is none.
PALVEX_API double TextToDouble(const RkString& text);

// The number a dimension value of kind 1 shows: its text with the first ","
// made "." and read by TextToDouble.
PALVEX_API double ValueTextNumber(const RkString& text);

}  // namespace palvex::detail
