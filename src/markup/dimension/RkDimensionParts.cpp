/*
 * Copies, compares and sets the parts of a dimension: value, extension lines, funnel, line symbols
 * and dimension line. Copying splits the state in two: optional records and the funnel are
 * duplicated for the new owner, while line symbols, formats and the extra reference stay shared
 * through counted pointers. Equality follows that split, comparing owned records by content and a
 * dimension line's shared objects by identity. The line mode set with the line parameters also
 * decides whether a stored second direction can be read back.
 */
#include "markup/dimension/RkDimensionParts.h"

#include "markup/kinds/RkMarkupKindCopies.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Each id is handed to the kind definition of one class below, so the five must stay distinct for
// the classes to be told apart.
constexpr std::uint32_t kDimValueType = 1000632;
constexpr std::uint32_t kDimFunnelType = 1000633;
constexpr std::uint32_t kDimExtentionLineType = 1000634;
constexpr std::uint32_t kDimLineSymbolType = 1000635;
constexpr std::uint32_t kDimLineType = 1000636;

// A new record of the owner's own, or none.
template <class Record>
std::unique_ptr<Record> CopyRecord(const std::unique_ptr<Record>& source) {
    // An absent record stays absent. The deep copy is needed because a unique_ptr has one owner,
    // and a later change in one object must not show in the other.
    return source ? std::make_unique<Record>(*source) : nullptr;
}

bool SameSecondDirection(const RkDimLineSecondDirection* a, const RkDimLineSecondDirection* b) noexcept {
    // With at least one side null the pointer comparison settles it: null and null gives true,
    // null and a record gives false. Past this point both can be dereferenced.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    // Exact comparison without tolerance: angles 30.0 and 30.0000001 differ, and a NaN makes a
    // record unequal even to itself.
    return a->directionKind == b->directionKind && a->directionAngle == b->directionAngle &&
           a->directionValue == b->directionValue;
}

bool SameForeshortening(const RkDimLineForeshortening* a, const RkDimLineForeshortening* b) noexcept {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->firstFlag == b->firstFlag && a->secondFlag == b->secondFlag && a->value == b->value &&
           a->floatValue == b->floatValue && a->shortValue == b->shortValue;
}

}  // namespace

// Funnel.

RkDimFunnel::~RkDimFunnel() = default;

RKG_DEFINE_KIND(RkDimFunnel, kDimFunnelType)

bool RkDimFunnel::operator==(const RkDimFunnel& other) const noexcept {
    // The flag is compared as a stored byte, so 1 and 2 differ although both are non-zero. The
    // constructor taking a bool stores 0 or 1.
    return funnelMode == other.funnelMode && funnelFlag == other.funnelFlag && firstValue == other.firstValue &&
           secondValue == other.secondValue && thirdValue == other.thirdValue;
}

// Extension line setting.

bool DimExtentionLineSetting::operator==(const DimExtentionLineSetting& other) const noexcept {
    return shown == other.shown && firstLength == other.firstLength && secondLength == other.secondLength;
}

// Extension line.

RkDimExtentionLine::RkDimExtentionLine(const RkDimExtentionLine& other)
    : RkMemoryManageableObject(other),
      extentionLine1(other.extentionLine1),
      extentionLine2(other.extentionLine2),
      lineValue(other.lineValue),
      lineStyle(other.lineStyle),
      lineFactor(other.lineFactor) {
    // The member list leaves the funnel empty, so a source without one yields a copy without one.
    // Otherwise the funnel is duplicated, which keeps a change to one line's funnel out of the
    // other line.
    if (const RkDimFunnel* const source = other.funnel.Get()) {
        RkDimFunnel* const copy = new RkDimFunnel(*source);
        if (copy == nullptr) {
            RaiseStrongAssert();
        }
        funnel = copy;
    }
}

RkDimExtentionLine::~RkDimExtentionLine() = default;

RKG_DEFINE_KIND(RkDimExtentionLine, kDimExtentionLineType)

RkDimExtentionLine* RkDimExtentionLine::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

