#pragma once
// The stored tessellation of wires.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkAnyTessData.h"

class Rk3DWireTessData;

// Counted. The polylines and their storage come with the stored tessellation
// classes; until then the fill from a PRC wire tessellation answers -1.
class PALVEX_API RkStoredWTessData : public RkAnyTessData {
public:
    RkStoredWTessData() noexcept = default;
    ~RkStoredWTessData() override;

    // 1000219, then 1000211 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Fills the wires from the PRC wire tessellation: 0 on success.
    virtual std::int32_t SetFromWireTessData(const Rk3DWireTessData& tessellation);
};
