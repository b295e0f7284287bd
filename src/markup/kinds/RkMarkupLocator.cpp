/*
 * Implements two point-marking markups: their copies, their writer calls and access to their text
 * properties. The locator also turns its two numeric codes into symbol letters, by a range check,
 * a row choice and a table lookup that read nothing but those codes.
 */
#include "markup/kinds/RkMarkupLocator.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

namespace {

// Rows by locator kind (kinds 3, 4 and 5 share the last), columns by
// sub-kind; null where the table holds no letters.
constexpr std::uint32_t kSubKinds = 9;
// A column has no meaning common to the rows: sub-kind 5 is "ch" in row 1, "CO" in row 2 and "AC"
// in row 3. A new column needs kSubKinds raised and an entry considered in each row.
constexpr const char16_t* kSymbolTexts[4][kSubKinds] = {
    {u"E", u"e", u"EK", u"CO", u"CE", nullptr, nullptr, nullptr, nullptr},
    {u"H", u"h", u"HK", u"hk", u"CH", u"ch", u"AC", u"DL", u"BL"},
    {u"S", u"s", u"SK", u"sk", u"CK", u"CO", u"J", u"CS", u"SL"},
    {u"H", u"h", u"HK", u"hk", u"CH", u"AC", u"DL", u"BL", nullptr},
};

}  // namespace

// Locator.

RkMarkupLocator::~RkMarkupLocator() = default;

RKG_DEFINE_KIND(RkMarkupLocator, kRkMarkupLocatorType)

std::uint32_t RkMarkupLocator::Write(void* argument) { return CallWriterEntry(kRkMarkupLocatorWriter, this, argument); }

RkMarkup* RkMarkupLocator::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

// Same as Clone, so null on a failed allocation here too; the counted text properties are shared
// either way.
RkMarkup* RkMarkupLocator::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupLocator::TextProperties() const { return textProperties.GetPointer(); }

RkString RkMarkupLocator::SymbolText() const {
    // Must precede the lookup. Both codes start as kNone, far above the limits, so a new locator
    // gives the empty string.
    if (locatorKind > 5 || locatorSubKind >= kSubKinds) {
        return RkString(u"");
    }
    // Kind 4 with sub-kind 6 reads row 3 and gives "DL"; kind 0 with sub-kind 6 meets a null entry
    // and gives the empty string.
    const std::uint32_t row = locatorKind < 3 ? locatorKind : 3;
    const char16_t* const text = kSymbolTexts[row][locatorSubKind];
    return RkString(text != nullptr ? text : u"");
}

// Measurement point.

RkMarkupMeasurementPoint::~RkMarkupMeasurementPoint() = default;

RKG_DEFINE_KIND(RkMarkupMeasurementPoint, kRkMarkupMeasurementPointType)

std::uint32_t RkMarkupMeasurementPoint::Write(void* argument) {
    return CallWriterEntry(kRkMarkupMeasurementPointWriter, this, argument);
}

RkMarkup* RkMarkupMeasurementPoint::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupMeasurementPoint::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupMeasurementPoint::TextProperties() const { return textProperties.GetPointer(); }
