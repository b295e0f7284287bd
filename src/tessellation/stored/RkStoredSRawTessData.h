#pragma once
// The raw stored surface tessellation the poly B-rep models make from a PRC
// mesh or from poly data: one embedded face record, and the deferred form
// that keeps its poly data until the raw arrays are needed.
// Members on other floors (see docs/layout.md): RkStoredSRawTessData in legacy/extraction,
//   serialization/tessellation; RkStoredSRawTessDataPolyFace in serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

class RkPolyBrepData;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Counted. Every face index designates the one embedded record.
class PALVEX_API RkStoredSRawTessData : public RkStoredSTessData {
public:
    // The surface part, an empty embedded record, flag word 0x410.
    RkStoredSRawTessData() noexcept;
    ~RkStoredSRawTessData() override;

    // 1000217, then the surface chain.
    RKG_KIND(RkStoredSTessData);

    // The embedded record, whatever the index.
    RkAnySolidFaceTessData* GetFace(std::uint32_t index) override;
    // The requested faces' faceted items or one edge's curve, all from the
    // embedded record.
    std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters, RkCoordinateSystem* coordinateSystem,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // The extraction's entry under the item walks: the items of the faces
    // or the edge that B-rep extraction parameters select (ExtractFaceItems
    // without coordinate system); 0xFFFFFFFF, items emptied, for
    // parameters of any other kind or a selection that gives nothing. The
    // value is not read.
    std::uint32_t ComputeTessellation(const RkExtractParameters& parameters, double value,
                                      RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) override;
    // The surface form's arrays, then one PRC face from the embedded record
    // (several styles kept whole, or one per triangle); has-faces and
    // has-loops cleared. 0.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    // The surface form's fill; a single PRC face moves into the embedded
    // record. Then UpdateFlags.
    std::int32_t CopyInto(Rk3DTessData& tessellation) override;
    // 0x200 exactly when the record holds colours; 0x100 cleared.
    std::uint32_t UpdateFlags() override;
    // The wires, then every record's point and normal entries.
    std::uint32_t RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                  const RkgArray<std::uint32_t>& normalMap) override;

    // The record's face list (its style indices) with their number.
    const RkAnySolidFaceTessData* GetFaces(std::uint32_t index, std::uint32_t& count) const override;

    // ---- Raw form: fills, queries and copies (RkStoredSRawTessData.cpp) ----

    // Fills an empty object from the source: takes the pool's coordinates
    // (and normals of a normalized pool), then the record describes every
    // entity with one style, or one per entity from the source's ranges;
    // dropPolyFaceKinds merges the poly faces' triangulations in their place.
    // 0. 0xFFFFFFFF, nothing changed, when the object already holds data or
    // is mapped, or when the ranges are unsorted, overlap or leave the
    // entities. The source keeps its entities but loses its pool's storage.
    // A source without pool raises RkStrongAssertFailed.
    virtual std::uint32_t SetFromPolyBrepData(std::uint16_t styleIndex, RkPolyBrepData& source,
                                              std::uint8_t dropPolyFaceKinds);
    // The record's styles from the source's ranges, one per entity in the
    // record's order (entities outside the ranges take styleIndex). 0;
    // 0xFFFFFFFF, styles unchanged, for ranges as SetFromPolyBrepData refuses.
    std::uint32_t ExpandFaceRanges(const RkPolyBrepData& source, std::uint16_t styleIndex);
    // The record's wires from its triangles: with flag 0x20 the border split
    // at corners of more than 30 degrees, otherwise one closed wire per
    // entity outline. The record's answer; 0xFFFFFFFF when mapped.
    std::uint32_t CreateWireEdges();

    // The box of the points the record uses (its wires' when it has no
    // entity): 0; 0xFFFFFFFF without coordinates or indices.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    // One box per entity appended, total their union. 0.
    std::uint32_t EvaluateBoxes(Box3* total, RkgArray<Box3>* boxes, const RkMatrix* matrix) override;
    // One (centre, radius) per entity in entitySpheres, rebuilt only when
    // the entity count changed. 0.
    std::uint32_t ComputeEntitySpheres() override;
    // Known (radius above 0) and not forced: 0 at once. Else the record's
    // sphere, computed from the box when forced or unknown, is copied here.
    // 0xFFFFFFFF, both spheres unchanged, when the box fails or is empty.
    std::uint32_t ComputeBoundingSphere(Box3* box, bool force) override;
    std::uint32_t GetNumberOfTriangles() const override;
    std::uint32_t GetNumberOfTriangulatedEntries() const override;
    // The number of entities.
    std::uint32_t GetNumberOfFaces() const override;
    // False, state 255.
    bool IsFaceValid(std::uint32_t face, std::uint8_t& state) const override;
    // More than one style, and none.
    bool HasSeveralFaces() const override;
    bool HasNoFace() const override;
    // The embedded record, count 1.
    const RkAnySolidFaceTessData* GetFaceRecords(std::uint32_t& count) const override;
    // Face or entity -1: a copy of every coordinate (false when there is
    // none). Otherwise side `part` of the entity (-1: its closed outline);
    // false when the record disagrees with the arrays.
    bool GetEntityPoints(std::int32_t face, std::int32_t entity, std::int32_t part, RkgArray<float>& out) override;
    // The record's placement at the point (the face number is not read).
    std::uint32_t GetPlacementAtPoint(const Point3& point, std::int32_t face, RkgAxis2Placement& out) override;
    // A new raw tessellation holding copies of everything, spheres included.
    std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const override;
    // The surface form's planar coordinates (mode 1, none yet), then the
    // record rewritten into the textured layout over a new triangulated
    // index array. 0 (the record unchanged when the points give no
    // coordinates); 0xFFFFFFFF with nothing changed when the surface form
    // refuses or the record already has textured kinds or passes the
    // indices.
    std::uint32_t GenerateTextureCoordinates(std::uint32_t mode) override;

    // ---- Native record (serialization/tessellation) ----
    // Type id, then the surface part, the record's styles where the
    // versions want them, the record and the entity spheres.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The root's registration and the record's line styles.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeRawData(RkSerialization& stream) const;

    RkAnySolidFaceTessData face;
    RkgArray<float> entitySpheres;

