#pragma once
// The feature control frame of a GD&T markup, in its rich-text mode: rows of
// cells, each cell an element chain of rich text. This form carries what
// rich text asks of a frame: cells side by side, a row as high as its
// highest cell, the frame as wide as its widest row and as high as its rows,
// and each cell drawn as a rectangle. The markup engine's frame completes it.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBaseRichText;
class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiTolerance {
public:
    struct Cell {
        RkgCountedPtr<RkBaseRichText> chain;
        float width = 0.0f;
        float height = 0.0f;
        float descent = 0.0f;
    };
    struct Row {
        std::vector<Cell> cells;
        float width = 0.0f;
        float height = 0.0f;
    };

    RkKRiTolerance();
    RkKRiTolerance(const RkKRiTolerance&) = delete;
    RkKRiTolerance& operator=(const RkKRiTolerance&) = delete;
    ~RkKRiTolerance();

    void SetRichTextMode(std::uint8_t on) noexcept { richTextMode = on; }
    std::uint8_t IsRichTextMode() const noexcept { return richTextMode; }
    // A new row whose first cell is the chain; its index.
    std::int32_t AddRichRow(const RkgCountedPtr<RkBaseRichText>& chain);
    // A cell after the row's last; false for a row outside the frame.
    bool AddRichCell(std::int32_t row, const RkgCountedPtr<RkBaseRichText>& chain);
    // A break between groups of rows; kept, with no effect on this form's layout.
    void AddGroupBreak();
    std::uint32_t GroupBreakCount() const noexcept { return groupBreaks; }
    // The height of one row: the given row height once laid out with one,
    // else the highest row.
    float GetRowHeight() const;
    // Lays the cells out; `rowHeight` above 0 makes every row that high.
    void CreateTexts(const RkMarkupTessParam& param, float rowHeight);
    // The cells' texts, the frame's lower left corner at the origin.
    void DrawRowTexts(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics);
    // Each cell as a closed rectangle.
    void DrawRowFrames(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics);

    std::int32_t RowCount() const noexcept { return static_cast<std::int32_t>(rows.size()); }

    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    float descent = 0.0f;
    std::vector<Row> rows;

private:
    std::uint8_t richTextMode = 0;
    std::uint32_t groupBreaks = 0;
    float givenRowHeight = 0.0f;
};
