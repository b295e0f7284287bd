/*
 * Narrows the angular range of a surface of revolution to the part a face occupies, for surfaces
 * whose axis is far away compared with the profile's size. An iso-curve running round the axis
 * serves as the ruler: the corners of the box that UniteFaceEdgeBoxes gathers are projected onto
 * it, and their parameters form the range. The other direction keeps the surface's full domain.
 * The tests on type and distance come first, and the output box is written only at the very end.
 */
#include <algorithm>
#include <cmath>

#include "brepservices/RkCurveSolver.h"
#include "brepservices/uvtools/RkFaceEdgeBoxes.h"
#include "brepservices/uvtools/RkFaceUVDomainRoutines.h"
#include "brepservices/uvtools/RkUVTools.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kAxisDistanceRatio = 1000.0;
constexpr double kIsoValueTolerance = 1e-12;
// In degrees of the angular parameter.
constexpr double kWidthLimit = 30.0;
constexpr double kMinimumWidth = 1.0;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The first foot of the point on the curve within the range: 0 with found
// set when there is one, else the solver's status.
std::int32_t FirstFoot(const RkgCountedPtr<RkgCurve>& curve, const Interval& range, const Point3& point,
                       double tolerance, bool& found, double& parameter) {
    RkgArray<RkCurveSolution> feet;
    const std::int32_t status = RkCurveSolver::ProjectPoint(curve, range, point, &tolerance, false, feet);
    // No foot with status 0 is not an error; the parameter then keeps its old value, so callers
    // must look at found first.
    found = status == 0 && feet.size != 0;
    if (found) {
        parameter = feet.data[0].parameter;
    }
    return status;
}

}  // namespace

