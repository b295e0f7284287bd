/*
 * Measures and draws one row of a feature control frame. The Add methods fill parallel arrays,
 * Layout turns their entries into rich texts and computes the left edge of each cell plus the row
 * width, and DrawTexts and DrawFrame only read those results, so Layout has to run first. Text
 * height, descent and row height go through Layout by reference, which lets several rows agree on
 * one height. Cell x values start at 0 at the left of the row and include the symbol column once
 * Layout has finished.
 */
#include "markup/representation/symbols/gdt/RkKToleranceLine.h"

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkBaseRichText.h"

namespace {

// Symbol codes of the characteristics 1 to 14.
constexpr std::uint32_t kCharacteristicSymbols[15] = {0, 10, 11, 3, 5, 12, 13, 0, 7, 6, 32, 4, 8, 14, 9};

// Copies the coordinates out at once, so two placed points can be held together, as DrawFrame does
// with the top and bottom of an edge.
Point3 Placed(RkKGraphicState& state, double x, double y) {
    const double* p = state.TransformPoint(x, y, 0.0);
    return Point3{p[0], p[1], p[2]};
}

void Line(RkMarkupTessData& buffer, RkKGraphicState& state, double x0, double y0, double x1, double y1) {
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Placed(state, x0, y0));
    buffer.AddPolyLinePoint(Placed(state, x1, y1));
    buffer.EndPolyLine();
}

// The push and pop confine the translation to this one text; without them each cell would be
// shifted by the offsets of the cells before it.
void DrawAt(RkBaseRichText& text, RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
            RkKGraphicState& state, double x, double y) {
    state.PushMatrix();
    state.Translate(x, y, 0.0);
    text.DrawDefault(buffer, parameters, state);
    state.PopMatrix();
}

// The shared row-height rule: while H is open, the first measured text
// fixes it (2 T and a centred baseline, or its own height without T).
void FixRowHeight(bool& open, float textHeight, float measuredHeight, float& descent, float& rowHeight) {
    // Once closed, the height stays as the first measured text set it, however tall later texts
    // are.
    if (!open) {
        return;
    }
    if (textHeight == 0.0f) {
        rowHeight = rowHeight > measuredHeight ? rowHeight : measuredHeight;
    } else {
        // With a text height of 3 the row becomes 6 high and the descent 1.5. The descent is
        // replaced here, not raised, whatever the caller had gathered so far.
        rowHeight = 2.0f * textHeight;
        descent = textHeight / 2.0f;
    }
    open = false;
}

}  // namespace

bool IsBaselineAnchored(const RkMarkupTessParam& parameters) noexcept {
    return (parameters.Options & RkMarkupTessParam::kOptionFnxFont) != 0 &&
           (parameters.Options & RkMarkupTessParam::kOptionDimension) == 0;
}

RkString SymbolEscape(std::uint32_t symbolCode) {
    // The final 0 ends the string, because the constructor is given no length.
    const RkWChar text[] = {u'<', u'!', static_cast<RkWChar>(GetSymbolFontCharacter(symbolCode)), u'!', u'>', 0};
    return RkString(text);
}

RkKToleranceLine::RkKToleranceLine(std::uint32_t code) { SetCharacteristic(code); }

RkKToleranceLine::RkKToleranceLine(const RkKToleranceLine& other)
    : RkMemoryManageableObject(other),
      characteristic(other.characteristic),
      symbolChar(other.symbolChar),
      cellTexts(other.cellTexts),
      cellPositions(other.cellPositions),
      cellRtfFlags(other.cellRtfFlags),
      width(other.width),
      firstDatumCell(other.firstDatumCell) {}

RkKToleranceLine& RkKToleranceLine::operator=(const RkKToleranceLine& other) {
    if (this == &other) {
        return *this;
    }
    characteristic = other.characteristic;
    symbolChar = other.symbolChar;
    cellTexts = other.cellTexts;
    cellRtfFlags = other.cellRtfFlags;
    cellPositions = other.cellPositions;
    width = other.width;
    firstDatumCell = other.firstDatumCell;
    return *this;
}

RkKToleranceLine::~RkKToleranceLine() = default;

void RkKToleranceLine::SetCharacteristic(std::uint32_t code) {
    characteristic = code;
    // The space is the value Layout tests to build no symbol. The code itself is kept in
    // characteristic, which DrawFrame tests separately.
    if (code == 0 || code > 14) {
        symbolChar = u' ';
        return;
    }
    // The range check above keeps the index inside the 15 entries. Code 5, for example, picks
    // symbol code 12.
    symbolChar = static_cast<std::uint16_t>(GetSymbolFontCharacter(kCharacteristicSymbols[code]));
}

void RkKToleranceLine::SetSymbolRichText(const RkgCountedPtr<RkBaseRichText>& text) { symbolText = text; }

