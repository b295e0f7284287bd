#pragma once
// The toolkit's classification of a curve against a face: the curve's
// interval cut at split points into segments, each with a start, middle and
// end record whose code says where it lies. Codes: 100 not yet classified,
// 101 outside the face, 102 inside it, 103 on an edge of its boundary, 104
// at a vertex.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgDefs.h"

enum IwCurveClassCode : std::uint32_t {
    IW_CC_UNKNOWN = 100,
    IW_CC_OUT = 101,
    IW_CC_FACE = 102,
    IW_CC_EDGE = 103,
    IW_CC_VERTEX = 104
};

// A split point or a segment's location: the code, the edge (103) or vertex
// (104) it names, the distance of the curve point to it and, for an edge,
// the edge parameter.
struct PALVEX_API IwCurveClassRecord {
    std::uint32_t kind = IW_CC_UNKNOWN;
    IwObject* topology = nullptr;
    double distance = 0.0;
    double edgeParameter = 0.0;
};

struct PALVEX_API IwCurveClassSegment {
    IwExtent1d interval;
    IwCurveClassRecord start;
    IwCurveClassRecord middle;
    IwCurveClassRecord end;
};

class PALVEX_API IwCurveClass : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::CurveClass;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // Over the 3D curve (may be null when only the UV curve is known) and its
    // interval, with the UV curve on the face's surface (null: found by
    // projecting the 3D curve), the tolerance and room for that many
    // segments. The curves stay the caller's.
    IwCurveClass(const IwCurve* curve, const IwExtent1d& interval, const IwCurve* uvCurve, double tolerance,
                 std::uint32_t capacity) noexcept;
    ~IwCurveClass() override;

    const IwCurve* GetCurve() const noexcept { return curve; }
    const IwCurve* GetUVCurve() const noexcept { return uvCurve; }
    const IwExtent1d& GetInterval() const noexcept { return interval; }
    double GetTolerance() const noexcept { return tolerance; }
    void SetTolerance(double value) noexcept { tolerance = value; }

    // Cuts the segment containing t there; the record becomes the end of the
    // left piece and the start of the right one. A split at an existing
    // break within the tolerance (in parameter) replaces a record of a
    // weaker code (100 < 103 < 104) there. added is false for t outside the
    // interval. 1007 for a code outside 100..104.
    std::uint32_t AddSplitPoint(const IwCurveClassRecord& record, double t, bool& added);
    std::uint32_t GetSegmentCount() const noexcept { return segments.GetSize(); }
    IwCurveClassSegment& GetSegment(std::uint32_t index) { return segments[index]; }
    const IwCurveClassSegment& GetSegment(std::uint32_t index) const { return segments[index]; }

    // Classifies one segment's middle against the face: 1000 once its middle
    // record holds 101, 102 or 103; 1020 for a segment whose 3D curve is
    // shorter than the tolerance (three chords), left unclassified unless
    // forced. option 1 is the only one (1007 otherwise).
    std::uint32_t ClassifySegment(std::uint32_t index, std::uint32_t option, bool force, IwFace* face,
                                  void* reserved);

    // Inserts each classification's breaks into the other (the records the
    // inserted breaks get are those of the segment they cut); both must be
    // over the same interval (1007 otherwise).
    static std::uint32_t MergeBreakpoints(IwCurveClass& first, IwCurveClass& second);
    // After MergeBreakpoints: makes both lists identical in count and ranges
    // (breaks nearer than the tolerance become one). 1001 when they cannot
    // be matched.
    static std::uint32_t MatchSegments(IwCurveClass& first, IwCurveClass& second);

private:
    const IwCurve* curve;
    const IwCurve* uvCurve;
    IwExtent1d interval;
    double tolerance;
    IwTA<IwCurveClassSegment> segments;
};
