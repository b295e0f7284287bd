/*
 * Holds the surface roughness markup and the record of nine numbers, a unit code and a precision
 * that goes with it. The markup's eight text fields are numbered from 1 but stored in two arrays;
 * Field maps a number to its slot, and both the getter and the setter go through it, so the valid
 * range is decided in one place.
 */
#include "markup/kinds/RkMarkupRoughness.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

// Values.

RkRoughnessValues::RkRoughnessValues(double value1, double value2, double value3, double value4, double value5,
                                     double value6, double value7, double value8, double value9) noexcept
    : values{value1, value2, value3, value4, value5, value6, value7, value8, value9} {}

RkRoughnessValues::~RkRoughnessValues() = default;

// Changes only how the values are qualified: the nine numbers are not converted to the new unit.
void RkRoughnessValues::SetUnitAndPrecision(std::uint32_t unit, double newPrecision) noexcept {
    unitCode = unit;
    precision = newPrecision;
}

void RkRoughnessValues::GetUnitAndPrecision(std::uint32_t& unit, double& outPrecision) const noexcept {
    unit = unitCode;
    outPrecision = precision;
}

// Markup.

RkMarkupRoughness::~RkMarkupRoughness() = default;

RKG_DEFINE_KIND(RkMarkupRoughness, kRkMarkupRoughnessType)

std::uint32_t RkMarkupRoughness::Write(void* argument) {
    return CallWriterEntry(kRkMarkupRoughnessWriter, this, argument);
}

RkMarkup* RkMarkupRoughness::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

// No lighter than Clone, and it answers null in the same cases.
RkMarkup* RkMarkupRoughness::ShallowCopy() const { return Clone(); }

bool RkMarkupRoughness::IsRoughnessMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupRoughness::TextProperties() const { return textProperties.GetPointer(); }

RkRoughnessValues* RkMarkupRoughness::RoughnessValues() const { return values.GetPointer(); }

// Index 6 gives the last entry of the first array, 7 the first entry of the second; 0 and 9 give
// null, which callers must test.
RkStringWithFont* RkMarkupRoughness::Field(std::uint32_t index) noexcept {
    if (index >= 1 && index <= 6) {
        return &textFields1To6[index - 1];
    }
    if (index == 7 || index == 8) {
        return &textFields7To8[index - 7];
    }
    return nullptr;
}

// The const_cast lets the const getter reuse Field, which changes nothing. An index outside 1 to 8
// answers field 1, so the reference is valid but does not reveal a bad index.
const RkStringWithFont& RkMarkupRoughness::GetField(std::uint32_t index) const noexcept {
    const RkStringWithFont* const field = const_cast<RkMarkupRoughness*>(this)->Field(index);
    return field != nullptr ? *field : textFields1To6[0];
}

// Unlike the getter, a bad index does not fall back to field 1: the text is dropped and the markup
// stays unchanged.
void RkMarkupRoughness::SetField(std::uint32_t index, const RkStringWithFont& text) {
    if (RkStringWithFont* const field = Field(index)) {
        *field = text;
    }
}
