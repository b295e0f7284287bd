#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;
class RkAnySolidFaceTessData;
class RkBaseTessData;
class RkGraphicParameters;
class RkGraphicsRequest;
class RkMatrix;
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
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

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
    virtual std::int32_t MakeTessData(const RkGraphicParameters& parameters, RkgCountedPtr<RkBaseTessData>& out);
    virtual std::int32_t CopyInto(const Rk3DTessData& tessellation);
    // The native record; the content comes with the stored tessellation
    // classes: nothing is written here and 0 answered.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    // Registers what the native write needs; nothing at this level.
    virtual void PrepareSerialize(RkSerializationWriteContext& context);

    // Conversions and rebuilds the concrete classes offer; 0xFFFFFFFF here,
    // nothing changed.
    virtual std::uint32_t ConvertToTriangles();
    virtual std::uint32_t RecomputeFromRaw();
    virtual std::uint32_t GetFaceEntity(std::uint32_t index);
    // Fills the PRC display tessellation from this one: 0 on success.
    virtual std::uint32_t ConvertTo(RkGraphicsRequest& request, Rk3DTessData& out);
    // The face records from the index on, with their number; none here.
    virtual const RkAnySolidFaceTessData* GetFaces(std::uint32_t index, std::uint32_t& count) const;
    // Whether the tessellation was calculated (not read); out tells the
    // second calculated bit apart. False and out 0 here.
    virtual bool IsCalculatedEx(std::uint8_t& out) const;
    virtual bool IsCalculated() const;
    // Face record i; none at this level.
    virtual RkAnySolidFaceTessData* GetFace(std::uint32_t index);
    // Flag and count queries; 0 or false where the class keeps no such data.
    virtual std::uint16_t GetFlags() const;
    virtual bool GetFlag0x400() const;
    virtual bool HasFaces() const;
    virtual bool HasLoops() const;
    virtual float GetCreaseAngle() const;
    virtual bool IsFlag0x10() const;
    virtual std::uint32_t GetNumberOfCoordinates() const;
    virtual std::uint32_t GetNumberOfNormals() const;
    virtual std::uint32_t GetNumberOfWireIndices() const;

    // The object the tessellation belongs to.
    void AttachOwner(RkgCountedObject* object) { owner = object; }
    RkgCountedObject* GetOwner() const noexcept { return owner.GetPointer(); }
    // Records the output position written before the tessellation itself.
    void RecordFileOffset(std::uint32_t position) noexcept {
        filePosition = position;
        stateByte = static_cast<std::uint8_t>(stateByte & ~kNoFilePosition);
    }
    std::uint32_t GetFilePosition() const noexcept { return filePosition; }
    std::uint8_t GetStateByte() const noexcept { return stateByte; }

    // State bit: no file position is recorded.
    static constexpr std::uint8_t kNoFilePosition = 0x01;

private:
    // Kept for the classes that fill and read tessellations.
    std::uint8_t reserved[12] = {};
    RkgCountedPtr<RkgCountedObject> owner;
    std::uint8_t stateByte = 0;
    std::uint32_t filePosition = 0;
};
