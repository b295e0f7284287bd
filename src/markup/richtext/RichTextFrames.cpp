/*
 * Builds, copies and releases the frame objects behind rich text boxes, and reads their type and
 * origin. DrawRichTextBox uses a frame for one call only, while CopyRichTextFrame hands the caller
 * a reference that DeleteRichTextFrame has to give back.
 */
#include "markup/richtext/RichTextFrames.h"

#include <new>

#include "markup/representation/frames/RkKRiFrame.h"

namespace palvex::detail {

void DrawRichTextBox(RkMarkupTessData& data, RkKGraphicState& graphics, const RkMarkupTessParam& param, float x,
                     float y, float width, float height, std::int32_t frameType, float grow) {
    // The counted pointer releases the frame on return, so nothing may keep its address.
    RkgCountedPtr<RkKRiFrame> frame(new RkKRiFrame);
    if (!frame) {
        return;
    }
    frame->BoxX = x;
    frame->BoxY = y;
    frame->BoxWidth = width;
    frame->BoxHeight = height;
    if (frameType >= 0) {
        frame->SetType(static_cast<std::uint32_t>(frameType));
    }
    if (grow != 0.0f) {
        frame->Grow(grow);
    }
    frame->Draw(data, graphics, param);
}

RkKRiFrame* CopyRichTextFrame(const RkKRiFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    RkKRiFrame* copy = new RkKRiFrame(*frame);
    if (copy != nullptr) {
        copy->AddReference();
    }
    return copy;
}

void DeleteRichTextFrame(RkKRiFrame* frame) {
    // Null is accepted, and a frame that others still reference stays alive.
    if (frame != nullptr && frame->RemoveReference() == 0) {
        delete frame;
    }
}

std::int32_t RichTextFrameType(const RkKRiFrame& frame) { return static_cast<std::int32_t>(frame.GetEffectiveType()); }

void RichTextFrameOrigin(const RkKRiFrame& frame, float& x, float& y) {
    x = frame.BoxX;
    y = frame.BoxY;
}

}  // namespace palvex::detail
