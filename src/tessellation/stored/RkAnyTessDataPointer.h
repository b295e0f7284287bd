#pragma once
// A stored tessellation, or one face of it, as one object: the face queries
// answer for the designated face only.
// Members on other floors (see docs/layout.md): serialization/tessellation, visual/materials.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkAnyTessData.h"

class RkAnySolidFaceTessData;
class RkMatrix;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

constexpr std::uint32_t kRkAnyTessDataPointerType = 1000222;

// Counted. Face -1 stands for the whole tessellation, any other value for
// that face record of the pointee. No query fails on a missing pointee: it
// answers 0, null, false or 0xFFFFFFFF.
class PALVEX_API RkAnyTessDataPointer : public RkMemoryManageableObject {
public:
    static constexpr std::int32_t kWhole = -1;

    // No pointee, the whole.
    RkAnyTessDataPointer() noexcept = default;
    // One reference on the pointee (null allowed).
    RkAnyTessDataPointer(RkAnyTessData* tessellation, std::int32_t face);
    RkAnyTessDataPointer(const RkAnyTessDataPointer& other) = default;
    RkAnyTessDataPointer& operator=(const RkAnyTessDataPointer& other) = default;
    ~RkAnyTessDataPointer() override;

    // 1000222, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    RkAnyTessData* GetPointee() const noexcept { return pointee.GetPointer(); }
    std::int32_t GetFaceIndex() const noexcept { return faceIndex; }
    bool IsWhole() const noexcept { return faceIndex == kWhole; }

    // Count 0 first. Whole: the pointee's records. One face: its record and
    // count 1 while the pointee has that face, else null.
    const RkAnySolidFaceTessData* GetFaceRecords(std::uint32_t& count) const;
    // The face maps' name for the records the pointer designates.
    const RkAnySolidFaceTessData* GetSolidFaceTessDatas(std::uint32_t& count) const { return GetFaceRecords(count); }
    // 0 without pointee, 1 for one face, else the pointee's count.
    std::uint32_t GetNumberOfFaces() const;
    // The pointee's answer for the whole; false for one face or without
    // pointee (transparency untouched).
    bool GetFaceTransparency(std::uint32_t face, std::uint8_t& transparency) const;
    // Whole: the pointee's total box and one box per face. One face: the
    // array emptied, then the face's box into *box (when given) and the
    // array: 0; 0xFFFFFFFF for a face the pointee lacks or whose box fails.
    // 0xFFFFFFFF without pointee.
    std::uint32_t ComputeFaceBoxes(Box3* box, RkgArray<Box3>& boxes, const RkMatrix* matrix = nullptr);
    // The points of an entity's bounds (the pointee's GetEntityPoints); one
    // face puts the designated face in place of the caller's. False
    // without pointee or for a face the pointee lacks.
    bool IterateEntitiesBounds(std::uint32_t face, std::int32_t entity, std::int32_t part, RkgArray<float>& out);
    // 0xFFFFFFFF without pointee or when its flag 0x10 is clear; the face
    // for one face; 0 when the pointee has exactly one record.
    std::uint32_t GetSingleFaceIndex() const;
    // Whether some face's line styles (two at least) hold two valid styles
    // of different transparency, the first valid style taken as reference
    // (255 when the first is not valid). Invalid indices are skipped. Reads
    // the session's styles (defined with the visual attributes).
    bool HasMixedTransparency() const;

    // ---- Native record (serialization/tessellation) ----
    // Written in place by its owner, without type id: 1 + the pointee's
    // index in the write context's tessellation table (0 for none or one
    // not in the table), then the face index. 1.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    // A reference names the tessellation read under it when that is a
    // stored one (none otherwise); 0 leaves the pointee. 1, or 0 with the
    // input status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Prepares the pointee when the write asks for tessellation always.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    std::uint32_t SerializePointerData(RkSerialization& stream) const;

    RkgCountedPtr<RkAnyTessData> pointee;
    std::int32_t faceIndex = kWhole;

private:
    // The pointee's record of the designated face; null past its records.
    const RkAnySolidFaceTessData* DesignatedFace() const;
};
