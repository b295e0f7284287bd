#pragma once
// What the reading of a dimension markup decides before any layout: the
// symbol character in front of the value, and the frame and line options of
// the two value blocks.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkMarkupDimension;

// The character of a stored value symbol code (a space for none); a code
// above 999 sets the flag (the symbol follows the value) and is read less
// 1000.
PALVEX_API std::uint16_t DimensionSymbolCharacter(std::uint32_t code, std::uint8_t& flag);

// The value frame and value line of the markup spread over the two values:
// a frame mode goes to the values its target names when a frame kind is set
// (an override code of 6 makes the kind 5), a line mode likewise when the
// line is enabled. Outputs not addressed keep their values; answers whether
// a frame kind is set (frameKind receives it).
PALVEX_API bool ReadValueFrameAndLineOptions(const RkMarkupDimension& markup, std::uint8_t& mainFrameMode,
                                             std::uint8_t& mainLineMode, std::uint8_t& secondFrameMode,
                                             std::uint8_t& secondLineMode, std::uint32_t& frameKind);
