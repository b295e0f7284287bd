#include "markup/representation/notes/RkKRiTable.h"

#include "markup/RkMarkup.h"
#include "markup/kinds/RkMarkupTable.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kTableMarkupType = 1000660;

}  // namespace

RkKRiTable::~RkKRiTable() = default;

std::uint32_t RkKRiTable::GetType() const { return kKindTable; }

bool RkKRiTable::IsOfType(std::uint32_t type) const {
    return palvex::detail::RepresentationKindAccepts(kKindTable, type);
}

RKG_DEFINE_CLONE(RkKRiTable, RkKRi)

std::int32_t RkKRiTable::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                         RkMarkupTessParam& parameters) {
    RkMarkup* markup = markupPointer.GetPointer();
    if (markup == nullptr || !markup->IsOfType(kTableMarkupType)) {
        return -1;
    }
    const RkMarkupTable& table = static_cast<const RkMarkupTable&>(*markup);
    if (table.text.IsRtf() && !table.text.IsEmpty()) {
        SetRtfText(table.text);
    }
    SetAnchorCode(static_cast<std::int32_t>(markup->frameAttachCode));
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    return 0;
}
