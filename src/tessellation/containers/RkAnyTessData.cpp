/*
 * Gives the fallback answers a concrete tessellation inherits until it overrides them: a failure
 * code, a zero count, false or null. A few members do real work by calling the virtual ones, so
 * overriding the getters or hooks is enough to change their result. Moving to a swap file takes
 * two steps in order, WriteToSwapFile and then MapFromSwapFile, which share the state byte: once
 * the second has set the mapped bit, the first refuses.
 */
#include "tessellation/containers/RkAnyTessData.h"

#include <sys/types.h>

#include "base/RkTypeIds.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "base/runtime/RkFileMapMgr.h"

// Drops the counted reference in owner, so a manager kept by AttachOwner is held for as long as
// this object needs its mapping.
RkAnyTessData::~RkAnyTessData() = default;

RKG_DEFINE_KIND(RkAnyTessData, kRkAnyTessDataType)

std::uint32_t RkAnyTessData::EvaluateBox(Box3* /*box*/, const RkMatrix* /*matrix*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::MakePolyFaces() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceCount() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfTriangles() const { return 0; }

std::int32_t RkAnyTessData::MakeTessData(const RkGraphicsRequest& /*request*/,
                                         RkgCountedPtr<RkBaseTessData>& /*out*/) {
    return -1;
}

std::int32_t RkAnyTessData::CopyInto(Rk3DTessData& /*tessellation*/) { return -1; }

