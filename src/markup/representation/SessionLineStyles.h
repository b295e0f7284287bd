#pragma once
// What the representation engine needs of the session's line-style table.
// The table is a visual-floor class, so these are defined beside it
// (visual/styles); the engine names only indices and float colours.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// The index of the dashed style of frames and circles (no colour, long
// dash 4.0 / 1.5, width 0.1, transparency 255 not defined), added to the
// session's table when absent; the low 16 bits, as stipple entries take them.
PALVEX_API std::uint16_t FindOrAddLongDashLineStyle();

// Whether the session's line style at the index exists and has a pattern
// field other than 0 (what a line-stipple block needs).
PALVEX_API bool LineStyleHasPattern(std::uint16_t index);

}  // namespace palvex::detail

// The colour (three floats in [0, 1]) of the session's line style at the
// index; an index past the table gives the default style's colour.
PALVEX_API void GetLineStyleColor(std::uint16_t index, float rgb[3]);
// The same, but false with rgb unchanged when the style has no colour.
PALVEX_API bool GetDefinedLineStyleColor(std::uint16_t index, float rgb[3]);
