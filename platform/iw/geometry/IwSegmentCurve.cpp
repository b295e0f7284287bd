/*
 * Builds straight segments as degree 1 B-splines with two poles, and on top of them the lines of
 * constant u or v in a parameter plane. The double end knots make the curve start and end exactly
 * on its poles.
 */
#include "iw/geometry/IwSegmentCurve.h"

std::uint32_t CreateIwSegmentCurve(IwContext* context, std::uint32_t dimension, const IwVector3d& from,
                                   const IwVector3d& to, const IwExtent1d& interval, IwBSplineCurve*& out) {
    IwBSplineCurveDefinition segment;
    segment.degree = 1;
    segment.knots.Add(interval.min);
    segment.knots.Add(interval.max);
    segment.multiplicities.Add(2);
    segment.multiplicities.Add(2);
    segment.poles.Add(from);
    segment.poles.Add(to);
    return IwBSplineCurve::CreateFromKnots(context, dimension, segment, out);
}

std::uint32_t CreateIwUVIsoLine(IwContext* context, std::uint32_t direction, double at, const IwExtent1d& across,
                                IwBSplineCurve*& out) {
    // The curve's parameter equals the coordinate that varies: direction 0 at 3 across 2..6 runs
    // from (3, 2) to (3, 6) and passes (3, 4) at parameter 4.
    const IwVector3d from = direction == 0 ? IwVector3d{at, across.min, 0} : IwVector3d{across.min, at, 0};
    const IwVector3d to = direction == 0 ? IwVector3d{at, across.max, 0} : IwVector3d{across.max, at, 0};
    return CreateIwSegmentCurve(context, 2, from, to, across, out);
}
