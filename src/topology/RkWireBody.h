#pragma once
// The wire bodies: one wire edge (curve items and wireframe hold one), or a
// list of wire edges.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkBody.h"
#include "topology/RkWireEdge.h"

// Wire edges are counted and may be shared by several bodies. The modifiable
// accessors clear bit 7 of the context's behaviour and of the body's flags.
class PALVEX_API RkSingleWireBody : public RkBody {
public:
    RkSingleWireBody() noexcept = default;
    ~RkSingleWireBody() override;

    // 1000018, then the body chain; PRC 153.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    virtual RkgCountedPtr<RkWireEdge>& WireEdge();
    virtual const RkgCountedPtr<RkWireEdge>& WireEdge() const;

private:
    RkgCountedPtr<RkWireEdge> wireEdge;
};

class PALVEX_API RkWireBody : public RkBody {
public:
    using WireEdgeList = RkgArray<RkgCountedPtr<RkWireEdge>>;

    RkWireBody() noexcept = default;
    ~RkWireBody() override;

    // 1000019, then the body chain; PRC 157.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    virtual WireEdgeList& WireEdges();
    virtual const WireEdgeList& WireEdges() const;

private:
    WireEdgeList wireEdges;
};
