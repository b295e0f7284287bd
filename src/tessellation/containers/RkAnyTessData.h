#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.

#include <cstdint>
#include <cstdio>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;
class RkBaseTessData;
class RkFileMapMgr;
class RkGraphicParameters;
class RkMatrix;
class RkSerialization;
class RkSerializationWriteContext;

// Counted. The concrete tessellation classes come with the tessellation
// containers; until then this root answers "not supported" for the box and
// the poly-face conversion.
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

    // Moving the entry's arrays into a shared mapped file: the entry records
    // where it starts, writes its arrays to the open file and adds the bytes
    // to the running total; then, given the manager of the mapping, it keeps
    // it, sets bit 0 and reads its arrays from the manager's data. 0 on
    // success. The entries' file forms come with the tessellation classes:
    // 1 here, nothing written or attached.
    virtual std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total);
    virtual std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value);

    // Bit 0: the arrays live in a mapped file; bit 2: the entry takes no
    // part in list swapping.
    std::uint8_t GetFileFlags() const noexcept { return fileFlags; }
    void SetFileFlags(std::uint8_t flags) noexcept { fileFlags = flags; }

private:
    std::uint8_t fileFlags = 0;
};
