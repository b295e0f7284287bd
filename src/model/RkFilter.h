#pragma once
// An entity filter of a model, an occurrence or a view. Its filter items
// come with the product structure; a view holds filters already.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/RkgDefs.h"

class PALVEX_API RkFilter : public RkPRCBase {
public:
    RkFilter() noexcept = default;
    RkFilter(const RkFilter& other) = default;
    RkFilter& operator=(const RkFilter&) = delete;
    ~RkFilter() override;

    // 1000070.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 320.
    std::uint32_t GetPRCType() const override;
};
