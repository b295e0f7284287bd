// Addressing the entities of poly B-rep data by one running index over the
// eight arrays, and the boxes and triangles built on it. Members of
// RkPolyBrepData.

#include <cstdint>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

namespace {

// Calls visit(entity) for entity `local` of the array of kind bit `kind`.
template <class Visit>
void VisitEntity(const RkPolyBrepData& data, std::uint8_t kind, std::uint32_t local, Visit&& visit) {
    // Neither kind nor local is checked, so they must come from a successful LocateEntity. The
    // default case stands for the one-normal strips, the last of the eight kinds.
    switch (kind) {
        case kPolyBrepPolyFaces:
            visit(data.PolyFaces.data[local]);
            break;
        case kPolyBrepTriangles:
            visit(data.Triangles.data[local]);
            break;
        case kPolyBrepFans:
            visit(data.Fans.data[local]);
            break;
        case kPolyBrepStrips:
            visit(data.Strips.data[local]);
            break;
        case kPolyBrepPolyFacesOneNormal:
            visit(data.PolyFacesOneNormal.data[local]);
            break;
        case kPolyBrepTrianglesOneNormal:
            visit(data.TrianglesOneNormal.data[local]);
            break;
        case kPolyBrepFansOneNormal:
            visit(data.FansOneNormal.data[local]);
            break;
        default:
            visit(data.StripsOneNormal.data[local]);
            break;
    }
}

// Every entity in index order.
template <class Visit>
void VisitAll(const RkPolyBrepData& data, Visit&& visit) {
    // Generic because the eight arrays have different element types; visit must therefore accept
    // each of them.
    auto walk = [&](const auto& array) {
        for (std::uint32_t i = 0; i < array.size; ++i) {
            visit(array.data[i]);
        }
    };
    // This order defines the running index and has to match the size table in LocateEntity. If the
    // two differed, box i of ComputeEntityBoxes would belong to another entity than index i.
    walk(data.PolyFaces);
    walk(data.Triangles);
    walk(data.Fans);
    walk(data.Strips);
    walk(data.PolyFacesOneNormal);
    walk(data.TrianglesOneNormal);
    walk(data.FansOneNormal);
    walk(data.StripsOneNormal);
}

// Exactly n boxes; new ones empty.
void SizeBoxes(RkgArray<Box3>& boxes, std::uint32_t n) {
    boxes.Reserve(n);
    // Going from 2 boxes to 5 empties slots 2, 3 and 4. Boxes 0 and 1 keep their old contents
    // until the caller overwrites them, and shrinking skips the loop.
    for (std::uint32_t i = boxes.size; i < n; ++i) {
        Box3InitEmpty(boxes.data[i]);
    }
    boxes.size = n;
}

}  // namespace

// Walks the arrays in order, adding up sizes until the index falls inside one. With 2 poly faces
// and 3 triangles, index 4 fails 4 < 2, then passes 4 < 5, giving kind bit 2 and local 2. Empty
// arrays are passed over, as they add nothing to the bound. On -1, kind and local are not written.
std::int32_t RkPolyBrepData::LocateEntity(std::int32_t index, std::uint8_t& kind, std::uint32_t& local) const {
    if (index < 0) {
        return -1;
    }
    // The position in this table becomes the kind bit, so the order must agree with the kPolyBrep
    // constants that the switches compare against.
    const std::uint32_t sizes[8] = {PolyFaces.size,          Triangles.size,          Fans.size,
                                    Strips.size,             PolyFacesOneNormal.size, TrianglesOneNormal.size,
                                    FansOneNormal.size,      StripsOneNormal.size};
    // In 64 bits: the sum of the sizes may pass 2^32.
    std::uint64_t passed = 0;
    const auto wanted = static_cast<std::uint64_t>(index);
    for (int bit = 0; bit < 8; ++bit) {
        if (wanted < passed + sizes[bit]) {
            kind = static_cast<std::uint8_t>(1u << bit);
            local = static_cast<std::uint32_t>(wanted - passed);
            return 0;
        }
        passed += sizes[bit];
    }
    return -1;
}

std::uint32_t RkPolyBrepData::ComputeBox(Box3& box, const RkMatrix* matrix) const {
    // Without entities the result stays this empty box, and the status is still 0.
    Box3InitEmpty(box);
    Box3 scratch;
    // The leading :: reaches the free function; inside the class the plain name would find only
    // the members called ComputeBox.
    VisitAll(*this, [&](const auto& entity) {
        ::ComputeBox(entity, pool, scratch, matrix);
        Box3Union(box, scratch);
    });
    return 0;
}

