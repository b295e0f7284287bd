// The face-record tessellation's answers that walk its records: boxes, the
// bounding sphere, counts, points, texture coordinates and copies.

#include <cstdint>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredFaceArrayChecks.h"
#include "tessellation/stored/iterators/RkAnyIteratorEntitiesBounds.h"

namespace {

bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

constexpr std::uint32_t kStoredSCalcType = 1000218;
constexpr std::uint32_t kStoredArrayOfSolidFaceType = 1000216;
constexpr std::uint32_t kSCalcType = 1000212;
constexpr std::uint32_t kCalcArrayType = 1000213;

// A new object of the source's own class, so that a copy stays what it was.
RkStoredSCalcTessData* NewOfTheSameClass(const RkStoredSCalcTessData& source) {
    // The exact type number picks the class, so a type without a case here is built as plain
    // RkStoredSCalcTessData. A further subclass needs its own case for Duplicate to keep its
    // class.
    switch (source.GetType()) {
        case kStoredArrayOfSolidFaceType: return new RkStoredArrayOfSolidFaceTessData;
        case kSCalcType: return new RkSCalcTessData;
        case kCalcArrayType: return new RkCalcArrayOfSolidFaceTessData;
        default: return new RkStoredSCalcTessData;
    }
}

}  // namespace

std::uint32_t RkStoredSCalcTessData::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (box == nullptr) {
        return 0xFFFFFFFF;
    }
    // Emptied before the coordinates are looked at, so a caller that gets the failure code holds
    // an empty box and not its former content.
    Box3InitEmpty(*box);
    if (coordinates.data == nullptr) {
        return 0xFFFFFFFF;
    }
    // Takes in every stored point, whether a face uses it or not. An incomplete last point is left
    // out: with 8 floats the loop reads at 0 and 3, then stops because 6 + 3 exceeds 8.
    for (std::uint32_t at = 0; at + 3 <= coordinates.size; at += 3) {
        Point3 point(coordinates.data[at], coordinates.data[at + 1], coordinates.data[at + 2]);
        if (matrix != nullptr) {
            palvex::detail::PlaceTessPoint(*matrix, point);
        }
        Box3AddPoint(*box, point, true);
    }
    return 0;
}

std::uint32_t RkStoredSCalcTessData::EvaluateBoxes(Box3* total, RkgArray<Box3>* perFace, const RkMatrix* matrix) {
    Box3 whole;
    // Runs even when the caller wants no total, because its result is also the test for
    // coordinates. On failure perFace is left as it was.
    if (EvaluateBox(total != nullptr ? total : &whole, matrix) != 0) {
        return 0xFFFFFFFF;
    }
    if (perFace == nullptr) {
        return 0;
    }
    // Boxes the caller already holds stay in front of this object's.
    const std::uint64_t wanted = std::uint64_t{perFace->size} + faces.size;
    perFace->Reserve(static_cast<std::uint32_t>(wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : wanted));
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        Box3 box;
        // A face without a box keeps its place with an empty one, so box i
        // stays face i's.
        (void)faces.data[f].ComputeBoundingBox(*this, box, matrix);
        perFace->Append(box);
    }
    return 0;
}

std::uint32_t RkStoredSCalcTessData::ComputeBoundingSphere(Box3* box, bool force) {
    // A positive radius counts as already computed. This exit leaves `box` just as the caller
    // passed it.
    if (!force && boundingSphere.radius > 0.0) {
        return 0;
    }
    // A valid box from the caller is an input: it goes straight to the sphere and no face is
    // visited, even with force. An inverted one is reset below and collects the face boxes
    // instead.
    if (box != nullptr && IsValidBox(*box)) {
        (void)boundingSphere.AddBox(*box);
        return 0;
    }
    Box3 local;
    Box3& united = box != nullptr ? *box : local;
    Box3InitEmpty(united);
    if (faces.size == 1) {
        RkAnySolidFaceTessData& face = faces.data[0];
        // A face radius of 0 counts as computed here, while the tessellation's own sphere above
        // needs a radius greater than 0. When the face's sphere is reused, `united` receives no
        // box.
        if (force || face.boundingSphere.radius < 0.0) {
            Box3 faceBox;
            if (face.ComputeBoundingBox(*this, faceBox) != 0) {
                return 0xFFFFFFFF;
            }
            (void)Box3Union(united, faceBox);
            (void)face.boundingSphere.SetFromBox(faceBox);
        }
        boundingSphere = face.boundingSphere;
        return 0;
    }
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        Box3 faceBox;
        // Among several faces, one without a box is passed over and keeps the sphere it had, and
        // the call still returns 0.
        if (faces.data[f].ComputeBoundingBox(*this, faceBox) != 0) {
            continue;
        }
        (void)faces.data[f].boundingSphere.SetFromBox(faceBox);
        (void)Box3Union(united, faceBox);
    }
    (void)boundingSphere.SetFromBox(united);
    return 0;
}

std::uint32_t RkStoredSCalcTessData::GetFaceCount() const { return faces.size; }

std::uint32_t RkStoredSCalcTessData::GetNumberOfTriangles() const {
    std::uint32_t total = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        total += faces.data[f].GetNumberOfTriangles();
    }
    return total;
}

std::uint32_t RkStoredSCalcTessData::GetNumberOfTriangulatedEntries() const {
    std::uint32_t total = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        total += faces.data[f].GetNumberOfTriangulatedEntities();
    }
    return total;
}

// The number of records plays no part. The answer is true as soon as one record holds more than
// one line attribute, so ten records with one each give false.
bool RkStoredSCalcTessData::HasSeveralFaces() const {
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        if (faces.data[f].lineAttributes.size > 1) {
            return true;
        }
    }
    return false;
}

