#pragma once
// A material of the session's material table.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgDefs.h"

// Kind tests only so far; its data and operations join with its own subsystem.
class PALVEX_API RkMaterial : public RkPRCBase {
public:
    RkMaterial() noexcept = default;
    RkMaterial(const RkMaterial& other) = default;
    RkMaterial& operator=(const RkMaterial& other) = default;
    ~RkMaterial() override;

    std::uint32_t GetType() const override;
    // Its own id, 1000044, 1000040.
    bool IsOfType(std::uint32_t type) const override;
};
