/*
 * Fills value and tolerance formats, either field by field or from two built-in catalogues
 * searched by name, and picks the simple tolerance format to display. A catalogue lookup finds the
 * entry and passes its columns, plus constants for the fields not listed, to the format's
 * SetValues. SetValues takes long runs of same-typed arguments by position, so the order of
 * catalogue columns, call arguments and parameters must be kept in step by hand. Value formats own
 * their level symbols as heap arrays, which is why copying, setting and destroying them need
 * explicit care.
 */
#include "markup/dimension/RkDimensionFormats.h"

#include <new>
#include <string>

#include "markup/RkMarkupWideCopy.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// These ids serve twice: the kind definitions below register them, and DisplayedToleranceFormat
// tests them before it downcasts. An id moved to another class would make those casts wrong.
constexpr std::uint32_t kToleranceFormatType = 1000637;
constexpr std::uint32_t kSimpleToleranceFormatType = 1000638;
constexpr std::uint32_t kCombinateToleranceFormatType = 1000639;

// A name without text matches no entry, and Compare is not called on it.
bool IsCatalogueName(const RkString& name, const char16_t* entry) noexcept {
    return name.GetText() != nullptr && name.Compare(entry) == 0;
}

constexpr const RkWChar* kDoubleQuote = u"\"";
constexpr const RkWChar* kApostrophe = u"'";
constexpr const RkWChar* kDegree = u"\u00B0";
constexpr const RkWChar* kSpace = u" ";

// The columns of the value format catalogue; the fields it does not list
// are the same in every entry.
struct ValueFormatEntry {
    // Written to the format as its name, so a format set from the catalogue carries the entry's
    // own string and not the caller's.
    const char16_t* name;
    // In the table, kind 1 goes with units 1 and 2, and kind 2 with units 3 and 4.
    std::int32_t kind;
    std::int32_t unit;
    std::int32_t zeroLevelMode;
    std::int32_t leadingZeroMode;
    // Size of each level, smallest level first: an entry in degrees, minutes and seconds has
    // 1/3600, 1/60 and 1, and one in feet and inches has 1 and 12. Levels from `levelCount` on
    // hold 0.
    double factors[3];
    // The mark of each level, in the same order as `factors`: double quote, apostrophe, degree
    // sign. A level without a mark has a space, not null.
    const RkWChar* symbols[3];
    // 1.0 for each level in use and 0.0 for the rest.
    double valuesA[3];
    double valuesB[3];
    std::int32_t trailingZeroMode;
    std::int32_t decimalSeparator;
    std::int32_t fractionStyle;
    std::int32_t zeroValueDecimals;
    // How many leading elements of the level arrays are in use, 1 to 3. When adding an entry, keep
    // it in line with the nonzero factors.
    std::int32_t levelCount;
};

