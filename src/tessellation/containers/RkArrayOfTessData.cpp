#include "tessellation/containers/RkArrayOfTessData.h"

RkArrayOfTessData::~RkArrayOfTessData() {
    PoolOfPoints.Release();
    Items.Clear();
}

void RkArrayOfTessData::SetPoolOfPoints(RkPoolOfPoints* pool) { PoolOfPoints = pool; }