bool RkDimExtentionLine::operator==(const RkDimExtentionLine& other) const noexcept {
    const RkDimFunnel* const a = funnel.Get();
    const RkDimFunnel* const b = other.funnel.Get();
    // The first test rejects a funnel present on one side. After it, a non-null a implies a
    // non-null b, so both dereferences are valid; two absent funnels pass.
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && !(*a == *b))) {
        return false;
    }
    return extentionLine1 == other.extentionLine1 && extentionLine2 == other.extentionLine2 &&
           lineValue == other.lineValue && lineStyle == other.lineStyle && lineFactor == other.lineFactor;
}

void RkDimExtentionLine::SetExtentionLine1(bool shown, double firstLength, double secondLength) noexcept {
    // The flag is reduced to 0 or 1 because equality compares the raw byte. The constructor takes
    // the first length before the second, the reverse of the field order, so a positional fill of
    // the fields would swap overshoot and gap.
    extentionLine1 = DimExtentionLineSetting(shown ? 1 : 0, firstLength, secondLength);
}

void RkDimExtentionLine::GetExtentionLine1(bool& shown, double& firstLength, double& secondLength) const noexcept {
    // Any non-zero byte counts as shown, including values that did not come through the setter.
    shown = extentionLine1.shown != 0;
    firstLength = extentionLine1.firstLength;
    secondLength = extentionLine1.secondLength;
}

void RkDimExtentionLine::SetExtentionLine2(bool shown, double firstLength, double secondLength) noexcept {
    extentionLine2 = DimExtentionLineSetting(shown ? 1 : 0, firstLength, secondLength);
}

void RkDimExtentionLine::GetExtentionLine2(bool& shown, double& firstLength, double& secondLength) const noexcept {
    shown = extentionLine2.shown != 0;
    firstLength = extentionLine2.firstLength;
    secondLength = extentionLine2.secondLength;
}

void RkDimExtentionLine::SetLineParameters(double value, std::uint16_t style, float factor) noexcept {
    lineValue = value;
    lineStyle = style;
    lineFactor = factor;
}

void RkDimExtentionLine::GetLineParameters(double& value, std::uint16_t& style, float& factor) const noexcept {
    value = lineValue;
    style = lineStyle;
    factor = lineFactor;
}

// Line symbol.

RkDimLineSymbol::~RkDimLineSymbol() = default;

RKG_DEFINE_KIND(RkDimLineSymbol, kDimLineSymbolType)

bool RkDimLineSymbol::operator==(const RkDimLineSymbol& other) const noexcept {
    // Compares content, unlike a dimension line, which compares its symbols by identity: two equal
    // but separate symbol objects still make their lines unequal.
    return symbolKind == other.symbolKind && colorIndex == other.colorIndex && symbolFactor == other.symbolFactor &&
           symbolSize == other.symbolSize && symbolAngle == other.symbolAngle;
}

void RkDimLineSymbol::SetSizeAndAngle(float size, float angle) noexcept {
    // A symbol can be shared, so the new size and angle show in every dimension line that holds
    // this object.
    symbolSize = size;
    symbolAngle = angle;
}

void RkDimLineSymbol::GetSizeAndAngle(float& size, float& angle) const noexcept {
    size = symbolSize;
    angle = symbolAngle;
}

// Dimension line.

RkDimLine::RkDimLine(const RkDimLine& other)
    : RkMemoryManageableObject(other),
      firstSymbol(other.firstSymbol),
      secondSymbol(other.secondSymbol),
      thirdSymbol(other.thirdSymbol),
      lineMode(other.lineMode),
      secondDirection(CopyRecord(other.secondDirection)),
      lineStyle(other.lineStyle),
      lineFactor(other.lineFactor),
      lineOption(other.lineOption),
      foreshortening(CopyRecord(other.foreshortening)),
      lineAngle(other.lineAngle),
      lineCountValue(other.lineCountValue),
      extraReference(other.extraReference) {}

RkDimLine::~RkDimLine() = default;

RKG_DEFINE_KIND(RkDimLine, kDimLineType)

RkDimLine* RkDimLine::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

