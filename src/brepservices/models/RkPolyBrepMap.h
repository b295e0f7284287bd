#pragma once
// Face by face, the triangles and the toolkit B-reps of a tessellated
// B-rep: own-format poly B-rep data, whose faces are its entities, or a
// stored tessellation reached through a tessellation pointer, whose faces
// are its face records. Each face gets a face map on first request that
// keeps its triangles and the B-reps made from the whole face; B-reps of
// single triangles are made anew on each request and belong to the caller.
// Every B-rep is moved by the map's transformation when one is set.
// Members on other floors (see docs/layout.md): legacy, meshgeometry.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/TriangleIndices.h"

class IwBrep;
class RkAnySolidFaceTessData;
class RkAnyTessDataPointer;
class RkCartesianTransformation3d;
class RkPolyBrepData;
class RkStoredSTessData;

class PALVEX_API RkPolyFaceMap : public RkMemoryManageableObject {
public:
    // No face: null pointers, index 0, empty arrays.
    RkPolyFaceMap() noexcept = default;
    // Entity `entityIndex` of the poly B-rep data (not counted).
    RkPolyFaceMap(RkPolyBrepData* data, std::uint32_t entityIndex) noexcept;
    // Record `face` of the stored tessellation, whose face number it is
    // (neither counted; the record lives in the tessellation).
    RkPolyFaceMap(RkStoredSTessData* tessellation, const RkAnySolidFaceTessData* face,
                  std::uint32_t faceIndex) noexcept;
    // The pointers, the index and both triangle arrays copied; the B-rep
    // array starts empty, since each map destroys the B-reps of its own.
    RkPolyFaceMap(const RkPolyFaceMap& other);
    RkPolyFaceMap& operator=(const RkPolyFaceMap& other);
    // Destroys the B-reps in reverse index order.
    ~RkPolyFaceMap() override;

    // Both outputs null first. Poly B-rep data: the entity's triangles,
    // read once, in the array of their form. Then the per-vertex-normal
    // array when it is not empty, else the one-normal array when that is
    // not empty. 0; -1 when the entity's triangles cannot be read.
    std::int32_t GetTriangles(const RkgArray<TriangleIndices>*& triangles,
                              const RkgArray<TriangleOneNormal>*& trianglesOneNormal);
    // The toolkit B-reps of the whole face's trimmed-surface items, each
    // moved by the transformation (a B-rep that fails to move is left out);
    // made on the first request only, whose tolerance and transformation
    // win. The array stays the face map's. 0; -1 when the face cannot be
    // extracted or gives no item. (Defined with the legacy extraction.)
    std::int32_t GetIwBreps(double tolerance, const RkCartesianTransformation3d* transformation,
                            const RkgArray<IwBrep*>*& out);
    // The toolkit B-rep of one triangle (poly B-rep data: the triangle of
    // the triangle arrays as GetTriangles filled them; stored tessellation:
    // every triangle of the record's entity `triangle`), moved by the
    // transformation, owned by the caller. 0; -1 with out null for an index
    // past the triangles, a triangle that makes no model, no B-rep or a
    // failed move. (Defined with the triangle models.)
    std::int32_t CreateIwBrep(std::uint32_t triangle, double tolerance,
                              const RkCartesianTransformation3d* transformation, IwBrep*& out);

    RkPolyBrepData* GetPolyBrepData() const noexcept { return polyBrepData; }
    RkStoredSTessData* GetStoredTessData() const noexcept { return storedTessData; }
    const RkAnySolidFaceTessData* GetFaceTessData() const noexcept { return faceTessData; }
    std::uint32_t GetEntityIndex() const noexcept { return entityIndex; }
    const RkgArray<IwBrep*>& IwBreps() const noexcept { return iwBreps; }

private:
    // Destroys and forgets the B-reps, last first.
    void DestroyIwBreps() noexcept;

