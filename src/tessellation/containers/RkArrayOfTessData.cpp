#include "tessellation/containers/RkArrayOfTessData.h"

#include <cmath>
#include <vector>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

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
        if (entry != nullptr) {
            // Every entry shares this pool: scaling it once scales them all.
            entry->Scale(factor);
            return;
        }
    }
}

namespace {

void AddPoolPoint(Box3& box, const RkPoolOfPoints& pool, std::uint32_t offset, const RkMatrix* matrix) {
    if (offset > 0x7FFFFFFDu) {
        RaiseStrongAssert();
    }
    const auto at = static_cast<std::int32_t>(offset);
    const RkgArray<float>& xyz = pool.Coordinates;
    Point3 p(xyz[at], xyz[at + 1], xyz[at + 2]);
    if (matrix != nullptr) {
        palvex::detail::PlaceTessPoint(*matrix, p);
    }
    Box3AddPoint(box, p, true);
}

void AddStripeLists(Box3& box, const RkgArray<RkArrayOfStripes>& lists, const RkPoolOfPoints& pool,
                    const RkMatrix* matrix) {
    for (std::uint32_t l = 0; l < lists.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = lists.data[l].stripes;
        for (std::uint32_t s = 0; s < stripes.size; ++s) {
            const RkStripe* stripe = stripes.data[s].GetPointer();
            if (stripe == nullptr) {
                continue;
            }
            for (std::uint32_t k = 0; k < stripe->pointIndices.size; ++k) {
                AddPoolPoint(box, pool, stripe->pointIndices.data[k], matrix);
            }
        }
    }
}

// The box of the pool points one face tessellation uses.
void FaceBox(Box3& box, const RkSolidFaceTessData& face, const RkPoolOfPoints& pool, const RkMatrix* matrix) {
    if (face.triangles.size == 0 && face.triangleStrips.size == 0) {
        AddStripeLists(box, face.loopStripes, pool, matrix);
        AddStripeLists(box, face.auxStripes1, pool, matrix);
        AddStripeLists(box, face.auxStripes2, pool, matrix);
        AddStripeLists(box, face.fillStripes, pool, matrix);
        return;
    }
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        for (const PointNormalIndex& corner : face.triangles.data[t].corners) {
            AddPoolPoint(box, pool, corner.point, matrix);
        }
    }
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& indices = face.triangleStrips.data[s].Indices;
        for (std::uint32_t k = 0; k < indices.size; ++k) {
            AddPoolPoint(box, pool, indices.data[k].point, matrix);
        }
    }
}

}  // namespace

std::uint32_t RkArrayOfTessData::EvaluateBoxes(RkgArray<Box3>& boxes, const RkMatrix* matrix) const {
    const std::uint32_t n = Items.size;
    boxes.size = 0;
    boxes.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        boxes.data[i] = Box3();
    }
    boxes.size = n;
    // Sharing is judged against the first entry that exists, so a null first
    // entry cannot make entries on different pools read one pool.
    const RkTessData* first = nullptr;
    bool shared = true;
    for (std::uint32_t i = 0; i < n; ++i) {
        const RkTessData* entry = Items.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        if (first == nullptr) {
            first = entry;
        } else if (entry->pool.GetPointer() != first->pool.GetPointer()) {
            shared = false;
            break;
        }
    }
    const RkPoolOfPoints* pool = first != nullptr ? first->pool.GetPointer() : nullptr;
    for (std::uint32_t i = 0; i < n; ++i) {
        const RkTessData* entry = Items.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        if (!shared) {
            (void)entry->ComputeBoundingBox(boxes.data[i], matrix);
            continue;
        }
        if (!entry->IsOfType(kRkSolidFaceTessDataType)) {
            RaiseStrongAssert();
        }
        if (pool != nullptr) {
            FaceBox(boxes.data[i], static_cast<const RkSolidFaceTessData&>(*entry), *pool, matrix);
        }
    }
    return 0;
}

std::uint32_t RkArrayOfTessData::SortBySize(std::uint32_t* indices) const {
    RkgArray<Box3> boxes;
    EvaluateBoxes(boxes, nullptr);
    const std::uint32_t n = boxes.size;
    std::vector<double> sizes(n);
    std::vector<std::uint32_t> order(n);
    std::uint32_t sorted = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Point3 d = Box3Diagonal(boxes.data[i]);
        const double size = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        std::uint32_t at = 0;
        while (at < sorted && !(sizes[at] > size)) {
            ++at;
        }
        for (std::uint32_t k = sorted; k > at; --k) {
            sizes[k] = sizes[k - 1];
            order[k] = order[k - 1];
        }
        sizes[at] = size;
        order[at] = indices[i];
        ++sorted;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        indices[i] = order[i];
    }
    return 0;
}
