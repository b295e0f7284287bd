/*
 * Copies, counts and triangulates eight arrays of entities whose vertices address one pool of
 * points. The UsedEntities byte links the methods: ComputeUsedEntitiesFlag derives it from the
 * array sizes, TriangulatePolyFaces and GetFirstEntityCount then rely on it, while the entity and
 * triangle totals go by the sizes alone. Copy construction and assignment share the pool, whereas
 * DeepCopy clones it and CopyTopology goes through DeepCopy whenever there is a pool.
 */
#include "tessellation/containers/RkPolyBrepData.h"

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

RkPolyBrepData::RkPolyBrepData() noexcept = default;

RkPolyBrepData::RkPolyBrepData(const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance) noexcept
    : RkTessData(points.GetPointer()), Tolerance(tolerance) {}

RkPolyBrepData::RkPolyBrepData(const RkPolyBrepData& other) : RkTessData(other.pool.GetPointer()) {
    AssignContent(other);
}

RkPolyBrepData& RkPolyBrepData::operator=(const RkPolyBrepData& other) {
    if (this != &other) {
        // Pool and arrays must come from the same source, because the entities hold offsets into
        // that pool.
        pool = other.pool;
        AssignContent(other);
    }
    return *this;
}

// Leaves the pool and BoundingSphere alone; both callers set the pool themselves before calling.
void RkPolyBrepData::AssignContent(const RkPolyBrepData& other) {
    PolyFaces = other.PolyFaces;
    Triangles = other.Triangles;
    Fans = other.Fans;
    Strips = other.Strips;
    PolyFacesOneNormal = other.PolyFacesOneNormal;
    TrianglesOneNormal = other.TrianglesOneNormal;
    FansOneNormal = other.FansOneNormal;
    StripsOneNormal = other.StripsOneNormal;
    StyleRanges = other.StyleRanges;
    Tolerance = other.Tolerance;
    UsedEntities = other.UsedEntities;
}

RKG_DEFINE_CLONE(RkPolyBrepData, RkPolyBrepData)

// Members go in reverse of their declaration: the ranges, then the eight
// arrays from the last; the pool goes with the base.
RkPolyBrepData::~RkPolyBrepData() = default;

RKG_DEFINE_KIND(RkPolyBrepData, kRkPolyBrepDataType)

void RkPolyBrepData::Dump() const {}

std::uint32_t RkPolyBrepData::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    // A point takes three coordinates, so fewer than 3 values mean there is no point, and the box
    // is left as given.
    if (!pool || pool->Coordinates.size < 3) {
        return 0xFFFFFFFF;
    }
    return pool->ComputeBoundingBox(box, matrix);
}

void RkPolyBrepData::ComputeUsedEntitiesFlag() {
    // The order must match PolyBrepEntityBit, since position i stands for bit 1 << i: with only
    // Triangles and Strips filled, the flag becomes 2 | 8 = 10.
    const std::uint32_t sizes[8] = {PolyFaces.size,          Triangles.size,          Fans.size,
                                    Strips.size,             PolyFacesOneNormal.size, TrianglesOneNormal.size,
                                    FansOneNormal.size,      StripsOneNormal.size};
    std::uint8_t flag = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (sizes[bit] != 0) {
            flag = static_cast<std::uint8_t>(flag | (1u << bit));
        }
    }
    UsedEntities = flag;
}

std::uint32_t RkPolyBrepData::GetNumberOfEntities() const noexcept {
    return PolyFaces.size + Triangles.size + Fans.size + Strips.size + PolyFacesOneNormal.size +
           TrianglesOneNormal.size + FansOneNormal.size + StripsOneNormal.size;
}

