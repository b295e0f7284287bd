#pragma once
// The PRC tessellation of a wire: polylines over the shared points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"

// Counted. The wire runs and their flags are filled by the wire tessellator
// and the PRC reader; the class itself only holds them.
class PALVEX_API Rk3DWireTessData : public RkBaseTessData {
public:
    Rk3DWireTessData() noexcept = default;
    ~Rk3DWireTessData() override;

    // 1000229, then 1000227 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 175.
    std::uint32_t GetPRCType() const override;
    // The wire runs; null without storage.
    std::uint32_t* GetTessWireIndices() override;
    // Bit 28 of wire index i, a count word: whether that wire closes. An i
    // outside the wire indices raises RkStrongAssertFailed.
    bool IsWireClosed(std::int32_t i) const;

    // Per wire a count word, then that many float indices into the points.
    RkgArray<std::uint32_t>& WireIndices() noexcept { return wireIndices; }
    RkgArray<std::uint8_t>& WireFlags() noexcept { return wireFlags; }

private:
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<std::uint8_t> wireFlags;
};
