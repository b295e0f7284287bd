#pragma once
// Root of the stored tessellations a representation item keeps in the
// library's own format.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/RkgDefs.h"

// Counted. The concrete tessellation classes come with the tessellation
// containers; until then this root answers "not supported" for the
// poly-face conversion.
class PALVEX_API RkAnyTessData : public RkMemoryManageableObject {
public:
    RkAnyTessData() noexcept = default;
    RkAnyTessData(const RkAnyTessData& other) = default;
    RkAnyTessData& operator=(const RkAnyTessData& other) = default;
    ~RkAnyTessData() override;

    // 1000211.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Builds the poly-face form where the class supports it; 0xFFFFFFFF here.
    virtual std::uint32_t MakePolyFaces();
};
