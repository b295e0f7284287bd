// The poly maps' life, slots and triangles. The B-reps of whole faces are
// made with the legacy extraction (src/legacy/RkPolyFaceMapExtraction.cpp),
// those of single triangles with the triangle models
// (meshgeometry/PolyFaceMapTriangles.cpp).

#include "brepservices/models/RkPolyBrepMap.h"

#include "base/RkTypeIds.h"
#include "iw/topology/IwBrep.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredTessData.h"

// ---------------------------------------------------------------------------
// RkPolyFaceMap

RkPolyFaceMap::RkPolyFaceMap(RkPolyBrepData* data, std::uint32_t entityIndex) noexcept
    : polyBrepData(data), entityIndex(entityIndex) {}

// The face record is kept by address, so it has to stay in place as long as this map uses it.
RkPolyFaceMap::RkPolyFaceMap(RkStoredSTessData* tessellation, const RkAnySolidFaceTessData* face,
                             std::uint32_t faceIndex) noexcept
    : storedTessData(tessellation), faceTessData(face), entityIndex(faceIndex) {}

// The B-rep list is left out on purpose: each map destroys the B-reps in its list, and a shared
// entry would be destroyed twice. The triangles are plain values and are copied, which saves the
// copy a second extraction.
RkPolyFaceMap::RkPolyFaceMap(const RkPolyFaceMap& other)
    : RkMemoryManageableObject(other),
      polyBrepData(other.polyBrepData),
      storedTessData(other.storedTessData),
      faceTessData(other.faceTessData),
      triangles(other.triangles),
      trianglesOneNormal(other.trianglesOneNormal),
      entityIndex(other.entityIndex) {}

RkPolyFaceMap& RkPolyFaceMap::operator=(const RkPolyFaceMap& other) {
    // Without this test a self-assignment would destroy the map's own B-reps further down,
    // although its face has not changed.
    if (this == &other) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    polyBrepData = other.polyBrepData;
    storedTessData = other.storedTessData;
    faceTessData = other.faceTessData;
    // This map's B-reps were made from its former face.
    DestroyIwBreps();
    triangles = other.triangles;
    trianglesOneNormal = other.trianglesOneNormal;
    entityIndex = other.entityIndex;
    return *this;
}

RkPolyFaceMap::~RkPolyFaceMap() { DestroyIwBreps(); }

void RkPolyFaceMap::DestroyIwBreps() noexcept {
    // Runs from the last entry to the first. The index is unsigned, so it counts size to 1 and
    // reads i - 1; a test for i >= 0 would never end.
    for (std::uint32_t i = iwBreps.size; i > 0; --i) {
        if (iwBreps.data[i - 1] != nullptr) {
            iwBreps.data[i - 1]->Destroy(1);
        }
    }
    // Emptying the list drops the dangling pointers, so the map can be filled again after an
    // assignment and the destructor finds nothing to destroy twice.
    iwBreps.Clear();
}

