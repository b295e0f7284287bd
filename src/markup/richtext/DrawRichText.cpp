/*
 * Draws a laid-out rich-text block by stacking matrix changes on the graphic state and then
 * letting the block draw itself. The rotation is applied first, then the anchor shift, then the
 * mirroring, so the block turns about its anchor point and is mirrored within its own area. The
 * block must be laid out beforehand, because its size drives both the shift and the mirroring.
 */
#include "markup/richtext/DrawRichText.h"

#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RkLinesRichText.h"

// The shift brings the chosen point of the block to the origin: type 11 with a 40 by 10 block
// moves it by (-20, -5). Unlisted types leave the lower left corner there.
void ApplyAnchorPoint(std::uint32_t anchorPointType, double width, double height, RkKGraphicState& graphics) {
    switch (anchorPointType) {
    case 0: graphics.Translate(0.0, -height, 0.0); break;
    case 1: graphics.Translate(-width / 2.0, -height, 0.0); break;
    case 2: graphics.Translate(-width, -height, 0.0); break;
    case 10: graphics.Translate(0.0, -height / 2.0, 0.0); break;
    case 11: graphics.Translate(-width / 2.0, -height / 2.0, 0.0); break;
    case 12: graphics.Translate(-width, -height / 2.0, 0.0); break;
    case 21: graphics.Translate(-width / 2.0, 0.0, 0.0); break;
    case 22: graphics.Translate(-width, 0.0, 0.0); break;
    default: break;  // 20 bottom left, or none
    }
}

void DrawRichText(RkLinesRichText& root, RkMarkupTessData& data, const RkMarkupTessParam& param,
                  RkKGraphicState& graphics, bool rotate, bool skipElements, std::uint32_t drawMode) {
    RichTextDrawState pen;
    pen.skipElements = skipElements ? 1 : 0;
    pen.drawMode = drawMode;
    // The anchor translation is undone with the rotation: a caller drawing the
    // same block once per draw mode must find its matrix as it left it.
    graphics.PushMatrix();
    if (rotate) {
        graphics.RotateZ(root.TextAngle());
    }
    float width = 0.0f;
    float height = 0.0f;
    root.GetSize(width, height);
    ApplyAnchorPoint(static_cast<std::uint32_t>(root.GetAnchorPointType()), width, height, graphics);
    const std::int32_t mirror = static_cast<std::int32_t>(param.MirrorMode);
    const bool mirrored = mirror == 5 || mirror == 6 || mirror == 7;
    if (mirrored) {
        graphics.PushMatrix();
        if (mirror == 5 || mirror == 7) {
            // The half turn sends x to -x, so the block is first moved by its width to land on its
            // own area again: with a width of 40, x = 10 ends at 30.
            graphics.Translate(root.Width(), 0.0, 0.0);
            graphics.RotateY(180.0);
        }
        if (mirror == 6 || mirror == 7) {
            graphics.Translate(0.0, root.Height(), 0.0);
            graphics.RotateX(180.0);
        }
    }
    root.Draw(data, param, graphics, pen);
    if (mirrored) {
        graphics.PopMatrix();
    }
    graphics.PopMatrix();
}
