#pragma once
// The edge of a B-rep: a wire edge used by the coedges of faces, with its end
// vertices and its own tolerance.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkVertex.h"
#include "topology/RkWireEdge.h"

// Its kind test does not accept the wire edge's id, so an edge is refused
// where a wire body's own wire edge is required.
class PALVEX_API RkEdge : public RkWireEdge {
public:
    RkEdge() noexcept = default;
    RkEdge(RkgCurve* curve, const Interval& interval) : RkWireEdge(curve, interval) {}
    // Each vertex gains a reference (twice for one vertex at both ends).
    RkEdge(const RkgCountedPtr<RkVertex>& start, const RkgCountedPtr<RkVertex>& end, RkgCurve* curve,
           const Interval& interval, double tolerance);
    // The end vertex, then the start vertex, then the wire edge part.
    ~RkEdge() override;

    // 1000006, then 1000001, 1000041 and 1000040 (not 1000017); PRC 146.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    const RkgCountedPtr<RkVertex>& StartVertex() const noexcept { return startVertex; }
    const RkgCountedPtr<RkVertex>& EndVertex() const noexcept { return endVertex; }

    // Native form: 1000006, the item data, table references to the start
    // vertex, the end vertex and the curve, then the interval and the
    // tolerance, each behind a Boolean.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);
    void SetStartVertex(const RkgCountedPtr<RkVertex>& vertex) { startVertex = vertex; }
    void SetEndVertex(const RkgCountedPtr<RkVertex>& vertex) { endVertex = vertex; }
    double GetTolerance() const noexcept { return tolerance; }
    void SetTolerance(double value) noexcept { tolerance = value; }

    // The edge step of the item search. Out is set to null; 20 unless the
    // kind is 1000006. Out becomes this edge when the item is the edge or one
    // of its end vertices. 0.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out);

private:
    RkgCountedPtr<RkVertex> startVertex;
    RkgCountedPtr<RkVertex> endVertex;
    double tolerance = 0.0;
};
