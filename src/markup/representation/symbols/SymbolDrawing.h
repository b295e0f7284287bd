#pragma once
// Drawing steps the symbol representations share: the leader buffer of
// split output, a plane polyline, an end symbol at the start of a polyline,
// and a rich text drawn at a local matrix, mirrored when the symbol is.

#include <cstdint>

#include "base/AlignedPoint2Array.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkKRi;
class RkKRiArrow;
class RkKRiMarkup;
class RkLinesRichText;
class RkMarkupTessData;
class RkMarkupTessParam;

namespace palvex::detail {

// The buffer a symbol's leader goes to: the given one, or, with split output
// on, a new empty buffer that becomes the parameter's only leader buffer and
// opens with the representation's colour written by force.
PALVEX_API RkMarkupTessData& SymbolLeaderBuffer(RkKRi& representation, RkMarkupTessData& buffer,
                                                RkMarkupTessParam& parameters, RkKGraphicState& state);

// One polyline through the points at z = 0; fewer than two write nothing.
PALVEX_API void DrawPlanePolyline(RkMarkupTessData& buffer, RkKGraphicState& state, const AlignedPoint2Array& points);

// The arrow at points[0], +x along the first segment (a zero matrix column
// pair when the first two points coincide); nothing for fewer than two
// points or no arrow. Its size: ScaledArrowSize.
PALVEX_API void DrawArrowAtStart(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                 RkKGraphicState& state, const AlignedPoint2Array& points, const RkKRiArrow* arrow);

// The plane point (x, y, 0) taken into model space by the representation's
// placement; false, `out` untouched, when it has none.
PALVEX_API bool PlacedAnchor(const RkKRiMarkup& representation, const Point2& anchor,
                             const RkMarkupTessParam& parameters, Point3& out);

// The extra factor in force: the parameter's when its switch is on, else 1.
PALVEX_API double ExtraFactor(const RkMarkupTessParam& parameters) noexcept;
// The float scale times the extra factor in force, in single precision: the
// size of leader arrows and of symbols drawn facing the viewer.
PALVEX_API float ScaledArrowSize(const RkMarkupTessParam& parameters) noexcept;

// The rich text at the matrix (pushed and popped around it); mirrored draws
// it with a copy of the parameter in mirror mode 7.
PALVEX_API void DrawSymbolText(RkLinesRichText& text, const RkMatrix& at, RkMarkupTessData& buffer,
                               const RkMarkupTessParam& parameters, RkKGraphicState& state, bool mirrored);

}  // namespace palvex::detail
