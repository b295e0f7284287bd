#pragma once
// The stored tessellations of faces that the tessellators fill: the
// coordinate array with its flag word, the surface form with normals,
// indices and face records, and the calculated forms that also remember the
// parameters they were made with.
// Members on other floors (see docs/layout.md): RkCalcArrayOfSolidFaceTessData in serialization/tessellation;
//   RkSCalcTessData in serialization/tessellation; RkStoredSCalcTessData in legacy/extraction,
//   serialization/tessellation; RkStoredSTessData in geometry, meshgeometry, serialization/tessellation;
//   RkStoredTessData in geometry, serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkArrayOfStripes;
class RkArrayOfTessData;
class RkSolidFaceTessData;
class RkgAxis2Placement;
class RkDeserialization;
class RkSerialization;

// Counted. Three floats per point.
class PALVEX_API RkStoredTessData : public RkAnyTessData {
public:
    // Bits of the flag word.
    static constexpr std::uint16_t kFlag0x10 = 0x0010;
    static constexpr std::uint16_t kFlag0x20 = 0x0020;
    static constexpr std::uint16_t kCalculated = 0x0100;
    static constexpr std::uint16_t kCalculatedEx = 0x0200;
    static constexpr std::uint16_t kFlag0x400 = 0x0400;
    static constexpr std::uint16_t kFlag0x800 = 0x0800;
    static constexpr std::uint16_t kRecalculateNormals = 0x1000;

    RkStoredTessData() noexcept = default;
    RkStoredTessData(const RkStoredTessData&) = delete;
    RkStoredTessData& operator=(const RkStoredTessData&) = delete;
    // Mapped coordinates are let go of, never freed.
    ~RkStoredTessData() override;

    // 1000214, then the root's chain.
    RKG_KIND(RkAnyTessData);

    // The root's step, then the coordinates. Fails before writing anything
    // when the entry's bytes would end past 32 bits.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    // The root's step, then the coordinates point into the manager's view.
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    std::uint16_t GetFlags() const override;
    // Bit 0x200 or 0x100.
    bool IsCalculated() const override;
    // Out: bit 0x200; true with bit 0x100 or out.
    bool IsCalculatedEx(std::uint8_t& out) const override;
    bool GetFlag0x400() const override;
    // Bit 0x1000.
    bool MustRecalculateNormals() const override;
    std::uint32_t GetNumberOfCoordinates() const override;
    const float* GetCoordinates() const override;
    // Bit 0x1000 from the source's must-recalculate field, then
    // TransferArrays.
    std::int32_t CopyInto(Rk3DTessData& tessellation) override;
    // The points by the matrix (defined with the matrices).
    std::uint32_t Transform(const RkMatrix& matrix) override;

    // Bytes of the arrays: 4 per coordinate here.
    virtual std::uint32_t DataSize() const;
    // Takes the source's coordinate storage, the compressed bit and bits
    // 0x400 (several faces without the has-faces bit; never cleared here)
    // and 0x800 (exactly when the has-loops bit is clear). 0.
    virtual std::uint32_t TransferArrays(RkBaseTessData& source);
    // Stores the flag word and answers it.
    virtual std::uint16_t SetFlags(std::uint16_t value) noexcept;
    virtual bool IsFlag0x800() const noexcept { return (flagWord & kFlag0x800) != 0; }

    // Set when value is not 0, cleared otherwise.
    void SetFlag0x400(std::uint8_t value) noexcept { SetFlagBit(kFlag0x400, value != 0); }
    void SetFlag0x800(std::uint8_t value) noexcept { SetFlagBit(kFlag0x800, value != 0); }
    // Sets or clears bit 0x1000.
    void SetRecalculateNormalsFlag(bool value) noexcept;

    // ---- Native record (serialization/tessellation) ----
    // No record of its own: as the root's.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // The root's content, then the stored part (coordinates, plain or
    // quantised, and from 6158 the flag word). A mapped object refuses.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The root's content, then the stored part. 1.
    std::uint32_t SerializeStoredData(RkSerialization& stream) const;

    RkgArray<float> coordinates;

protected:
    void SetFlagBit(std::uint16_t bit, bool value) noexcept;
    // Whether the arrays may be written, resized or freed (not mapped).
    bool OwnsArrays() const noexcept { return !IsMapped(); }

    std::uint16_t flagWord = 0;
};

