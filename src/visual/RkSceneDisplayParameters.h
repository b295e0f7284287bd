#pragma once
// Display settings of a view (lights, background, camera). Their content
// comes with the visual attributes; a view owns one already.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/RkgDefs.h"

class PALVEX_API RkSceneDisplayParameters : public RkPRCBase {
public:
    RkSceneDisplayParameters() noexcept = default;
    RkSceneDisplayParameters(const RkSceneDisplayParameters& other) = default;
    RkSceneDisplayParameters& operator=(const RkSceneDisplayParameters&) = delete;
    ~RkSceneDisplayParameters() override;

    // 1001641.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
