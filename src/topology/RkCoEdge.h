#pragma once
// The use of an edge by a loop, with its own curve in the parameter space of
// the face's surface (the UV curve).

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkEdge.h"
#include "topology/RkTopoItem.h"

class RkLoop;

// The loop owns the coedge; the back-pointer to it holds no reference. The
// orientations and the neighbour ring of the coedges of one edge join with
// the checks and repairs that read them.
class PALVEX_API RkCoEdge : public RkTopoItem {
public:
    RkCoEdge() noexcept = default;
    ~RkCoEdge() override;

    // 1000007, then the topology chain; PRC 147.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    RkLoop* GetLoop() const noexcept { return loop; }
    // Set by the loop that takes the coedge.
    void SetLoop(RkLoop* owner) noexcept { loop = owner; }

    const RkgCountedPtr<RkgCurve>& CurveUV() const noexcept { return curveUV; }
    // Counted assignment (null allowed); the same curve changes nothing.
    void SetCurveUV(RkgCurve* curve) { curveUV = curve; }

    const RkgCountedPtr<RkEdge>& Edge() const noexcept { return edge; }
    void SetEdge(const RkgCountedPtr<RkEdge>& newEdge) { edge = newEdge; }

    // The start and end vertex of its edge; null without edge or vertex.
    RkgCountedPtr<RkVertex> StartVertex() const;
    RkgCountedPtr<RkVertex> EndVertex() const;

private:
    RkLoop* loop = nullptr;
    RkgCountedPtr<RkgCurve> curveUV;
    RkgCountedPtr<RkEdge> edge;
};