// At most one of the two results is set, and it points into this map, so it is good only until the
// map is assigned to or destroyed. A return of 0 with both null means that there are no triangles.
std::int32_t RkPolyFaceMap::GetTriangles(const RkgArray<TriangleIndices>*& outTriangles,
                                         const RkgArray<TriangleOneNormal>*& outOneNormal) {
    outTriangles = nullptr;
    outOneNormal = nullptr;
    // Two empty arrays stand for "not extracted yet", so the extraction runs once for a face with
    // triangles but again on each call for a face without any. A map without poly data skips it
    // and answers from what it holds.
    if (polyBrepData != nullptr && triangles.size == 0 && trianglesOneNormal.size == 0) {
        if (polyBrepData->GetEntityTriangles(entityIndex, triangles, trianglesOneNormal) != 0) {
            return -1;
        }
    }
    // The triangles of the first kind win if both arrays are filled.
    if (triangles.size != 0) {
        outTriangles = &triangles;
    } else if (trianglesOneNormal.size != 0) {
        outOneNormal = &trianglesOneNormal;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// RkPolyBrepMap

RkPolyBrepMap::~RkPolyBrepMap() = default;

// Dropping the old face maps matters even when the count stays the same: the B-reps they hold were
// made with the former tolerance and transformation. Each slot is then a null pointer, so any
// index below count can be read before its map is made.
void RkPolyBrepMap::ResetSlots(std::uint32_t count, double newTolerance,
                               const RkCartesianTransformation3d* newTransformation) {
    faceMaps.Clear();
    faceMaps.SetCapacity(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        faceMaps.Append(RkgCountedPtr<RkPolyFaceMap>());
    }
    tolerance = newTolerance;
    transformation = newTransformation;
}

void RkPolyBrepMap::Set(RkPolyBrepData* data, double newTolerance,
                        const RkCartesianTransformation3d* newTransformation) {
    // With null data the source and the number of slots stay as they are, and only the tolerance
    // and transformation change. The size is read here because ResetSlots clears the array.
    std::uint32_t count = faceMaps.size;
    if (data != nullptr) {
        // A map serves one source: slots of the other would be read as this.
        polyBrepData = data;
        tessDataPointer = nullptr;
        count = data->GetNumberOfEntities();
    }
    ResetSlots(count, newTolerance, newTransformation);
}

void RkPolyBrepMap::Set(RkAnyTessDataPointer* pointer, double newTolerance,
                        const RkCartesianTransformation3d* newTransformation) {
    std::uint32_t count = faceMaps.size;
    if (pointer != nullptr) {
        tessDataPointer = pointer;
        polyBrepData = nullptr;
        // Called for the count it writes; TessFaceMap asks for the records themselves when a face
        // is first needed.
        pointer->GetSolidFaceTessDatas(count);
    }
    ResetSlots(count, newTolerance, newTransformation);
}

std::int32_t RkPolyBrepMap::GetTriangles(std::int32_t face, const RkgArray<TriangleIndices>*& outTriangles,
                                         const RkgArray<TriangleOneNormal>*& outOneNormal) {
    outTriangles = nullptr;
    outOneNormal = nullptr;
    if (face < 0 || static_cast<std::uint32_t>(face) >= faceMaps.size) {
        return -1;
    }
    RkgCountedPtr<RkPolyFaceMap>& slot = faceMaps.data[face];
    if (!slot) {
        slot = new RkPolyFaceMap(polyBrepData, static_cast<std::uint32_t>(face));
    }
    return slot->GetTriangles(outTriangles, outOneNormal);
}

// The caller must have checked that a tessellation pointer is set and that face is below the slot
// count; neither is tested here. Null means that the pointer yields no record for the face.
RkPolyFaceMap* RkPolyBrepMap::TessFaceMap(std::uint32_t face) {
    RkgCountedPtr<RkPolyFaceMap>& slot = faceMaps.data[face];
    if (slot) {
        return slot.GetPointer();
    }
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* records = tessDataPointer->GetSolidFaceTessDatas(count);
    RkAnyTessData* pointee = tessDataPointer->GetPointee();
    // Stays null for a tessellation of another type; the face map is then made from the face
    // record alone.
    RkStoredSTessData* stored =
        pointee != nullptr && pointee->IsOfType(kRkStoredSTessDataType) ? static_cast<RkStoredSTessData*>(pointee)
                                                                       : nullptr;
    if (records == nullptr || count == 0) {
        return nullptr;
    }
    if (count == 1) {
        // A pointer to one face keeps it in slot 0 under its own number, so
        // that extracting it extracts that face.
        const std::int32_t own = tessDataPointer->GetFaceIndex();
        // For a pointer to face 7 the records hold one entry and the map one slot, so the caller
        // asks for face 0 and gets a face map numbered 7. A negative face index is taken as 0.
        const std::uint32_t number = own >= 0 ? static_cast<std::uint32_t>(own) : 0;
        RkgCountedPtr<RkPolyFaceMap>& first = faceMaps.data[0];
        // Slot 0 need not be the empty slot tested above: if the pointer had more faces when the
        // slots were set up, face may be above 0 and slot 0 already in use.
        if (!first) {
            first = new RkPolyFaceMap(stored, records, number);
        }
        return first.GetPointer();
    }
    // The count is read afresh and can be below the number of slots, so the caller's range check
    // does not cover the record array.
    if (face >= count) {
        return nullptr;
    }
    slot = new RkPolyFaceMap(stored, records + face, face);
    return slot.GetPointer();
}

std::int32_t RkPolyBrepMap::CreateIwBrep(std::int32_t face, std::uint32_t triangle, IwBrep*& out) {
    out = nullptr;
    if (face < 0 || static_cast<std::uint32_t>(face) >= faceMaps.size) {
        return -1;
    }
    RkPolyFaceMap* faceMap = nullptr;
    if (tessDataPointer != nullptr) {
        faceMap = TessFaceMap(static_cast<std::uint32_t>(face));
    } else {
        // Over poly data the slot is taken as it is and not filled, so the result is -1 until
        // GetTriangles or GetFaceIwBreps has been called for this face.
        faceMap = faceMaps.data[face].GetPointer();
    }
    if (faceMap == nullptr) {
        return -1;
    }
    return faceMap->CreateIwBrep(triangle, tolerance, transformation, out);
}

// The list is cleared before any test, so it is empty whenever -1 is returned.
std::int32_t RkPolyBrepMap::GetFaceIwBreps(std::int32_t face, RkgArray<IwBrep*>& out) {
    out.Clear();
    if (face < 0 || static_cast<std::uint32_t>(face) >= faceMaps.size) {
        return -1;
    }
    RkPolyFaceMap* faceMap = nullptr;
    if (tessDataPointer != nullptr) {
        faceMap = TessFaceMap(static_cast<std::uint32_t>(face));
    } else {
        RkgCountedPtr<RkPolyFaceMap>& slot = faceMaps.data[face];
        if (!slot) {
            slot = new RkPolyFaceMap(polyBrepData, static_cast<std::uint32_t>(face));
        }
        faceMap = slot.GetPointer();
    }
    const RkgArray<IwBrep*>* breps = nullptr;
    if (faceMap == nullptr || faceMap->GetIwBreps(tolerance, transformation, breps) != 0 || breps == nullptr) {
        return -1;
    }
    // Only the pointers are copied. The B-reps stay with the face map, which destroys them, so the
    // caller must neither destroy them nor use them after the next Set.
    out.SetCapacity(breps->size);
    for (std::uint32_t i = 0; i < breps->size; ++i) {
        out.Append(breps->data[i]);
    }
    return 0;
}

bool RkPolyBrepMap::IsPolyFace(std::uint32_t face) const {
    // LocateEntity takes a signed index, and a larger value would turn negative in the cast. A map
    // over a tessellation pointer has no poly data and answers false for each face.
    if (polyBrepData == nullptr || face > 0x7FFFFFFFu) {
        return false;
    }
    std::uint8_t kind = 0;
    std::uint32_t local = 0;
    if (polyBrepData->LocateEntity(static_cast<std::int32_t>(face), kind, local) != 0) {
        return false;
    }
    // Either kind of poly face will do, with normals per corner or one per triangle; an entity
    // with neither bit gives false.
    return (kind & (kPolyBrepPolyFaces | kPolyBrepPolyFacesOneNormal)) != 0;
}