protected:
    // Arrays or record already filled.
    bool HoldsData() const noexcept;
};

// Counted. Keeps its poly data and answers counts, boxes and transforms from
// it until an operation needs the raw arrays; then it converts once, for
// good.
class PALVEX_API RkStoredSRawTessDataPolyFace : public RkStoredSRawTessData {
public:
    // No source, style 0xFFFF, not converted.
    RkStoredSRawTessDataPolyFace() noexcept = default;
    ~RkStoredSRawTessDataPolyFace() override;

    // 1000223, then the raw chain.
    RKG_KIND(RkStoredSRawTessData);

    // Unconverted: nothing written or mapped (the manager released), 0.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // Unconverted: the source's box and sphere; 0 with nothing computed
    // without source.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    std::uint32_t ComputeBoundingSphere(Box3* box, bool force) override;
    // Unconverted: the source's counts; 0 without source.
    std::uint32_t GetNumberOfTriangles() const override;
    std::uint32_t GetNumberOfTriangulatedEntries() const override;
    // Converts: 0 when converted (also already); 0xFFFFFFFF without source.
    std::uint32_t MakePolyFaces() override;
    // Unconverted: the source is moved; without source RkStrongAssertFailed.
    std::uint32_t Transform(const RkMatrix& matrix) override;
    std::uint32_t Scale(double sx, double sy, double sz) override;
    std::uint32_t TransformByPlacement(const RkgAxis2Placement& placement, double scale) override;
    // Converts first: 0xFFFFFFFF when that fails.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    // Unconverted with source: a new deferred object over a deep copy of the
    // source, with this style; without source out is left as it is. 0.
    std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const override;

    // The source filled in with the style and its poly faces merged, then
    // released. 0 (also without source, nothing changed); the fill's failure
    // keeps the source, unconverted.
    std::uint32_t ConvertSource();
    bool IsConverted() const noexcept { return converted != 0; }

    // ---- Native record (serialization/tessellation) ----
    // Type id, then the raw content and the poly data part: the entry with
    // its pool, its style and the raw-form flag. Below 5123 a held entry is
    // converted first, for good; one that stays, or one without pool, fails
    // the output.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // An entry whose entities name offsets outside its pool fails with
    // status 1.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The raw form's registration, then the entry's range styles and its
    // own style, which the record carries.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializePolyFaceData(RkSerialization& stream);

    RkgCountedPtr<RkPolyBrepData> source;
    std::uint16_t styleIndex = 0xFFFF;

private:
    std::uint8_t converted = 0;
};
