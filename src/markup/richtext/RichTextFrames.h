#pragma once
// The frames rich text draws, through the engine's text frame.

#include <cstdint>

class RkKGraphicState;
class RkKRiFrame;
class RkMarkupTessData;
class RkMarkupTessParam;

namespace palvex::detail {

// A frame with the box at (x, y) of size (width, height), of `frameType`
// (negative keeps the frame's default type), grown by `grow` on every side.
void DrawRichTextBox(RkMarkupTessData& data, RkKGraphicState& graphics, const RkMarkupTessParam& param, float x,
                     float y, float width, float height, std::int32_t frameType, float grow);
// A new frame copied from `frame`, null for null.
RkKRiFrame* CopyRichTextFrame(const RkKRiFrame* frame);
void DeleteRichTextFrame(RkKRiFrame* frame);
// The frame's effective type and box origin.
std::int32_t RichTextFrameType(const RkKRiFrame& frame);
void RichTextFrameOrigin(const RkKRiFrame& frame, float& x, float& y);

}  // namespace palvex::detail
