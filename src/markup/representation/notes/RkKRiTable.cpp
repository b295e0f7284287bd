/*
 * Fills a note from a table markup by checking the type, then reading the RTF text, anchor code
 * and leaders; layout and drawing are inherited from the note.
 */
#include "markup/representation/notes/RkKRiTable.h"

#include "markup/RkMarkup.h"
#include "markup/kinds/RkMarkupTable.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kTableMarkupType = 1000660;

}  // namespace

RkKRiTable::~RkKRiTable() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiTable, kKindTable)

RKG_DEFINE_CLONE(RkKRiTable, RkKRi)

std::int32_t RkKRiTable::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                         RkMarkupTessParam& parameters) {
    RkMarkup* markup = markupPointer.GetPointer();
    if (markup == nullptr || !markup->IsOfType(kTableMarkupType)) {
        return -1;
    }
    const RkMarkupTable& table = static_cast<const RkMarkupTable&>(*markup);
    // Plain or empty text is passed over, yet the anchor code and leaders are still read and the
    // result is 0.
    if (table.text.IsRtf() && !table.text.IsEmpty()) {
        SetRtfText(table.text);
    }
    SetAnchorCode(static_cast<std::int32_t>(markup->frameAttachCode));
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    return 0;
}
