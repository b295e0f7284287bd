#pragma once
// How a dimension value becomes text: the value format (unit, up to three
// unit levels, separators, zeros, fractions) and the tolerance formats (one
// set of tolerance settings, or two formats combined). Callers fill them
// field by field or by name from the two catalogues.
// Members on other floors (see docs/layout.md): RkCombinateToleranceFormat in serialization/markup; RkDimValueFormat
//   in serialization/markup; RkSimpleToleranceFormat in serialization/markup; RkToleranceFormat in
//   serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Several fields hold character codes that the value text layout maps to
// characters: 1 "/", 2 ":", 3 "(", 4 ")", 5 '"', 6 ",", 7 "<", 8 ">", 9 "X",
// 10 "*", 11 ".", 12 ";", 13 "+", 14 "[", 15 "]", 16 "-", 17 "_", 18 space;
// any other code none.

// Answers the root's identity (1000040).
class PALVEX_API RkDimValueFormat : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kLevelCount = 3;

    // Every number 0, every text null, the name empty.
    RkDimValueFormat() noexcept = default;
    // The name shared, every number copied, every symbol a private copy.
    RkDimValueFormat(const RkDimValueFormat& other);
    RkDimValueFormat& operator=(const RkDimValueFormat&) = delete;
    ~RkDimValueFormat() override;

    // Every field in declaration order. The name is shared; each symbol
    // replaces the old one by a private copy, or by null.
    void SetValues(const RkString& newName, std::int32_t newValueKind, std::int32_t newUnitCode, double newValueFactor,
                   std::int32_t newZeroLevelMode, std::int32_t newLeadingZeroMode, std::int32_t newDigitGrouping,
                   std::int32_t newGroupSeparator, double levelFactor1, double levelFactor2, double levelFactor3,
                   double furtherFactor1, double furtherFactor2, double furtherFactor3, const RkWChar* levelSymbol1,
                   const RkWChar* levelSymbol2, const RkWChar* levelSymbol3, double levelValueA1, double levelValueA2,
                   double levelValueA3, double levelValueB1, double levelValueB2, double levelValueB3,
                   double newFurtherValue, std::int32_t newTrailingZeroMode, std::int32_t newDecimalSeparator,
                   std::int32_t newFractionStyle, std::int32_t newOption28, double newOption29,
                   std::int32_t newZeroValueDecimals, double newOption31, std::int32_t newLevelCount,
                   double newOption33);

    // Own format, no type id: SerializeFormatData; 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // Every field in declaration order, the same at every version; 1.
    std::uint32_t SerializeFormatData(RkSerialization& stream) const;
    // The same fields into a format fresh from the default constructor. 1,
    // or 0 with the input's status set and the fields read so far kept.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the format in the write context's value-format table.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    RkString name;
    // 1 length, 2 angle; a negative kind switches the format off.
    std::int32_t valueKind = 0;
    // 1 mm, 2 inch, 3 radian, 4 degree, 5 grad, 0 none, -1 the layout's.
    std::int32_t unitCode = 0;
    double valueFactor = 0.0;
    // 2 zero levels written (none after a zero rest), 1 not written.
    std::int32_t zeroLevelMode = 0;
    // 2 keeps the zero before the separator, 1 removes it.
    std::int32_t leadingZeroMode = 0;
    // 2 groups the integer digits by three.
    std::int32_t digitGrouping = 0;
    std::int32_t groupSeparator = 0;
    // Levels 1 to 3: one unit of the level in shown units.
    double levelFactors[kLevelCount] = {};
    double furtherFactors[kLevelCount] = {};
    // Owned (new[]) or null: the text after each level's number.
    RkWChar* levelSymbols[kLevelCount] = {};
    double levelValuesA[kLevelCount] = {};
    double levelValuesB[kLevelCount] = {};
    double furtherValue = 0.0;
    // 1 removes trailing zeros (and then a trailing separator), 2 keeps them.
    std::int32_t trailingZeroMode = 0;
    std::int32_t decimalSeparator = 0;
    // 1 inline "n/d", else a stacked rich-text fraction.
    std::int32_t fractionStyle = 0;
    std::int32_t option28 = 0;
    double option29 = 0.0;
    // 2: a zero level keeps one decimal when trailing zeros go.
    std::int32_t zeroValueDecimals = 0;
    double option31 = 0.0;
    std::int32_t levelCount = 0;
    double option33 = 0.0;
};

class PALVEX_API RkToleranceFormat : public RkMemoryManageableObject {
public:
    RkToleranceFormat() noexcept = default;
    RkToleranceFormat(const RkToleranceFormat& other) = default;
    RkToleranceFormat& operator=(const RkToleranceFormat&) = delete;
    ~RkToleranceFormat() override;

    // 1000637, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Own format. The abstract format has no record of its own: it travels
    // as a simple format with its name and kind and default settings, so
    // that a table holding one stays readable. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // From 5357 the name and the kind; below it nothing. 1.
    std::uint32_t SerializeFormatData(RkSerialization& stream) const;
    // No record reads as the abstract format: status 1, 0.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    RkString name;
    // Negative: not displayed.
    std::int32_t kind = 0;
};

