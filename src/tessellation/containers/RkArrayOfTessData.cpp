/*
 * Derives bounds for a list of tessellations: one box around them all, a kept bounding sphere, a
 * box for each entry, and an ordering by box size. Null entries are allowed in the list and are
 * mostly passed over. Boxes come either from the entries themselves or, when the entries share one
 * pool of points, straight from the pool coordinates that each face's indices name. SortBySize
 * builds on EvaluateBoxes, and the sphere pass also refreshes the spheres kept in the face
 * entries.
 */
#include "tessellation/containers/RkArrayOfTessData.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "base/util/PrefetchLines.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

RkArrayOfTessData::~RkArrayOfTessData() {
    PoolOfPoints.Release();
    Items.Clear();
}

// Changes the array's own handle and leaves the pool each entry refers to as it is.
void RkArrayOfTessData::SetPoolOfPoints(RkPoolOfPoints* pool) { PoolOfPoints = pool; }

// The matrix goes to each entry, so the union is made of boxes already placed by it. A list
// without entries answers 0 with the empty box; on -1 the box holds the union of the entries
// before the failing one.
std::int32_t RkArrayOfTessData::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        const RkTessData* entry = Items.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        Box3 entryBox;
        if (entry->ComputeBoundingBox(entryBox, matrix) != 0) {
            return -1;
        }
        Box3Union(box, entryBox);
    }
    return 0;
}

namespace {

// The entry's own sphere, null for kinds that carry none.
RkBoundingSphere* SphereOf(RkTessData& entry) {
    return entry.IsOfType(kRkSolidFaceTessDataType) ? &static_cast<RkSolidFaceTessData&>(entry).boundingSphere
                                                    : nullptr;
}

using palvex::detail::PrefetchLines;

void PrefetchStripeLists(const RkgArray<RkArrayOfStripes>& lists, int step) {
    for (std::uint32_t a = 0; a < lists.size; ++a) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = lists.data[a].stripes;
        if (stripes.size == 0) {
            continue;
        }
        // Step 2 loads just the array of stripe pointers. Following those pointers is left to
        // steps 3 and 4, when the array should have arrived; doing it here would wait on the very
        // memory being fetched.
        if (step == 2) {
            PrefetchLines(stripes.data, sizeof(*stripes.data) * stripes.size);
            continue;
        }
        for (std::uint32_t s = 0; s < stripes.size; ++s) {
            const RkStripe* const stripe = stripes.data[s].GetPointer();
            if (stripe == nullptr) {
                continue;
            }
            if (step == 3) {
                PrefetchLines(stripe, sizeof(RkStripe));
            } else if (stripe->pointIndices.size != 0) {
                PrefetchLines(stripe->pointIndices.data, sizeof(std::uint32_t) * stripe->pointIndices.size);
            }
        }
    }
}

// The steps of the look-ahead over a face tessellation's stripes for its
// box, the one run farthest ahead first; each reads only what the step
// before loaded an entry earlier: the entry, its stripe lists, their
// stripes, the stripe objects, their point indices. On a large body the
// entries of a whole run are long out of cache when the spheres are taken.
// Nothing is changed.
constexpr std::uint32_t kBoxLookAheadSteps = 5;

void PrefetchFaceBoxData(RkTessData* entry, int step) {
    if (entry == nullptr) {
        return;
    }
    // The type test below reads the entry itself, so step 0 has to leave before it.
    if (step == 0) {
        PrefetchLines(entry, sizeof(RkSolidFaceTessData));
        return;
    }
    if (!entry->IsOfType(kRkSolidFaceTessDataType)) {
        return;
    }
    const auto& face = static_cast<const RkSolidFaceTessData&>(*entry);
    if (step == 1) {
        if (face.fillStripes.size != 0) {
            PrefetchLines(face.fillStripes.data, sizeof(*face.fillStripes.data) * face.fillStripes.size);
        }
        if (face.loopStripes.size != 0) {
            PrefetchLines(face.loopStripes.data, sizeof(*face.loopStripes.data) * face.loopStripes.size);
        }
        return;
    }
    PrefetchStripeLists(face.fillStripes, step);
    PrefetchStripeLists(face.loopStripes, step);
}

}  // namespace

