#pragma once
// The polygonal forms of a drawing: the walk over sheets, views and clip
// frames that asks every block for its stored 2D tessellation, the frame
// curve's own tessellation, and the picture links of a tessellation read
// back. The samplers live above this floor: TessellateClipFrame is defined
// with the drawing tessellators.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDrawing;
class RkDrawingBlock;
class RkDrawingSheet;
class RkDrawingView;
class RkDrwClipFrame;
class RkDrwPicture;
class RkGraphicParameters;
class RkProductTessellation;
class RkAnyTessIndexArray;
class RkStoredW2DTessData;

// The frame curve into a new stored 2D tessellation held by the frame; a
// frame without curve gets an empty one. 0; -1 for a size-to-chord ratio
// that is not positive while the chord height is to be derived (nothing
// changed); the box's, sampler's or totals' failure as is.
PALVEX_API std::uint32_t TessellateClipFrame(RkDrwClipFrame& frame, RkGraphicParameters& parameters);

// Each step goes on after a failed part and answers the last nonzero
// status of its parts (the view: its clip frame's when nonzero).
PALVEX_API std::uint32_t MakeDrawingPolyItems(RkDrawing& drawing, std::uint8_t force,
                                              RkProductTessellation& tessellation);
PALVEX_API std::uint32_t MakeSheetPolyItems(RkDrawingSheet& sheet, std::uint8_t force,
                                            RkProductTessellation& tessellation);
PALVEX_API std::uint32_t MakeViewPolyItems(RkDrawingView& view, std::uint8_t force,
                                           RkProductTessellation& tessellation);
// A held tessellation is collected (force 0); else the frame is
// tessellated and, from read mode 2, its curve released.
PALVEX_API std::uint32_t MakeClipFramePolyItem(RkDrwClipFrame& frame, std::uint8_t force,
                                               RkProductTessellation& tessellation);
// The definition walks' name for MakeDrawingPolyItems.
inline std::uint32_t TessellateDrawing(RkDrawing& drawing, std::uint8_t force, RkProductTessellation& tessellation) {
    return MakeDrawingPolyItems(drawing, force, tessellation);
}

namespace palvex::detail {

// The tree's pictures in the order the tessellation writes them: nested
// blocks first, depth first, then the block's own; a block met again
// (shared) gives nothing more.
PALVEX_API void CollectDrawingPictures(const RkDrawingBlock& block, RkgArray<RkDrwPicture*>& pictures);
// Every picture entry of the record names a held picture and every nested
// entry a nested block (the j-th nested entry the j-th non-null nested
// block, whose record is checked in turn): 0, else 200.
std::uint32_t CheckPictureEntries(const RkDrawingBlock& block, const RkStoredW2DTessData& tessellation,
                                  const RkAnyTessIndexArray& record);

}  // namespace palvex::detail
