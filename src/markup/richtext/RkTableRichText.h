#pragma once
// A table inside rich text: rows of cells, each cell a text block of its own
// (an RkLinesRichText). Layout gives each row one height; drawing writes the
// cell borders as polylines and each cell's block at its aligned position,
// the last row at the pen and each earlier row above the one after it.

#include <cstdint>
#include <vector>

#include "base/RkMemoryManageableObject.h"
#include "markup/richtext/RkBaseRichText.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkTableRichText;
class RkTableRowRichText;

// h + 0.52459 h + 0.52459 h in single precision: a cell's height for a text height.
PALVEX_API float TableCellHeight(float h);

class PALVEX_API RkTableCellRichText : public RkMemoryManageableObject {
public:
    // Merge kinds.
    enum : std::uint32_t {
        MergePlain = 0,
        MergeLast = 1,   // last of a vertical range: no top edge
        MergeFirst = 2,  // first of a vertical range: no bottom edge, its block spans the range
        MergeNoLeft = 3,
        MergeNoRight = 4,
        MergeInner = 5,  // inside a vertical range: no top and no bottom edge
    };

    RkTableCellRichText() = default;
    // The content (shared), the measures, the merge kind and the alignments;
    // no row, no merge links, no pending new line.
    RkTableCellRichText(const RkTableCellRichText& other);
    RkTableCellRichText& operator=(const RkTableCellRichText& other);
    ~RkTableCellRichText() override;

    virtual float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state);
    virtual void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                      RichTextDrawState& pen, float x, float y, bool drawRight, bool drawTop);
    virtual float TextAngle() const;
    virtual bool IsRichContent() const;
    virtual float SpareMetric() const;
    virtual float ElementWidth() const;
    virtual std::uint32_t Alignment() const;

    // A flagged element starts a new line, and so does the element after it.
    void AddRichText(const RkgCountedPtr<RkBaseRichText>& element, bool newLine);
    void SetWidth(float value) noexcept { width = value; }
    void SetHeight(float value) noexcept { height = value; }
    void SetMergeKind(std::uint32_t value) noexcept { mergeKind = value; }
    void SetHorizontalAlignment(std::uint32_t value) noexcept { horizontalAlignment = value; }
    void SetVerticalAlignment(std::uint32_t value) noexcept { verticalAlignment = value; }
    // Horizontal + 10 x vertical; other codes change nothing.
    void SetAlignmentCode(std::int32_t code);
    void SetRow(RkTableRowRichText* value) noexcept { row = value; }
    void SetMergedAbove(RkTableCellRichText* cell) noexcept { mergedAbove = cell; }
    void SetMergedBelow(RkTableCellRichText* cell) noexcept { mergedBelow = cell; }
    float GetWidth() const noexcept { return width; }
    float GetHeight() const noexcept { return height; }
    float GetContentWidth() const noexcept { return contentWidth; }
    float GetContentHeight() const noexcept { return contentHeight; }
    float GetMargin() const noexcept { return margin; }
    std::uint32_t GetMergeKind() const noexcept { return mergeKind; }
    std::uint32_t GetHorizontalAlignment() const noexcept { return horizontalAlignment; }
    std::uint32_t GetVerticalAlignment() const noexcept { return verticalAlignment; }
    RkTableCellRichText* GetMergedAbove() const noexcept { return mergedAbove; }
    RkTableCellRichText* GetMergedBelow() const noexcept { return mergedBelow; }
    const RkgCountedPtr<RkLinesRichText>& Content() const noexcept { return content; }
    bool IsEmpty() const noexcept { return !content; }
    // This cell's height and those of the cells merged below it.
    float MergedHeightBelow() const;
    void TakeRowHeight();

private:
    RkgCountedPtr<RkLinesRichText> content;
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float margin = 0.0f;
    std::uint32_t mergeKind = MergePlain;
    RkTableRowRichText* row = nullptr;
    std::uint32_t horizontalAlignment = 0;
    std::uint32_t verticalAlignment = 0;
    RkTableCellRichText* mergedAbove = nullptr;
    RkTableCellRichText* mergedBelow = nullptr;
    std::uint8_t newLine = 0;
};