// Counted. The surface form: normals, wire and triangulated indices and
// texture coordinates beside the coordinates.
class PALVEX_API RkStoredSTessData : public RkStoredTessData {
public:
    // Flag word 32, sphere not computed, crease angle -1.
    RkStoredSTessData() noexcept;
    // Mapped normals and indices are let go of, never freed; the texture
    // coordinates are always owned.
    ~RkStoredSTessData() override;

    // 1000215, then the stored chain.
    RKG_KIND(RkStoredTessData);

    // The coordinates' step, then the normals, wire and triangulated indices
    // (texture coordinates stay in memory).
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // The recalculate-normals byte.
    bool MustRecalculateNormals() const override;
    std::uint8_t GetNormalsRecalculationFlags() const override;
    double GetCreaseAngle() const override;
    bool IsFlag0x10() const override;
    std::uint32_t GetNumberOfNormals() const override;
    std::uint32_t GetNumberOfWireIndices() const override;
    const RkgArray<std::uint32_t>* GetTriangulatedIndices() const override;
    const float* GetNormals() const override;
    const std::uint32_t* GetFaceWireIndices() const override;
    const float* GetTextureCoordinates() const override;
    std::uint32_t GetNumberOfTextureCoordinates() const override;

    // A new Rk3DTessData filled by ConvertTo.
    std::int32_t MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) override;
    // Fills the PRC tessellation's arrays: with KeepStoredTessellation the
    // coordinates are lent and the rest copied, this object unchanged;
    // without, they move out (mapped ones are copied). With Flag (per
    // triangle) the triangulated indices stay here for the face records. 0.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    // Takes the source's arrays (the source is left without them), bits
    // 0x10/0x20 from its wires, the sphere and the recalculation fields. -1
    // when mapped, nothing changed.
    std::int32_t CopyInto(Rk3DTessData& tessellation) override;
    std::uint32_t Transform(const RkMatrix& matrix) override;
    std::uint32_t GenerateTextureCoordinates(std::uint32_t mode) override;
    std::uint32_t RemoveFace(std::uint32_t face) override;
    // 4 bytes per element of the five arrays.
    std::uint32_t DataSize() const override;

    // The byte, with bit 0x1000 of the flag word set exactly when it is not 0.
    virtual void SetMustRecalculateNormals(std::uint8_t value) noexcept;
    virtual void SetNormalsRecalculationFlags(std::uint8_t value) noexcept { normalsRecalculationFlags = value; }
    // Kept as given: files store a double.
    virtual void SetCreaseAngle(double angle) noexcept { creaseAngle = angle; }
    // Points (sx x, sy y, sz z); normals unchanged. 0; 0xFFFFFFFF when mapped.
    virtual std::uint32_t Scale(double sx, double sy, double sz);
    // Points O + scale (x X + y Y + z Z), normals scale (x X + y Y + z Z),
    // not made unit. 0; 0xFFFFFFFF when mapped.
    virtual std::uint32_t TransformByPlacement(const RkgAxis2Placement& placement, double scale);
    // No answer at this level: false, nothing written.
    virtual bool GetMinimumEdgeLength(double& length, std::uint8_t& degenerate);
    // Every wire index w becomes pointMap[w / 3] (the records' indices are
    // the derived classes'). 0; 0xFFFFFFFF when mapped, nothing changed.
    virtual std::uint32_t RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                          const RkgArray<std::uint32_t>& normalMap);
    // Merges coincident points, then coincident normals, and renumbers: the
    // merges' status; 0xFFFFFFFF when mapped, nothing changed.
    virtual std::uint32_t MergeCoincidentPoints(float tolerance, std::uint8_t useEdgeLimit);

    // ---- Native record (serialization/tessellation) ----
    // No record of its own: as the root's.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // The stored part, then the surface part: normals, wire and
    // triangulated indices, sphere, the legacy kind below 6158 and the
    // texture coordinates from 6278.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeSurfaceData(RkSerialization& stream) const;

    // The unit normal of the points at float indices i, j, k appended, its
    // float index in normalIndex: true. A degenerate triangle appends
    // nothing (but the zero normal at 0 when there are no normals yet):
    // false, index 0. Mapped: false, index 0xFFFFFFFF, nothing appended.
    bool AddTriangleNormal(std::uint32_t i, std::uint32_t j, std::uint32_t k, std::uint32_t& normalIndex);
    // One normal index per fan point: the apex the normalised sum of the
    // triangle normals, each other point its triangle's. An empty fan raises
    // RkStrongAssertFailed. False when mapped.
    bool AddFanNormals(const RkgArray<std::uint32_t>& fan, RkgArray<std::uint32_t>& normalIndices);
    // One normal index per strip point, every other triangle reversed so
    // that a flat strip has one normal; false when no triangle has one.
    bool AddStripNormals(const RkgArray<std::uint32_t>& strip, RkgArray<std::uint32_t>& normalIndices);

    // The two axes of the largest extents (0 x, 1 y, 2 z), the lower axis
    // first on a tie; -1 and -1 when no axis stands out.
    static void SelectLargestAxes(const OrientedBox3& box, std::int32_t& first, std::int32_t& second);

    // Poly B-rep data of the face records' triangles, fans and strips (of
    // both normal forms; poly faces and textured kinds are left out), on a
    // new normalized pool holding copies of every point and normal at the
    // same offsets; the faces' line styles become ranges over the entity
    // index (tessellation/polybrep). result receives the new data with no
    // reference held; a previous value is overwritten, not released.
    // Always 0. An entity whose indices run past the triangulated indices,
    // or a normal offset past the normals, raises RkStrongAssertFailed, and
    // then result is left as it was.
    std::int32_t CreatePolyBrepData(double tolerance, RkPolyBrepData*& result) const;
    // B-rep data over poly B-rep data made from this tessellation with
    // tolerance 0.001 (meshgeometry): the conversion's status, or
    // 0xFFFFFFFF when no poly B-rep data results.
    std::uint32_t ConvertToBrepData(RkgCountedPtr<RkBrepData>& out) override;

    RkgArray<float> normals;
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<float> textureCoordinates;
    RkgArray<std::uint32_t> triangulatedIndices;
    RkBoundingSphere boundingSphere;

