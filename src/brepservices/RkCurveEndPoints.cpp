/*
 * Both entry points turn the orientation into one choice, minimum or maximum end, and share a
 * helper that picks the interval and evaluates there.
 */
#include "brepservices/RkCurveEndPoints.h"

#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr double kAccuracy = 5e-9;

std::int32_t EvaluateAtEnd(const RkgCurve& curve, bool atMinimum, Point3& out, const Interval* interval) {
    Interval range;
    if (interval != nullptr) {
        range = *interval;
    } else {
        curve.GetInterval(range);
    }
    (void)curve.EvaluatePoint(atMinimum ? range.min : range.max, &kAccuracy, 1, out);
    return 0;
}

}  // namespace

// On an interval from 2 to 5, orientation 1 starts at 2 and ends at 5; 0, like every value but 1,
// starts at 5 and ends at 2.
std::int32_t EvaluateStartPoint(const RkgCurve& curve, std::uint8_t orientation, Point3& out,
                                const Interval* interval) {
    return EvaluateAtEnd(curve, orientation == 1, out, interval);
}

std::int32_t EvaluateEndPoint(const RkgCurve& curve, std::uint8_t orientation, Point3& out, const Interval* interval) {
    return EvaluateAtEnd(curve, orientation != 1, out, interval);
}