class PALVEX_API RkSimpleToleranceFormat : public RkToleranceFormat {
public:
    RkSimpleToleranceFormat() noexcept = default;
    RkSimpleToleranceFormat(const RkSimpleToleranceFormat& other) = default;
    ~RkSimpleToleranceFormat() override;

    // 1000638, then the tolerance format's ids.
    RKG_KIND(RkToleranceFormat);

    // Own format: from 5357 type id 1000638; then at every version the name,
    // the kind and SerializeFormatData. 1.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    // The settings after the name and kind, in declaration order; 1.
    std::uint32_t SerializeFormatData(RkSerialization& stream) const;
    // Name, kind and settings (the type id was read by the creating reader).
    // 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Registers the format in the write context's tolerance-format table.
    void PrepareSerialize(RkSerializationWriteContext& context) const override;

    // The name (shared) and kind, then every field in declaration order.
    void SetValues(const RkString& newName, std::int32_t newKind, std::int32_t newOpeningCharacter,
                   std::int32_t newClosingCharacter, double newToleranceFactor, std::int32_t newFirstPartOpening,
                   std::int32_t newPartSeparator, std::int32_t newSecondPartClosing, std::int32_t newValueMode,
                   std::int32_t newOption8, std::int32_t newOption9, std::int32_t newOption10, double toleranceValue1,
                   double toleranceValue2, double toleranceValue3, double toleranceValue4, std::int32_t newZeroSumMode,
                   std::int32_t newOption16, double newSizeRatio);

    // Character codes around the tolerance (kinds 2, 4 and 7).
    std::int32_t openingCharacter = 0;
    std::int32_t closingCharacter = 0;
    double toleranceFactor = 0.0;
    // Character codes of a two-part tolerance (kinds 1, 3 and 6); the
    // separator only between two non-empty parts.
    std::int32_t firstPartOpening = 0;
    std::int32_t partSeparator = 0;
    std::int32_t secondPartClosing = 0;
    // Trailing zeros of the values: 1 removed, 0 kept (a zero value follows
    // the value format), 2 as the value format says.
    std::int32_t valueMode = 0;
    std::int32_t option8 = 0;
    std::int32_t option9 = 0;
    std::int32_t option10 = 0;
    double toleranceValues[4] = {};
    // 1: deviations that add up to zero are written as one value.
    std::int32_t zeroSumMode = 0;
    std::int32_t option16 = 0;
    double sizeRatio = 0.0;
};

class PALVEX_API RkCombinateToleranceFormat : public RkToleranceFormat {
public:
    RkCombinateToleranceFormat() noexcept = default;
    // Both components shared.
    RkCombinateToleranceFormat(const RkCombinateToleranceFormat& other) = default;
    ~RkCombinateToleranceFormat() override;

    // 1000639, then the tolerance format's ids.
    RKG_KIND(RkToleranceFormat);

    // Own format from 5357: type id 1000639, name, kind, then
    // SerializeFormatData. Below 5357, where no combined record exists, the
    // first component's record (else the second's; with neither an empty
    // simple format, so that a table keeps its count and order). 1.
    std::uint32_t Serialize(RkSerialization& stream) const override;
    // Each component behind its presence flag (its record with type id),
    // then the ten numbers; 1.
    std::uint32_t SerializeFormatData(RkSerialization& stream) const;
    // Name, kind, the components through ReadToleranceFormat and the
    // numbers. 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Registers the format, then its first and second components, in the
    // tolerance-format table: the combined format gets the lower index.
    void PrepareSerialize(RkSerializationWriteContext& context) const override;

    RkgCountedPtr<RkToleranceFormat> firstComponent;
    RkgCountedPtr<RkToleranceFormat> secondComponent;
    // Stored, copied and written; the layout reads only the components.
    double firstValues[2] = {};
    std::int32_t firstCodes[3] = {};
    double secondValues[2] = {};
    std::int32_t secondCodes[3] = {};
};

// The value format of the catalogue entry named exactly `name` (case
// sensitive, whole text) with the catalogue name: 0. Any other name, null
// included: 1, the format unchanged.
PALVEX_API std::uint32_t SetNamedDimValueFormat(RkDimValueFormat& format, const RkString& name);
// The same over the tolerance catalogue.
PALVEX_API std::uint32_t SetNamedToleranceFormat(RkSimpleToleranceFormat& format, const RkString& name);

namespace palvex::detail {

// The format whose settings a value's tolerance text is made with: a simple
// format of kind 0 or above itself; of a combined format its second
// component, else its first, when that is such a simple format; null in
// every other case (no tolerance text).
PALVEX_API const RkSimpleToleranceFormat* DisplayedToleranceFormat(const RkToleranceFormat* format);


}  // namespace palvex::detail
