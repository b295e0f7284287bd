#pragma once
// The wire bodies: one wire edge (curve items and wireframe hold one), or a
// list of wire edges.
// Members on other floors (see docs/layout.md): RkSingleWireBody in serialization/topology; RkWireBody in
//   serialization/topology.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkBody.h"
#include "topology/RkWireEdge.h"

class RkgAxis2Placement;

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
    RKG_KIND(RkBody);
    std::uint32_t GetPRCType() const override;
    // 155.
    std::uint32_t GetPRCCompressedType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: the write fails, writing nothing; the read fails.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeCompressed(RkSerialization& stream) override;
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
    // A copy (count 0, out cleared first and set on success only) in a new
    // context of this one's behaviour and four parameters, not its no-swap
    // flag; the wire edge copied with a clone of its curve, its stored
    // interval as it stands (an edge with copies of its vertices). The status
    // of a failed clone or vertex copy, else 0.
    std::int32_t CopyTopology(RkSingleWireBody*& out) const;
    // The wire edge resized or moved (with its vertices when it is an edge);
    // a context shared with other bodies is first left for a copy in a
    // context of its own. 20 for a factor that is not finite and above 0,
    // nothing changed. Needs a context.
    std::uint32_t Scale(double factor);
    std::uint32_t Transform(const RkgAxis2Placement& placement, double factor);
    // Marks the body changed; then a wire edge that uses part of its curve
    // is replaced by a copy whose curve is restricted to that part (the
    // source edge, perhaps shared, is left alone). The flag is not read. 0,
    // the copy's status, or -1 when the restriction fails.
    std::int32_t TrimCurveToInterval(std::uint8_t flag);
    // The curve items' name for the same step; -1 comes out as 0xFFFFFFFF.
    std::uint32_t Shrink(std::uint8_t flag) { return static_cast<std::uint32_t>(TrimCurveToInterval(flag)); }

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
    RKG_KIND(RkBody);
    std::uint32_t GetPRCType() const override;

    // PRC form: 157, which only this library reads (swap files).
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);
    // The published body slot admits no body of several wire edges: one
    // single wire body (153) per wire edge. The first (edge 0, also for a
    // body without edges) carries this body's base content, the others none.
    void WriteSingleWireBodyPRC(RkSerialization& stream, std::uint32_t edge);
    // The single wire bodies the body is published as: one per edge, one at
    // least.
    std::uint32_t PublishedBodyCount() const;

    // Native form: the write fails, writing nothing; the read reads nothing.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    virtual WireEdgeList& WireEdges();
    virtual const WireEdgeList& WireEdges() const;
    // Read with the context swapped in; its in-memory state comes back after.
    virtual std::uint32_t NumberOfWireEdges() const;

    // Appended. 0.
    std::int32_t AddWireEdge(const RkgCountedPtr<RkWireEdge>& edge);
    // The slot takes the edge: 0; an index from the count on gives -1, the
    // context marked modified all the same.
    std::int32_t SetWireEdge(std::uint32_t index, const RkgCountedPtr<RkWireEdge>& edge);
    // As RkSingleWireBody::CopyTopology, every wire edge at its index, a
    // curve used twice cloned once (out set on success only).
    std::int32_t CopyTopology(RkWireBody*& out) const;

private:
    WireEdgeList wireEdges;
};
