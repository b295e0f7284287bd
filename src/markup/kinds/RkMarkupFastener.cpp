/*
 * Builds the fastener markup and gives it its kind, writer entry, copies and text properties.
 */
#include "markup/kinds/RkMarkupFastener.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

// Only the norm name needs setting here; the defaulted copy constructor takes the source's norm
// name instead of "ISO".
RkMarkupFastener::RkMarkupFastener() : normName(u"ISO") {}

RkMarkupFastener::~RkMarkupFastener() = default;

RKG_DEFINE_KIND(RkMarkupFastener, kRkMarkupFastenerType)

std::uint32_t RkMarkupFastener::Write(void* argument) { return CallWriterEntry(kRkMarkupFastenerWriter, this, argument); }

RkMarkup* RkMarkupFastener::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupFastener::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupFastener::TextProperties() const { return textProperties.GetPointer(); }
