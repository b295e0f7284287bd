#pragma once
// The edge of a B-rep: a wire edge used by the coedges of faces.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "topology/RkWireEdge.h"

// Its kind test does not accept the wire edge's id, so an edge is refused
// where a wire body's own wire edge is required. The end vertices and the
// tolerance join with the vertex classes.
class PALVEX_API RkEdge : public RkWireEdge {
public:
    RkEdge() noexcept = default;
    RkEdge(RkgCurve* curve, const Interval& interval) : RkWireEdge(curve, interval) {}
    ~RkEdge() override;

    // 1000006, then 1000001, 1000041 and 1000040 (not 1000017); PRC 146.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
};
