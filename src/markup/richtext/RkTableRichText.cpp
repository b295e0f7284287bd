/*
 * Lays out and draws a table inside rich text, as rows of cells that each hold their own block of
 * lines. Once the rows are filled, FinishRows sums the cell widths and resolves the vertical
 * merges; Layout does not call it, yet uses the table width it leaves. Layout then measures every
 * cell, and each row takes the height of its tallest cell and hands it back to its cells. Draw
 * stacks the rows from the last one upwards. Rows point back to their table and cells to their
 * row, and merging, heights and shared borders depend on those links.
 */
#include "markup/richtext/RkTableRichText.h"

#include <cmath>
#include <cstring>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// Starting value for the searches for a maximum; a search over an empty list returns it, so
// callers that add widths have to catch it.
constexpr float kNoneYet = -99999.0f;

// Builds the float from its exact bits, about 0.5246, so no decimal rounding comes in.
float CellHeightFactor() {
    const std::uint32_t bits = 0x3F064B88u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The first transformed point is handed on before the second is computed, so nothing here relies
// on the returned array surviving another call.
void Edge(RkMarkupTessData& data, RkKGraphicState& graphics, float x0, float y0, float x1, float y1) {
    data.BeginPolyLine();
    const double* a = graphics.TransformPoint(x0, y0, 0.0);
    data.AddPolyLinePoint(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
    const double* b = graphics.TransformPoint(x1, y1, 0.0);
    data.AddPolyLinePoint(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]));
    data.EndPolyLine();
}

// Lays the cell's content out within its width and gives the caller's
// maximum line width back on every exit.
class MaxWidthScope {
public:
    // The parameter arrives const but is written for the length of the scope, so the underlying
    // object must not itself be declared const. Copying is disabled because a second destructor
    // would write the old width back again.
    MaxWidthScope(const RkMarkupTessParam& param, float width)
        : target(const_cast<RkMarkupTessParam&>(param)), kept(param.MaxTextWidth) {
        target.MaxTextWidth = width;
    }
    ~MaxWidthScope() { target.MaxTextWidth = kept; }
    MaxWidthScope(const MaxWidthScope&) = delete;
    MaxWidthScope& operator=(const MaxWidthScope&) = delete;

private:
    RkMarkupTessParam& target;
    float kept;
};

void CheckColumn(std::int32_t column) {
    if (column < 0) {
        RaiseStrongAssert();
    }
}

}  // namespace

// Adds the same share of the height twice, as padding: a text height of 10 gives about 20.49.
float TableCellHeight(float h) {
    const float k = CellHeightFactor();
    return h + k * h + k * h;
}

// --- Cells ---------------------------------------------------------------

RkTableCellRichText::RkTableCellRichText(const RkTableCellRichText& other)
    : RkMemoryManageableObject(other),
      content(other.content),
      contentWidth(other.contentWidth),
      contentHeight(other.contentHeight),
      width(other.width),
      height(other.height),
      margin(other.margin),
      mergeKind(other.mergeKind),
      horizontalAlignment(other.horizontalAlignment),
      verticalAlignment(other.verticalAlignment) {}

// The row, the merge links and the pending line break belong to a place in a table, so they are
// reset, not copied. Until a row is set again, TakeRowHeight leaves this cell's height alone.
RkTableCellRichText& RkTableCellRichText::operator=(const RkTableCellRichText& other) {
    if (&other == this) {
        return *this;
    }
    content = other.content;
    contentWidth = other.contentWidth;
    contentHeight = other.contentHeight;
    width = other.width;
    height = other.height;
    margin = other.margin;
    mergeKind = other.mergeKind;
    horizontalAlignment = other.horizontalAlignment;
    verticalAlignment = other.verticalAlignment;
    row = nullptr;
    mergedAbove = nullptr;
    mergedBelow = nullptr;
    newLine = 0;
    return *this;
}

RkTableCellRichText::~RkTableCellRichText() = default;

