#pragma once
// The number styling of dimension value and tolerance texts: separator codes,
// decimals of a precision step, reduced fractions, halves rounded to even,
// zero, trimming, separator and grouping rules, and the sign of a zero
// deviation. Texts are UTF-16; every number is written in the C locale.

#include <cstdint>
#include <string>

#include "rkgeom/core/RkgDefs.h"

// The character of a separator code (decimal separators, grouping, tolerance
// brackets and joins); 0 for a code without one.
PALVEX_API char16_t SeparatorCharacter(std::uint32_t code);

// The decimals a precision step stands for: the step printed with ten
// decimals, the index of its first "1" minus one, at least 0 (0.1 gives 1,
// 0.5 and 0.25 give 0).
PALVEX_API std::int32_t DecimalsFromPrecisionStep(double step);

// Both numbers rounded to integers, then divided by their common factors
// from 2 up to the smaller of the two.
PALVEX_API void ReduceFraction(double& numerator, double& denominator);

// A number whose fraction is within 1e-5 of one half is printed without
// decimals as its even neighbour and true is answered; otherwise false and
// the text is left as it was.
PALVEX_API bool FormatRoundedHalfEven(double number, std::u16string& text);

// Styles a printed number: drops the "0" before "." when asked, trims
// trailing zeros and the point with `trim` (an empty result becomes "0"),
// replaces "." by the decimal separator's character (code 11 is the point
// itself) and inserts the grouping character every three digits left of it.
PALVEX_API void ApplyNumberStyle(bool trim, std::uint32_t decimalCode, std::uint32_t groupingCode,
                                 bool dropLeadingZero, std::u16string& text);

// The sign of a zero deviation: mode 1 puts `sign` in place of a leading "+"
// or "-" (or in front), mode 2 deletes the first "+" (else the first "-"),
// other modes leave the text.
PALVEX_API void ApplyZeroDeviationSign(char16_t sign, std::uint32_t mode, std::u16string& text);

// opening, upper, middle (only between two non-empty texts), lower, closing;
// codes without a character add nothing.
PALVEX_API std::u16string JoinWithSeparators(std::uint32_t openingCode, const std::u16string& upper,
                                             std::uint32_t middleCode, const std::u16string& lower,
                                             std::uint32_t closingCode);

// The body of a one-font RTF document: the text after "\pard\f0 " up to the
// first "}" (empty when the marker is missing).
PALVEX_API std::u16string StripRtfDocument(const std::u16string& rtf);
