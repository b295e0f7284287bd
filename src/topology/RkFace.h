#pragma once
// A bounded part of one surface, given by its loops.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoItem.h"

// Every loop refers to the face's surface: each loop added receives it and a
// change of surface refreshes them all. The UV domain, the tolerance and the
// outer-loop index join with the face algorithms that read them.
class PALVEX_API RkFace : public RkTopoItem {
public:
    using LoopList = RkgArray<RkgCountedPtr<RkLoop>>;

    RkFace() noexcept = default;
    explicit RkFace(RkgSurface* surface) : surface(surface) {}
    ~RkFace() override;

    // 1000009, then the topology chain; PRC 149.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    const RkgCountedPtr<RkgSurface>& Surface() const noexcept { return surface; }
    // Nothing for the current surface; else stored and the loops re-attached.
    void SetSurface(const RkgCountedPtr<RkgSurface>& newSurface);
    // Attaches every non-null loop to the surface; answers the loop count.
    std::uint32_t UpdateLoops();

    // Appends and attaches the loop; null raises RkStrongAssertFailed. 0.
    std::int32_t AddLoop(const RkgCountedPtr<RkLoop>& loop);
    const LoopList& Loops() const noexcept { return loops; }

private:
    LoopList loops;
    RkgCountedPtr<RkgSurface> surface;
};
