/*
 * Lets a whole tessellation, or one face of it, answer the same face queries. The queries rule out
 * a null pointee first, then mostly forward to it when the whole is meant, and otherwise narrow
 * the question to faceIndex. The face's record is looked up anew on each use, so no record address
 * is kept here.
 */
#include "tessellation/stored/RkAnyTessDataPointer.h"

#include "tessellation/stored/RkAnySolidFaceTessData.h"

RkAnyTessDataPointer::RkAnyTessDataPointer(RkAnyTessData* tessellation, std::int32_t face)
    : pointee(tessellation), faceIndex(face) {}

RkAnyTessDataPointer::~RkAnyTessDataPointer() = default;

RKG_DEFINE_KIND(RkAnyTessDataPointer, kRkAnyTessDataPointerType)

const RkAnySolidFaceTessData* RkAnyTessDataPointer::DesignatedFace() const {
    // The pointee is dereferenced without a test, so callers must have ruled out null before.
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* const records = pointee->GetFaceRecords(count);
    // Any negative face other than the whole is past the records too.
    if (records == nullptr || faceIndex < 0 || static_cast<std::uint32_t>(faceIndex) >= count) {
        // With three records, faceIndex 2 passes and 3 ends here.
        return nullptr;
    }
    return records + faceIndex;
}

const RkAnySolidFaceTessData* RkAnyTessDataPointer::GetFaceRecords(std::uint32_t& count) const {
    count = 0;
    if (!pointee) {
        return nullptr;
    }
    if (IsWhole()) {
        return pointee->GetFaceRecords(count);
    }
    const RkAnySolidFaceTessData* const face = DesignatedFace();
    // A face index outside the records gives null with count 0, so pointer and count agree.
    count = face != nullptr ? 1 : 0;
    return face;
}

std::uint32_t RkAnyTessDataPointer::GetNumberOfFaces() const {
    if (!pointee) {
        return 0;
    }
    return IsWhole() ? pointee->GetNumberOfFaces() : 1;
}

bool RkAnyTessDataPointer::GetFaceTransparency(std::uint32_t face, std::uint8_t& transparency) const {
    if (!pointee || !IsWhole()) {
        // A pointer to a single face answers false too, and transparency keeps its value.
        return false;
    }
    return pointee->GetFaceTransparency(face, transparency);
}

std::uint32_t RkAnyTessDataPointer::ComputeFaceBoxes(Box3* box, RkgArray<Box3>& boxes, const RkMatrix* matrix) {
    if (!pointee) {
        return 0xFFFFFFFF;
    }
    if (IsWhole()) {
        return pointee->EvaluateBoxes(box, &boxes, matrix);
    }
    const RkAnySolidFaceTessData* const face = DesignatedFace();
    if (face == nullptr) {
        return 0xFFFFFFFF;
    }
    // Exactly the face's box: whatever the array held goes.
    boxes.SetCapacity(0);
    Box3 faceBox;
    if (face->ComputeBoundingBox(*pointee, faceBox, matrix) != 0) {
        // On this path boxes has already been emptied, while the caller's box is still untouched.
        return 0xFFFFFFFF;
    }
    if (box != nullptr) {
        *box = faceBox;
    }
    boxes.Append(faceBox);
    return 0;
}

bool RkAnyTessDataPointer::IterateEntitiesBounds(std::uint32_t face, std::int32_t entity, std::int32_t part,
                                                 RkgArray<float>& out) {
    if (!pointee) {
        return false;
    }
    if (IsWhole()) {
        return pointee->GetEntityPoints(static_cast<std::int32_t>(face), entity, part, out);
    }
    if (DesignatedFace() == nullptr) {
        return false;
    }
    // The face argument is ignored here, since faceIndex decides which face is meant.
    return pointee->GetEntityPoints(faceIndex, entity, part, out);
}

std::uint32_t RkAnyTessDataPointer::GetSingleFaceIndex() const {
    if (!pointee || !pointee->IsFlag0x10()) {
        return 0xFFFFFFFF;
    }
    if (!IsWhole()) {
        return static_cast<std::uint32_t>(faceIndex);
    }
    // The records are fetched for their count alone: a whole with exactly one record answers index
    // 0, while none or several have no single face to name.
    std::uint32_t count = 0;
    (void)pointee->GetFaceRecords(count);
    return count == 1 ? 0 : 0xFFFFFFFF;
}
