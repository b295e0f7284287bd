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
// accessors swap the context in, mark it modified and clear bit 7 of its
// behaviour and of the body's flags, before anything else.
class PALVEX_API RkSingleWireBody : public RkBody {
public:
    RkSingleWireBody() noexcept = default;
    ~RkSingleWireBody() override;

    // A new body in the context (which must have the behaviour byte, else -1)
    // or in a new context with that byte. Out is cleared first and receives
    // the body with count 0 on success. 0 or the status.
    static std::int32_t Create(RkTopoContext* context, std::uint8_t behaviour, RkSingleWireBody*& out);

    // 1000018, then the body chain; PRC 153.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
    // 155.
    std::uint32_t GetPRCCompressedType() const override;
    // A body whose context is swapped out is not empty; else empty without
    // wire edge.
    bool IsEmpty() const override;

    virtual RkgCountedPtr<RkWireEdge>& WireEdge();
    virtual const RkgCountedPtr<RkWireEdge>& WireEdge() const;
    // Empties the array. 0.
    virtual std::int32_t ClearArray(RkgArray<RkgCurve*>& array);

    std::int32_t SetWireEdge(const RkgCountedPtr<RkWireEdge>& edge);
    // Exchanges wire edges, contexts (each body leaving its old context's
    // list for the other's) and flag bytes. Both contexts are held across
    // the exchange, so one held only by its body survives it. 0.
    std::int32_t SwapContents(RkSingleWireBody& other);

private:
    RkgCountedPtr<RkWireEdge> wireEdge;
};

class PALVEX_API RkWireBody : public RkBody {
public:
    using WireEdgeList = RkgArray<RkgCountedPtr<RkWireEdge>>;

    RkWireBody() noexcept = default;
    ~RkWireBody() override;

    // As RkSingleWireBody::Create.
    static std::int32_t Create(RkTopoContext* context, std::uint8_t behaviour, RkWireBody*& out);

    // 1000019, then the body chain; PRC 157.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    virtual WireEdgeList& WireEdges();
    virtual const WireEdgeList& WireEdges() const;
    // Read with the context swapped in; its in-memory state comes back after.
    virtual std::uint32_t NumberOfWireEdges() const;

    // Appended. 0.
    std::int32_t AddWireEdge(const RkgCountedPtr<RkWireEdge>& edge);
    // The slot takes the edge: 0; an index from the count on gives -1, the
    // context marked modified all the same.
    std::int32_t SetWireEdge(std::uint32_t index, const RkgCountedPtr<RkWireEdge>& edge);

private:
    WireEdgeList wireEdges;
};
