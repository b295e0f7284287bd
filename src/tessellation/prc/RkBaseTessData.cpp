/*
 * Supplies the base answers of the tessellation family and the routines that work on the
 * coordinate array it holds. Derived classes override the mesh queries, which here report nothing,
 * while bounding boxes and storage release work from the shared points. Whether those points are
 * freed or merely let go depends on the borrowed bit. The free functions at the end box the points
 * through an optional matrix and guard a counted slot that holds one tessellation.
 */
#include "tessellation/prc/RkBaseTessData.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkTessData.h"

namespace {

constexpr std::uint32_t kRefused = 200;

}  // namespace

RkBaseTessData::~RkBaseTessData() {
    // Members are destroyed after this body, so lent storage must be detached here, before the
    // array's own cleanup runs.
    if ((borrowed & kBorrowedStorage) != 0) {
        ForgetStorage(coordinates);
    }
}

RKG_DEFINE_KIND(RkBaseTessData, kRkBaseTessDataType)

std::uint32_t RkBaseTessData::GetPRCType() const { return 0; }

std::int32_t RkBaseTessData::ComputeBoundingSphere(RkBoundingSphere& /*sphere*/, std::uint8_t /*flag*/) { return -1; }

std::uint32_t RkBaseTessData::GetNumberOfFaces() const {
    std::uint32_t count = 0;
    // In a const method this picks the const overload, so a derived class changes the count by
    // overriding that one.
    GetFaceTessDatas(count);
    return count;
}

std::uint32_t RkBaseTessData::GetFaceCount() const { return 0; }

std::uint32_t RkBaseTessData::GetNumberOfTriangles() const { return 0; }

RkFaceTessData* RkBaseTessData::GetFaceTessData(std::uint32_t /*index*/) { return nullptr; }

RkFaceTessData* RkBaseTessData::GetFaceTessDatas(std::uint32_t& count) {
    count = 0;
    return nullptr;
}

const RkFaceTessData* RkBaseTessData::GetFaceTessDatas(std::uint32_t& count) const {
    count = 0;
    return nullptr;
}

float* RkBaseTessData::GetNormals() { return nullptr; }

std::uint32_t RkBaseTessData::GetNormalsSize() const { return 0; }

std::uint32_t* RkBaseTessData::GetTriangulatedIndices() { return nullptr; }

std::uint32_t* RkBaseTessData::GetWireIndices() { return nullptr; }

std::uint32_t* RkBaseTessData::GetTessWireIndices() { return nullptr; }

float* RkBaseTessData::GetTextureCoordinates() { return nullptr; }

std::uint32_t RkBaseTessData::GetTextureCoordinatesSize() const { return 0; }

std::int32_t RkBaseTessData::UnsupportedOperation(void* /*argument*/, std::uint8_t /*flag*/) { return -1; }

// The borrowed bit survives the drop: points filled in later still count as lent until SetBorrowed
// clears it.
void RkBaseTessData::ReleaseData() { DropArray(coordinates); }

std::uint32_t RkBaseTessData::GetNumberOfWireIndices() const { return 0; }

std::int32_t RkBaseTessData::ComputeBoundingBox(Box3& box, std::uint8_t /*flag*/) const {
    // Seven floats give 7 / 3 = 2 points; the seventh is never read.
    const std::uint32_t pointCount = coordinates.size / 3;
    // Leaves before the box is emptied, so on -1 the caller's box is unchanged.
    if (pointCount == 0) {
        return -1;
    }
    Box3InitEmpty(box);
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        const std::int32_t at = static_cast<std::int32_t>(3 * i);
        Box3AddPoint(box, Point3(coordinates[at], coordinates[at + 1], coordinates[at + 2]), true);
    }
    return 0;
}

std::int32_t ComputeBaseTessDataBox(const RkBaseTessData& tessellation, Box3& box, const RkMatrix* matrix) {
    Box3InitEmpty(box);
    const RkgArray<float>& xyz = tessellation.Coordinates();
    if (xyz.data == nullptr) {
        return -1;
    }
    const std::uint32_t pointCount = xyz.size / 3;
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        const float* p = xyz.data + std::size_t{3} * i;
        // A local copy, so the matrix never alters the stored coordinates.
        Point3 point(p[0], p[1], p[2]);
        if (matrix != nullptr) {
            palvex::detail::PlaceTessPoint(*matrix, point);
        }
        Box3AddPoint(box, point, true);
    }
    return 0;
}

namespace palvex::detail {

std::uint32_t ReleaseBaseTessData(RkgCountedPtr<RkBaseTessData>& held, bool mayGo) {
    if (!held) {
        return 0;
    }
    // Tested after the empty case, so an empty slot answers 0 even when mayGo is false.
    if (!mayGo) {
        return kRefused;
    }
    held.Release();
    return 0;
}

std::uint32_t OfferBaseTessData(RkgCountedPtr<RkBaseTessData>& held, RkBaseTessData* offered,
                                std::uint32_t acceptedKind, bool mayGo) {
    // Only this path consults mayGo; replacing the held tessellation does not.
    if (offered == nullptr) {
        return ReleaseBaseTessData(held, mayGo);
    }
    if (!offered->IsOfType(acceptedKind)) {
        return kRefused;
    }
    held = offered;
    return 0;
}

}  // namespace palvex::detail

std::uint32_t RkBaseTessData::GetNumberOfTriangulatedEntries() const { return 0; }
