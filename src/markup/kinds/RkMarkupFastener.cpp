#include "markup/kinds/RkMarkupFastener.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupFastener::RkMarkupFastener() : normName(u"ISO") {}

RkMarkupFastener::~RkMarkupFastener() = default;

std::uint32_t RkMarkupFastener::GetType() const { return kRkMarkupFastenerType; }

bool RkMarkupFastener::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupFastenerType || RkMarkup::IsOfType(type);
}

std::uint32_t RkMarkupFastener::Write(void* argument) { return CallWriterEntry(kRkMarkupFastenerWriter, this, argument); }

RkMarkup* RkMarkupFastener::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupFastener::ShallowCopy() const { return Clone(); }

RkMarkupTextProperties* RkMarkupFastener::TextProperties() const { return textProperties.GetPointer(); }