class PALVEX_API RkTableRowRichText : public RkMemoryManageableObject {
public:
    RkTableRowRichText() = default;
    // The measures, table, index and hidden flag; no cells.
    RkTableRowRichText(const RkTableRowRichText& other);
    RkTableRowRichText& operator=(const RkTableRowRichText& other);
    ~RkTableRowRichText() override;

    virtual float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state);
    virtual void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                      RichTextDrawState& pen, float x, float y, bool drawTopLine);
    virtual float TextAngle() const;
    virtual bool IsRichContent() const;
    virtual float SpareMetric() const;
    virtual float ElementWidth() const;
    virtual std::uint32_t Alignment() const;

    // Columns at or beyond the cell count do nothing (or answer 0 or null); a
    // negative column raises RkStrongAssertFailed.
    void SetCellCount(std::uint32_t n);
    void AddRichText(std::int32_t column, const RkgCountedPtr<RkBaseRichText>& element, bool newLine);
    void SetCellWidth(std::int32_t column, float width);
    void SetCellMergeKind(std::int32_t column, std::uint32_t kind);
    void SetCellHorizontalAlignment(std::int32_t column, std::uint32_t alignment);
    void SetCellVerticalAlignment(std::int32_t column, std::uint32_t alignment);
    RkTableCellRichText* GetCell(std::int32_t column) const;
    bool HasCell(std::int32_t column) const;
    std::uint32_t GetCellMergeKind(std::int32_t column) const;
    std::uint32_t GetCellCount() const noexcept { return static_cast<std::uint32_t>(cells.size()); }
    // Cells of merge kind 0 or 2.
    std::uint32_t CountColumns() const;
    // TableCellHeight(h) for the row and every cell.
    void SetHeight(float h);
    void SetTable(RkTableRichText* value) noexcept { table = value; }
    void SetIndex(std::uint32_t value) noexcept { index = value; }
    void SetHidden(bool value) noexcept { hidden = value ? 1 : 0; }
    bool IsHidden() const noexcept { return hidden != 0; }
    // The RTF row's open flag, kept for the drawing of frames.
    void SetOpen(std::uint8_t value) noexcept { open = value; }
    std::uint8_t IsOpen() const noexcept { return open; }
    float GetWidth() const noexcept { return width; }
    float GetHeight() const noexcept { return height; }
    std::uint32_t GetIndex() const noexcept { return index; }
    void PrepareCells();
    void ComputeHeight();
    void LinkMergedCells();

private:
    RkTableCellRichText& CellAt(std::size_t i) const;

    std::vector<RkgCountedPtr<RkTableCellRichText>> cells;
    float width = 0.0f;
    float height = 0.0f;
    RkTableRichText* table = nullptr;
    std::uint32_t index = 0;
    std::uint8_t hidden = 0;
    std::uint8_t open = 0;
};

class PALVEX_API RkTableRichText : public RkBaseRichText {
public:
    RkTableRichText(const RkFontKey& key, std::uint8_t keyGiven, std::uint32_t color, float textAngle, float spacing);
    RkTableRichText();
    ~RkTableRichText() override;

    // The largest answers of the rows, from -99999.
    float TextAngle() const override;
    float ElementWidth() const override;
    bool IsRichContent() const override;
    std::uint32_t Alignment() const override;
    float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) override;
    // Draws the rows; the pen stays and nothing after the table is drawn.
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;
    void Prepare() override;
    virtual float SpareMetric() const;

    void AddRow(RkgCountedPtr<RkTableRowRichText>& row);
    // Null for an index not below the row count.
    void GetRow(RkgCountedPtr<RkTableRowRichText>& row, std::uint32_t index) const;
    RkTableRowRichText* GetRowPointer(std::uint32_t index) const;
    RkTableCellRichText* GetCell(std::uint32_t row, std::int32_t column) const;
    std::uint32_t GetRowCount() const noexcept { return static_cast<std::uint32_t>(rows.size()); }
    void SetDefaultTextHeight(float value) noexcept { defaultTextHeight = value; }
    float GetDefaultTextHeight() const noexcept { return defaultTextHeight; }
    // Once the table is complete: cell heights of empty cells, the own width
    // (-99999 without rows), the merge links.
    void FinishRows();
    void ComputeRowHeights();
    // Written by FinishRows.
    float OwnWidth() const noexcept { return laidOutWidth; }

private:
    std::vector<RkgCountedPtr<RkTableRowRichText>> rows;
    float defaultTextHeight = 10.0f;
};
