#pragma once
// A piece of a 3D curve: the curve and the parameter interval used from it.
// The unit of the wire bodies and the base of the B-rep edge.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkTopoItem.h"

// The empty interval (minimum above maximum) means the curve's own range, as
// does a stored interval equal to it within 1e-12.
class RkTopoCopyMap;

class PALVEX_API RkWireEdge : public RkTopoItem {
public:
    RkWireEdge() noexcept = default;
    // Both stored as given; the curve gains a reference.
    RkWireEdge(RkgCurve* curve, const Interval& interval);
    ~RkWireEdge() override;

    // 1000017, then the topology chain; PRC 145.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    const RkgCountedPtr<RkgCurve>& Curve() const noexcept { return curve; }
    // Counted assignment; the same curve changes nothing.
    void SetCurve(RkgCurve* newCurve) { curve = newCurve; }
    const Interval& StoredInterval() const noexcept { return interval; }
    // A new wire edge (never an edge) over the map's copy of the curve, made
    // and recorded when the map has none; the interval and the specific base
    // data copied (CopyWireEdgeWithContext).
    std::int32_t CopyTopology(RkTopoCopyMap& map, RkgCountedPtr<RkWireEdge>& out) const;

    // Without curve the interval is stored. With one: stored when the curve's
    // interval contains it; one that contains the curve's interval asks for
    // the whole curve, so the trim becomes unset. 0, or -1 for an interval
    // that neither holds nor is held by the curve's (nothing changes).
    std::int32_t SetInterval(const Interval& range);
    // True when the edge uses its curve's whole range.
    bool IsIntervalUnset() const;

    // Native form: nothing is written alone; the read fails (a wire edge
    // travels inside its body).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The curve's own interval when there is a curve and the trim is unset;
    // else the stored one. Written to out and returned.
    Interval& GetInterval(Interval& out) const;

private:
    RkgCountedPtr<RkgCurve> curve;
    Interval interval;
};
