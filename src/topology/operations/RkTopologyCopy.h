#pragma once
// The copies of single topology items over a copy map that records each
// source item's copy, so that items reached twice are copied once. After a
// failed copy the map may name copies that are gone: discard it.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireEdge.h"

// The 3D curve through the map (else cloned and recorded) and the stored
// interval as it stands (an unset one stays unset).
PALVEX_API std::int32_t CopyWireEdgeWithContext(const RkWireEdge& source, RkTopoCopyMap& map,
                                                RkgCountedPtr<RkWireEdge>& out);
// The curve and both vertices through the map; the stored interval and the
// tolerance.
PALVEX_API std::int32_t CopyEdgeWithContext(const RkEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkEdge>& out);
// The vertices through the map, the 3D curve cloned without it.
PALVEX_API std::int32_t CopyCoEdgeEdgeWithContext(const RkEdge& source, RkTopoCopyMap& map,
                                                  RkgCountedPtr<RkEdge>& out);
// Its edge by CopyCoEdgeEdgeWithContext, the UV curve cloned (kept when a
// B-spline), both orientation bytes.
PALVEX_API std::int32_t CopyCoEdgeWithContext(const RkCoEdge& source, RkTopoCopyMap& map,
                                              RkgCountedPtr<RkCoEdge>& out);
// A plain loop of the source's orientation with a copy of each coedge.
PALVEX_API std::int32_t CopyLoopWithContext(const RkLoop& source, RkTopoCopyMap& map, RkgCountedPtr<RkLoop>& out);

namespace palvex::detail {
// The target takes a copy of the source's specific base data, when it has one.
PALVEX_API void CopyBaseData(const RkStep& source, RkStep& target);
}  // namespace palvex::detail
