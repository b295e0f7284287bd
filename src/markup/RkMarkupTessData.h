#pragma once
// The drawing buffer of a markup, a leader or a view. The buffer and its
// base tessellation class come with the markup model.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/RkgDefs.h"

class PALVEX_API RkMarkupTessData : public RkMemoryManageableObject {
public:
    RkMarkupTessData() noexcept = default;
    RkMarkupTessData(const RkMarkupTessData& other) = default;
    RkMarkupTessData& operator=(const RkMarkupTessData&) = delete;
    ~RkMarkupTessData() override;

    // 1000230.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