// A cell without content returns at once and keeps the height it had, which is how the default
// from PrepareCells reaches ComputeHeight.
float RkTableCellRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    if (!content) {
        return 0.0f;
    }
    {
        // The text runs inside wrap at the cell's width, and a width of 0 turns their limit off.
        // The block ends before the size is read, so the caller's limit is back by then.
        MaxWidthScope scope(param, width);
        content->Layout(param, state);
    }
    content->GetSize(contentWidth, contentHeight);
    if ((param.Options & 0x10) != 0) {
        // Here the margin is half the content's scale and counts above and below: content 10 high
        // at scale 4 gives margin 2 and height 14. The other mode adds the descent once.
        margin = content->GetScale() / 2.0f;
        height = contentHeight + 2.0f * margin;
    } else {
        margin = state.descent;
        height = contentHeight + margin;
    }
    return contentWidth;
}

// Neighbours share their borders: a cell draws its bottom and left edges, and the right and top
// ones only when the caller says that nobody else will. The merge kind then removes the edges
// inside a merged block, so First and Inner have no bottom, and Inner and Last no top.
void RkTableCellRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                               RichTextDrawState& pen, float x, float y, bool drawRight, bool drawTop) {
    const float w = width;
    const float h = height;
    if (mergeKind != MergeFirst && mergeKind != MergeInner) {
        Edge(data, graphics, x, y, x + w, y);
    }
    if (mergeKind != MergeNoRight && drawRight) {
        Edge(data, graphics, x + w, y, x + w, y + h);
    }
    if (mergeKind != MergeLast && mergeKind != MergeInner && drawTop) {
        Edge(data, graphics, x + w, y + h, x, y + h);
    }
    if (mergeKind != MergeNoLeft) {
        Edge(data, graphics, x, y + h, x, y);
    }
    float blockHeight = h;
    float blockY = y;
    // The first cell of a vertical merge places its content in the whole block. With its own
    // height 10 and 25 below, the block is 35 high and starts 25 under this cell's y.
    if (mergeKind == MergeFirst && row != nullptr && mergedBelow != nullptr) {
        const float m = mergedBelow->MergedHeightBelow();
        blockHeight += m;
        blockY -= m;
    }
    // ty is the lower edge of the content. In a block at 0 of height 10, with margin 1 and content
    // 3 high, alignment 0 gives 6 (top), 1 gives 3 (middle) and any other value 0 (bottom).
    float ty = blockY;
    if (verticalAlignment == 0) {
        ty += blockHeight - margin - contentHeight;
    } else if (verticalAlignment == 1) {
        ty += (blockHeight - margin - contentHeight) / 2.0f;
    }
    // With x 0, width 20, content 8 and margin 1, the three alignments give 1, 6 and 11.
    float tx = x;
    if (horizontalAlignment == 0) {
        tx += margin;
    } else if (horizontalAlignment == 1) {
        tx += (w - contentWidth) / 2.0f;
    } else if (horizontalAlignment == 2) {
        tx += w - contentWidth - margin;
    }
    if (content) {
        // The lines inside the content get the same alignment as the block; a code above 2 leaves
        // theirs as it is and puts the block at x.
        if (horizontalAlignment <= 2) {
            content->SetAlignment(horizontalAlignment);
        }
        // The caller's pen is put back afterwards, so drawing a cell does not shift what follows.
        const float keptX = pen.penX;
        const float keptY = pen.penY;
        pen.penX = tx;
        pen.penY = ty;
        content->Draw(data, param, graphics, pen);
        pen.penX = keptX;
        pen.penY = keptY;
    }
}

float RkTableCellRichText::TextAngle() const { return content ? content->TextAngle() : 0.0f; }
bool RkTableCellRichText::IsRichContent() const { return content ? content->IsRichContent() : false; }
float RkTableCellRichText::SpareMetric() const { return 0.0f; }
float RkTableCellRichText::ElementWidth() const { return content ? content->ElementWidth() : 0.0f; }
std::uint32_t RkTableCellRichText::Alignment() const { return content ? content->Alignment() : 0; }