void RkKToleranceLine::AddTextCell(const RkString& text, bool datum, bool rtf) {
    // Only the first datum cell is recorded. The size before the append is the index of the new
    // cell, so a tolerance value followed by two datums gives 1.
    if (datum && firstDatumCell == kNoToleranceIndex) {
        firstDatumCell = cellTexts.size;
    }
    cellTexts.Append(text);
    cellRtfFlags.Append(rtf ? 1 : 0);
    // Holds the place of the cell so that the arrays stay in step; Layout writes the real left
    // edge.
    cellPositions.Append(0.0f);
}

void RkKToleranceLine::AddRichCell(const RkgCountedPtr<RkBaseRichText>& text) {
    cellRichTexts.Append(text);
    cellPositions.Append(0.0f);
    cellRtfFlags.Append(1);
}

bool RkKToleranceLine::GetTextCell(std::int32_t index, RkString& text, float& position) const {
    // The sign is tested before the cast. Without that test -1 would become 4294967295 and return
    // false, where now it reaches the array access, which raises.
    if (index >= 0 && static_cast<std::uint32_t>(index) >= cellTexts.size) {
        return false;
    }
    text = cellTexts[index];
    position = cellPositions[index];
    return true;
}

float RkKToleranceLine::GetCellPosition(std::int32_t index) const {
    if (index >= 0 && static_cast<std::uint32_t>(index) >= cellTexts.size) {
        return 0.0f;
    }
    return cellPositions[index];
}

void RkKToleranceLine::Layout(const RkMarkupTessParam& parameters, float& textHeight, float& descent,
                              float& rowHeight, bool richTextMode) {
    // Rows built from strings come from the engine, whose parameter the
    // builders may mark (the "(fnx)" option); rich rows build nothing.
    RkMarkupTessParam& writable = const_cast<RkMarkupTessParam&>(parameters);
    // A height of 0 on entry means that no row of the frame has been measured yet. It is read
    // once, before the loop changes rowHeight.
    bool open = rowHeight == 0.0f;
    std::uint32_t n = richTextMode ? cellRichTexts.size : cellTexts.size;
    if (!richTextMode) {
        // Brings the rich texts to one slot per string, so that one index serves both arrays
        // below.
        while (cellRichTexts.size < n) {
            cellRichTexts.Append(RkgCountedPtr<RkBaseRichText>());
        }
        while (cellRichTexts.size > n) {
            cellRichTexts.RemoveAt(cellRichTexts.size - 1);
        }
    }
    if (cellPositions.size < n) {
        n = cellPositions.size;
    }
    width = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        RkgCountedPtr<RkBaseRichText>& cell = cellRichTexts[at];
        // The left edge is stored before the width of this cell is added. The symbol column is not
        // known yet, so the edges count from 0 for now.
        cellPositions[at] = width;
        if (!richTextMode) {
            cell = nullptr;
            const RkString& text = cellTexts[at];
            if (!text.IsEmpty()) {
                if (cellRtfFlags[at] == 0) {
                    cell = CreateRichText(RkStringWithFont(text), writable, 1.0f, textHeight);
                } else {
                    cell = BuildRichTextFromRtf(text, writable, false);
                }
            }
        } else if (cell) {
            RichTextLayoutState fresh;
            cell->Layout(parameters, fresh);
        }
        if (!cell) {
            // An empty cell adds no width, so the next cell starts at the same x.
            continue;
        }
        const float lastDescent = cell->LastLineDescent();
        descent = descent > lastDescent ? descent : lastDescent;
        if (textHeight == 0.0f) {
            textHeight = cell->GetScale();
        }
        const float w = cell->Width();
        // Has to come before the cell width, which depends on the row height.
        FixRowHeight(open, textHeight, cell->Height(), descent, rowHeight);
        // A narrow text gets a square cell, a wider one a margin of a fifth of the text height.
        // With a row height of 6 and a text height of 3, a text 4 wide gives 6 and a text 10 wide
        // gives 10.6.
        const double cellWidth = rowHeight > w ? static_cast<double>(rowHeight)
                                               : static_cast<double>(w) + 0.2 * static_cast<double>(textHeight);
        width = static_cast<float>(width + cellWidth);
    }

    // The symbol comes after the cells so that it is built with the text height they settled.
    if (!richTextMode && symbolChar != u' ') {
        const RkWChar escape[] = {u'<', u'!', symbolChar, u'!', u'>', 0};
        symbolText = CreateRichText(RkStringWithFont(RkString(escape)), writable, 1.0f, textHeight);
    } else if (richTextMode && symbolText) {
        RichTextLayoutState fresh;
        symbolText->Layout(parameters, fresh);
    }
    if (symbolText) {
        if (textHeight == 0.0f) {
            textHeight = symbolText->GetScale();
        }
        FixRowHeight(open, textHeight, symbolText->Height(), descent, rowHeight);
        const float w = symbolText->Width();
        // The symbol column is at least square and gets no margin.
        const float symbolWidth = w > rowHeight ? w : rowHeight;
        const float lastDescent = symbolText->LastLineDescent();
        descent = descent > lastDescent ? descent : lastDescent;
        // Makes room for the symbol column on the left. Edges 0 and 10.6 with a width of 16.6
        // become 6, 16.6 and 22.6 for a symbol column of 6.
        for (std::uint32_t i = 0; i < cellPositions.size; ++i) {
            cellPositions[static_cast<std::int32_t>(i)] += symbolWidth;
        }
        width += symbolWidth;
    }
}

