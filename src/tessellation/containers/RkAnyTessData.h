#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class Rk3DTessData;
class RkBrepData;
class RkBaseTessData;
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

    // What the legacy faceted items ask of a stored tessellation; the answers
    // come with the stored tessellation classes. Until then no entry is
    // counted, and neither a copy nor B-rep data is made (0xFFFFFFFF, out
    // untouched).
    virtual std::uint32_t GetNumberOfTriangulatedEntries() const;
    // A copy of the tessellation, in a new object when out is null.
    virtual std::uint32_t Duplicate(RkgCountedPtr<RkAnyTessData>& out) const;
    // New B-rep data made from the triangles.
    virtual std::uint32_t ConvertToBrepData(RkgCountedPtr<RkBrepData>& out);
};