// An element added with the flag starts a line and makes the next one start a line too. Adding a,
// b, c (flagged), d, e gives the lines "a b", "c" and "d e".
void RkTableCellRichText::AddRichText(const RkgCountedPtr<RkBaseRichText>& element, bool flag) {
    if (flag) {
        newLine = 1;
    }
    if (!content) {
        content = new RkLinesRichText(true, 0.0f, kRichTextNoColor);
        if (!content) {
            return;
        }
        content->AddLine(element);
        return;
    }
    if (newLine == 0) {
        const std::uint32_t lines = content->LineCount();
        if (lines == 0) {
            content->AddLine(element);
        } else {
            content->Line(lines - 1)->AppendToChain(element);
        }
        return;
    }
    content->AddLine(element);
    // The break requested by an earlier flagged element is used up here; a flagged element leaves
    // it pending for its successor.
    if (!flag) {
        newLine = 0;
    }
}

// The tens digit is the vertical alignment and the units digit the horizontal one, so 12 means
// right and middle. -1 counts as 0, and an unlisted code leaves both as they were.
void RkTableCellRichText::SetAlignmentCode(std::int32_t code) {
    switch (code) {
    case -1:
    case 0: horizontalAlignment = 0; verticalAlignment = 0; break;
    case 1: horizontalAlignment = 1; verticalAlignment = 0; break;
    case 2: horizontalAlignment = 2; verticalAlignment = 0; break;
    case 10: horizontalAlignment = 0; verticalAlignment = 1; break;
    case 11: horizontalAlignment = 1; verticalAlignment = 1; break;
    case 12: horizontalAlignment = 2; verticalAlignment = 1; break;
    case 20: horizontalAlignment = 0; verticalAlignment = 2; break;
    case 21: horizontalAlignment = 1; verticalAlignment = 2; break;
    case 22: horizontalAlignment = 2; verticalAlignment = 2; break;
    default: break;
    }
}

// The sum includes this cell, so the first cell of a merge calls it on the cell below to leave its
// own height out.
float RkTableCellRichText::MergedHeightBelow() const {
    // Iterative: a long merged range cannot exhaust the stack.
    float total = 0.0f;
    for (const RkTableCellRichText* cell = this; cell != nullptr; cell = cell->mergedBelow) {
        total += cell->height;
    }
    return total;
}

// Relies on the row's height being final; ComputeHeight calls it in a second pass for that reason.
void RkTableCellRichText::TakeRowHeight() {
    if (row != nullptr) {
        height = row->GetHeight();
    }
}

// --- Rows ----------------------------------------------------------------

RkTableRowRichText::RkTableRowRichText(const RkTableRowRichText& other)
    : RkMemoryManageableObject(other),
      width(other.width),
      height(other.height),
      table(other.table),
      index(other.index),
      hidden(other.hidden) {}

RkTableRowRichText& RkTableRowRichText::operator=(const RkTableRowRichText& other) {
    if (&other != this) {
        width = other.width;
        height = other.height;
        table = other.table;
        index = other.index;
    }
    return *this;
}

RkTableRowRichText::~RkTableRowRichText() = default;

RkTableCellRichText& RkTableRowRichText::CellAt(std::size_t i) const {
    if (i >= cells.size()) {
        RaiseStrongAssert();
    }
    return *cells[i].Get();
}

float RkTableRowRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellAt(i).Layout(param, state);
    }
    return 0.0f;
}

void RkTableRowRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                              RichTextDrawState& pen, float x, float y, bool drawTopLine) {
    // The top edge of a cell is normally the bottom edge of the row above. When that row is hidden
    // it is not drawn, so these cells must draw their own tops.
    bool previousHidden = false;
    if (table != nullptr && index > 0) {
        const RkTableRowRichText* previous = table->GetRowPointer(index - 1);
        previousHidden = previous != nullptr && previous->IsHidden();
    }
    float cx = x;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RkTableCellRichText& cell = CellAt(i);
        // Only the last cell closes its right side, since each cell before it is closed by the
        // left edge of its neighbour.
        cell.Draw(data, param, graphics, pen, cx, y, i + 1 == cells.size(), previousHidden);
        cx += cell.GetWidth();
    }
    if (drawTopLine) {
        Edge(data, graphics, x, y + height, x + width, y + height);
    }
}

