#pragma once
// Stripes: polylines of a face tessellation whose entries are a point of the
// shared pool and its (u, v) position; a loop or a band is an array of them.
// This is the part the face triangulation reads.
// Members on other floors (see docs/layout.md): RkArrayOfStripes in serialization/tessellation, triangulation/face;
//   RkStripe in serialization/tessellation, triangulation/face.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMatrix;
class RkPoolOfPoints;
class RkSerialization;
class RkSerializationWriteContext;
// The engine input record belongs to the triangulation, which defines
// GetPoint.
struct DelaunayInputPoint;

struct PALVEX_API UVFloatPair {
    float u = 0.0f;
    float v = 0.0f;
};

class PALVEX_API RkStripe : public RkMemoryManageableObject {
public:
    RkStripe() noexcept = default;
    ~RkStripe() override;

    // The own format, written inside face data without a type id (defined
    // with the native tessellation forms). The kind travels from 2331; the
    // UV pairs carry no count, one pair per point index; edgeIndex never
    // travels. Serialize: 1; a UV list shorter than the point indices raises
    // RkStrongAssertFailed. Deserialize replaces the four lists and, from
    // 2331, the kind: 1, or 0 with the input's status set.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Entry i as engine input: its (u, v), the three floats of its pool point
    // and its point index. An index outside either array raises.
    bool GetPoint(std::int32_t i, DelaunayInputPoint& out, const RkPoolOfPoints& points) const;

    // Room for n entries in pointIndices and uvs; capacity only grows.
    void Reserve(std::uint32_t n);
    // Exactly n slots in pointIndices and uvs, their counts cut to n.
    void SetCapacity(std::uint32_t n);
    // As many point indices as UVs.
    bool IsConsistent() const noexcept;
    // Appends to startUVs when atStart is set, else to endUVs. 0.
    std::int32_t AppendBoundaryUV(const UVFloatPair& uv, std::uint8_t atStart);
    std::uint8_t GetKind() const noexcept;
    RkgArray<UVFloatPair>& GetBoundaryUVs(std::uint8_t atStart) noexcept;
    // ORs the value into the two kind bits, cleared first only while unset
    // (3): a set kind is never overwritten, so 2 then 1 reads 3 again.
    void SetKind(std::uint8_t value) noexcept;
    // The entries in reverse order; startUVs and endUVs change places, each
    // reversed.
    void Reverse() noexcept;
    // A deep copy with the kind and the four arrays; edgeIndex stays -1.
    // Null when allocation fails.
    RkStripe* Clone() const;
    // The box of the entries' pool points, each placed by the matrix
    // (translation included) when given; empty without entries. An index
    // outside the pool raises RkStrongAssertFailed.
    void ComputeBoundingBox(Box3& box, const RkPoolOfPoints& points, const RkMatrix* matrix) const;

    // --- Loop repair ---------------------------------------------------
    // Entry i's pool index and UV; an i outside either array raises
    // RkStrongAssertFailed.
    void SetEntry(std::uint32_t i, std::uint32_t poolIndex, const UVFloatPair& uv);

    RkgArray<std::uint32_t> pointIndices;
    RkgArray<UVFloatPair> uvs;
    RkgArray<UVFloatPair> startUVs;
    RkgArray<UVFloatPair> endUVs;
    std::uint8_t kind = 3;
    std::int32_t edgeIndex = -1;
};

class PALVEX_API RkArrayOfStripes : public RkMemoryManageableObject {
public:
    RkArrayOfStripes() noexcept = default;
    RkArrayOfStripes(const RkArrayOfStripes& other) = default;
    RkArrayOfStripes& operator=(const RkArrayOfStripes& other) = default;
    ~RkArrayOfStripes() override;

    // The stripe count, then every stripe in its own format (defined with the
    // native tessellation forms). Serialize: 1; a null stripe raises
    // RkStrongAssertFailed. Deserialize replaces the list with new stripes:
    // 1, or 0 with the input's status set.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // At least one stripe, and every stripe consistent. A null stripe raises
    // RkStrongAssertFailed, here and in the two below.
    bool IsComplete() const;
    // A deep copy, each stripe cloned; null when allocation fails.
    RkArrayOfStripes* Clone() const;
    // The union of the stripes' boxes, each point placed by the matrix when
    // given; empty without stripes.
    void ComputeBoundingBox(Box3& box, const RkPoolOfPoints& points, const RkMatrix* matrix) const;

    RkgArray<RkgCountedPtr<RkStripe>> stripes;
};