bool RkDimLine::operator==(const RkDimLine& other) const noexcept {
    // Two lines must already point to the same symbol objects to be equal, so symbols have to be
    // resolved to their shared instances before lines are compared. The extra reference counts
    // too, although it is not written to files.
    return firstSymbol == other.firstSymbol && secondSymbol == other.secondSymbol &&
           thirdSymbol == other.thirdSymbol && lineStyle == other.lineStyle && lineFactor == other.lineFactor &&
           lineOption == other.lineOption && lineCountValue == other.lineCountValue && lineAngle == other.lineAngle &&
           lineMode == other.lineMode && SameSecondDirection(secondDirection.get(), other.secondDirection.get()) &&
           extraReference == other.extraReference &&
           SameForeshortening(foreshortening.get(), other.foreshortening.get());
}

void RkDimLine::SetLineParameters(std::uint16_t style, float factor, std::uint16_t option, std::uint32_t countValue,
                                  std::uint32_t mode, double angle) noexcept {
    lineStyle = style;
    lineFactor = factor;
    lineOption = option;
    lineCountValue = countValue;
    // Changing the mode keeps a stored second direction but can hide it: going from 1 to 2 makes
    // GetSecondDirection return false, and going back to 1 reveals the same values.
    lineMode = mode;
    lineAngle = angle;
}

void RkDimLine::GetLineParameters(std::uint16_t& style, float& factor, std::uint16_t& option,
                                  std::uint32_t& countValue, std::uint32_t& mode, double& angle) const noexcept {
    style = lineStyle;
    factor = lineFactor;
    option = lineOption;
    countValue = lineCountValue;
    mode = lineMode;
    angle = lineAngle;
}

void RkDimLine::SetSecondDirection(std::uint32_t kind, double angle, double value) {
    // The new record is complete before it replaces the old one, so a throwing allocation leaves
    // the previous direction in place. The line mode is not touched: in mode 0 the values are
    // stored but GetSecondDirection still returns false.
    auto record = std::make_unique<RkDimLineSecondDirection>();
    record->directionKind = kind;
    record->directionAngle = angle;
    record->directionValue = value;
    secondDirection = std::move(record);
}

bool RkDimLine::GetSecondDirection(std::uint32_t& kind, double& angle, double& value) const noexcept {
    // Callers must check the result before using the outputs, which keep their earlier contents on
    // false.
    if (!secondDirection || (lineMode != 1 && lineMode != 3)) {
        return false;
    }
    kind = secondDirection->directionKind;
    angle = secondDirection->directionAngle;
    value = secondDirection->directionValue;
    return true;
}

std::uint32_t RkDimLine::SetForeshortening(RkDimLineForeshortening* record) noexcept {
    // A held record is not replaced, so on 1 the caller must still dispose of the offered one. On
    // 0 the line will delete it, so it must come from new and have no other owner. A null offered
    // to an empty line also returns 0 and leaves it empty.
    if (foreshortening) {
        return 1;
    }
    foreshortening.reset(record);
    return 0;
}

// Value.

RkDimValue::RkDimValue() : valueText(RkString(u"Fake")) {}

// The formats remain the same objects as in the source, so editing a format field through the copy
// changes the source's display too. The tolerance precision is duplicated and can be changed
// independently. The four additional texts are listed singly because an array member cannot be
// initialised from another array.
RkDimValue::RkDimValue(const RkDimValue& other)
    : RkMemoryManageableObject(other),
      valueKind(other.valueKind),
      precisionGiven(other.precisionGiven),
      precision(other.precision),
      tolerancePrecision(CopyRecord(other.tolerancePrecision)),
      valueText(other.valueText),
      firstValueParameter(other.firstValueParameter),
      secondValueParameter(other.secondValueParameter),
      firstValueString(other.firstValueString),
      secondValueString(other.secondValueString),
      additionalTexts{other.additionalTexts[0], other.additionalTexts[1], other.additionalTexts[2],
                      other.additionalTexts[3]},
      valueCount(other.valueCount),
      valueFormat(other.valueFormat),
      toleranceFormat(other.toleranceFormat),
      valueFlags(other.valueFlags) {}

RkDimValue::~RkDimValue() = default;

RKG_DEFINE_KIND(RkDimValue, kDimValueType)

RkDimValue* RkDimValue::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

void RkDimValue::SetTolerancePrecision(double value) {
    // An existing number is overwritten in place, so pointers to it stay valid. Being present is
    // itself the setting: even a stored 0.0 differs from having no tolerance precision.
    if (!tolerancePrecision) {
        tolerancePrecision = std::make_unique<double>();
    }
    *tolerancePrecision = value;
}
