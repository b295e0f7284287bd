#pragma once
// The tables that let the polygons of poly B-rep data share edges, curves
// and vertices while the data becomes topology or wire curves. Only the
// container here; the conversion fills and reads it.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// An edge seen from its smaller point number: the other point number and
// the edge's id.
struct PALVEX_API PolyBrepEdgePair {
    std::uint32_t otherPoint = 0;
    std::uint32_t edgeId = 0;
};

// Holds no references: the coedges and curves in its maps belong to the
// topology or curve set under construction.
class PALVEX_API RkPolyBrepDataConversionParameter : public RkMemoryManageableObject {
public:
    // One empty edge list per point of the pool, next edge id 0, empty maps.
    explicit RkPolyBrepDataConversionParameter(std::uint32_t pointCount);
    RkPolyBrepDataConversionParameter(const RkPolyBrepDataConversionParameter&) = delete;
    RkPolyBrepDataConversionParameter& operator=(const RkPolyBrepDataConversionParameter&) = delete;
    // Empties the edge table and both maps.
    ~RkPolyBrepDataConversionParameter() override;

    RkgArray<RkgArray<PolyBrepEdgePair>> EdgeTable;
    std::uint32_t NextEdgeId = 0;
    RkMapPtrToPtr EdgeToCoEdge{10};
    RkMapPtrToPtr EdgeToCurve{10};
};
