/*
 * Holds a drawing's curves, answers their boxes and estimates how many points their tessellation
 * takes. Both curve classes pass new geometry through HoldCurve, which differs only in the
 * dimension it demands. The trim is checked against the curve's interval when it is set and
 * compared with it again when it is read, while boxes and point estimates work from the curve
 * alone. The 3D class replaces the box computation with one that goes through its plane.
 */
#include "visual/drawing/RkDrwCurve.h"

#include <cmath>
#include <limits>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallestRadius = 1e-12;
// The answer for a curve kind or parameters that give no estimate.
constexpr std::uint32_t kUnestimated = 7;
// The answer when the sweep needs more steps than any buffer would hold.
constexpr std::uint32_t kMostPoints = 1u << 30;

// The smallest power of two, at least 2, not below n (n at most 2^30).
std::uint32_t PowerOfTwoAtLeast(std::uint32_t n) {
    // Gives 2 for n = 0 or 1 and 8 for n = 5. The limit on n matters: above 2^31 the shift would
    // overflow to zero and the loop would never end.
    std::uint32_t power = 2;
    while (power < n) {
        power <<= 1;
    }
    return power;
}

std::uint32_t EstimateConic(const RkgEllipse& conic, const RkGraphicParameters& parameters) {
    // The angles are in degrees: 0 to 90 gives a sweep of pi/2. Equal angles give zero, which is
    // taken as the full turn.
    double sweep = std::fabs(conic.GetStartAngle() - conic.GetEndAngle()) * kPi / 180.0;
    if (sweep == 0.0) {
        sweep = 2.0 * kPi;
    }
    double radius = std::fmax(std::fabs(conic.GetRadiusX()), std::fabs(conic.GetRadiusY()));
    // The negated test also catches NaN, and the floor keeps the division by the radius below from
    // dividing by zero.
    if (!(radius >= kSmallestRadius)) {
        radius = kSmallestRadius;
    }
    // Each criterion applies only with a positive parameter; NaN meets none.
    double step = std::numeric_limits<double>::infinity();
    bool applies = false;
    const double chordHeight = parameters.ChordHeight;
    if (chordHeight > 0.0) {
        // An arc of angle s on radius r rises r * (1 - cos(s / 2)) above its chord, so the widest
        // step for height h is 2 * acos(1 - h / r). Radius 10 and height 0.1 give c = 0.99 and a
        // step near 0.283; a full turn is then 22.2 steps, which becomes 23, then 24, and finally
        // 32. A height of at least twice the radius allows the full turn in one step.
        const double c = 1.0 - chordHeight / radius;
        step = c > -1.0 ? 2.0 * ClampedAcos(c) : 2.0 * kPi;
        applies = true;
    }
    const double limit = parameters.Angle * kPi / 180.0;
    if (limit > 0.0) {
        // The smaller step wins, so the result meets both criteria when both apply.
        step = std::fmin(step, limit);
        applies = true;
    }
    if (!applies) {
        return kUnestimated;
    }
    const double steps = sweep / step;
    // This must come before the cast, since converting a double too large for the integer is
    // undefined. The bound also keeps n at or below 2^30 after rounding up to even, as
    // PowerOfTwoAtLeast requires.
    if (!(steps < static_cast<double>(kMostPoints) - 1.0)) {  // also a zero step
        return kMostPoints;
    }
    std::uint32_t n = static_cast<std::uint32_t>(steps) + 1;
    if (n % 2 != 0) {
        ++n;
    }
    return PowerOfTwoAtLeast(n);
}

}  // namespace

RkDrwCurve::RkDrwCurve() noexcept = default;

RkDrwCurve::~RkDrwCurve() = default;

RKG_DEFINE_KIND(RkDrwCurve, kRkDrwCurveType)

std::uint32_t RkDrwCurve::Create(RkgCurve* curve, RkDrwCurve*& out) {
    out = nullptr;
    RkDrwCurve* const entity = new RkDrwCurve();
    if (entity == nullptr) {
        return kMissing;
    }
    if (curve != nullptr) {
        if (const std::uint32_t status = entity->SetCurve(curve); status != 0) {
            delete entity;
            return status;
        }
    }
    out = entity;
    return 0;
}

std::uint32_t RkDrwCurve::HoldCurve(RkgCurve* newCurve, std::uint32_t dimension) {
    // Setting the held curve again ends here, before the dimension test.
    if (newCurve == curve.GetPointer()) {
        return 0;
    }
    if (newCurve != nullptr && newCurve->GetDimension() != dimension) {
        return kBadArgument;
    }
    curve = newCurve;
    return 0;
}

std::uint32_t RkDrwCurve::SetCurve(RkgCurve* newCurve) { return HoldCurve(newCurve, 2); }

