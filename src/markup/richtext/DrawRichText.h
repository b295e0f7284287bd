#pragma once
// Drawing a laid-out rich-text block into markup tessellation: rotated by
// its text angle, placed by its anchor point and mirrored as the parameter asks.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkLinesRichText;
class RkMarkupTessData;
class RkMarkupTessParam;

// `drawMode` 0 text and rules, 1 text only, 2 rules only; the state's matrix
// stack has the same depth afterwards.
PALVEX_API void DrawRichText(RkLinesRichText& root, RkMarkupTessData& data, const RkMarkupTessParam& param,
                             RkKGraphicState& graphics, bool rotate, bool skipElements, std::uint32_t drawMode);
// Moves the block's anchor point (its origin is the lower left corner) to the origin.
PALVEX_API void ApplyAnchorPoint(std::uint32_t anchorPointType, double width, double height,
                                 RkKGraphicState& graphics);
