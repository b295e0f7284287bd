#pragma once
// A connected component of a B-rep: an ordered list of shells.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkShell.h"
#include "topology/RkTopoItem.h"

class PALVEX_API RkConnex : public RkTopoItem {
public:
    using ShellList = RkgArray<RkgCountedPtr<RkShell>>;

    RkConnex() noexcept = default;
    ~RkConnex() override;

    // 1000011, then the topology chain; PRC 151.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    // Appends the shell. 0.
    std::int32_t AddShell(const RkgCountedPtr<RkShell>& shell);
    const ShellList& Shells() const noexcept { return shells; }

private:
    ShellList shells;
};
