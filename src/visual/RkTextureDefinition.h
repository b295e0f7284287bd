#pragma once
// A texture definition of the session's texture-definition table.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgDefs.h"

// Kind tests only so far; its data and operations join with its own subsystem.
class PALVEX_API RkTextureDefinition : public RkPRCBase {
public:
    RkTextureDefinition() noexcept = default;
    RkTextureDefinition(const RkTextureDefinition& other) = default;
    RkTextureDefinition& operator=(const RkTextureDefinition& other) = default;
    ~RkTextureDefinition() override;

    std::uint32_t GetType() const override;
    // Its own id, 1000044, 1000040.
    bool IsOfType(std::uint32_t type) const override;
};