namespace {

template <class Cells, class Value>
float LargestOf(const Cells& cells, Value value) {
    // The comparison is strict and starts at the sentinel, so an empty list returns -99999 rather
    // than 0.
    float largest = kNoneYet;
    for (const auto& cell : cells) {
        const float v = value(*cell.Get());
        if (v > largest) {
            largest = v;
        }
    }
    return largest;
}

}  // namespace

float RkTableRowRichText::TextAngle() const {
    return LargestOf(cells, [](const RkTableCellRichText& cell) { return cell.TextAngle(); });
}

bool RkTableRowRichText::IsRichContent() const {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (CellAt(i).IsRichContent()) {
            return true;
        }
    }
    return false;
}

float RkTableRowRichText::SpareMetric() const {
    return LargestOf(cells, [](const RkTableCellRichText& cell) { return cell.SpareMetric(); });
}

// This is the widest cell content, not the sum of the cells; the row's full width is added up in
// PrepareCells.
float RkTableRowRichText::ElementWidth() const {
    return LargestOf(cells, [](const RkTableCellRichText& cell) { return cell.ElementWidth(); });
}

std::uint32_t RkTableRowRichText::Alignment() const { return 0; }

// Drops the cells the row had, along with this row's hold on their contents. Each new cell learns
// its row here, which it needs later to take over the row's height.
void RkTableRowRichText::SetCellCount(std::uint32_t n) {
    cells.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        RkgCountedPtr<RkTableCellRichText> cell(new RkTableCellRichText);
        if (!cell) {
            break;
        }
        cell->SetRow(this);
        cells.push_back(cell);
    }
}

void RkTableRowRichText::AddRichText(std::int32_t column, const RkgCountedPtr<RkBaseRichText>& element, bool flag) {
    if (RkTableCellRichText* cell = GetCell(column)) {
        cell->AddRichText(element, flag);
    }
}

void RkTableRowRichText::SetCellWidth(std::int32_t column, float value) {
    if (RkTableCellRichText* cell = GetCell(column)) {
        cell->SetWidth(value);
    }
}

void RkTableRowRichText::SetCellMergeKind(std::int32_t column, std::uint32_t kind) {
    if (RkTableCellRichText* cell = GetCell(column)) {
        cell->SetMergeKind(kind);
    }
}

void RkTableRowRichText::SetCellHorizontalAlignment(std::int32_t column, std::uint32_t alignment) {
    if (RkTableCellRichText* cell = GetCell(column)) {
        cell->SetHorizontalAlignment(alignment);
    }
}

void RkTableRowRichText::SetCellVerticalAlignment(std::int32_t column, std::uint32_t alignment) {
    if (RkTableCellRichText* cell = GetCell(column)) {
        cell->SetVerticalAlignment(alignment);
    }
}

// A negative column raises an assertion, while one past the end gives null, which the setters
// above ignore and GetCellMergeKind reports as 0.
RkTableCellRichText* RkTableRowRichText::GetCell(std::int32_t column) const {
    CheckColumn(column);
    if (static_cast<std::size_t>(column) >= cells.size()) {
        return nullptr;
    }
    return cells[static_cast<std::size_t>(column)].GetPointer();
}

bool RkTableRowRichText::HasCell(std::int32_t column) const { return GetCell(column) != nullptr; }

std::uint32_t RkTableRowRichText::GetCellMergeKind(std::int32_t column) const {
    const RkTableCellRichText* cell = GetCell(column);
    return cell != nullptr ? cell->GetMergeKind() : 0;
}

// Counts only unmerged cells and the first cell of a vertical merge, so the kinds Plain, First,
// NoLeft count as 2.
std::uint32_t RkTableRowRichText::CountColumns() const {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::uint32_t kind = CellAt(i).GetMergeKind();
        if (kind == RkTableCellRichText::MergePlain || kind == RkTableCellRichText::MergeFirst) {
            ++count;
        }
    }
    return count;
}

// Takes a text height and adds the cell padding itself; passing a height that is already padded
// would pad it twice.
void RkTableRowRichText::SetHeight(float h) {
    height = TableCellHeight(h);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellAt(i).SetHeight(height);
    }
}

