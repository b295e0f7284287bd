#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkMatrix;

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
};
