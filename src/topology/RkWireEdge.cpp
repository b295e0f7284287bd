/*
 * Resolves which parameter range a wire edge uses: setting a range checks it against the curve's
 * own interval, and reading it back gives the curve's interval when the stored one trims nothing.
 */
#include "topology/RkWireEdge.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgBoxHelpers.h"

RkWireEdge::RkWireEdge(RkgCurve* curve, const Interval& interval) : curve(curve), interval(interval) {}

RkWireEdge::~RkWireEdge() = default;

RKG_DEFINE_KIND(RkWireEdge, kRkWireEdgeType)

std::uint32_t RkWireEdge::GetPRCType() const { return 145; }

std::int32_t RkWireEdge::SetInterval(const Interval& range) {
    if (curve.IsNull()) {
        interval = range;
        return 0;
    }
    Interval own;
    curve->GetInterval(own);
    // With a curve on 0 to 10, the range 2 to 5 is stored, -1 to 12 resets the trim, and 5 to 12
    // is refused.
    if (IntervalContainsInterval(own, range, false)) {
        interval = range;
        return 0;
    }
    if (IntervalContainsInterval(range, own, false)) {
        interval = Interval();
        return 0;
    }
    return -1;
}

bool RkWireEdge::IsIntervalUnset() const {
    if (interval.min > interval.max || curve.IsNull()) {
        return true;
    }
    Interval own;
    curve->GetInterval(own);
    return std::fabs(own.min - interval.min) < 1e-12 && std::fabs(own.max - interval.max) < 1e-12;
}

Interval& RkWireEdge::GetInterval(Interval& out) const {
    if (!curve.IsNull() && IsIntervalUnset()) {
        curve->GetInterval(out);
    } else {
        out = interval;
    }
    return out;
}
