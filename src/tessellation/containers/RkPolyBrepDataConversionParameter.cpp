/*
 * Sizes the edge table for direct lookup by point number, and empties it before the maps on
 * destruction.
 */
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"

RkPolyBrepDataConversionParameter::RkPolyBrepDataConversionParameter(std::uint32_t pointCount) {
    EdgeTable.SetCapacity(pointCount);
    // The destructor clears lists only up to size, so capacity alone is not enough.
    EdgeTable.size = pointCount;
}

RkPolyBrepDataConversionParameter::~RkPolyBrepDataConversionParameter() {
    NextEdgeId = 0;
    for (std::uint32_t i = 0; i < EdgeTable.size; ++i) {
        EdgeTable.data[i].Clear();
    }
    EdgeTable.SetCapacity(0);
    EdgeToCoEdge.RemoveAll();
    EdgeToCurve.RemoveAll();
}