void RkTableRowRichText::PrepareCells() {
    // A row outside a table falls back to a text height of 10, so its empty cells become about
    // 20.49 high.
    const float d = TableCellHeight(table != nullptr ? table->GetDefaultTextHeight() : 10.0f);
    width = 0.0f;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RkTableCellRichText& cell = CellAt(i);
        if (cell.IsEmpty()) {
            cell.SetHeight(d);
        }
        width += cell.GetWidth();
    }
}

// Cell heights of 5, 12 and 8 make the row 12, and all three cells then take 12. The maximum has
// to be complete before the second loop, because cells read it from the row. A row without cells
// gets 0 instead of the sentinel.
void RkTableRowRichText::ComputeHeight() {
    height = cells.empty() ? 0.0f : kNoneYet;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (CellAt(i).GetHeight() > height) {
            height = CellAt(i).GetHeight();
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        CellAt(i).TakeRowHeight();
    }
}

// Connects vertically merged cells and corrects kinds that do not fit their position. Neighbours
// are looked up by row index, so all rows and cells must exist before it runs; past the last row
// the lookup gives null.
void RkTableRowRichText::LinkMergedCells() {
    if (table == nullptr) {
        return;
    }
    const std::uint32_t rowCount = table->GetRowCount();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        RkTableCellRichText& cell = CellAt(i);
        const auto column = static_cast<std::int32_t>(i);
        RkTableCellRichText* above = index > 0 ? table->GetCell(index - 1, column) : nullptr;
        RkTableCellRichText* below = table->GetCell(index + 1, column);
        switch (cell.GetMergeKind()) {
        case RkTableCellRichText::MergeLast:
            cell.SetMergedAbove(above);
            break;
        case RkTableCellRichText::MergeFirst:
            cell.SetMergedBelow(below);
            break;
        case RkTableCellRichText::MergeInner:
            cell.SetMergedAbove(above);
            cell.SetMergedBelow(below);
            // An inner cell with a plain cell below it is really the end of its merge. In a column
            // of Inner, Inner, Plain, the middle cell becomes Last here and the top one First
            // further down.
            if (below != nullptr && below->GetMergeKind() == RkTableCellRichText::MergePlain) {
                cell.SetMergedBelow(nullptr);
                cell.SetMergeKind(RkTableCellRichText::MergeLast);
            }
            break;
        default:
            break;
        }
        // Nothing lies above the first row, so a merge cannot end or continue there: Last becomes
        // Plain and Inner becomes First. This comes after the switch so that it also sees an Inner
        // just turned into Last.
        if (index == 0) {
            if (cell.GetMergeKind() == RkTableCellRichText::MergeLast) {
                cell.SetMergeKind(RkTableCellRichText::MergePlain);
            } else if (cell.GetMergeKind() == RkTableCellRichText::MergeInner) {
                cell.SetMergeKind(RkTableCellRichText::MergeFirst);
            }
        } else if (index + 1 == rowCount) {
            // Likewise nothing lies below the last row, so a merge cannot start there and an inner
            // cell has to end it.
            if (cell.GetMergeKind() == RkTableCellRichText::MergeFirst) {
                cell.SetMergeKind(RkTableCellRichText::MergePlain);
            } else if (cell.GetMergeKind() == RkTableCellRichText::MergeInner) {
                cell.SetMergeKind(RkTableCellRichText::MergeLast);
            }
        }
    }
}

// --- Tables --------------------------------------------------------------

RkTableRichText::RkTableRichText(const RkFontKey& key, std::uint8_t given, std::uint32_t colorWord, float angle,
                                 float spacingValue)
    : RkBaseRichText(key, given, 1.0f, colorWord, angle, 0, spacingValue) {}

RkTableRichText::RkTableRichText() : RkBaseRichText(kRichTextNoColor, 0.0f) {}

RkTableRichText::~RkTableRichText() { rows.clear(); }

float RkTableRichText::TextAngle() const {
    return LargestOf(rows, [](const RkTableRowRichText& row) { return row.TextAngle(); });
}

float RkTableRichText::ElementWidth() const {
    return LargestOf(rows, [](const RkTableRowRichText& row) { return row.ElementWidth(); });
}

