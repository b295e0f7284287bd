#pragma once
// A fill pattern of the session's pattern table.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgDefs.h"

// Kind tests only so far; its data and operations join with its own subsystem.
class PALVEX_API RkPattern : public RkPRCBase {
public:
    RkPattern() noexcept = default;
    RkPattern(const RkPattern& other) = default;
    RkPattern& operator=(const RkPattern& other) = default;
    ~RkPattern() override;

    std::uint32_t GetType() const override;
    // Its own id, 1000044, 1000040.
    bool IsOfType(std::uint32_t type) const override;
};
