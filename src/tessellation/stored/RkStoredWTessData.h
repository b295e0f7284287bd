#pragma once
// The stored tessellations of wires.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/stored/RkStoredTessData.h"

class Rk3DWireTessData;

// Counted. The polylines and their storage come with the stored tessellation
// classes; until then the fill from a PRC wire tessellation answers -1.
class PALVEX_API RkStoredWTessData : public RkStoredTessData {
public:
    RkStoredWTessData() noexcept = default;
    // Mapped wire starts are let go of, never freed.
    ~RkStoredWTessData() override;

    // 1000219, then 1000214, 1000211 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The coordinates, then the wire starts; the entry fails before writing
    // when its bytes would end past 32 bits.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // 4 bytes per coordinate and per wire index.
    std::uint32_t DataSize() const override;

    // Fills the wires from the PRC wire tessellation: 0 on success.
    virtual std::int32_t SetFromWireTessData(const Rk3DWireTessData& tessellation);

    RkgArray<std::uint32_t> wireIndices;
};

// Counted. The wire form the tessellators compute.
class PALVEX_API RkStoredWCalcTessData : public RkStoredWTessData {
public:
    RkStoredWCalcTessData() noexcept = default;
    ~RkStoredWCalcTessData() override;

    // 1000220, then the wire chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
