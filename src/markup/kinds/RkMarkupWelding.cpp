/*
 * Gives the two welding markups their copying, writing and access to text properties. Write hands
 * the object and the caller's argument to the writer entry of its kind and returns that entry's
 * answer. ShallowCopy calls Clone, so a change to the copying reaches both. The line welding
 * spells out its copy constructor because of its line-style holders, while the spot welding copies
 * member by member.
 */
#include "markup/kinds/RkMarkupWelding.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

// Line welding.

RkMarkupLineWelding::RkMarkupLineWelding(const RkMarkupLineWelding& other)
    : RkMarkup(other),
      unsignedValue(other.unsignedValue),
      optionWord(other.optionWord),
      sides{other.sides[0], other.sides[1]},
      commonText(other.commonText),
      tailTexts(other.tailTexts),
      furtherTexts(other.furtherTexts),
      textProperties(other.textProperties) {
    // A unique_ptr cannot be copied, so each present style gets a new holder. With only index 2
    // set, the copy has 0, 1 and 3 null.
    for (std::uint32_t i = 0; i < kLineStyleCount; ++i) {
        if (other.lineStyles[i]) {
            lineStyles[i] = std::make_unique<std::uint16_t>(*other.lineStyles[i]);
        }
    }
}

RkMarkupLineWelding::~RkMarkupLineWelding() = default;

RKG_DEFINE_KIND(RkMarkupLineWelding, kRkMarkupLineWeldingType)

std::uint32_t RkMarkupLineWelding::Write(void* argument) {
    return CallWriterEntry(kRkMarkupLineWeldingWriter, this, argument);
}

RkMarkup* RkMarkupLineWelding::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupLineWelding::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupLineWelding::TextProperties() const { return textProperties.GetPointer(); }

// Spot welding.

RkMarkupSpotWelding::~RkMarkupSpotWelding() = default;

RKG_DEFINE_KIND(RkMarkupSpotWelding, kRkMarkupSpotWeldingType)

std::uint32_t RkMarkupSpotWelding::Write(void* argument) {
    return CallWriterEntry(kRkMarkupSpotWeldingWriter, this, argument);
}

RkMarkup* RkMarkupSpotWelding::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupSpotWelding::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupSpotWelding::TextProperties() const { return textProperties.GetPointer(); }