bool RkTableRichText::IsRichContent() const {
    for (const auto& row : rows) {
        if (row.Get()->IsRichContent()) {
            return true;
        }
    }
    return false;
}

std::uint32_t RkTableRichText::Alignment() const { return 0; }

float RkTableRichText::SpareMetric() const {
    return LargestOf(rows, [](const RkTableRowRichText& row) { return row.SpareMetric(); });
}

void RkTableRichText::Prepare() {}

void RkTableRichText::AddRow(RkgCountedPtr<RkTableRowRichText>& row) {
    row = new RkTableRowRichText;
    if (!row) {
        return;
    }
    row->SetTable(this);
    // The index is the position the row is about to get, and the lookups of neighbouring rows rely
    // on the two staying equal.
    row->SetIndex(static_cast<std::uint32_t>(rows.size()));
    rows.push_back(row);
}

void RkTableRichText::GetRow(RkgCountedPtr<RkTableRowRichText>& row, std::uint32_t index) const {
    row = GetRowPointer(index);
}

RkTableRowRichText* RkTableRichText::GetRowPointer(std::uint32_t index) const {
    return index < rows.size() ? rows[index].GetPointer() : nullptr;
}

RkTableCellRichText* RkTableRichText::GetCell(std::uint32_t row, std::int32_t column) const {
    const RkTableRowRichText* found = GetRowPointer(row);
    return found != nullptr ? found->GetCell(column) : nullptr;
}

// Has to run after the cells have their contents, widths and merge kinds. The table width is that
// of the widest row, or the sentinel when there are no rows.
void RkTableRichText::FinishRows() {
    laidOutWidth = kNoneYet;
    for (const auto& row : rows) {
        RkTableRowRichText& r = *row.Get();
        r.PrepareCells();
        if (r.GetWidth() > laidOutWidth) {
            laidOutWidth = r.GetWidth();
        }
        r.LinkMergedCells();
    }
}

void RkTableRichText::ComputeRowHeights() {
    for (const auto& row : rows) {
        row.Get()->ComputeHeight();
    }
}

// With a valid font the row heights come from the laid-out contents; without one no cell is laid
// out and every row gets the padded default text height.
float RkTableRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    RkFontKey key;
    CurrentFontKey(param, key);
    if (key.IsValid()) {
        // The cells work on a state of their own, so their widths and overflow do not count
        // towards the line the table stands on.
        RichTextLayoutState cells;
        for (const auto& row : rows) {
            row.Get()->Layout(param, cells);
        }
        const float h = TextSize(textHeight, param, key);
        state.scale = h / key.GetFontScale();
        const float d = std::fabs(key.GetFontDescent(true) * h);
        if (d > state.descent) {
            state.descent = d;
        }
        // Must follow the layout of the rows, which sets the cell heights it compares.
        ComputeRowHeights();
    } else {
        for (const auto& row : rows) {
            row.Get()->SetHeight(defaultTextHeight);
        }
    }
    // The whole table stands above the baseline: rows of 8 and 12 give an ascent of 20.
    float ascent = 0.0f;
    for (const auto& row : rows) {
        ascent += row.Get()->GetHeight();
    }
    state.ascent = ascent;
    // An empty table keeps -99999 as its own width: it adds nothing to the line.
    const float own = laidOutWidth < 0.0f ? 0.0f : laidOutWidth;
    return own + RkBaseRichText::Layout(param, state);
}

void RkTableRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                           RichTextDrawState& pen) {
    const float x = pen.penX;
    float y = pen.penY;
    // y grows upwards from the pen, so the last row is drawn first and row 0 ends on top. A hidden
    // row is skipped without moving y, which closes the gap it would leave.
    for (std::size_t i = rows.size(); i-- > 0;) {
        RkTableRowRichText& row = *rows[i].Get();
        if (row.IsHidden()) {
            continue;
        }
        // Only row 0 draws the table's top line; for other rows the row above supplies that edge.
        row.Draw(data, param, graphics, pen, x, y, i == 0);
        y += row.GetHeight();
    }
}
