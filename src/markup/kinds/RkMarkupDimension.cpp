/*
 * Copies a dimension markup and moves its end settings and placement in and out. Copying mixes two
 * kinds of ownership: lines and text properties stay shared through counted pointers, while both
 * values are cloned so that each markup owns its own. The setters store what they are given
 * without checking ranges, and the getters hand the same numbers back.
 */
#include "markup/kinds/RkMarkupDimension.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"
#include "markup/RkMarkupTypes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// A new copy of the value for the copying markup, null for none; raises
// when it cannot be made, so that the markup's clone fails as a whole.
RkDimValue* CopyValue(const RkDimValue* source) {
    if (source == nullptr) {
        return nullptr;
    }
    RkDimValue* const copy = source->Clone();
    // A null result here would look like a dimension that never had a value, so a failed clone
    // raises instead of passing null on.
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    return copy;
}

}  // namespace

// Written out by hand because the two values need cloning. A field added to the class must be
// added to this list too, or copies will silently carry its default. If the second value cannot be
// cloned, the members already built, the first copied value among them, are destroyed as the
// exception leaves.
RkMarkupDimension::RkMarkupDimension(const RkMarkupDimension& other)
    : RkMarkup(other),
      textProperties(other.textProperties),
      extentionLine(other.extentionLine),
      dimensionLine(other.dimensionLine),
      dimensionKind(other.dimensionKind),
      measuredValue(other.measuredValue),
      valueSymbol(other.valueSymbol),
      secondSymbol(other.secondSymbol),
      firstText(other.firstText),
      prefixText(other.prefixText),
      value(CopyValue(other.value.Get())),
      secondValue(CopyValue(other.secondValue.Get())),
      dualDisplay(other.dualDisplay),
      placementCode(other.placementCode),
      placementOffset(other.placementOffset),
      lineOption(other.lineOption),
      endSettingB(other.endSettingB),
      endSettingA(other.endSettingA),
      optionWord(other.optionWord),
      endSettingAOverride(other.endSettingAOverride) {}

RkMarkupDimension::~RkMarkupDimension() = default;

RKG_DEFINE_KIND(RkMarkupDimension, kRkMarkupDimensionType)

std::uint32_t RkMarkupDimension::Write(void* argument) {
    return CallWriterEntry(kRkMarkupDimensionWriter, this, argument);
}

RkMarkup* RkMarkupDimension::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupDimension::ShallowCopy() const { return Clone(); }

bool RkMarkupDimension::IsDimensionMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupDimension::TextProperties() const { return textProperties.GetPointer(); }

std::uint32_t RkMarkupDimension::GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const {
    type = 2;
    subType = DimensionKindToPRCSubType(dimensionKind);
    // This 0 is the answer of the call, not part of the type; the type and sub-type travel only
    // through the references.
    return 0;
}

void RkMarkupDimension::SetEndSettingA(std::uint32_t enabled, std::uint16_t endValue, std::uint16_t ends) noexcept {
    // The braces fill RkDimEndSetting in its declared order: enabled, value, ends. Reordering
    // those fields would swap the two 16-bit numbers without a compile error.
    endSettingA = {enabled, endValue, ends};
}

void RkMarkupDimension::GetEndSettingA(std::uint32_t& enabled, std::uint16_t& endValue,
                                       std::uint16_t& ends) const noexcept {
    // The value and ends are handed out even when the setting is disabled, so the caller has to
    // look at enabled before using them.
    enabled = endSettingA.enabled;
    endValue = endSettingA.value;
    ends = endSettingA.ends;
}

void RkMarkupDimension::SetEndSettingB(std::uint32_t enabled, std::uint16_t endValue, std::uint16_t ends) noexcept {
    endSettingB = {enabled, endValue, ends};
}

void RkMarkupDimension::GetEndSettingB(std::uint32_t& enabled, std::uint16_t& endValue,
                                       std::uint16_t& ends) const noexcept {
    enabled = endSettingB.enabled;
    endValue = endSettingB.value;
    ends = endSettingB.ends;
}

void RkMarkupDimension::SetPlacement(std::uint32_t code, double offsetX, double offsetY) noexcept {
    placementCode = code;
    placementOffset = Point2(offsetX, offsetY);
}

std::uint32_t RkMarkupDimension::GetPlacement(double& offsetX, double& offsetY) const noexcept {
    offsetX = placementOffset.x;
    offsetY = placementOffset.y;
    // The result is the placement code itself, 6 until one is set, and not a status as in
    // GetMarkupType.
    return placementCode;
}
