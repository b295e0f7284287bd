#include "markup/representation/symbols/gdt/RkKRiTolerance.h"

#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RkBaseRichText.h"

RkKRiTolerance::RkKRiTolerance() = default;

RkKRiTolerance::~RkKRiTolerance() = default;

std::int32_t RkKRiTolerance::AddRichRow(const RkgCountedPtr<RkBaseRichText>& chain) {
    Row row;
    Cell cell;
    cell.chain = chain;
    row.cells.push_back(cell);
    rows.push_back(row);
    return static_cast<std::int32_t>(rows.size()) - 1;
}

bool RkKRiTolerance::AddRichCell(std::int32_t row, const RkgCountedPtr<RkBaseRichText>& chain) {
    if (row < 0 || row >= RowCount()) {
        return false;
    }
    Cell cell;
    cell.chain = chain;
    rows[static_cast<std::size_t>(row)].cells.push_back(cell);
    return true;
}

void RkKRiTolerance::AddGroupBreak() { ++groupBreaks; }

float RkKRiTolerance::GetRowHeight() const {
    if (givenRowHeight > 0.0f) {
        return givenRowHeight;
    }
    float highest = 0.0f;
    for (const Row& row : rows) {
        if (row.height > highest) {
            highest = row.height;
        }
    }
    return highest;
}

void RkKRiTolerance::CreateTexts(const RkMarkupTessParam& param, float rowHeight) {
    givenRowHeight = rowHeight;
    frameWidth = 0.0f;
    frameHeight = 0.0f;
    descent = 0.0f;
    for (Row& row : rows) {
        row.width = 0.0f;
        row.height = 0.0f;
        for (Cell& cell : row.cells) {
            RichTextLayoutState state;
            state.firstLine = 1;
            state.lastLine = 1;
            cell.width = cell.chain ? cell.chain->Layout(param, state) : 0.0f;
            cell.height = state.height;
            cell.descent = state.descent;
            row.width += cell.width;
            if (cell.height > row.height) {
                row.height = cell.height;
            }
        }
        if (rowHeight > 0.0f) {
            row.height = rowHeight;
        }
        if (row.width > frameWidth) {
            frameWidth = row.width;
        }
        frameHeight += row.height;
    }
}

void RkKRiTolerance::DrawRowTexts(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics) {
    float top = frameHeight;
    for (Row& row : rows) {
        const float bottom = top - row.height;
        float x = 0.0f;
        for (Cell& cell : row.cells) {
            if (cell.chain) {
                RichTextDrawState pen;
                pen.penX = x;
                pen.penY = bottom + cell.descent;
                cell.chain->Draw(data, param, graphics, pen);
            }
            x += cell.width;
        }
        top = bottom;
    }
}

void RkKRiTolerance::DrawRowFrames(RkMarkupTessData& data, const RkMarkupTessParam&, RkKGraphicState& graphics) {
    float top = frameHeight;
    for (const Row& row : rows) {
        const float bottom = top - row.height;
        float x = 0.0f;
        for (const Cell& cell : row.cells) {
            const double xs[5] = {x, x + cell.width, x + cell.width, x, x};
            const double ys[5] = {bottom, bottom, top, top, bottom};
            data.BeginPolyLine();
            for (int i = 0; i < 5; ++i) {
                const double* p = graphics.TransformPoint(xs[i], ys[i], 0.0);
                data.AddPolyLinePoint(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
            }
            data.EndPolyLine();
            x += cell.width;
        }
        top = bottom;
    }
}
