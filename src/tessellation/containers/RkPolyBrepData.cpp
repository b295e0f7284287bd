#include "tessellation/containers/RkPolyBrepData.h"

#include "rkgeom/core/RkgBoxHelpers.h"

RkPolyBrepData::~RkPolyBrepData() = default;

std::uint32_t RkPolyBrepData::GetType() const { return kRkPolyBrepDataType; }

bool RkPolyBrepData::IsOfType(std::uint32_t type) const {
    return type == kRkPolyBrepDataType || RkTessData::IsOfType(type);
}

std::uint32_t RkPolyBrepData::CopyTopology(RkgCountedPtr<RkPolyBrepData>& out) const {
    auto* copy = new RkPolyBrepData;
    out = copy;
    copy->usedEntities = usedEntities;
    copy->entities = entities;
    if (pool) {
        copy->pool = new RkPoolOfPoints;
        copy->pool->Coordinates = pool->Coordinates;
    }
    return 0;
}

std::int32_t RkPolyBrepData::ComputeBoundingBox(Box3& box) const {
    if (!pool || pool->Coordinates.size < 3) {
        return -1;
    }
    const RkgArray<float>& xyz = pool->Coordinates;
    box = Box3();
    for (std::uint32_t i = 0; i + 2 < xyz.size; i += 3) {
        Box3AddPoint(box, Point3(xyz[i], xyz[i + 1], xyz[i + 2]), true);
    }
    return 0;
}