// Returns 7 when out has been set and 0 when the routine steps aside with out untouched. 200
// reports input it cannot work with, and other values come from the calls made.
std::int32_t ComputeRevolutionSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || !surface->IsOfType(RkgTypeSurfOfRevolution)) {
        return 200;
    }
    if (!surface->PassesRevolutionPrecheck()) {
        return 0;
    }
    const auto& revolution = static_cast<const RkgSurfOfRevolution&>(*surface);
    RkgCountedPtr<RkgCurve> profile;
    Point3 origin, axis;
    std::int32_t status = revolution.GetDefinition(profile, origin, axis);
    if (status != 0) {
        return status;
    }
    if (profile.IsNull()) {
        return 200;
    }
    Box3 profileBox;
    status = profile->ComputeBoundingBox(profile->GetInterval(), profileBox);
    if (status != 0) {
        return status;
    }
    Point3 centre;
    Box3Center(profileBox, centre);
    const Point3 diagonal = Box3Diagonal(profileBox);
    const double r = 0.5 * std::sqrt(Vector3Dot(diagonal, diagonal));
    double distance = 0.0;
    status = RkgPointToLineDistance(origin, axis, centre, distance);
    if (status != 0) {
        return status;
    }
    // With a half diagonal of 2, an axis 1500 away is too near (2000 > 1500) and the routine steps
    // aside, while one 2500 away goes on.
    if (r * kAxisDistanceRatio > distance) {
        return 0;
    }

    // The iso-curve runs around the axis: along u, at the domain's middle v,
    // unless the surface is swapped (then along v, at the middle u).
    const bool swapped = surface->IsUVSwapped();
    Box2 domain;
    surface->GetDomain(domain);
    const Point2 middle = Box2PointAt(domain, 0.5, 0.5);
    const double at = swapped ? middle.x : middle.y;
    const double isoTolerance = kIsoValueTolerance;
    RkgCountedPtr<RkgCurve> iso;
    status = surface->CreateIsoCurve(&at, &isoTolerance, swapped ? 1 : 0, iso);
    if (status != 0) {
        return status;
    }
    if (iso.IsNull()) {
        return 200;
    }

    Box3 faceBox, uvBox;
    bool uvSeen = false;
    status = UniteFaceEdgeBoxes(face, faceBox, uvBox, uvSeen);
    if (status != 0) {
        return status;
    }
    // UV boxes alone are not enough, since the points projected below come from the 3D box.
    if (!Box3IsValid(faceBox)) {
        return 0;
    }

    const double tolerance = std::max(face.GetTolerance(), context.GetTolerance());
    Interval window = iso->GetInterval();
    Point3 faceCentre;
    Box3Center(faceBox, faceCentre);
    bool found = false;
    double tc = 0.0;
    status = FirstFoot(iso, window, faceCentre, tolerance, found, tc);
    if (status != 0) {
        return status;
    }
    // The angular parametrisation of the caller's direction the iso-curve
    // runs along: its period, and degrees per parameter unit.
    const RkgParam1d& angular = static_cast<const RkgParamSurface&>(*surface).GetParametrization().GetParam(1);
    const double period = angular.GetPeriod();
    const double scale = std::fabs(angular.GetCoefficient()) * kDegreesPerRadian;
    if (found && period > 0.0) {
        // Centring the window on the face puts its ends half a period away, so corners on both
        // sides of the curve's start get neighbouring parameters. With period 360 and tc 5 the
        // window is -175 to 185, and a corner at 355 is read as -5.
        window = Interval(tc - period / 2.0, tc + period / 2.0);
        status = iso->Trim(window);
        if (status != 0) {
            return status;
        }
    }

    Interval range;
    bool outside = false;
    // The bits of k pick the corner: 5 is max x, min y, max z. The box centre comes last because
    // it is tested against the range all the corners have built; corners without a foot are
    // skipped.
    for (std::uint32_t k = 0; k < 9; ++k) {
        Point3 sample;
        if (k < 8) {
            sample = Point3((k & 4) != 0 ? faceBox.max.x : faceBox.min.x, (k & 2) != 0 ? faceBox.max.y : faceBox.min.y,
                            (k & 1) != 0 ? faceBox.max.z : faceBox.min.z);
        } else {
            Box3Center(faceBox, sample);
        }
        double p = 0.0;
        status = FirstFoot(iso, window, sample, tolerance, found, p);
        if (status != 0) {
            return status;
        }
        if (!found) {
            continue;
        }
        if (k < 8) {
            IncludeInInterval(range, p, true);
        } else {
            outside = !IntervalContainsValue(range, p, true);
        }
    }
    if (uvSeen && Box3IsValid(uvBox)) {
        // The range belongs to the angular parameter: v on a swapped surface.
        IncludeInInterval(range, swapped ? uvBox.min.y : uvBox.min.x, true);
        IncludeInInterval(range, swapped ? uvBox.max.y : uvBox.max.x, true);
    }
    // Still empty when neither a corner nor a UV box contributed.
    if (range.min > range.max) {
        return 0;
    }
    // A centre outside the corners' range: the face wraps across the
    // window's end, from the range's top on to its bottom one period later.
    double a = range.min, b = range.max;
    if (outside) {
        a = range.max;
        b = range.min + period;
    }
    double w = b - a;
    // Written as a negation so that NaN is rejected too; the widening below divides by scale.
    if (!(scale > 0.0) || !std::isfinite(scale)) {
        return 0;
    }
    // At one radian per unit the scale is about 57.3, so a width of 0.6 (34.4 degrees) is refused
    // and 0.5 (28.6) is kept.
    if (std::fabs(w * scale) > kWidthLimit) {
        return 0;
    }
    // Widens a narrow range evenly about its middle to one degree: at scale 1, 10 to 10.2 gives e
    // = 0.4 and becomes 9.6 to 10.6. A range of zero width is handled the same way.
    if (std::fabs(w * scale) < kMinimumWidth) {
        const double e = (kMinimumWidth / scale - w) / 2.0;
        a -= e;
        b += e;
    }
    out = swapped ? Box2(Point2(domain.min.x, a), Point2(domain.max.x, b))
                  : Box2(Point2(a, domain.min.y), Point2(b, domain.max.y));
    return 7;
}
