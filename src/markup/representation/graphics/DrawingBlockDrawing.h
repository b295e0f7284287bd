#pragma once
// A 2D drawing block drawn into markup tessellation: the block's stored 2D
// wire tessellation is walked array by array under the representation's
// placement (or the parameter's matrix) and the block's own coordinate
// system, writing polylines, point sets, pictures and filled areas, in one
// block-wide style or with a style record per item. The tessellation may
// come from a native file: every entry, matrix and reference is checked
// against the coordinates and the arrays, and an entry that does not fit
// stops the array holding it.
// Members on other floors (see docs/layout.md): visual/drawing.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkAnyTessIndexArray;
class RkDrawingBlock;
class RkKGraphicState;
class RkKRiPlacement;
class RkMarkupTessData;
class RkMarkupTessParam;
class RkMatrix;
class RkStoredW2DTessData;
class RkgAxis2Placement;
struct GraphicsEntityStyle;

// Draws the block into `out`. A tessellation the block lacks is built with
// default parameters for this drawing and released afterwards; one attached
// before stays attached. A null block draws nothing.
PALVEX_API void DrawDrawingBlock(const RkgCountedPtr<RkDrawingBlock>& block, RkMarkupTessData& out,
                                 const RkMarkupTessParam& parameters, const RkgCountedPtr<RkKRiPlacement>& placement);

// What one walk carries from array to array: the output, the style records
// (empty: the plain walk), the arrays on the current path (a reference to
// one of them is refused) and the stipple styles already looked up.
class PALVEX_API BlockWalk {
public:
    BlockWalk(const RkStoredW2DTessData& tessellation, const RkgArray<GraphicsEntityStyle>& styles,
              RkMarkupTessData& out) noexcept;
    BlockWalk(const BlockWalk&) = delete;
    BlockWalk& operator=(const BlockWalk&) = delete;

    const RkStoredW2DTessData& Tessellation;
    const RkgArray<GraphicsEntityStyle>& Styles;
    RkMarkupTessData& Out;
    // Arrays entered and not yet left, outermost first.
    RkgArray<const RkAnyTessIndexArray*> Path;

    // The session line-style index of a stipple, looked up once per mask.
    std::uint16_t StippleStyle(std::uint16_t mask);

private:
    static constexpr std::uint32_t kCacheSize = 8;
    std::uint16_t cachedMasks[kCacheSize] = {};
    std::uint16_t cachedStyles[kCacheSize] = {};
    std::uint32_t cached = 0;
};

// The main array walked plainly or styled (by whether styles are given),
// entity counter and running offset from 0, no enclosing matrix.
PALVEX_API void DrawW2DTessellation(RkKGraphicState& state, const RkgArray<GraphicsEntityStyle>& styles,
                                    const RkStoredW2DTessData& tessellation, RkMarkupTessData& out);

// One array of the walk. `runningOffset` ends as the coordinate words the
// array consumed. False when the array stopped at a damaged entry: the
// words consumed are then not known to the enclosing array.
PALVEX_API bool DrawIndexArray(RkKGraphicState& state, BlockWalk& walk, const RkAnyTessIndexArray& array,
                               std::uint32_t& entityCounter, const RkMatrix* enclosing,
                               std::uint32_t& runningOffset);
PALVEX_API bool DrawIndexArrayStyled(RkKGraphicState& state, BlockWalk& walk, const RkAnyTessIndexArray& array,
                                     std::uint32_t& entityCounter, const RkMatrix* enclosing,
                                     std::uint32_t& runningOffset);

// The angle (radians) of the axis system's X direction about Z, from its Y
// direction when X is along Z.
PALVEX_API double RotationAngleAboutZ(const RkgAxis2Placement& axes);
// asin of the value clamped to [-1, 1].
PALVEX_API double AsinClamped(double value);