private:
    std::uint8_t mustRecalculateNormals = 0;
    std::uint8_t normalsRecalculationFlags = 0;
    double creaseAngle = -1.0;
};

// Counted. The surface form with one record per face.
class PALVEX_API RkStoredSCalcTessData : public RkStoredSTessData {
public:
    RkStoredSCalcTessData() noexcept = default;
    ~RkStoredSCalcTessData() override;

    // 1000218, then the surface chain.
    RKG_KIND(RkStoredSTessData);

    // The record's address; an index outside the records raises
    // RkStrongAssertFailed.
    RkAnySolidFaceTessData* GetFace(std::uint32_t index) override;
    const RkAnySolidFaceTessData* GetFaceRecords(std::uint32_t& count) const override;
    // The requested faces' faceted items or one edge's curve, from the
    // records of single faces or from one record shared by all faces.
    std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters, RkCoordinateSystem* coordinateSystem,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // The surface form's arrays, then one PRC face per record; the has-faces
    // and has-loops bits are set exactly when 0x400 and 0x800 are clear.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    // The surface form's fill, one record per PRC face (its arrays taken),
    // then UpdateFlags.
    std::int32_t CopyInto(Rk3DTessData& tessellation) override;
    // 0x200 when every record is coloured (also when there is none), 0x100
    // when only some are.
    std::uint32_t UpdateFlags() override;
    // The wires, then every record's point and normal entries.
    std::uint32_t RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                  const RkgArray<std::uint32_t>& normalMap) override;
    // The shortest triangle edge of every record (edges below 1e-6 only set
    // degenerate): false, length untouched, when no edge counts.
    bool GetMinimumEdgeLength(double& length, std::uint8_t& degenerate) override;

    // Boxes, sphere, counts, points and copies over the records
    // (StoredFaceRecordForm.cpp).
    // The box of every coordinate, placed by the matrix when given: 0;
    // 0xFFFFFFFF (box emptied) without coordinates or without a box.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    // EvaluateBox into total, then one box per record appended to perFace
    // (null: no list); a face whose box fails gets an empty box in its place,
    // so the list stays aligned with the records. 0; 0xFFFFFFFF when the
    // total fails.
    std::uint32_t EvaluateBoxes(Box3* total, RkgArray<Box3>* perFace, const RkMatrix* matrix) override;
    // Without force, a sphere of positive radius stands. A valid box passed
    // in grows the sphere (records unread). Otherwise the box becomes the
    // union of the faces' boxes, each face's sphere set from its box, and the
    // sphere that of the union (one face: its own sphere, computed when unset
    // or forced). 0; 0xFFFFFFFF when the only face's box fails.
    std::uint32_t ComputeBoundingSphere(Box3* box, bool force) override;
    // The number of records.
    std::uint32_t GetFaceCount() const override;
    // Sums over the records.
    std::uint32_t GetNumberOfTriangles() const override;
    std::uint32_t GetNumberOfTriangulatedEntries() const override;
    // One record holds more than one style index.
    bool HasSeveralFaces() const override;
    // Face -1: every coordinate float copied into out, true when out then
    // holds storage. Without flag 0x10 the points of the face's loop
    // `entity`, wire `part` (-1: all of the loop; loop -1: every wire); with
    // it, of side `part` of the entity (-1: its closed outline), or with
    // entity -1 every entity outline, true when out was filled. False for a
    // face past the records or one that disagrees with the arrays.
    bool GetEntityPoints(std::int32_t face, std::int32_t entity, std::int32_t part, RkgArray<float>& out) override;
    // The record's placement at the point; 0xFFFFFFFF for a face past the
    // records.
    std::uint32_t GetPlacementAtPoint(const Point3& point, std::int32_t face, RkgAxis2Placement& out) override;
    // The surface form's planar coordinates, then every record rewritten into
    // the textured layout over a new triangulated index array. 0; 0xFFFFFFFF
    // with nothing changed when the surface form refuses or a record cannot
    // be rewritten.
    std::uint32_t GenerateTextureCoordinates(std::uint32_t mode) override;
    // A copy of the arrays (texture coordinates included), flag word, sphere,
    // recalculation fields and records (colours included), into out or a new
    // object of this class when out is null. 0.
    std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const override;

    // ---- Native record (serialization/tessellation) ----
    // Type id, then the surface part and the face records.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The root's registration and every record's line styles.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeFaceData(RkSerialization& stream) const;

    RkgArray<RkAnySolidFaceTessData> faces;
};

