#pragma once
// A picture of the session's picture table.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgDefs.h"

// Kind tests only so far; its data and operations join with its own subsystem.
class PALVEX_API RkPicture : public RkPRCBase {
public:
    RkPicture() noexcept = default;
    RkPicture(const RkPicture& other) = default;
    RkPicture& operator=(const RkPicture& other) = default;
    ~RkPicture() override;

    std::uint32_t GetType() const override;
    // Its own id, 1000044, 1000040.
    bool IsOfType(std::uint32_t type) const override;
};
