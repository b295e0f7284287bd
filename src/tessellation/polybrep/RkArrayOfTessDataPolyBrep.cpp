// Poly B-rep data from a face tessellation array: all triangles of all faces
// in one array, on a compact pool of only the points and normals they use.
// A member of RkArrayOfTessData.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

constexpr std::uint32_t kUnused = 0xFFFFFFFF;

// Old offset to new offset, one entry per float of the source array.
class OffsetMap {
public:
    explicit OffsetMap(std::uint32_t floats) : entries(floats, kUnused) {}

    // The point's three floats must all lie in the source, so nothing can
    // raise once the output is being made.
    void Mark(std::uint32_t offset) {
        if (std::uint64_t{offset} + 3 > entries.size()) {
            RaiseStrongAssert();
        }
        std::uint32_t& entry = entries[offset];
        if (entry == kUnused) {
            entry = 0;
            ++used;
        }
    }

    // Marked entries get 0, 3, 6, ... in ascending old order; their floats
    // are copied into target, sized for exactly the used points.
    void Renumber(const RkgArray<float>& source, RkgArray<float>& target) {
        target.Reserve(3 * used);
        target.size = 3 * used;
        std::uint32_t next = 0;
        for (std::uint32_t offset = 0; offset < entries.size(); ++offset) {
            if (entries[offset] == kUnused) {
                continue;
            }
            entries[offset] = next;
            for (std::uint32_t c = 0; c < 3; ++c) {
                target.data[next + c] = source[static_cast<std::int32_t>(offset + c)];
            }
            next += 3;
        }
    }

    std::uint32_t Mapped(std::uint32_t offset) { return At(offset); }

private:
    std::uint32_t& At(std::uint32_t offset) {
        if (offset >= entries.size()) {
            RaiseStrongAssert();
        }
        return entries[offset];
    }

    std::vector<std::uint32_t> entries;
    std::uint32_t used = 0;
};

const RkSolidFaceTessData* FaceOf(const RkgCountedPtr<RkTessData>& item) {
    // Only the face tessellations of a B-rep tessellation carry triangles.
    return dynamic_cast<const RkSolidFaceTessData*>(item.GetPointer());
}

}  // namespace

std::int32_t RkArrayOfTessData::CreatePolyBrepData(RkgCountedPtr<RkPolyBrepData>& result) const {
    result.Release();
    const RkPoolOfPoints* source = PoolOfPoints.GetPointer();
    if (source == nullptr || !source->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return -1;
    }
    const auto& normalized = static_cast<const RkNormalizedPoolOfPoints&>(*source);
    // Whole points only: a trailing partial point is not addressable.
    OffsetMap points(3 * (normalized.Coordinates.size / 3));
    OffsetMap normals(3 * (normalized.NormalCoordinates.size / 3));

    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        const RkSolidFaceTessData* face = FaceOf(Items.data[i]);
        if (face == nullptr) {
            continue;
        }
        total += face->triangles.size;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            for (const PointNormalIndex& corner : face->triangles.data[t].corners) {
                points.Mark(corner.point);
            }
            for (const PointNormalIndex& corner : face->triangles.data[t].corners) {
                normals.Mark(corner.normal);
            }
        }
    }
    if (total == 0) {
        return -1;
    }
    if (total > 0xFFFFFFFFu) {
        RaiseStrongAssert();
    }

    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    points.Renumber(normalized.Coordinates, pool->Coordinates);
    normals.Renumber(normalized.NormalCoordinates, pool->NormalCoordinates);
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.001));
    data->Triangles.Reserve(static_cast<std::uint32_t>(total));
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        const RkSolidFaceTessData* face = FaceOf(Items.data[i]);
        if (face == nullptr) {
            continue;
        }
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            TriangleIndices triangle;
            for (int c = 0; c < 3; ++c) {
                const PointNormalIndex& corner = face->triangles.data[t].corners[c];
                triangle.corners[c].point = points.Mapped(corner.point);
                triangle.corners[c].normal = normals.Mapped(corner.normal);
            }
            data->Triangles.Append(triangle);
        }
    }
    data->ComputeUsedEntitiesFlag();
    result = data;
    return 0;
}