std::uint32_t RkPolyBrepData::ComputeEntityBoxes(RkgArray<Box3>& boxes, const RkMatrix* matrix) const {
    // The visitor writes through an unchecked running counter, so GetNumberOfEntities must count
    // exactly the entities that VisitAll walks.
    SizeBoxes(boxes, GetNumberOfEntities());
    std::uint32_t i = 0;
    VisitAll(*this, [&](const auto& entity) { ::ComputeBox(entity, pool, boxes.data[i++], matrix); });
    return 0;
}

// Box k belongs to indices[k], not to entity k. Indices may come in any order and may repeat; a
// repeated one is simply computed again.
std::uint32_t RkPolyBrepData::ComputeBoxesOfEntities(const RkgArray<std::uint32_t>& indices, RkgArray<Box3>& boxes,
                                                     const RkMatrix* matrix) const {
    SizeBoxes(boxes, indices.size);
    Box3 scratch;
    for (std::uint32_t k = 0; k < indices.size; ++k) {
        std::uint8_t kind = 0;
        std::uint32_t local = 0;
        // An index of 2^31 or more lies past every entity, as does -1.
        const std::uint32_t wanted = indices.data[k];
        if (wanted > 0x7FFFFFFFu || LocateEntity(static_cast<std::int32_t>(wanted), kind, local) != 0) {
            // Boxes before k are already filled in, those from k on are not computed: new ones are
            // empty and reused ones hold old values. The array keeps its full size, so the status
            // has to be checked.
            return 0xFFFFFFFF;
        }
        VisitEntity(*this, kind, local, [&](const auto& entity) { ::ComputeBox(entity, pool, scratch, matrix); });
        Box3Copy(boxes.data[k], scratch);
    }
    return 0;
}

std::uint32_t RkPolyBrepData::GetEntityTriangles(std::uint32_t index, RkgArray<TriangleIndices>& triangles,
                                                 RkgArray<TriangleOneNormal>& oneNormalTriangles) const {
    // Both lists are emptied before the index is checked, so a bad index leaves nothing from an
    // earlier call. At most one of them is filled, depending on whether the entity has one normal
    // per triangle.
    triangles.size = 0;
    oneNormalTriangles.size = 0;
    std::uint8_t kind = 0;
    std::uint32_t local = 0;
    if (index > 0x7FFFFFFFu || LocateEntity(static_cast<std::int32_t>(index), kind, local) != 0) {
        return 0xFFFFFFFF;
    }
    switch (kind) {
        // A poly face's triangulation is made once and kept, as a cache of
        // its loops: reading it again must neither grow the pool nor change
        // the triangles.
        case kPolyBrepPolyFaces:
            // The const_cast lets the face keep its triangulation, so a first read through this
            // const method can change the data. Other nonzero statuses are folded into 0xFFFFFFFF.
            return GetTriangles(const_cast<RkPolyFace&>(PolyFaces.data[local]), pool, triangles) == 0 ? 0
                                                                                                       : 0xFFFFFFFF;
        case kPolyBrepPolyFacesOneNormal:
            return GetTriangles(const_cast<RkPolyFaceNoNormal&>(PolyFacesOneNormal.data[local]), pool,
                                oneNormalTriangles) == 0
                       ? 0
                       : 0xFFFFFFFF;
        case kPolyBrepTriangles:
            triangles.Append(Triangles.data[local]);
            return 0;
        case kPolyBrepTrianglesOneNormal:
            oneNormalTriangles.Append(TrianglesOneNormal.data[local]);
            return 0;
        // For fans and strips of both sorts the status of GetTriangles is discarded: 0 tells only
        // that the index was found.
        case kPolyBrepFans:
            (void)GetTriangles(Fans.data[local], pool, triangles);
            return 0;
        case kPolyBrepStrips:
            (void)GetTriangles(Strips.data[local], pool, triangles);
            return 0;
        case kPolyBrepFansOneNormal:
            (void)GetTriangles(FansOneNormal.data[local], pool, oneNormalTriangles);
            return 0;
        default:
            (void)GetTriangles(StripsOneNormal.data[local], pool, oneNormalTriangles);
            return 0;
    }
}
