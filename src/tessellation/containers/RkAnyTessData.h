#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.
// Members on other floors (see docs/layout.md): legacy/extraction, serialization/tessellation, visual/materials.

#include <cstdint>
#include <cstdio>

#include "base/RkIdentifierTriple.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOrientedBox.h"

class Rk3DTessData;
class Rk3DWireTessData;
class RkAnySolidFaceTessData;
class RkBrepData;
class RkDeserialization;
class RkBaseTessData;
class RkFileMapMgr;
class RkGraphicParameters;
class RkGraphicsRequest;
class RkExtractParameters;
class RkBrepExtractParameters;
class RkCoordinateSystem;
class RkMatrix;
class Rk3DWireTessData;
class RkgAxis2Placement;
class RkRepresentationItem;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Counted. The root answers "not supported" or an empty result for every
// operation a concrete tessellation class fills in.
class PALVEX_API RkAnyTessData : public RkMemoryManageableObject {
public:
    RkAnyTessData() noexcept = default;
    RkAnyTessData(const RkAnyTessData& other) = default;
    RkAnyTessData& operator=(const RkAnyTessData& other) = default;
    ~RkAnyTessData() override;

    // 1000211.
    RKG_KIND(RkMemoryManageableObject);

    // The box of every coordinate, each placed by the matrix when one is
    // given: 0 when computed. 0xFFFFFFFF here, where there are no points.
    virtual std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix);
    // Builds the poly-face form where the class supports it; 0xFFFFFFFF here.
    virtual std::uint32_t MakePolyFaces();
    // The number of face tessellations; none at this level.
    virtual std::uint32_t GetFaceCount() const;
    // The number of triangles; none at this level.
    virtual std::uint32_t GetNumberOfTriangles() const;
    // The PRC form of the tessellation, and the tessellation filled from a
    // PRC 3D tessellation: 0 on success. Both come with the stored
    // tessellation classes; until then -1, nothing made or changed.
    virtual std::int32_t MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out);
    // The fill takes the source's storage: the source is left without it.
    virtual std::int32_t CopyInto(Rk3DTessData& tessellation);
    // Second name of CopyInto, as the tessellation readers call it: 0, or
    // 0xFFFFFFFF when the class cannot be filled from a PRC tessellation.
    std::uint32_t SetFromTessData(Rk3DTessData& tessellation);
    // The native record: a concrete class writes its type id, then its
    // content, which starts with SerializeContent. The root and the
    // abstract levels have no record: nothing is written, the output fails
    // (a record left out would shift every later one) and 0 is answered.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    // The content after the type id the factory read: here the entity
    // identifiers. 1, or 0 with the input status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Enters the object in the write context's tessellation table when the
    // write asks for tessellation always.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    // The root's content: the entity identifiers. 1.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // Conversions and rebuilds the concrete classes offer; 0xFFFFFFFF here,
    // nothing changed.
    virtual std::uint32_t ConvertToTriangles();
    virtual std::uint32_t RecomputeFromRaw();
    virtual std::uint32_t GetFaceEntity(std::uint32_t index);
    // Fills the PRC display tessellation from this one: 0 on success.
    virtual std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out);
    // The face records from the index on, with their number; none here.
    virtual const RkAnySolidFaceTessData* GetFaces(std::uint32_t index, std::uint32_t& count) const;
    // Whether the tessellation was calculated (not read); out tells the
    // second calculated bit apart. False and out 0 here.
    virtual bool IsCalculatedEx(std::uint8_t& out) const;
    virtual bool IsCalculated() const;
    // Whether the class holds a tessellation computed from exact geometry
    // with parameters it keeps, whatever its flag word says: false here.
    virtual bool IsComputed() const;
    // Face record i; none at this level.
    virtual RkAnySolidFaceTessData* GetFace(std::uint32_t index);
    // Flag and count queries; 0 or false where the class keeps no such data.
    virtual std::uint16_t GetFlags() const;
    virtual bool GetFlag0x400() const;
    // Whether normals are to be recomputed, with the recalculation flags
    // and the crease angle (degrees, -1 for none) kept for that.
    virtual bool MustRecalculateNormals() const;
    virtual std::uint8_t GetNormalsRecalculationFlags() const;
    virtual double GetCreaseAngle() const;
    virtual bool IsFlag0x10() const;
    virtual std::uint32_t GetNumberOfCoordinates() const;
    virtual std::uint32_t GetNumberOfNormals() const;
    virtual std::uint32_t GetNumberOfWireIndices() const;

    // What the legacy faceted items ask of a stored tessellation; the answers
    // come with the stored tessellation classes. Until then no entry is
    // counted, and neither a copy nor B-rep data is made (0xFFFFFFFF, out
    // untouched).
    virtual std::uint32_t GetNumberOfTriangulatedEntries() const;
    // A copy of the tessellation, in a new object when out is null.
    virtual std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const;
    // New B-rep data made from the triangles.
    virtual std::uint32_t ConvertToBrepData(RkgCountedPtr<RkBrepData>& out);

    // Moving the entry's arrays into a shared mapped file: the entry records
    // where it starts, writes its arrays to the open file and adds the bytes
    // to the running total; then, given the manager of the mapping, it keeps
    // it as its owner, sets bit 0 and reads its arrays from the manager's
    // data. 0 on success. Here: -1 when already mapped or the position is
    // negative or past 32 bits (the offset is 32-bit), else the position is
    // recorded; and -1 for a null manager, else the manager kept, bit 0 set
    // and *value 0. The manager argument is released either way.
    virtual std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total);
    virtual std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value);
    // The swap-out's names of the two steps: the arrays appended to the swap
    // file (byteCount grows by what was written), then read in place from
    // its mapping (byteCount, when given, the bytes mapped). 0, or
    // 0xFFFFFFFF with the failure the steps above describe.
    std::uint32_t WriteToSwapFile(std::FILE* file, std::uint32_t* byteCount);
    std::uint32_t MapFromSwapFile(RkgCountedPtr<RkFileMapMgr> mapping, std::uint32_t* byteCount);

    // Every face record with their number: none here (count 0, null).
    virtual const RkAnySolidFaceTessData* GetFaceRecords(std::uint32_t& count) const;
    // The triangulated index array (float offsets); none here.
    virtual const RkgArray<std::uint32_t>* GetTriangulatedIndices() const;

    // The ranges of every point along the box's axes. 0.
    virtual std::uint32_t EvaluateExtent(OrientedBox3& box);
    // Bits 0x200 (every face coloured) and 0x100 (some) from the face
    // records; nothing to derive here. 0.
    virtual std::uint32_t UpdateFlags();
    // Array storage (float offsets for indices); null here.
    virtual const float* GetCoordinates() const;
    virtual const float* GetNormals() const;
    virtual const std::uint32_t* GetFaceWireIndices() const;
    virtual const float* GetTextureCoordinates() const;
    virtual std::uint32_t GetNumberOfTextureCoordinates() const;
    // Points by the whole matrix, normals by its linear part (not made unit):
    // the number of normals transformed. 0xFFFFFFFF when mapped or, here,
    // without points.
    virtual std::uint32_t Transform(const RkMatrix& matrix);
    // Planar texture coordinates along the two largest extents (mode 1).
    // 0xFFFFFFFF here.
    virtual std::uint32_t GenerateTextureCoordinates(std::uint32_t mode);
    // Removes one face record's indices; nothing to remove here: 0.
    virtual std::uint32_t RemoveFace(std::uint32_t face);

    // Face-record and raw-form slots; the root has no faces, entities or
    // points to answer with.
    // The total box and one box per face, each placed by the matrix when
    // given: 0. 0xFFFFFFFF here, nothing written.
    virtual std::uint32_t EvaluateBoxes(Box3* total, RkgArray<Box3>* perFace, const RkMatrix* matrix);
    // Fills the per-entity sphere cache: 0; nothing to cache here.
    virtual std::uint32_t ComputeEntitySpheres();
    // The bounding sphere, grown by a valid box or computed from the faces:
    // 0. 0xFFFFFFFF here.
    virtual std::uint32_t ComputeBoundingSphere(Box3* box, bool force);
    // Whether face i is usable, with its state: false and 255 here.
    virtual bool IsFaceValid(std::uint32_t face, std::uint8_t& state) const;
    // Several faces share the object's records (more than one style index):
    // false here.
    virtual bool HasSeveralFaces() const;
    // No face record: true here when GetFaceRecords holds none.
    virtual bool HasNoFace() const;
    // The number of face records (GetFaceRecords).
    virtual std::uint32_t GetNumberOfFaces() const;
    // The x, y, z floats of face, entity and part (-1: all) appended to out:
    // false here, out untouched.
    virtual bool GetEntityPoints(std::int32_t face, std::int32_t entity, std::int32_t part, RkgArray<float>& out);
    // An axis placement in the plane of the face's triangle at the point: 0.
    // 0xFFFFFFFF here.
    virtual std::uint32_t GetPlacementAtPoint(const Point3& point, std::int32_t face, RkgAxis2Placement& out);
    // Stores the flag byte of the forms that keep one: 0xFFFFFFFF here.
    virtual std::uint32_t SetFlagByte(std::uint8_t value);
    // Second name of SetFromWireTessData.
    std::int32_t CopyWireInto(Rk3DWireTessData& tessellation) { return SetFromWireTessData(tessellation); }
    // Face queries of the stored-face readers. The number of face records
    // (GetFaceRecords). Face i's transparency, that of its first line style
    // (0xFF without one, or for an index past the session's styles): false
    // for i past the faces. Whether a line style of face i (of the one
    // record's styles by i under IsFlag0x10) names a texture chain with a
    // picture of format 2, 5 or 7. The last two read the session's tables
    // and are defined with the visual attributes.
    virtual bool GetFaceTransparency(std::uint32_t face, std::uint8_t& transparency) const;
    bool HasTexturedPicture(std::uint32_t face) const;
    // Wire forms. Representation items made from the tessellation: the raw
    // form extracts them, the wire forms offer none (0xFFFFFFFF), the 2D
    // form has nothing to add (0). 0xFFFFFFFF here.
    virtual std::uint32_t ComputeTessellation(const RkExtractParameters& parameters, double value,
                                              RkgArray<RkgCountedPtr<RkRepresentationItem>>& items);
    // Faceted items of the requested faces (or the curve of one edge), each
    // given the coordinate system when there is one; the output is emptied
    // first. 0xFFFFFFFF here and for the wire form.
    virtual std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                           RkCoordinateSystem* coordinateSystem,
                                           RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);
    // The wire start array; null while it is empty, and here.
    virtual const RkgArray<std::uint32_t>* GetWireIndices() const;
    // The PRC wire tessellation of the wires (a new one when out is null),
    // the coordinates moved or, with share, lent. 0xFFFFFFFF here.
    virtual std::uint32_t ConvertToWireTessData(RkgCountedPtr<Rk3DWireTessData>& out, std::uint8_t share);
    // Fills the wires from a PRC wire tessellation, taking its coordinate
    // storage when it has no wire runs. -1 here, nothing changed.
    virtual std::int32_t SetFromWireTessData(Rk3DWireTessData& tessellation);

    // The object the tessellation belongs to, and the output position
    // recorded before it was written.
    RkgCountedObject* GetOwner() const noexcept { return owner.GetPointer(); }
    std::uint32_t GetFilePosition() const noexcept { return filePosition; }

    // The state byte. Bit 0: the arrays live in a mapped file, so no output
    // position is recorded; bit 2: the entry takes no part in list swapping.
    // Bit 1: the tessellation is to be written compressed.
    std::uint8_t GetFileFlags() const noexcept { return stateByte; }
    void SetFileFlags(std::uint8_t flags) noexcept { stateByte = flags; }
    bool IsMapped() const noexcept { return (stateByte & kMappedBit) != 0; }
    bool IsCompressed() const noexcept { return (stateByte & kCompressedBit) != 0; }
    void SetCompressedFlag(std::uint8_t value) noexcept;

    static constexpr std::uint8_t kMappedBit = 0x01;
    static constexpr std::uint8_t kCompressedBit = 0x02;

    // Carried by the native record only.
    RkIdentifierTriple entityIdentifiers;

private:
    RkgCountedPtr<RkgCountedObject> owner;
    std::uint8_t stateByte = 0;
    std::uint32_t filePosition = 0;
};