std::uint32_t RkPolyBrepData::GetNumberOfTriangles() const noexcept {
    // A poly face counts as one here even when it has been triangulated into several triangles.
    std::uint32_t count = Triangles.size + TrianglesOneNormal.size + PolyFacesOneNormal.size + PolyFaces.size;
    for (std::uint32_t i = 0; i < Fans.size; ++i) {
        count += Fans.data[i].GetNumberOfTriangles();
    }
    for (std::uint32_t i = 0; i < Strips.size; ++i) {
        count += Strips.data[i].GetNumberOfTriangles();
    }
    for (std::uint32_t i = 0; i < FansOneNormal.size; ++i) {
        count += FansOneNormal.data[i].GetNumberOfTriangles();
    }
    for (std::uint32_t i = 0; i < StripsOneNormal.size; ++i) {
        count += StripsOneNormal.data[i].GetNumberOfTriangles();
    }
    return count;
}

std::uint32_t RkPolyBrepData::GetFirstEntityCount(std::uint8_t mask) const noexcept {
    const std::uint32_t sizes[8] = {PolyFaces.size,          Triangles.size,          Fans.size,
                                    Strips.size,             PolyFacesOneNormal.size, TrianglesOneNormal.size,
                                    FansOneNormal.size,      StripsOneNormal.size};
    // The lowest common bit wins: flag 10 with mask 12 leaves 8, so Strips.size is returned. The
    // stored flag decides, so a bit left set for an emptied array gives 0 even if a later selected
    // array has entries.
    const unsigned selected = static_cast<unsigned>(UsedEntities) & mask;
    for (int bit = 0; bit < 8; ++bit) {
        if ((selected & (1u << bit)) != 0) {
            return sizes[bit];
        }
    }
    return 0;
}

// Faces added since the flag was last computed are passed over while their bit is still clear.
std::uint32_t RkPolyBrepData::TriangulatePolyFaces(const RkgCountedPtr<RkPoolOfPoints>& points) {
    // A face's status is not looked at: one already triangulated keeps its
    // triangulation, one that cannot be triangulated stays without.
    if ((UsedEntities & kPolyBrepPolyFaces) != 0) {
        RkgArray<TriangleIndices> scratch;
        for (std::uint32_t i = 0; i < PolyFaces.size; ++i) {
            (void)Triangulate(PolyFaces.data[i], points, 2, 0, scratch);
        }
    }
    if ((UsedEntities & kPolyBrepPolyFacesOneNormal) != 0) {
        RkgArray<TriangleOneNormal> scratch;
        for (std::uint32_t i = 0; i < PolyFacesOneNormal.size; ++i) {
            (void)Triangulate(PolyFacesOneNormal.data[i], points, 2, 0, scratch);
        }
    }
    return 0;
}

std::uint32_t RkPolyBrepData::ConvertEntities() {
    TriangulatePolyFaces(pool);
    return 0;
}

std::uint32_t RkPolyBrepData::DeepCopy(RkPolyBrepData*& result) const {
    // Get raises on a null pool, which is why CopyTopology tests the pool before it comes here.
    // The whole pool is cloned, so the entities' offsets stay valid in the copy.
    const RkgCountedPtr<RkPoolOfPoints> clone(pool.Get()->Clone());
    return CopyWithPool(result, clone);
}

std::uint32_t RkPolyBrepData::CopyTopology(RkgCountedPtr<RkPolyBrepData>& out) const {
    if (pool) {
        RkPolyBrepData* copy = nullptr;
        const std::uint32_t status = DeepCopy(copy);
        // DeepCopy returns the copy with no reference held; this assignment takes the first one.
        out = copy;
        return status;
    }
    // The legacy copy of data without points: every array, whatever its bit.
    RkgCountedPtr<RkPolyBrepData> copy(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(), Tolerance));
    copy->UsedEntities = UsedEntities;
    // Copied by hand because the constructor starts the sphere as not computed.
    copy->BoundingSphere = BoundingSphere;
    copy->StyleRanges = StyleRanges;
    CopyEntitiesInto(*copy, 0xFF);
    out = copy;
    return 0;
}
