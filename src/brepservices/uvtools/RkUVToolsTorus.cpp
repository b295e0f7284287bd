#include <algorithm>
#include <cmath>

#include "brepservices/uvtools/RkFaceEdgeBoxes.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "brepservices/uvtools/RkUVTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The face must subtend at most this at the torus centre before the nine
// point projection is worth it, and its major-angle range at most twice it.
constexpr double kLargestHalfAngle = 15.0 * kDegree;
constexpr double kLargestWindow = 30.0 * kDegree;
constexpr double kThinRatio = 10.0;
constexpr double kWindowGrowth = 1.1;
constexpr double kSeamMargin = 0.01;

double Length(const Interval& interval) {
    return interval.min > interval.max ? 0.0 : interval.max - interval.min;
}

// The parameter of the nearest foot of the point on the circle over its
// interval: 0 with found set, found clear without a foot, or the
// projection's failing status.
std::int32_t FootOnCircle(const RkgCurve& circle, const Point3& point, double tolerance, bool& found,
                          double& parameter) {
    RkgArray<CurveProjectionResult> feet;
    const std::int32_t status = circle.ProjectPointOnCurve(circle.GetInterval(), point, 1, nullptr, &tolerance, 0,
                                                           feet);
    found = status == 0 && feet.size != 0;
    if (found) {
        parameter = feet.data[0].parameter;
    }
    return status;
}

// Of p, p + period and p - period the one a corner parameter takes next to
// the centre's parameter r, so that corners on both sides of the seam join
// one range.
double NearestTurn(double p, double r, double period) {
    const double d0 = std::fabs(p - r);
    const double dp = std::fabs(p + period - r);
    const double dm = std::fabs(p - period - r);
    if (dp <= d0) {
        return dm > dp ? p + period : p - period;
    }
    return dm > d0 ? p : p - period;
}

// The window rebuilt from the corners of the edge box when the first one
// crosses the circle's seam. 0 with the window written, a projection's
// failing status, or 0 with ready clear when the box centre has no foot
// (then there is nothing to tell the two sides of the seam apart).
std::int32_t WindowFromCorners(const RkgCurve& circle, const Box3& box, double tolerance, double period,
                               Interval& window, bool& ready) {
    ready = false;
    Point3 points[9];
    Box3Corners(box, points);
    Box3Center(box, points[8]);
    double parameters[9];
    bool found[9];
    for (std::uint32_t k = 0; k < 9; ++k) {
        const std::int32_t status = FootOnCircle(circle, points[k], tolerance, found[k], parameters[k]);
        if (status != 0) {
            return status;
        }
    }
    if (!found[8]) {
        return 0;
    }
    Interval corners;
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (found[k]) {
            IncludeInInterval(corners, parameters[k], true);
        }
    }
    const double r = parameters[8];
    if (!IntervalContainsValue(corners, r, false)) {
        corners = Interval();
        for (std::uint32_t k = 0; k < 8; ++k) {
            if (found[k]) {
                IncludeInInterval(corners, NearestTurn(parameters[k], r, period), true);
            }
        }
    }
    const double margin = kSeamMargin * Length(corners);
    window = Interval(corners.min - margin, corners.max + margin);
    ready = true;
    return 0;
}

}  // namespace

std::int32_t IncludeInInterval(Interval& interval, double value, bool extend) {
    if (extend && interval.min <= interval.max) {
        if (value < interval.min) {
            interval.min = value;
        } else if (value > interval.max) {
            interval.max = value;
        }
    } else {
        interval = Interval(value, value);
    }
    return 0;
}

bool RkUVTools::IsInInterval(const Interval& interval, double value, bool strict, double tolerance) {
    return RkTopoTools::IsInInterval(interval, value, strict, tolerance);
}

std::int32_t RkUVTools::ComputeTorusFaceUVBox(RkTopoContext& context, const RkFace& face, Box2& out) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || !surface->IsOfType(RkgTypeTorus)) {
        return 200;
    }
    const auto& torus = static_cast<const RkgTorus&>(*surface);
    RkgAxis2Placement placement;
    double major = 0.0, minor = 0.0;
    Point3 scale;
    std::int32_t status = torus.GetDefinition(placement, major, minor, scale);
    if (status != 0) {
        return status;
    }
    const double factor = std::sqrt(Vector3Dot(scale, scale)) / std::sqrt(3.0);
    const double effectiveMajor = std::fabs(major) * factor;
    const double effectiveMinor = std::fabs(minor) * factor;
    if (!(effectiveMajor >= 1e-12) || effectiveMajor < kThinRatio * effectiveMinor) {
        return 0;
    }
    RkgCountedPtr<RkgCurve> spine;
    status = torus.MakeSpineCircle(spine);
    if (status != 0) {
        return status;
    }
    if (spine.IsNull() || !spine->IsOfType(RkgTypeCircle)) {
        return 200;
    }

    Box3 edgeBox, uvBox;
    bool uvOnly = false;
    status = UniteFaceEdgeBoxes(face, edgeBox, uvBox, uvOnly);
    if (status != 0) {
        return status;
    }
    // Without a 3D curve there is no edge box to place on the torus.
    if (!Box3IsValid(edgeBox)) {
        return 0;
    }

    Point3 centre;
    Box3Center(edgeBox, centre);
    const Point3 diagonal = Box3Diagonal(edgeBox);
    const double h = 0.5 * std::sqrt(Vector3Dot(diagonal, diagonal));
    const double d = Point3Distance(centre, placement.GetOrigin());
    if (!(std::fabs(d) >= 1e-12)) {
        return 0;
    }
    const double angle = std::acos(std::clamp(1.0 - h * h / (2.0 * d * d), -1.0, 1.0));
    if (angle > kLargestHalfAngle) {
        return 0;
    }

    const double tolerance = std::max(face.GetTolerance(), context.GetTolerance());
    bool found = false;
    double t0 = 0.0;
    status = FootOnCircle(*spine, centre, tolerance, found, t0);
    if (status != 0 || !found) {
        return -1;
    }
    // Parameters to radians; the spine circle runs in the torus's major
    // angle, so its map is the one the surface gives that direction.
    const RkgParam1d& angular = static_cast<const RkgParamSurface&>(torus).GetParametrization().GetParam(1);
    const double c = std::fabs(angular.GetCoefficient());
    if (!(c > 0.0) || !std::isfinite(c)) {
        return 0;
    }
    const double half = angle / c * kWindowGrowth;
    Interval window(t0 - half, t0 + half);
    if (!IntervalContainsInterval(spine->GetInterval(), window, false)) {
        bool ready = false;
        status = WindowFromCorners(*spine, edgeBox, tolerance, angular.GetPeriod(), window, ready);
        if (status != 0) {
            return status;
        }
        if (!ready) {
            return 0;
        }
    }
    const bool swapped = torus.IsUVSwapped();
    if (uvOnly && Box3IsValid(uvBox)) {
        // The major angle is the caller's v on a swapped torus.
        IncludeInInterval(window, swapped ? uvBox.min.y : uvBox.min.x, true);
        IncludeInInterval(window, swapped ? uvBox.max.y : uvBox.max.x, true);
    }
    if (Length(window) * c > kLargestWindow) {
        return 0;
    }

    Box2 domain;
    torus.GetDomain(domain);
    Box2 box = domain;
    if (swapped) {
        box.min.y = window.min;
        box.max.y = window.max;
    } else {
        box.min.x = window.min;
        box.max.x = window.max;
    }
    out = box;
    return Box2Contains(domain, box, false) ? 7 : 0;
}
