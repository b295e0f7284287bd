#pragma once
// The table markup, whose content is one RTF text, and the table model that
// writes that text: cells with merge flags, rows of cells, and the maker
// with its column boundaries, font table and colour table.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class PALVEX_API RkMarkupTable : public RkMarkup {
public:
    RkMarkupTable() noexcept = default;
    // The text and its font name shared.
    RkMarkupTable(const RkMarkupTable& other) = default;
    ~RkMarkupTable() override;

    // 1000660, then the markup's ids.
    RKG_KIND(RkMarkup);
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;

    // Own format: type id 1000660, then the markup base's body and the text
    // with its font name.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeTableData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The base's, then the text's font name.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // RTF code when its font name is "QRV_RTF_CODE".
    RkStringWithFont text;
};

class PALVEX_API RkTableCell : public RkMemoryManageableObject {
public:
    // First cell of a horizontally merged group.
    static constexpr std::uint16_t kMergeRight = 0x100;
    // Continues the horizontal group of the cell before.
    static constexpr std::uint16_t kMergedFromLeft = 0x200;
    // First cell of a vertically merged range.
    static constexpr std::uint16_t kMergeDown = 0x400;
    // Continues the vertical range of the cell above.
    static constexpr std::uint16_t kMergedFromAbove = 0x800;

    RkTableCell() noexcept = default;
    RkTableCell(const RkTableCell& other) = default;
    // Value, text (shared) and flags; nothing for the cell itself.
    RkTableCell& operator=(const RkTableCell& other);
    ~RkTableCell() override;

    // 1000661, then 1000040.
    RKG_KIND(RkMemoryManageableObject);
    // A new copy (count 0); null when the allocation fails.
    virtual RkTableCell* Clone() const;

    // The separator, then the text: 0.
    std::uint32_t WriteRtf(RkString& rtf, bool firstCell) const;
    // Nothing for a merge continuation, "\plain" for the first cell,
    // "\cell\plain" otherwise: 0.
    std::uint32_t WriteRtfSeparator(RkString& rtf, bool firstCell) const;

    // Carried by copies, not written.
    std::uint32_t value = 0;
    // An RTF fragment, written unchanged.
    RkString text;
    std::uint16_t flags = 0;
};

class PALVEX_API RkTableRow : public RkMemoryManageableObject {
public:
    RkTableRow() noexcept = default;
    // The cells copied with the same count and capacity.
    RkTableRow(const RkTableRow& other);
    RkTableRow& operator=(const RkTableRow& other);
    ~RkTableRow() override;

    // 1000662, then 1000040.
    RKG_KIND(RkMemoryManageableObject);
    // The definition, every cell (whatever the column count), then "\row": 0.
    virtual std::uint32_t WriteRtf(const RkgArray<float>& columnValues, RkString& rtf) const;
    // A new copy (count 0); null when the allocation fails.
    virtual RkTableRow* Clone() const;

    // "\trowd" and one cell boundary per column that has a cell (a merged
    // group takes the boundary of its last cell): 0.
    std::uint32_t WriteRtfDefinition(const RkgArray<float>& columnValues, RkString& rtf) const;
    // "\row": 0.
    std::uint32_t WriteRtfEnd(RkString& rtf) const;

    RkgArray<RkTableCell> cells;
};

class PALVEX_API RkTableMaker : public RkMemoryManageableObject {
public:
    RkTableMaker() noexcept = default;
    RkTableMaker(const RkTableMaker& other) = default;
    RkTableMaker& operator=(const RkTableMaker&) = delete;
    ~RkTableMaker() override;

    // "{\fonttbl", "{\f<i + 1> <name>;}" per font, "}"; nothing for no
    // fonts. A name is written whole, its "{", "}" and "\" escaped: 0.
    std::uint32_t AddRtfFontTable(const RkgArray<RkString>& fonts);
    // "{\colortbl", "{<entry>;}" per colour (the entry's RTF words as they
    // stand), "}"; nothing for no colours: 0.
    std::uint32_t AddRtfColorTable(const RkgArray<RkString>& colors);
    // Every row appended to the code, then "}", and the code marked as RTF.
    // A second call appends the rows again: 0.
    std::uint32_t ComputeRtfCode();

    RkStringWithFont code;
    RkgArray<RkTableRow> rows;
    // Right cell boundaries: column i ends at 50 times value i (twips).
    RkgArray<float> columnValues;
};

namespace palvex::detail {
// The boundary number of a column value: v × 50 truncated toward zero,
// clamped to the i32 range (NaN gives 0).
PALVEX_API std::int32_t RtfCellBoundary(float columnValue) noexcept;
}  // namespace palvex::detail
