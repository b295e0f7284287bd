#pragma once
// The PRC tessellation of faces: triangles over the shared points.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkBaseTessData.h"

// Counted. Normals, triangle indices and face tessellations come with the 3D
// tessellation data; until then it holds only what its base holds and counts
// no triangles.
class PALVEX_API Rk3DTessData : public RkBaseTessData {
public:
    Rk3DTessData() noexcept = default;
    ~Rk3DTessData() override;

    // 1000228, then 1000227 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
