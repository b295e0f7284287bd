#include "tessellation/containers/RkTessData.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

RkTessData::RkTessData(RkPoolOfPoints* points) noexcept : pool(points) {}

RkTessData::~RkTessData() { pool.Release(); }

std::uint32_t RkTessData::GetType() const { return kRkTessDataType; }

bool RkTessData::IsOfType(std::uint32_t type) const {
    return type == kRkTessDataType || RkMemoryManageableObject::IsOfType(type);
}

RkTessData* RkTessData::Clone() const { return new RkTessData(pool.GetPointer()); }

void RkTessData::Dump() const { pool.Get()->Dump(); }

std::uint32_t RkTessData::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    if (!pool) {
        return 0xFFFFFFFF;
    }
    return pool->ComputeBoundingBox(box, matrix);
}

void RkTessData::Scale(double factor) {
    if (pool) {
        pool->Scale(factor);
    }
}
