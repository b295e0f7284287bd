// Curves through the point runs of a stored face: one wire edge of a loop,
// or one side of an entity's outline, as a straight segment or a composite
// of segments between consecutive points. The points come from the
// outline and wire walks.

#include <cstdint>
#include <new>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgCurveChaining.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

constexpr double kJoinTolerance = 0.0001;

// The curve through the run of points (three floats each): null for fewer
// than two points, a segment for two, else the segments between consecutive
// points joined end to end.
std::int32_t MakeCurveThroughPoints(const RkgArray<float>& points, RkgCurve*& out) {
    const std::uint32_t f = points.size;
    if (f < 6) {
        return 0;
    }
    auto point = [&](std::uint32_t i) {
        return Point3(points.data[3 * i], points.data[3 * i + 1], points.data[3 * i + 2]);
    };
    if (f == 6) {
        RkgCountedPtr<RkgCurve> line;
        if (MakeLineFromPoints(point(0), point(1), 3, line) != 0 || line.IsNull()) {
            return -1;
        }
        out = line.Detach();
        return 0;
    }
    const std::uint32_t m = f / 3;
    RkgArray<RkgCountedPtr<RkgCurve>> segments;
    segments.SetCapacity(m - 1);
    for (std::uint32_t i = 1; i < m; ++i) {
        RkgCountedPtr<RkgCurve> segment;
        if (MakeLineFromPoints(point(i - 1), point(i), 3, segment) != 0) {
            return -1;
        }
        if (!segment.IsNull()) {
            segments.Append(segment);
        }
    }
    if (segments.size == 0) {
        return 0;
    }
    RkgArray<RkgCountedPtr<RkgCurve>> joined;
    const double tolerance = kJoinTolerance;
    if (ChainCurves(segments, &tolerance, joined) != 0) {
        return -1;
    }
    if (joined.size > 0 && !joined.data[0].IsNull()) {
        // Only this array holds the first curve: it leaves with count 0.
        RkgCountedPtr<RkgCurve> first = joined.data[0];
        joined = RkgArray<RkgCountedPtr<RkgCurve>>();
        out = first.Detach();
    }
    return 0;
}

}  // namespace

std::int32_t RkAnySolidFaceTessData::MakeWireEdgeCurve(const float* coordinates, const std::uint32_t* wireIndices,
                                                       std::int32_t loop, std::int32_t edge,
                                                       RkgCurve*& out) const try {
    out = nullptr;
    if (loop == -1 || edge == -1) {
        return -1;
    }
    RkgArray<float> points;
    if (!GetWirePoints(coordinates, wireIndices, loop, edge, points)) {
        return -1;
    }
    return MakeCurveThroughPoints(points, out);
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}

std::int32_t RkAnySolidFaceTessData::MakeEntitySideCurve(const float* coordinates,
                                                         const std::uint32_t* triangulatedIndices,
                                                         std::int32_t entity, std::int32_t side,
                                                         RkgCurve*& out) const try {
    out = nullptr;
    if (entity == -1 || side == -1) {
        return -1;
    }
    RkgArray<float> points;
    if (!GetEntityBoundaryPoints(coordinates, triangulatedIndices, entity, side, points)) {
        return -1;
    }
    return MakeCurveThroughPoints(points, out);
} catch (const std::bad_alloc&) {
    out = nullptr;
    return -1;
}
