#include "tessellation/containers/RkArrayOfTessData.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"

RkArrayOfTessData::~RkArrayOfTessData() {
    PoolOfPoints.Release();
    Items.Clear();
}

void RkArrayOfTessData::SetPoolOfPoints(RkPoolOfPoints* pool) { PoolOfPoints = pool; }

std::int32_t RkArrayOfTessData::ComputeBoundingBox(Box3& box, std::uint8_t /*flag*/) const {
    Box3InitEmpty(box);
    RkgArray<const RkPoolOfPoints*> pools;
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        const RkTessData* entry = Items.data[i].GetPointer();
        if (entry != nullptr && entry->pool) {
            pools.AppendUnique(entry->pool.GetPointer());
        }
    }
    for (std::uint32_t p = 0; p < pools.size; ++p) {
        const RkgArray<float>& values = pools.data[p]->Coordinates;
        for (std::uint32_t at = 0; at + 2 < values.size; at += 3) {
            Box3AddPoint(box, Point3(values.data[at], values.data[at + 1], values.data[at + 2]), true);
        }
    }
    return 0;
}

void RkArrayOfTessData::ComputeBoundingSphere(bool force) {
    if (!force && BoundingSphere.radius >= 0.0) {
        return;
    }
    Box3 box;
    ComputeBoundingBox(box, 0);
    if (box.max.x < box.min.x) {
        BoundingSphere = RkBoundingSphere();
        return;
    }
    const Point3 diagonal = Box3Diagonal(box);
    BoundingSphere.center = Point3((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2,
                                   (box.min.z + box.max.z) / 2);
    BoundingSphere.radius = std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z) / 2;
}

void RkArrayOfTessData::Scale(double factor) {
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        RkTessData* entry = Items.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        if (entry->pool) {
            RkgArray<float>& values = entry->pool->Coordinates;
            for (std::uint32_t at = 0; at < values.size; ++at) {
                values.data[at] = static_cast<float>(values.data[at] * factor);
            }
        }
        return;
    }
}