// Without force, a positive radius counts as already computed and nothing is read again. With
// several entries, each face's own sphere is rewritten from its box, whether or not it was valid,
// and entries whose box fails are left out of the union while the result stays 0. A single entry
// that is null or fails answers 1 instead.
std::int32_t RkArrayOfTessData::ComputeBoundingSphere(bool force) {
    if (!force && BoundingSphere.radius > 0.0) {
        return 0;
    }
    if (Items.size == 1) {
        RkTessData* entry = Items.data[0].GetPointer();
        if (entry == nullptr) {
            return 1;
        }
        RkBoundingSphere* own = SphereOf(*entry);
        // A negative radius marks an entry's sphere as not yet computed, while a radius of 0 is
        // accepted as it stands.
        if (own == nullptr || force || own->radius < 0.0) {
            Box3 box;
            if (entry->ComputeBoundingBox(box, nullptr) != 0) {
                return 1;
            }
            if (own == nullptr) {
                // Nothing to keep it in: the array takes the box's sphere.
                (void)BoundingSphere.SetFromBox(box);
                return 0;
            }
            (void)own->SetFromBox(box);
        }
        // Reached with the entry's sphere either still valid or just refreshed, so the array and
        // its single entry end up with equal spheres.
        BoundingSphere = *own;
        return 0;
    }
    Box3 united;
    for (std::uint32_t i = 0; i < Items.size; ++i) {
        // At i = 10 entry 15 gets step 0, entry 14 step 1, and so on to entry 11 with step 4. One
        // turn later entry 15 gets step 1, so an entry has been through all five steps by its own
        // turn, except for the first few in the list, which start part way.
        for (std::uint32_t ahead = kBoxLookAheadSteps; ahead >= 1; --ahead) {
            if (i + ahead < Items.size) {
                PrefetchFaceBoxData(Items.data[i + ahead].GetPointer(), static_cast<int>(kBoxLookAheadSteps - ahead));
            }
        }
        RkTessData* entry = Items.data[i].GetPointer();
        if (entry == nullptr) {
            continue;
        }
        Box3 box;
        if (entry->ComputeBoundingBox(box, nullptr) != 0) {
            continue;
        }
        if (RkBoundingSphere* own = SphereOf(*entry)) {
            (void)own->SetFromBox(box);
        }
        Box3Union(united, box);
    }
    (void)BoundingSphere.SetFromBox(united);
    return 0;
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
    // The offset counts floats, not points: offset 6 reads floats 6, 7 and 8. The limit keeps
    // offset + 2 within a signed 32-bit index, as 0x7FFFFFFD + 2 is 0x7FFFFFFF.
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
    // Stripes stand in for the surface when a face has neither triangles nor strips. Once it has
    // either, the stripes add nothing to the box.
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

// Box i belongs to entry i, so null entries keep a default box to hold their place. Entries on one
// pool are measured here from their indices; as soon as two pools differ, each entry computes its
// own box instead, and a failure there does not change the result of 0.
std::uint32_t RkArrayOfTessData::EvaluateBoxes(RkgArray<Box3>& boxes, const RkMatrix* matrix) const {
    const std::uint32_t n = Items.size;
    // Dropping the old size first means Reserve has no earlier boxes to keep. The slots are then
    // filled through data, and the size is raised once they hold values.
    boxes.size = 0;
    boxes.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        boxes.data[i] = Box3();
    }
    boxes.size = n;
    // Sharing is judged against the first entry that exists, so a null first
    // entry cannot make entries on different pools read one pool.
    const RkTessData* first = nullptr;
    // Stays true for a list with a single entry, which therefore takes the pool path as well.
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
        // The pool path casts to a face and reads its index lists, so an entry of another kind
        // cannot go through it.
        if (!entry->IsOfType(kRkSolidFaceTessDataType)) {
            RaiseStrongAssert();
        }
        if (pool != nullptr) {
            FaceBox(boxes.data[i], static_cast<const RkSolidFaceTessData&>(*entry), *pool, matrix);
        }
    }
    return 0;
}

// Reorders the caller's values so that those of the smallest boxes come first, by length of the
// box diagonal. The values are labels carried along, not used to look entries up, and there must
// be one for each entry. Diagonals 3, 1, 2 with values 7, 8, 9 give 8, 9, 7.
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
        // Passes sizes equal to the new one, so entries of the same size keep their incoming
        // order.
        while (at < sorted && !(sizes[at] > size)) {
            ++at;
        }
        // Moves from the end downwards, so no element is overwritten before it has been copied.
        for (std::uint32_t k = sorted; k > at; --k) {
            sizes[k] = sizes[k - 1];
            order[k] = order[k - 1];
        }
        sizes[at] = size;
        order[at] = indices[i];
        ++sorted;
    }
    // Written back only after the loop above has read all the incoming values.
    for (std::uint32_t i = 0; i < n; ++i) {
        indices[i] = order[i];
    }
    return 0;
}