    RkPolyBrepData* polyBrepData = nullptr;
    RkStoredSTessData* storedTessData = nullptr;
    const RkAnySolidFaceTessData* faceTessData = nullptr;
    RkgArray<IwBrep*> iwBreps;
    RkgArray<TriangleIndices> triangles;
    RkgArray<TriangleOneNormal> trianglesOneNormal;
    std::uint32_t entityIndex = 0;
};

class PALVEX_API RkPolyBrepMap : public RkMemoryManageableObject {
public:
    // Nothing served, tolerance 0.001, no transformation.
    RkPolyBrepMap() noexcept = default;
    // The sources, tolerance and transformation copied; the face maps
    // shared (one more reference each).
    RkPolyBrepMap(const RkPolyBrepMap& other) = default;
    RkPolyBrepMap& operator=(const RkPolyBrepMap& other) = default;
    // Releases the face maps.
    ~RkPolyBrepMap() override;

    // The map serves the data (given) or the tessellation pointer (given)
    // from now on, and no longer the other source; one empty slot per
    // entity or per designated face record, every earlier face map
    // released. Neither is counted: the caller keeps them alive. The
    // tolerance and transformation (may be null, not counted) are stored.
    void Set(RkPolyBrepData* data, double tolerance, const RkCartesianTransformation3d* transformation);
    void Set(RkAnyTessDataPointer* pointer, double tolerance, const RkCartesianTransformation3d* transformation);

    // The triangles of face `face` (poly B-rep data; a face of a stored
    // tessellation has none): 0, or -1 for an index outside the slots or
    // an entity whose triangles cannot be read.
    std::int32_t GetTriangles(std::int32_t face, const RkgArray<TriangleIndices>*& triangles,
                              const RkgArray<TriangleOneNormal>*& trianglesOneNormal);
    // The B-rep of triangle `triangle` of face `face`, owned by the caller.
    // Poly B-rep data: the face's triangles must have been asked for. A
    // tessellation pointer designating one face keeps it in slot 0. 0; -1
    // with out null for an index outside the slots or the records, an
    // unread face, or the face map's refusal.
    std::int32_t CreateIwBrep(std::int32_t face, std::uint32_t triangle, IwBrep*& out);
    // The face map's B-reps of the whole face, copied into out (emptied
    // first); they stay the face map's. 0, or -1.
    std::int32_t GetFaceIwBreps(std::int32_t face, RkgArray<IwBrep*>& out);
    // Whether entity `face` of the poly B-rep data is a poly face (either
    // form); false when it cannot be located or the map serves no data.
    bool IsPolyFace(std::uint32_t face) const;

    RkPolyBrepData* GetPolyBrepData() const noexcept { return polyBrepData; }
    RkAnyTessDataPointer* GetTessDataPointer() const noexcept { return tessDataPointer; }
    std::uint32_t GetFaceCount() const noexcept { return faceMaps.size; }
    RkPolyFaceMap* GetFaceMap(std::uint32_t face) const noexcept {
        return face < faceMaps.size ? faceMaps.data[face].GetPointer() : nullptr;
    }
    double GetTolerance() const noexcept { return tolerance; }
    const RkCartesianTransformation3d* GetTransformation() const noexcept { return transformation; }

private:
    // Slots empty and `count` of them; tolerance and transformation stored.
    void ResetSlots(std::uint32_t count, double newTolerance, const RkCartesianTransformation3d* newTransformation);
    // The face map of slot `face` of the stored tessellation, made when the
    // slot is empty; null for a face past the records.
    RkPolyFaceMap* TessFaceMap(std::uint32_t face);

    RkPolyBrepData* polyBrepData = nullptr;
    RkAnyTessDataPointer* tessDataPointer = nullptr;
    RkgArray<RkgCountedPtr<RkPolyFaceMap>> faceMaps;
    double tolerance = 0.001;
    const RkCartesianTransformation3d* transformation = nullptr;
};
