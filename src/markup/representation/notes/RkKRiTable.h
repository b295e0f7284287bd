#pragma once
// The representation of a table markup: the table's RTF text read into a
// note, which lays it out, frames and draws it with its leaders.

#include <cstdint>

#include "markup/representation/notes/RkKRiNote.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkKRiTable : public RkKRiNote {
public:
    RkKRiTable() noexcept = default;
    RkKRiTable(const RkKRiTable& other) = default;
    RkKRiTable& operator=(const RkKRiTable& other) = default;
    ~RkKRiTable() override;

    PALVEX_KRI_KIND();
    RkKRi* Clone() const override;
    // -1 without a table markup; else the RTF text (when the table's text is
    // non-empty RTF code), the anchor code and the leaders: 0. No frame or
    // text kind is taken from the markup.
    std::int32_t BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessParam& parameters) override;
};
