// The graphics representations' drawing blocks, defined beside the blocks:
// the markup floor holds the graphics entity only as a step.

#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/graphics/DrawingBlockDrawing.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "visual/drawing/RkDrawingBlock.h"

void DrawGraphicsEntityBlock(RkStep* graphics, RkMarkupTessData& out, const RkMarkupTessParam& parameters,
                             const RkgCountedPtr<RkKRiPlacement>& placement) {
    RkDrawingBlock* block = dynamic_cast<RkDrawingBlock*>(graphics);
    if (block != nullptr) {
        DrawDrawingBlock(RkgCountedPtr<RkDrawingBlock>(block), out, parameters, placement);
    }
}
