/*
 * Gives the balloon and datum markups their kind, writer entry, copies and text properties. Both
 * copy through the shared kind helper, and a datum also reports whether it is a target or an
 * identifier from its target field.
 */
#include "markup/kinds/RkMarkupBalloon.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupBalloon::~RkMarkupBalloon() = default;

RKG_DEFINE_KIND(RkMarkupBalloon, kRkMarkupBalloonType)

std::uint32_t RkMarkupBalloon::Write(void* argument) { return CallWriterEntry(kRkMarkupBalloonWriter, this, argument); }

RkMarkup* RkMarkupBalloon::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

// The shallow copy is the same as the clone: a separate markup whose text properties are still the
// shared ones.
RkMarkup* RkMarkupBalloon::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupBalloon::TextProperties() const { return textProperties.GetPointer(); }

RkMarkupDatum::~RkMarkupDatum() = default;

RKG_DEFINE_KIND(RkMarkupDatum, kRkMarkupDatumType)

std::uint32_t RkMarkupDatum::Write(void* argument) { return CallWriterEntry(kRkMarkupDatumWriter, this, argument); }

RkMarkup* RkMarkupDatum::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupDatum::ShallowCopy() const { return Clone(); }

bool RkMarkupDatum::IsDatumMarkup() const { return true; }

RkMarkupTextProperties* RkMarkupDatum::TextProperties() const { return textProperties.GetPointer(); }

std::uint32_t RkMarkupDatum::GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const {
    type = 7;
    // Any nonzero target counts. targetFlag plays no part, so SetTarget(0) still leads to sub-type
    // 2.
    subType = target != 0 ? 2 : 1;
    return 0;
}

void RkMarkupDatum::SetTarget(std::uint8_t flag) noexcept {
    target = 1;
    targetFlag = flag;
}
