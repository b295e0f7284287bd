/*
 * Helpers that place a symbol's anchor and leader in 3D. A placement's matrix takes precedence
 * over a leader entry's matrix, and with neither the symbol point is returned unchanged.
 */
#include "markup/representation/symbols/references/SymbolAnchor.h"

#include <cmath>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"

namespace palvex::detail {

// Null means no entry transform applies. Otherwise the pointer refers to the entry's own matrix,
// not a copy, so it must not outlive that entry.
const RkMatrix* SymbolEntryMatrix(const RkMarkupTessParam& parameters) {
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    if (parameters.IgnoreEntryMatrix == 0 && entry != nullptr && entry->ApplyMatrix != 0) {
        return &entry->Matrix;
    }
    return nullptr;
}

Point3 PlacedSymbolPoint(const RkMatrix& m, double x, double y) {
    Point3 out;
    Matrix4TransformPoint(m, Point3(x, y, 0.0), out, true);
    return out;
}

void AddPlacedSymbolPoint(RkMarkupTessData& buffer, RkKGraphicState& state, double x, double y, double z) {
    const double* p = state.TransformPoint(x, y, z);
    buffer.AddPolyLinePoint(Point3(p[0], p[1], p[2]));
}

Point3 SymbolAnchor3d(const RkKRiPlacement* placement, const Point2& anchor, const Point3& symbolPoint,
                      const RkMarkupTessParam& parameters) {
    // With a placement, the 2D anchor is lifted to z = 0 and symbolPoint is ignored.
    if (placement != nullptr) {
        RkMatrix m;
        placement->GetMatrix(m, parameters);
        return PlacedSymbolPoint(m, anchor.x, anchor.y);
    }
    const RkMatrix* entry = SymbolEntryMatrix(parameters);
    if (entry == nullptr) {
        return symbolPoint;
    }
    Point3 out;
    Matrix4TransformPoint(*entry, symbolPoint, out, true);
    return out;
}

Point3 SymbolLeaderDirection(const Point3& leader, const Point3& symbol) {
    const Point3 d(symbol.x - leader.x, symbol.y - leader.y, symbol.z - leader.z);
    const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // The squared length is compared, so points within 1e-12 of each other give a zero vector
    // instead of a division by nearly zero. A difference of (3, 0, 4) gives 25, length 5 and (0.6,
    // 0, 0.8).
    if (squared <= 1e-24) {
        return Point3(0.0, 0.0, 0.0);
    }
    const double length = std::sqrt(squared);
    return Point3(d.x / length, d.y / length, d.z / length);
}

}  // namespace palvex::detail