// Searched from the top, and the first match wins, so names must be unique. A comma or a full stop
// inside a name is part of it: "NUM,DIMM" and "NUM.DIMM" are separate entries that differ in
// `decimalSeparator`.
constexpr ValueFormatEntry kValueFormats[] = {
    {u"NUM.ADMS", 2, 4, 2, 2, {1.0 / 3600.0, 1.0 / 60.0, 1.0}, {kDoubleQuote, kApostrophe, kDegree}, {1.0, 1.0, 1.0}, {0.2, 0.2, 0.2}, 1, 11, 2, 1, 3},
    {u"NUM.DIMM", 1, 1, 1, 2, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 1},
    {u"NUM,DIMM", 1, 1, 1, 2, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 6, 2, 1, 1},
    {u"NUM.DINC", 1, 2, 1, 1, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2, 11, 2, 2, 1},
    {u"NUM.DIMP", 1, 2, 1, 2, {1.0, 12.0, 0.0}, {kDoubleQuote, kApostrophe, kSpace}, {1.0, 1.0, 0.0}, {0.2, 0.2, 0.0}, 1, 11, 2, 2, 2},
    {u"ANS.DIMM", 1, 1, 1, 2, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 2, 11, 2, 2, 1},
    {u"DISTMM", 1, 1, 2, 2, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 1},
    {u"DISTINC", 1, 2, 1, 2, {1.0, 0.0, 0.0}, {kDoubleQuote, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 1},
    {u"FEET-INC", 1, 2, 1, 1, {1.0, 12.0, 0.0}, {kDoubleQuote, kApostrophe, kSpace}, {1.0, 1.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 1, 1, 2},
    {u"NUM,ADMS", 2, 4, 1, 2, {1.0 / 3600.0, 1.0 / 60.0, 1.0}, {kDoubleQuote, kApostrophe, kDegree}, {1.0, 1.0, 1.0}, {0.2, 0.2, 0.2}, 1, 6, 2, 1, 3},
    {u"INC.ADMS", 2, 4, 1, 1, {1.0 / 3600.0, 1.0 / 60.0, 1.0}, {kDoubleQuote, kApostrophe, kDegree}, {1.0, 1.0, 1.0}, {0.2, 0.2, 0.2}, 2, 11, 2, 2, 3},
    {u"NUM.ARAD", 2, 3, 2, 2, {1.0, 0.0, 0.0}, {kSpace, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 1},
    {u"ANGLEDEC", 2, 4, 2, 2, {1.0, 0.0, 0.0}, {kDegree, kSpace, kSpace}, {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 1},
    {u"ANGLEDMS", 2, 4, 2, 2, {1.0 / 3600.0, 1.0 / 60.0, 1.0}, {kDoubleQuote, kApostrophe, kDegree}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, 1, 11, 2, 1, 3},};

// One row of the tolerance catalogue. Unlike the value catalogue it lists every argument of
// RkSimpleToleranceFormat::SetValues, so the lookup adds no constants of its own.
struct ToleranceFormatEntry {
    const char16_t* name;
    std::int32_t kind;
    // Opening and closing character codes, in that order; both are 0 in entries that set none.
    std::int32_t enclosing[2];
    double factor;
    // First part opening, separator between the parts, second part closing. TOL_ALP2 alone sets
    // one of them, the separator.
    std::int32_t twoPart[3];
    std::int32_t valueMode;
    // Become option8, option9 and option10. In the table the last two move together: 8 with 2, or
    // 9 with 3.
    std::int32_t options[3];
    double values[4];
    // 0 for kinds 5, 6 and 7 in the table, and so is `option16`; the other kinds have nonzero
    // values in both.
    std::int32_t zeroSumMode;
    std::int32_t option16;
    double sizeRatio;
};

// 0.285714 and 0.214286 are the catalogue's own decimals, not 2/7 and 3/14.
constexpr ToleranceFormatEntry kToleranceFormats[] = {
    {u"TOL_NUM2", 2, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 1, 2, 0.7},
    {u"ANS_NUM2", 2, {0, 0}, 1.0, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 1, 2, 1.0},
    {u"DIN_NUM2", 2, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 1, 3, 0.7},
    {u"SGL_NUM2", 2, {3, 4}, 2.0, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 1, 2, 0.7},
    {u"INC_NUM2", 2, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 1, 1, 1.0},
    {u"TOL_RES2", 4, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 9, 3}, {0.0, 0.6, 0.0, 0.0}, 1, 2, 1.0},
    {u"TOL_ALP1", 5, {0, 0}, 1.0, {0, 0, 0}, 0, {0, 9, 3}, {0.0, 0.0, 0.6, 0.0}, 0, 0, 1.0},
    {u"TOL_ALP2", 6, {0, 0}, 1.0, {0, 1, 0}, 0, {0, 9, 3}, {0.6, 0.0, 0.6, 0.0}, 0, 0, 1.0},
    {u"TOL_ALP3", 7, {0, 0}, 1.0, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.6, 0.6, 0.0}, 0, 0, 0.7},
    {u"TOL_0.7", 2, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 9, 3}, {0.0, 0.25, 0.5, 0.0}, 1, 3, 0.715},
    {u"TOL_1.0", 2, {0, 0}, 1.0, {0, 0, 0}, 2, {1, 9, 3}, {0.0, 0.5, 0.5, 0.0}, 1, 2, 1.0},
    {u"ISONUM", 2, {3, 4}, 2.5, {0, 0, 0}, 0, {1, 9, 3}, {0.0, 0.5, -0.5, 0.0}, 2, 2, 1.0},
    {u"ISOALPH1", 5, {0, 0}, 1.0, {0, 0, 0}, 0, {0, 9, 3}, {0.0, 0.5, 0.5, 0.0}, 0, 0, 1.0},
    {u"ISOALPH2", 7, {0, 0}, 1.0, {0, 0, 0}, 0, {1, 9, 3}, {0.0, 0.25, 0.5, 0.0}, 0, 0, 0.715},
    {u"CPL_FLA1", 5, {0, 0}, 25.4, {0, 0, 0}, 0, {0, 9, 3}, {0.0, 0.0, 0.285714, 0.0}, 0, 0, 1.0},
    {u"CPL_FLA3", 7, {0, 0}, 1.0, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.5, 0.285714, 0.0}, 0, 0, 1.0},
    {u"CPL_50A1", 5, {0, 0}, 25.4, {0, 0, 0}, 0, {0, 9, 3}, {0.0, 0.0, 0.214286, 0.25}, 0, 0, 0.5},
    {u"CPL_50A3", 7, {0, 0}, 1.0, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.25, 0.214286, 0.0}, 0, 0, 0.5},
    {u"CPL_75A1", 5, {0, 0}, 25.4, {0, 0, 0}, 0, {0, 9, 3}, {0.0, 0.0, 0.25, 0.125}, 0, 0, 0.75},
    {u"CPL_75A3", 7, {0, 0}, 25.4, {0, 0, 0}, 0, {1, 8, 2}, {0.0, 0.375, 0.25, 0.0}, 0, 0, 0.75},};

}  // namespace

