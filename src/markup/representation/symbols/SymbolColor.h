#pragma once
// The colour rule of the symbol representations: the parameter's override
// colour, else the representation's own colour, else the parameter's
// default colour, written only when it is not the current colour (always
// with force).

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkKRiMarkup;
class RkMarkupTessData;
class RkMarkupTessParam;

namespace palvex::detail {

PALVEX_API void ApplySymbolColor(const RkKRiMarkup& representation, RkMarkupTessData& buffer,
                                 const RkMarkupTessParam& parameters, RkKGraphicState& state, std::uint8_t force);

// The colour written unless it is the state's current one (always with force).
PALVEX_API void WriteSymbolColor(RkMarkupTessData& buffer, RkKGraphicState& state, const std::uint8_t rgb[3],
                                 std::uint8_t force);

}  // namespace palvex::detail