void RkKToleranceLine::DrawTexts(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                 RkKGraphicState& state, bool drawSymbol, float symbolOffset, float descent,
                                 bool richTextMode) const {
    const bool onBaseline = richTextMode || IsBaselineAnchored(parameters);
    const auto lift = [&](const RkBaseRichText& text) {
        // Lifts a text with a smaller descent so that all baselines meet: with a row descent of
        // 1.5 and a text descent of 1.0 it moves up by 0.5.
        return onBaseline ? 0.0 : static_cast<double>(descent - text.Descent());
    };
    const std::uint32_t n = cellPositions.size;
    if (drawSymbol && symbolText) {
        // The symbol column ends where the first cell begins, or at the full width in a row
        // without cells.
        const float left = n > 0 ? cellPositions[0] : width;
        const double x = (left - symbolText->Width()) / 2.0f;
        DrawAt(*symbolText, buffer, parameters, state, x, symbolOffset + lift(*symbolText));
    }
    for (std::uint32_t i = 0; i < n && i < cellRichTexts.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        RkBaseRichText* text = cellRichTexts[at].GetPointer();
        if (text == nullptr) {
            continue;
        }
        const float left = cellPositions[at];
        // The last cell has no right neighbour and ends at the row width.
        const float right = i + 1 < n ? cellPositions[at + 1] : width;
        const double x = left + (right - left - text->Width()) / 2.0f;
        DrawAt(*text, buffer, parameters, state, x, lift(*text));
    }
}

void RkKToleranceLine::DrawFrame(RkMarkupTessData& buffer, RkKGraphicState& state, bool continuesAbove,
                                 bool continuesBelow, float rowHeight, RkKQuadRows* boxes,
                                 std::uint32_t group) const {
    const std::uint32_t n = cellPositions.size;
    const double h = rowHeight;
    const bool symbolColumn = symbolText && n > 0;
    // When the symbol cell is shared with a neighbouring row, the line between the rows starts at
    // the first cell, which leaves the symbol column open.
    const double topStart = continuesAbove && symbolColumn ? cellPositions[0] : 0.0f;
    const double bottomStart = continuesBelow && symbolColumn ? cellPositions[0] : 0.0f;
    Line(buffer, state, topStart, h, width, h);
    Line(buffer, state, bottomStart, 0.0, width, 0.0);
    Line(buffer, state, 0.0, 0.0, 0.0, h);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double x = cellPositions[static_cast<std::int32_t>(i)];
        Line(buffer, state, x, 0.0, x, h);
    }
    Line(buffer, state, width, 0.0, width, h);

    if (boxes == nullptr) {
        return;
    }
    // Box 0 is kept for the symbol column when there is a characteristic, so cell i goes to box i
    // + 1.
    const std::uint32_t first = characteristic != 0 ? 1 : 0;
    const std::uint32_t count = n + first;
    boxes->SetQuadCount(group, count);
    // Without this return, count - 1 below would wrap round to 4294967295.
    if (count == 0) {
        return;
    }
    // Corners run 0 top left, 1 bottom left, 2 bottom right, 3 top right.
    boxes->SetCorner(group, 0, 1, Placed(state, 0.0, 0.0));
    boxes->SetCorner(group, 0, 0, Placed(state, 0.0, h));
    for (std::uint32_t i = 0; i < n; ++i) {
        const double x = cellPositions[static_cast<std::int32_t>(i)];
        const std::uint32_t box = i + first;
        const Point3 bottom = Placed(state, x, 0.0);
        const Point3 top = Placed(state, x, h);
        boxes->SetCorner(group, box, 1, bottom);
        boxes->SetCorner(group, box, 0, top);
        // The left edge of a cell is also the right edge of the box before it, so each pass closes
        // the previous box.
        if (box > 0) {
            boxes->SetCorner(group, box - 1, 2, bottom);
            boxes->SetCorner(group, box - 1, 3, top);
        }
    }
    // No further cell closes the last box, so the row width does.
    boxes->SetCorner(group, count - 1, 2, Placed(state, width, 0.0));
    boxes->SetCorner(group, count - 1, 3, Placed(state, width, h));
}