// Counted. Also keeps the parameters the tessellation was computed with.
class PALVEX_API RkSCalcTessData : public RkStoredSCalcTessData {
public:
    RkSCalcTessData() = default;
    ~RkSCalcTessData() override;

    // 1000212, then the calculated surface chain.
    RKG_KIND(RkStoredSCalcTessData);
    // True: the records were computed with the parameters kept here.
    bool IsComputed() const override;

    // ---- Native record (serialization/tessellation) ----
    // No record of its own: as the root's.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // The face records, then the parameters in their own form.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeCalcData(RkSerialization& stream);

    RkGraphicParameters parameters;
};

// Counted. The calculated tessellation built from a result array of face
// tessellations.
class PALVEX_API RkCalcArrayOfSolidFaceTessData : public RkSCalcTessData {
public:
    RkCalcArrayOfSolidFaceTessData() = default;
    ~RkCalcArrayOfSolidFaceTessData() override;

    // 1000213, then the calculated chain.
    RKG_KIND(RkSCalcTessData);
    // Type id, then the content of the calculated form.
    std::uint32_t Serialize(RkSerialization& stream) override;

    // The calculated-surface conversion, with the PRC calculated bit set on
    // success.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;

    // Gathers the face tessellations of `results` over their shared
    // normalized pool into this new object: the points some face uses, in
    // pool order and numbered densely (the whole pool's storage when none is
    // used), the pool's normals, and one record per entry (empty for a null
    // entry), with the array's sphere. The pool's normal storage is taken
    // (copied when the pool only borrows it), and entries without a first
    // stripe list get a copy of their second. 0; 0xFFFFFFFF with nothing
    // changed when this object already holds data or is mapped, the pool is
    // missing, not normalized or without points, or an entry is not a face
    // tessellation. A point or normal index outside the pool raises
    // RkStrongAssertFailed before anything changes.
    virtual std::uint32_t SetFromArrayOfTessData(RkArrayOfTessData& results);

    // The number of first-run wire indices of the entry, its first stripe
    // list first set to a copy of the second when empty.
    static std::int32_t CountWireIndices(RkSolidFaceTessData& entry);
    // Marks (0) the renumbering entry of every point that a triangle, strip
    // or stripe (lists 1, 2, 3, 4 and 5: every list a wire may come from)
    // of a non-null entry uses, then numbers the marked ones in order: the
    // number used; renumbered true when a used point changes its number. A
    // point outside the renumbering raises RkStrongAssertFailed.
    static std::int32_t NumberUsedPoints(const RkArrayOfTessData& results, RkgArray<std::uint32_t>& renumbering,
                                         bool& renumbered);
    // Marks (0) the renumbering entry of every point of every stripe of the list.
    static void MarkStripePoints(const RkgArray<RkArrayOfStripes>& list, RkgArray<std::uint32_t>& renumbering);
};
