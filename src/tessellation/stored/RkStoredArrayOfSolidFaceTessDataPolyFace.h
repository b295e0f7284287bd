#pragma once
// The face-organised stored tessellation that keeps its poly B-rep data as
// one-entity pieces, poly faces included, and makes its face records only
// when something needs them; until then counts, boxes, moves, copies and
// the B-rep conversion work on the pieces.
// Members on other floors (see docs/layout.md): meshgeometry, serialization/tessellation.

#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"

// Counted. The pieces share one pool; once converted, for good, the object
// is a plain face-organised tessellation.
class PALVEX_API RkStoredArrayOfSolidFaceTessDataPolyFace : public RkStoredArrayOfSolidFaceTessData {
public:
    RkStoredArrayOfSolidFaceTessDataPolyFace() noexcept = default;
    ~RkStoredArrayOfSolidFaceTessDataPolyFace() override;

    // 1000224, then the face-organised chain.
    RKG_KIND(RkStoredArrayOfSolidFaceTessData);

    // Every slot below answers from the pieces while unconverted and is the
    // face-organised form's once converted.
    //
    // Unconverted: nothing written or mapped (the manager released), 0.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // Unconverted: the box of the pieces' pools, placed by the matrix when
    // given. 0 for a valid box, else 0xFFFFFFFF.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    // Unconverted: the sphere of that box (without matrix), whatever force
    // says, the box written when given. 0; 0xFFFFFFFF, sphere unchanged,
    // for an empty box.
    std::uint32_t ComputeBoundingSphere(Box3* box, bool force) override;
    // Unconverted: over the pieces, a poly face counting one triangle and one
    // entry, a fan or strip of n vertices n - 2 triangles and one entry.
    std::uint32_t GetNumberOfTriangles() const override;
    std::uint32_t GetNumberOfTriangulatedEntries() const override;
    // Makes the records once: 0 when converted (also already); 0xFFFFFFFF,
    // still unconverted, without pieces or when ConvertSource fails. The
    // poly faces are triangulated into the first piece's pool first.
    std::uint32_t MakePolyFaces() override;
    // Converts first: 0xFFFFFFFF (-1) when that fails.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    std::int32_t MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) override;
    // Unconverted: the pieces merged into one, whose B-rep data it is (its
    // ranges keep the pieces' styles); stays unconverted. Converted: the
    // surface form's conversion. Defined with the B-rep building of
    // meshgeometry.
    std::uint32_t ConvertToBrepData(RkgCountedPtr<RkBrepData>& out) override;
    // Unconverted: the shared pool moved (every piece follows). 0.
    std::uint32_t Transform(const RkMatrix& matrix) override;
    std::uint32_t Scale(double sx, double sy, double sz) override;
    // Unconverted: each distinct pool placed once, then every piece's
    // one-normal normals recomputed. 0.
    std::uint32_t TransformByPlacement(const RkgAxis2Placement& placement, double scale) override;
    // Unconverted: a new unconverted object whose pieces stand on one copy
    // of the pool, with the styles and behaviour bytes; converted: a new
    // face-organised copy. out is replaced. 0.
    std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const override;
    // Appends one piece per entity of the source, every kind, each with the
    // style of the range holding it and behaviour 0; nothing is converted.
    // 0; 0xFFFFFFFF with nothing changed once converted, when the object
    // holds records, when the ranges are not ascending and disjoint or pass
    // the entities, or when the source's pool is not the pieces' pool. A
    // null source raises RkStrongAssertFailed.
    std::uint32_t SetFromPolyBrepData(const RkgCountedPtr<RkPolyBrepData>& source) override;

    // The records from the pieces (poly faces by their triangulations), one
    // per piece (after a merge, one per entity again, each with the style it
    // had before), behaviour 1 and style 0xFFFF where none was given; the
    // pieces and both parallel arrays are then freed. 0 (also without
    // pieces); 0xFFFFFFFF with the object unchanged and unconverted when the
    // fill refuses.
    std::uint32_t ConvertSource();
    // All pieces into one, kind by kind and piece by piece, with one range
    // per piece and kind (empty ones included) when the styles differ. 0;
    // 0xFFFFFFFF without pieces (in particular once converted).
    std::uint32_t MergePieces();
    // The styles are not all equal to the first; false without styles.
    bool HasSeveralStyles() const;
    // Entities of each kind over the pieces, in bit order.
    void CountEntitiesByKind(std::uint32_t (&counts)[8]) const;
    // Poly faces of both forms over the pieces.
    void CountPolyFaces(std::uint32_t* polyFaces, std::uint32_t* polyFacesOneNormal) const;

    bool IsConverted() const noexcept { return converted != 0; }

    // ---- Native record (serialization/tessellation) ----
    // Type id, the face records, then the pieces (one pool written once
    // when they all stand on it; a merged object writes the pieces it was
    // made of), styles, behaviour bytes and the raw-form flag. A null piece
    // or one without the pool it must carry fails the output.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // Pieces of a shared pool come back on one pool object. A piece whose
    // entities name offsets outside its pool fails with status 1.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The face form's registration and every piece style.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializePolyFaceData(RkSerialization& stream) const;

    RkgArray<RkgCountedPtr<RkPolyBrepData>> pieces;
    RkgArray<std::uint16_t> styleIndices;
    RkgArray<std::uint8_t> behaviourBytes;

private:
    // The union of the pools' boxes, each pool once.
    bool PiecesBox(Box3& box, const RkMatrix* matrix) const;

    std::uint8_t converted = 0;
    // Set by MergePieces: the one piece holds every entity, the styles are
    // in its ranges and the parallel arrays still describe the old pieces.
    std::uint8_t merged = 0;
};
