#pragma once
// The value and tolerance texts of a dimension: a number in model units
// made into the text of its value format (units, fields, fractions, zeros,
// separators) and the tolerance texts of its tolerance format, plain or as a
// one-font RTF document, with the number styling they share. Texts are
// UTF-16; every number is written in the C locale.

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "rkgeom/core/RkgCountedPtr.h"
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

class RkDimValue;
class RkDimValueFormat;
class RkMarkupTessParam;

// The font name of a text that holds an RTF document.
inline constexpr char16_t kRtfCodeFontName[] = u"QRV_RTF_CODE";

// `body` as a one-font RTF document in the markup's font (the default font
// when the markup names none or the default is forced), font name
// "QRV_RTF_CODE".
PALVEX_API void MakeRtfDocument(const std::u16string& body, RkStringWithFont& out, const RkMarkupTessParam& param);

// A plain text as RTF source: "\", "{" and "}" escaped, units above 128 as
// "\uN?", so that no stored text can end or break the document it joins.
PALVEX_API std::u16string EscapePlainTextForRtf(const std::u16string& text);

// Whether `rtf` is a document as MakeRtfDocument writes it: its prefix, and
// a body that ends at the document's final "}".
PALVEX_API bool IsOwnRtfDocument(const std::u16string& rtf);

namespace palvex::detail {

// What the fields of one number share while they are written.
struct ValueFieldSettings {
    const RkDimValueFormat* format = nullptr;
    // The precision is a decimal step (else a fraction denominator).
    bool decimalStep = true;
    std::int32_t decimals = 0;
    double denominator = 0.0;
    // 1 trims the trailing zeros of a final field.
    std::int32_t trailingZeroMode = 0;
    bool zeroTolerance = false;
    // Value kind 3 prints halves without decimals to the even neighbour.
    bool halvesToEven = false;
    std::u16string suffix;
};

// The text of one number so far: plain pieces and RTF source pieces, joined
// as plain text, or as an RTF body with the plain pieces escaped once any
// RTF piece is in.
struct ValueTextPieces {
    struct Piece {
        std::u16string text;
        bool rtf = false;
    };
    std::vector<Piece> pieces;

    void AddPlain(const std::u16string& text) {
        if (!text.empty()) {
            pieces.push_back({text, false});
        }
    }
    void AddRtf(const std::u16string& text) { pieces.push_back({text, true}); }
    bool HasRtf() const;
    // The plain text, or the RTF body when HasRtf.
    std::u16string Joined() const;
};

}  // namespace palvex::detail

// One field of a number: the field's whole number (or the number itself in
// the last field), its fraction, symbol and, in the last field, the suffix.
// `remainder` is in displayed units before and after.
PALVEX_API void FormatValueField(double& remainder, double factor, const RkWChar* symbol, bool lastField,
                                 bool showZeroFields, const palvex::detail::ValueFieldSettings& settings,
                                 palvex::detail::ValueTextPieces& text);

// The text of one number of a dimension: a value (tolerance 0) or a
// tolerance deviation (tolerance 1) in the value part's formats. 0 with a
// text; 1 for a fixed-text value whose text is empty (out empty); -1
// without a usable value format, `out` then the number printed with the
// parameter's default width and precision. `factor` turns a displayed
// number back into model units.
PALVEX_API std::int32_t FormatDimensionValue(double value, const RkgCountedPtr<RkDimValue>& part, std::uint32_t mode,
                                             std::uint8_t tolerance, RkStringWithFont& out, double& factor,
                                             const RkMarkupTessParam& param);

// Both tolerance texts of a value: -1 without a usable tolerance format or
// value format (texts empty), 1 for limits, else 0. The brackets are written
// only by the stacked kinds and the stacked texts; the deviations come back
// in display units (radians for angle formats).
PALVEX_API std::int32_t FormatDimensionTolerance(const RkMarkupTessParam& param, double value,
                                                 const RkgCountedPtr<RkDimValue>& part, RkStringWithFont& upper,
                                                 RkStringWithFont& lower, std::uint16_t& opening,
                                                 std::uint16_t& closing, double& upperDeviation,
                                                 double& lowerDeviation, double& heightRatio);

// Puts a plain text before a value text: at the start of the body of an RTF
// value (escaped), else in front of the plain text.
PALVEX_API void PrependToValueText(const std::u16string& leading, RkStringWithFont& text,
                                   const RkMarkupTessParam& param);