bool RkStoredSCalcTessData::GetEntityPoints(std::int32_t face, std::int32_t entity, std::int32_t part,
                                            RkgArray<float>& out) {
    if (face == -1) {
        palvex::detail::CopyArray(coordinates, out);
        return out.data != nullptr;
    }
    if (face < 0 || static_cast<std::uint32_t>(face) >= faces.size ||
        !palvex::detail::StoredFaceFitsArrays(faces.data[face], *this)) {
        return false;
    }
    const RkAnySolidFaceTessData& record = faces.data[face];
    if (!IsFlag0x10()) {
        return record.GetWirePoints(coordinates.data, wireIndices.data, entity, part, out);
    }
    if (entity != -1) {
        return record.GetEntityBoundaryPoints(coordinates.data, triangulatedIndices.data, entity, part, out);
    }
    // `out` may already hold points, and the loop appends to it, so success is judged by growth.
    const std::uint32_t before = out.size;
    RkAnyIteratorEntitiesBounds outlines(&record, this);
    RkgArray<std::uint32_t> ring;
    while (outlines.GetNext(ring) == 0) {
        for (std::uint32_t i = 0; i < ring.size; ++i) {
            // Ring entries are positions in the float array and not point numbers: entry 6 means
            // floats 6, 7 and 8, the third point.
            const float* p = coordinates.data + ring.data[i];
            out.Append(p[0]);
            out.Append(p[1]);
            out.Append(p[2]);
        }
    }
    return out.size > before;
}

std::uint32_t RkStoredSCalcTessData::GetPlacementAtPoint(const Point3& point, std::int32_t face,
                                                         RkgAxis2Placement& out) {
    if (face < 0 || static_cast<std::uint32_t>(face) >= faces.size ||
        !palvex::detail::StoredFaceFitsArrays(faces.data[face], *this)) {
        return 0xFFFFFFFF;
    }
    return faces.data[face].GetPlacementAtPoint(*this, point, out);
}

std::uint32_t palvex::detail::GenerateTexturedFaces(RkStoredSTessData& tessellation, RkAnySolidFaceTessData* faces,
                                                    std::uint32_t count, std::uint32_t mode) {
    RkgArray<std::uint32_t>& triangulated = tessellation.triangulatedIndices;
    // Every face is checked before anything is changed, so one refused face leaves the whole
    // tessellation as it was.
    for (std::uint32_t f = 0; f < count; ++f) {
        const RkAnySolidFaceTessData& face = faces[f];
        const std::uint64_t entries = CountFaceTessLayout(face).entries;
        if ((face.usedEntities & 0xEE00) != 0 || std::uint64_t{face.startTriangulated} + entries > triangulated.size) {
            return 0xFFFFFFFF;
        }
    }
    // The qualified name selects the version of RkStoredSTessData itself. RkStoredSCalcTessData's
    // version calls this function, so a call dispatched on the object's class could come back here
    // without end.
    if (tessellation.RkStoredSTessData::GenerateTextureCoordinates(mode) != 0) {
        return 0xFFFFFFFF;
    }
    if (tessellation.textureCoordinates.size == 0) {
        return 0;
    }
    RkgArray<std::uint32_t> rewritten;
    rewritten.SetCapacity(triangulated.size);
    // Each face reads its entries from the old array, so that array may be replaced only after the
    // last face is converted.
    for (std::uint32_t f = 0; f < count; ++f) {
        (void)faces[f].ConvertToTextured(triangulated, rewritten);
    }
    MoveArray(rewritten, triangulated);
    return 0;
}

std::uint32_t RkStoredSCalcTessData::GenerateTextureCoordinates(std::uint32_t mode) {
    return palvex::detail::GenerateTexturedFaces(*this, faces.data, faces.size, mode);
}

std::uint32_t RkStoredSCalcTessData::Duplicate(RkgCountedPtr<RkAnyTessData>& out) const {
    RkgCountedPtr<RkAnyTessData> made;
    RkStoredSCalcTessData* target = nullptr;
    if (out.IsNull()) {
        target = NewOfTheSameClass(*this);
        // `made` owns the new object until the copy is complete. `out` is set only at the end, so
        // an exception on the way leaves it null and releases the new object.
        made = target;
    } else if (out->IsOfType(kStoredSCalcType) && !out->IsMapped()) {
        target = static_cast<RkStoredSCalcTessData*>(out.GetPointer());
    } else {
        return 0xFFFFFFFF;
    }
    if (target == this) {
        return 0;
    }
    palvex::detail::CopyArray(coordinates, target->coordinates);
    palvex::detail::CopyArray(normals, target->normals);
    palvex::detail::CopyArray(triangulatedIndices, target->triangulatedIndices);
    palvex::detail::CopyArray(wireIndices, target->wireIndices);
    palvex::detail::CopyArray(textureCoordinates, target->textureCoordinates);
    target->faces = faces;
    target->boundingSphere = boundingSphere;
    target->SetMustRecalculateNormals(MustRecalculateNormals() ? 1 : 0);
    target->SetNormalsRecalculationFlags(GetNormalsRecalculationFlags());
    target->SetCreaseAngle(GetCreaseAngle());
    // Last: the recalculation byte above also writes bit 0x1000.
    (void)target->SetFlags(GetFlags());
    // The casts hold only when both objects pass the type test. A reused target of another class
    // receives everything except the parameters.
    if (IsOfType(kSCalcType) && target->IsOfType(kSCalcType)) {
        static_cast<RkSCalcTessData*>(target)->parameters = static_cast<const RkSCalcTessData*>(this)->parameters;
    }
    if (!made.IsNull()) {
        out = made;
    }
    return 0;
}
