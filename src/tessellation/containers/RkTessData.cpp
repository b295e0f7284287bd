/*
 * Gives tessellation records access to a counted pool of points that clones share, so scaling
 * through one record shows in the others. Point reads fetch the pool through Get, while the box
 * and Scale test for a pool first.
 */
#include "tessellation/containers/RkTessData.h"

#include "rkgeom/core/RkStrongAssertFailed.h"

RkTessData::RkTessData(RkPoolOfPoints* points) noexcept : pool(points) {}

RkTessData::~RkTessData() { pool.Release(); }

RKG_DEFINE_KIND(RkTessData, kRkTessDataType)

RkTessData* RkTessData::Clone() const { return new RkTessData(pool.GetPointer()); }

void RkTessData::SetPoolOfPoints(RkPoolOfPoints* points) {
    if (pool.GetPointer() != points) {
        pool = points;
    }
}

std::uint32_t RkTessData::GetNumberOfPoints() const { return pool.Get()->Coordinates.size / 3; }

bool RkTessData::GetPoint(std::int32_t i, float& x, float& y, float& z) const {
    // This call is virtual: here a missing pool raises before the index is tested, but an override
    // that counts 0 makes the answer false.
    const std::uint32_t count = GetNumberOfPoints();
    if (i < 0 || static_cast<std::uint32_t>(i) >= count) {
        return false;
    }
    // With 7 floats there are 2 points, and point 1 reads floats 3 to 5.
    const float* xyz = pool->Coordinates.data + 3 * static_cast<std::uint32_t>(i);
    x = xyz[0];
    y = xyz[1];
    z = xyz[2];
    return true;
}

const float* RkTessData::GetCoordinates() const { return pool.Get()->Coordinates.data; }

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
