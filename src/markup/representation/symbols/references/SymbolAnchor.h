#pragma once
// The placement both reference symbols (datums and balloons) share: where
// their anchor and their leader axis lie in 3D, and how their plane points
// are placed and drawn.

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkKRiPlacement;
class RkMarkupTessData;
class RkMarkupTessParam;

namespace palvex::detail {

// The first usable leader entry's matrix when it asks to apply, else null.
const RkMatrix* SymbolEntryMatrix(const RkMarkupTessParam& parameters);

// The plane point (x, y) placed by m.
Point3 PlacedSymbolPoint(const RkMatrix& m, double x, double y);

// The point through the state's matrix, appended to the open polyline.
void AddPlacedSymbolPoint(RkMarkupTessData& buffer, RkKGraphicState& state, double x, double y, double z);

// The anchor placed by the placement's matrix; without a placement the
// symbol point through the first usable leader entry's matrix.
Point3 SymbolAnchor3d(const RkKRiPlacement* placement, const Point2& anchor, const Point3& symbolPoint,
                      const RkMarkupTessParam& parameters);

// The unit direction from the leader point to the symbol point; zero when
// they coincide.
Point3 SymbolLeaderDirection(const Point3& leader, const Point3& symbol);

}  // namespace palvex::detail
