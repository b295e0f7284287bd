#pragma once
// The drawing buffer of a markup, a leader or a view. The buffer and its
// base tessellation class come with the markup model; the flag byte is here.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkMarkupTessData : public RkMemoryManageableObject {
public:
    RkMarkupTessData() noexcept = default;
    RkMarkupTessData(const RkMarkupTessData& other) = default;
    RkMarkupTessData& operator=(const RkMarkupTessData&) = delete;
    ~RkMarkupTessData() override;

    // 1000230.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Bit 0 keeps a markup's tessellation out of a view tessellation.
    std::uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }
    bool IsKeptOutOfViews() const noexcept { return (flags & 0x01) != 0; }

private:
    std::uint8_t flags = 0;
};