std::uint32_t RkDrwCurve::SetInterval(const Interval& interval) {
    if (curve.IsNull()) {
        trim = interval;
        return 0;
    }
    // For a curve over [0, 10], the request [2, 5] is stored, [-1, 12] clears the trim, and [5,
    // 15] is refused because neither interval contains the other.
    const Interval own = curve->GetInterval();
    if (IntervalContainsInterval(own, interval, false)) {
        trim = interval;
        return 0;
    }
    if (!IntervalContainsInterval(interval, own, false)) {
        return kRefused;
    }
    // Asking for at least the whole curve asks for no trim.
    trim = Interval();
    return 0;
}

bool RkDrwCurve::IsIntervalUnset() const {
    if (trim.max < trim.min || curve.IsNull()) {
        return true;
    }
    // Containment both ways means the two intervals are equal.
    const Interval own = curve->GetInterval();
    return IntervalContainsInterval(trim, own, false) && IntervalContainsInterval(own, trim, false);
}

void RkDrwCurve::GetInterval(Interval& out) const {
    // Without a curve there is no interval to fall back on, so the stored trim is returned even
    // though IsIntervalUnset answers true.
    if (!curve.IsNull() && IsIntervalUnset()) {
        curve->GetInterval(out);
    } else {
        out = trim;
    }
}

std::uint32_t RkDrwCurve::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    // The box is reset first, so without a curve the caller gets an empty box and status 0.
    Box3InitEmpty(box);
    if (curve.IsNull()) {
        return 0;
    }
    return static_cast<std::uint32_t>(palvex::detail::AddCurveBox(*curve, matrix, box));
}

std::uint32_t RkDrwCurve::EstimatePointCount(const RkGraphicParameters& parameters, RkMapPtrToPtr* /*map*/) const {
    if (curve.IsNull()) {
        return 0;
    }
    switch (curve->GetType()) {
        case RkgTypeBSplineCurve:
            return static_cast<const RkgBSplineCurve&>(*curve).GetPointCount();
        case RkgTypeLine:
            return 2;
        case RkgTypePolyline:
            return static_cast<const RkgPolyline&>(*curve).GetPoints().size;
        // A circle takes the ellipse path and is read through the same radii and angles.
        case RkgTypeEllipse:
        case RkgTypeCircle:
            return EstimateConic(static_cast<const RkgEllipse&>(*curve), parameters);
        default:
            return kUnestimated;
    }
}

RkDrwCurve3D::RkDrwCurve3D() noexcept = default;

RkDrwCurve3D::~RkDrwCurve3D() = default;

RKG_DEFINE_KIND(RkDrwCurve3D, kRkDrwCurve3DType)

std::uint32_t RkDrwCurve3D::Create(RkgCurve* newCurve, RkgSurface* newPlane, RkDrwCurve3D*& out) {
    out = nullptr;
    RkDrwCurve3D* const entity = new RkDrwCurve3D();
    if (entity == nullptr) {
        return kMissing;
    }
    // The plane is set only after the curve was accepted; on any refusal the entity is deleted and
    // out stays null.
    std::uint32_t status = newCurve != nullptr ? entity->SetCurve(newCurve) : 0;
    if (status == 0 && newPlane != nullptr) {
        status = entity->SetPlane(newPlane);
    }
    if (status != 0) {
        delete entity;
        return status;
    }
    out = entity;
    return 0;
}

std::uint32_t RkDrwCurve3D::SetCurve(RkgCurve* newCurve) { return HoldCurve(newCurve, 3); }

std::uint32_t RkDrwCurve3D::SetPlane(RkgSurface* newPlane) {
    if (newPlane != plane.GetPointer()) {
        plane = newPlane;
    }
    return 0;
}

// Bounds the projection of the oriented box's corners, not of the curve's own points, so the
// result can be larger than the curve. A projection that fails partway leaves the corners already
// added in the box.
std::uint32_t RkDrwCurve3D::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    if (curve.IsNull() || plane.IsNull()) {
        return kMissing;
    }
    OrientedBox3 oriented;
    if (const std::int32_t status = curve->ComputeOrientedBox(curve->GetInterval(), oriented); status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    Point3 corners[8];
    if (OrientedBox3Corners(oriented, corners) != 0) {
        return 0;
    }
    for (const Point3& corner : corners) {
        Point2 uv;
        if (const std::int32_t status = plane->ProjectPoint(corner, uv, 0); status != 0) {
            return static_cast<std::uint32_t>(status);
        }
        // The plane's (u, v) become drawing coordinates at z = 0 before the matrix applies, so the
        // matrix acts in the drawing and not in the space of the 3D curve.
        Point3 seen(uv.x, uv.y, 0.0);
        if (matrix != nullptr) {
            Matrix4TransformPoint(*matrix, seen, seen, true);
        }
        Box3AddPoint(box, seen, true);
    }
    return 0;
}