// Value format.

RkDimValueFormat::RkDimValueFormat(const RkDimValueFormat& other)
    : RkMemoryManageableObject(other),
      name(other.name),
      valueKind(other.valueKind),
      unitCode(other.unitCode),
      valueFactor(other.valueFactor),
      zeroLevelMode(other.zeroLevelMode),
      leadingZeroMode(other.leadingZeroMode),
      digitGrouping(other.digitGrouping),
      groupSeparator(other.groupSeparator),
      furtherValue(other.furtherValue),
      trailingZeroMode(other.trailingZeroMode),
      decimalSeparator(other.decimalSeparator),
      fractionStyle(other.fractionStyle),
      option28(other.option28),
      option29(other.option29),
      zeroValueDecimals(other.zeroValueDecimals),
      option31(other.option31),
      levelCount(other.levelCount),
      option33(other.option33) {
    // Plain numbers, copied before the symbols because nothing here can throw.
    for (std::uint32_t i = 0; i < kLevelCount; ++i) {
        levelFactors[i] = other.levelFactors[i];
        furtherFactors[i] = other.furtherFactors[i];
        levelValuesA[i] = other.levelValuesA[i];
        levelValuesB[i] = other.levelValuesB[i];
    }
    // Each symbol gets an array of its own. Copying the pointers would make two destructors delete
    // the same array.
    try {
        for (std::uint32_t i = 0; i < kLevelCount; ++i) {
            levelSymbols[i] = palvex::detail::CopyMarkupWideText(other.levelSymbols[i]);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the symbols
        // copied so far are freed here. Those not reached must be null for this loop to be
        // correct.
        for (RkWChar*& symbol : levelSymbols) {
            delete[] symbol;
            symbol = nullptr;
        }
        throw;
    }
}

RkDimValueFormat::~RkDimValueFormat() {
    // Deleting a null symbol is harmless, so unset levels need no test.
    for (RkWChar* symbol : levelSymbols) {
        delete[] symbol;
    }
}

void RkDimValueFormat::SetValues(const RkString& newName, std::int32_t newValueKind, std::int32_t newUnitCode,
                                 double newValueFactor, std::int32_t newZeroLevelMode, std::int32_t newLeadingZeroMode,
                                 std::int32_t newDigitGrouping, std::int32_t newGroupSeparator, double levelFactor1,
                                 double levelFactor2, double levelFactor3, double furtherFactor1, double furtherFactor2,
                                 double furtherFactor3, const RkWChar* levelSymbol1, const RkWChar* levelSymbol2,
                                 const RkWChar* levelSymbol3, double levelValueA1, double levelValueA2,
                                 double levelValueA3, double levelValueB1, double levelValueB2, double levelValueB3,
                                 double newFurtherValue, std::int32_t newTrailingZeroMode,
                                 std::int32_t newDecimalSeparator, std::int32_t newFractionStyle,
                                 std::int32_t newOption28, double newOption29, std::int32_t newZeroValueDecimals,
                                 double newOption31, std::int32_t newLevelCount, double newOption33) {
    // The copies come first: a symbol given may be one of the old ones, and
    // a failed copy leaves the format as it was.
    RkWChar* symbols[kLevelCount] = {};
    // If the third copy throws, the first two are already in `symbols` and the handler frees them.
    // The array starts out null, so it can delete all three without knowing how far the copying
    // got.
    try {
        symbols[0] = palvex::detail::CopyMarkupWideText(levelSymbol1);
        symbols[1] = palvex::detail::CopyMarkupWideText(levelSymbol2);
        symbols[2] = palvex::detail::CopyMarkupWideText(levelSymbol3);
    } catch (...) {
        for (RkWChar* symbol : symbols) {
            delete[] symbol;
        }
        throw;
    }
    // From here the format owns the new arrays. Pointers to the old symbols, including any passed
    // in as arguments, are dead after this loop and must not be read below it.
    for (std::uint32_t i = 0; i < kLevelCount; ++i) {
        delete[] levelSymbols[i];
        levelSymbols[i] = symbols[i];
    }
    name = newName;
    valueKind = newValueKind;
    unitCode = newUnitCode;
    valueFactor = newValueFactor;
    zeroLevelMode = newZeroLevelMode;
    leadingZeroMode = newLeadingZeroMode;
    digitGrouping = newDigitGrouping;
    groupSeparator = newGroupSeparator;
    // The three-element groups arrive as separate arguments and are stored by level, so index 0 is
    // the smallest level for catalogue entries.
    levelFactors[0] = levelFactor1;
    levelFactors[1] = levelFactor2;
    levelFactors[2] = levelFactor3;
    furtherFactors[0] = furtherFactor1;
    furtherFactors[1] = furtherFactor2;
    furtherFactors[2] = furtherFactor3;
    levelValuesA[0] = levelValueA1;
    levelValuesA[1] = levelValueA2;
    levelValuesA[2] = levelValueA3;
    levelValuesB[0] = levelValueB1;
    levelValuesB[1] = levelValueB2;
    levelValuesB[2] = levelValueB3;
    furtherValue = newFurtherValue;
    trailingZeroMode = newTrailingZeroMode;
    decimalSeparator = newDecimalSeparator;
    fractionStyle = newFractionStyle;
    option28 = newOption28;
    option29 = newOption29;
    zeroValueDecimals = newZeroValueDecimals;
    option31 = newOption31;
    levelCount = newLevelCount;
    option33 = newOption33;
}

// Tolerance formats.

RkToleranceFormat::~RkToleranceFormat() = default;

RKG_DEFINE_KIND(RkToleranceFormat, kToleranceFormatType)

RkSimpleToleranceFormat::~RkSimpleToleranceFormat() = default;

RKG_DEFINE_KIND(RkSimpleToleranceFormat, kSimpleToleranceFormatType)

void RkSimpleToleranceFormat::SetValues(const RkString& newName, std::int32_t newKind,
                                        std::int32_t newOpeningCharacter, std::int32_t newClosingCharacter,
                                        double newToleranceFactor, std::int32_t newFirstPartOpening,
                                        std::int32_t newPartSeparator, std::int32_t newSecondPartClosing,
                                        std::int32_t newValueMode, std::int32_t newOption8, std::int32_t newOption9,
                                        std::int32_t newOption10, double toleranceValue1, double toleranceValue2,
                                        double toleranceValue3, double toleranceValue4, std::int32_t newZeroSumMode,
                                        std::int32_t newOption16, double newSizeRatio) {
    // Plain assignments without range checks: codes and factors are stored as given. A negative
    // `newKind` is accepted too, and DisplayedToleranceFormat then treats the format as one not to
    // be shown.
    name = newName;
    kind = newKind;
    openingCharacter = newOpeningCharacter;
    closingCharacter = newClosingCharacter;
    toleranceFactor = newToleranceFactor;
    firstPartOpening = newFirstPartOpening;
    partSeparator = newPartSeparator;
    secondPartClosing = newSecondPartClosing;
    valueMode = newValueMode;
    option8 = newOption8;
    option9 = newOption9;
    option10 = newOption10;
    // Four separate arguments become one array in the same order; for catalogue entries they are
    // `values[0]` to `values[3]`.
    toleranceValues[0] = toleranceValue1;
    toleranceValues[1] = toleranceValue2;
    toleranceValues[2] = toleranceValue3;
    toleranceValues[3] = toleranceValue4;
    zeroSumMode = newZeroSumMode;
    option16 = newOption16;
    sizeRatio = newSizeRatio;
}

RkCombinateToleranceFormat::~RkCombinateToleranceFormat() = default;

RKG_DEFINE_KIND(RkCombinateToleranceFormat, kCombinateToleranceFormatType)

// Catalogues.

std::uint32_t SetNamedDimValueFormat(RkDimValueFormat& format, const RkString& name) {
    // Answers 0 when the name was found and 1 when not. The format is touched only on a match, so
    // a caller may set defaults first and ignore an unknown name.
    for (const ValueFormatEntry& e : kValueFormats) {
        if (!IsCatalogueName(name, e.name)) {
            continue;
        }
        // The literals are the fields that are equal in all entries: value factor 1.0, grouping 1
        // with separator 0, further factors and further value 0.0, then option28 2, option29 0.5,
        // option31 1.0 and option33 0.5. They overwrite whatever the format held before. A new
        // entry that needs another value here needs a new column.
        format.SetValues(RkString(e.name), e.kind, e.unit, 1.0, e.zeroLevelMode, e.leadingZeroMode, 1, 0,
                         e.factors[0], e.factors[1], e.factors[2], 0.0, 0.0, 0.0, e.symbols[0], e.symbols[1],
                         e.symbols[2], e.valuesA[0], e.valuesA[1], e.valuesA[2], e.valuesB[0], e.valuesB[1],
                         e.valuesB[2], 0.0, e.trailingZeroMode, e.decimalSeparator, e.fractionStyle, 2, 0.5,
                         e.zeroValueDecimals, 1.0, e.levelCount, 0.5);
        return 0;
    }
    return 1;
}

std::uint32_t SetNamedToleranceFormat(RkSimpleToleranceFormat& format, const RkString& name) {
    // Same contract as the value lookup: 0 on a match, 1 with the format unchanged otherwise.
    for (const ToleranceFormatEntry& e : kToleranceFormats) {
        if (!IsCatalogueName(name, e.name)) {
            continue;
        }
        // The grouped columns are spread out in parameter order. For ISONUM the call starts with
        // kind 2, opening 3, closing 4 and factor 2.5.
        format.SetValues(RkString(e.name), e.kind, e.enclosing[0], e.enclosing[1], e.factor, e.twoPart[0],
                         e.twoPart[1], e.twoPart[2], e.valueMode, e.options[0], e.options[1], e.options[2],
                         e.values[0], e.values[1], e.values[2], e.values[3], e.zeroSumMode, e.option16, e.sizeRatio);
        return 0;
    }
    return 1;
}

namespace palvex::detail {

// Answers the simple format to draw with, or null when there is none. The pointer is borrowed from
// `format` or from one of its components and adds no reference, so the caller must keep `format`
// alive while using it.
const RkSimpleToleranceFormat* DisplayedToleranceFormat(const RkToleranceFormat* format) {
    // Decides whether one candidate can be shown. It accepts null, so empty components of a
    // combined format need no test of their own. The type test comes before the cast and is what
    // makes the cast valid.
    const auto shown = [](const RkToleranceFormat* candidate) -> const RkSimpleToleranceFormat* {
        if (candidate == nullptr || !candidate->IsOfType(kSimpleToleranceFormatType) || candidate->kind < 0) {
            return nullptr;
        }
        return static_cast<const RkSimpleToleranceFormat*>(candidate);
    };
    if (format == nullptr) {
        return nullptr;
    }
    // A combined format has no values of its own to show here, so its components are tried. They
    // go straight to `shown` and are not unfolded again.
    if (format->IsOfType(kCombinateToleranceFormatType)) {
        const auto* const combined = static_cast<const RkCombinateToleranceFormat*>(format);
        // The second component has priority. With kind 2 in both, the second is answered; with
        // kind -1 in the second and 2 in the first, the first is.
        if (const RkSimpleToleranceFormat* const second = shown(combined->secondComponent.GetPointer())) {
            return second;
        }
        // Null when neither component qualifies.
        return shown(combined->firstComponent.GetPointer());
    }
    return shown(format);
}

}  // namespace palvex::detail