std::uint32_t RkAnyTessData::ConvertToTriangles() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::RecomputeFromRaw() { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetFaceEntity(std::uint32_t /*index*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::ConvertTo(const RkGraphicsRequest& /*request*/, Rk3DTessData& /*out*/) {
    return 0xFFFFFFFF;
}

// The count is written even though null is returned, so a caller looping up to it makes no pass.
const RkAnySolidFaceTessData* RkAnyTessData::GetFaces(std::uint32_t /*index*/, std::uint32_t& count) const {
    count = 0;
    return nullptr;
}

bool RkAnyTessData::IsCalculatedEx(std::uint8_t& out) const {
    out = 0;
    return false;
}

bool RkAnyTessData::IsCalculated() const { return false; }

bool RkAnyTessData::IsComputed() const { return false; }

RkAnySolidFaceTessData* RkAnyTessData::GetFace(std::uint32_t /*index*/) { return nullptr; }

std::uint16_t RkAnyTessData::GetFlags() const { return 0; }

bool RkAnyTessData::GetFlag0x400() const { return false; }

bool RkAnyTessData::MustRecalculateNormals() const { return false; }

std::uint8_t RkAnyTessData::GetNormalsRecalculationFlags() const { return 0; }

double RkAnyTessData::GetCreaseAngle() const { return -1.0; }

bool RkAnyTessData::IsFlag0x10() const { return false; }

std::uint32_t RkAnyTessData::GetNumberOfCoordinates() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfNormals() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfWireIndices() const { return 0; }

std::uint32_t RkAnyTessData::GetNumberOfTriangulatedEntries() const { return 0; }

std::uint32_t RkAnyTessData::Duplicate(RkgCountedPtr<RkAnyTessData>& /*out*/) const { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::ConvertToBrepData(RkgCountedPtr<RkBrepData>& /*out*/) { return 0xFFFFFFFF; }

// The running total is left as it came, since no array is written at this level.
std::int32_t RkAnyTessData::RecordFileOffset(std::FILE* file, std::uint32_t* /*total*/) {
    if (IsMapped() || file == nullptr) {
        return -1;
    }
    const off_t position = ::ftello(file);
    // ftello reports failure as -1, which the first test catches. With a 64-bit off_t, position
    // 0xFFFFFFFF still fits the 32-bit field and 0x100000000 is refused.
    if (position < 0 || position > static_cast<off_t>(0xFFFFFFFFu)) {
        return -1;
    }
    filePosition = static_cast<std::uint32_t>(position);
    return 0;
}

std::int32_t RkAnyTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    // Refused before any member changes, so an earlier owner and the state byte survive a failed
    // call.
    if (!manager) {
        return -1;
    }
    owner = manager.GetPointer();
    // Or-ing keeps the other state bits: a compressed entry goes from 0x02 to 0x03.
    stateByte = static_cast<std::uint8_t>(stateByte | kMappedBit);
    if (value != nullptr) {
        *value = 0;
    }
    return 0;
}

std::uint32_t RkAnyTessData::SetFromTessData(Rk3DTessData& tessellation) {
    // Any nonzero status of the virtual CopyInto becomes the one failure value 0xFFFFFFFF.
    return CopyInto(tessellation) == 0 ? 0 : 0xFFFFFFFF;
}

std::uint32_t RkAnyTessData::WriteToSwapFile(std::FILE* file, std::uint32_t* byteCount) {
    return RecordFileOffset(file, byteCount) == 0 ? 0 : 0xFFFFFFFF;
}

std::uint32_t RkAnyTessData::MapFromSwapFile(RkgCountedPtr<RkFileMapMgr> mapping, std::uint32_t* byteCount) {
    return AttachOwner(mapping, byteCount) == 0 ? 0 : 0xFFFFFFFF;
}

void RkAnyTessData::SetCompressedFlag(std::uint8_t value) noexcept {
    // Any nonzero value sets the bit and the others are kept: 0x05 becomes 0x07 when set, and
    // clearing gives 0x05 again.
    stateByte = static_cast<std::uint8_t>(value != 0 ? stateByte | kCompressedBit : stateByte & ~kCompressedBit);
}

// Reads through the virtual getters, so a class that supplies coordinates needs no override.
// Without points the box is left untouched and the answer is still 0, so 0 does not prove that the
// box grew.
std::uint32_t RkAnyTessData::EvaluateExtent(OrientedBox3& box) {
    const float* const points = GetCoordinates();
    // Whole points only: 7 floats give 2 points and the last float is not read.
    const std::uint32_t count = GetNumberOfCoordinates() / 3;
    for (std::uint32_t p = 0; points != nullptr && p < count; ++p) {
        (void)OrientedBox3AddPoint(box, Point3(points[3 * p], points[3 * p + 1], points[3 * p + 2]));
    }
    return 0;
}

std::uint32_t RkAnyTessData::UpdateFlags() { return 0; }

const float* RkAnyTessData::GetCoordinates() const { return nullptr; }

const float* RkAnyTessData::GetNormals() const { return nullptr; }

const std::uint32_t* RkAnyTessData::GetFaceWireIndices() const { return nullptr; }

const float* RkAnyTessData::GetTextureCoordinates() const { return nullptr; }

std::uint32_t RkAnyTessData::GetNumberOfTextureCoordinates() const { return 0; }

std::uint32_t RkAnyTessData::Transform(const RkMatrix& /*matrix*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GenerateTextureCoordinates(std::uint32_t /*mode*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::RemoveFace(std::uint32_t /*face*/) { return 0; }

const RkAnySolidFaceTessData* RkAnyTessData::GetFaceRecords(std::uint32_t& count) const {
    count = 0;
    return nullptr;
}

const RkgArray<std::uint32_t>* RkAnyTessData::GetTriangulatedIndices() const { return nullptr; }

std::uint32_t RkAnyTessData::EvaluateBoxes(Box3* /*total*/, RkgArray<Box3>* /*perFace*/, const RkMatrix* /*matrix*/) {
    return 0xFFFFFFFF;
}

std::uint32_t RkAnyTessData::ComputeEntitySpheres() { return 0; }

std::uint32_t RkAnyTessData::ComputeBoundingSphere(Box3* /*box*/, bool /*force*/) { return 0xFFFFFFFF; }

std::uint32_t RkAnyTessData::GetNumberOfFaces() const {
    // Starts at 0 so the result is defined even if an override of GetFaceRecords leaves the count
    // alone. The returned pointer is not needed.
    std::uint32_t count = 0;
    (void)GetFaceRecords(count);
    return count;
}

bool RkAnyTessData::IsFaceValid(std::uint32_t /*face*/, std::uint8_t& state) const {
    state = 255;
    return false;
}

bool RkAnyTessData::HasSeveralFaces() const { return false; }

// Goes through the virtual count, so overriding GetFaceRecords or GetNumberOfFaces keeps both
// answers in step.
bool RkAnyTessData::HasNoFace() const { return GetNumberOfFaces() == 0; }

bool RkAnyTessData::GetEntityPoints(std::int32_t /*face*/, std::int32_t /*entity*/, std::int32_t /*part*/,
                                    RkgArray<float>& /*out*/) {
    return false;
}

std::uint32_t RkAnyTessData::GetPlacementAtPoint(const Point3& /*point*/, std::int32_t /*face*/,
                                                 RkgAxis2Placement& /*out*/) {
    return 0xFFFFFFFF;
}

std::uint32_t RkAnyTessData::SetFlagByte(std::uint8_t /*value*/) { return 0xFFFFFFFF; }


