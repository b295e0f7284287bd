#pragma once
// The stored surface tessellation with one record per face that the poly
// B-rep models make from a PRC mesh.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/stored/RkStoredTessData.h"

// Counted. The calculated surface form, read rather than computed.
class PALVEX_API RkStoredArrayOfSolidFaceTessData : public RkStoredSCalcTessData {
public:
    RkStoredArrayOfSolidFaceTessData() noexcept = default;
    ~RkStoredArrayOfSolidFaceTessData() override;

    // 1000216, then the calculated surface chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
