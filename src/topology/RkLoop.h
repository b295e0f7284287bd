#pragma once
// The ordered cycle of coedges that bounds a face.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkCoEdge.h"
#include "topology/RkTopoItem.h"

class RkFace;

// Holds one reference to each coedge and a plain pointer to its face's
// surface, which the face keeps current whenever its surface changes.
class PALVEX_API RkLoop : public RkTopoItem {
public:
    using CoEdgeList = RkgArray<RkgCountedPtr<RkCoEdge>>;

    RkLoop() noexcept = default;
    ~RkLoop() override;

    // 1000008, then the topology chain; PRC 148.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    // 200 for null. Appended unless listed already; the coedge's loop
    // becomes this one either way. 0.
    std::int32_t AddCoEdge(const RkgCountedPtr<RkCoEdge>& coedge);
    const CoEdgeList& CoEdges() const noexcept { return coedges; }

    // Takes the face's current surface. 0.
    std::int32_t AttachToFace(const RkFace& face);
    RkgSurface* GetSurface() const noexcept { return surface; }

private:
    CoEdgeList coedges;
    RkgSurface* surface = nullptr;
};
