// Whether a face is bounded by four iso-parameter lines of its surface: the
// iso kinds store no surface and rebuild it from those sides.

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "brepservices/RkKitFaceServices.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgExactSurfaceConversion.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

constexpr std::uint32_t kSideSamples = 20;
constexpr double kSideToleranceDivisor = 1.3;
constexpr double kLineAngleLimitDegrees = 10.0;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

void ClearIndices(std::int32_t* indices) {
    if (indices != nullptr) {
        for (int k = 0; k < 4; ++k) {
            indices[k] = -1;
        }
    }
}

bool HasIsoReadMark(const RkFace& face) {
    const RkgCountedPtr<RkgAdditionalData> mark = face.GetAdditionalData(kRkIsoFaceReadKey);
    return !mark.IsNull() && mark->IsOfType(RkgAdditionalDataBaseTypesType);
}

bool IsOneArrayOfFour(const XKUVCurveSet& sides) { return sides.size == 1 && sides.data[0].size == 4; }

// sides becomes one array of four, keeping what an earlier side stored.
void MakeOneArrayOfFour(XKUVCurveSet& sides) {
    if (IsOneArrayOfFour(sides)) {
        return;
    }
    RkgArray<RkgCountedPtr<RkgCurve>> four;
    for (int k = 0; k < 4; ++k) {
        four.Append(RkgCountedPtr<RkgCurve>());
    }
    sides.Clear();
    sides.Append(four);
}

enum class Projection { Made, Refused, SeveralPieces };

// What the conversion of a line gives without its measure: the exact
// two-pole B-spline, which the measure (points of the B-spline projected
// back onto the line) only accepts, finding rounding alone. Taken at once
// when the B-spline's ends lie on the line's within rounding of its scale
// and the tolerance is far above that scale's rounding; false otherwise,
// and the conversion decides.
bool ExactLineBSpline(const RkgCurve& line, double tolerance, RkgCountedPtr<RkgCurve>& out) {
    constexpr double kEndsAgree = 1e-9;
    constexpr double kToleranceFloor = 1e-6;
    if (line.GetType() != RkgTypeLine) {
        return false;
    }
    const Interval over = line.GetInterval();
    if (!std::isfinite(over.min) || !std::isfinite(over.max) || !(over.min < over.max)) {
        return false;
    }
    RkgCountedPtr<RkgCurve> exact;
    if (palvex::detail::ExactCurveBSpline(line, over, false, exact) != 0 || exact.IsNull()) {
        return false;
    }
    Point3 ends[2];
    Point3 poles[2];
    if (line.EvaluatePoint(over.min, nullptr, 0, ends[0]) != 0 ||
        line.EvaluatePoint(over.max, nullptr, 0, ends[1]) != 0) {
        return false;
    }
    exact->GetEndPoints(poles[0], poles[1]);
    double scale = 1.0;
    for (const Point3& p : ends) {
        scale = std::fmax(scale, std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
    }
    for (int k = 0; k < 2; ++k) {
        if (!(Point3Distance(ends[k], poles[k]) <= kEndsAgree * scale)) {
            return false;
        }
    }
    if (!(tolerance >= kToleranceFloor * scale)) {
        return false;
    }
    out = exact;
    return true;
}

// The UV curve of the coedge's edge curve on the surface.
Projection ProjectSide(const RkgSurface& surface, const RkCoEdge& coedge, RkgCountedPtr<RkgCurve>& out) {
    const RkgCurve* curve3d = coedge.Edge()->Curve().GetPointer();
    if (curve3d == nullptr) {
        return Projection::Refused;
    }
    RkgApproximationParameters parameters;
    parameters.keepParameters = 0;
    parameters.tolerance = *GetXKTolerance();
    RkgCountedPtr<RkgCurve> bspline;
    if (!ExactLineBSpline(*curve3d, parameters.GetEffectiveTolerance(), bspline) &&
        (curve3d->ConvertToBSpline(nullptr, parameters, nullptr, bspline) != 0 || bspline.IsNull())) {
        if (!curve3d->IsOfType(RkgTypeBSplineCurve)) {
            return Projection::Refused;
        }
        bspline = const_cast<RkgCurve*>(curve3d);
    }
    const Interval interval = bspline->GetInterval();
    if (!(interval.max - interval.min > 0.0)) {
        return Projection::Refused;
    }
    const double tolerance = 10.0 * *GetXKFineTolerance();
    RkgArray<RkgCurve*> pieces;
    double reached = 0.0;
    const std::int32_t status =
        palvex::detail::BrepServices().uvCurvesOnSurface(surface, *bspline, interval, &tolerance, reached, pieces, 0);
    Projection result = Projection::Refused;
    if (status == 0) {
        result = pieces.size == 1 && pieces.data[0] != nullptr ? Projection::Made : Projection::SeveralPieces;
    }
    if (result == Projection::Made) {
        out = pieces.data[0];
    } else {
        for (std::uint32_t k = 0; k < pieces.size; ++k) {
            RkgCountedPtr<RkgCurve> release(pieces.data[k]);
        }
    }
    return result;
}

// The answer of a line side on a plane, read off the line's ends: the kit's
// projection gives a UV curve along the exact UV segment within rounding of
// its solves, so the sampled test answers as the segment does wherever the
// segment is clear of the test's limits. Unsure near a limit, and for an iso
// answer wherever the projection might not give one piece (ends off the
// plane, near the domain's edge, a side too short): the projection decides.
enum class PlaneSide { Iso, NotIso, Unsure };

constexpr double kLimitMargin = 1e-3;        // relative, on the carried offset
constexpr double kAngleMarginDegrees = 0.1;  // on the 10 degree limit
constexpr double kOnPlaneFraction = 1e-2;    // of the projection's tolerance
constexpr double kShortSide = 1e-6;          // relative to the coordinates' scale
constexpr double kDomainMargin = 1e-3;       // of the UV segment's length, at least 1e-3

double LargestMagnitude(const Point3& p) {
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

PlaneSide PlaneLineSide(const RkgSurface& surface, const RkCoEdge& coedge, double sideTolerance, bool& constantU) {
    constantU = false;
    // What the projection gives is known for the kit's own service only.
    if (!palvex::detail::IsoSidesReadPlaneLines() || &typeid(surface) != &typeid(RkgPlane) ||
        palvex::detail::BrepServices().uvCurvesOnSurface != &ComputeUVCurvesOnSurface) {
        return PlaneSide::Unsure;
    }
    const auto& plane = static_cast<const RkgParamSurface&>(surface);
    if (plane.IsUVSwapped() || plane.GetUParametrization().HasParameterMapping() ||
        plane.GetVParametrization().HasParameterMapping()) {
        return PlaneSide::Unsure;
    }
    const RkgCurve* curve = coedge.Edge().IsNull() ? nullptr : coedge.Edge()->Curve().GetPointer();
    if (curve == nullptr || curve->GetType() != RkgTypeLine) {
        return PlaneSide::Unsure;
    }
    const Interval over = curve->GetInterval();
    if (!std::isfinite(over.min) || !std::isfinite(over.max) || !(over.min < over.max)) {
        return PlaneSide::Unsure;
    }
    Point3 ends[2];
    Point3 grid[4];
    if (curve->EvaluatePoint(over.min, nullptr, 0, ends[0]) != 0 ||
        curve->EvaluatePoint(over.max, nullptr, 0, ends[1]) != 0 ||
        surface.Evaluate(Point2(0.0, 0.0), 1, GetXKFineTolerance(), 1, grid) != 0) {
        return PlaneSide::Unsure;
    }
    // Entry 2 is the u derivative, entry 1 the v derivative.
    const Point3& su = grid[2];
    const Point3& sv = grid[1];
    const double uu = Vector3Dot(su, su);
    const double uv = Vector3Dot(su, sv);
    const double vv = Vector3Dot(sv, sv);
    const double determinant = uu * vv - uv * uv;
    if (!(determinant > 1e-12 * uu * vv) || !std::isfinite(determinant)) {
        return PlaneSide::Unsure;
    }
    // The feet of the ends, and how far off the plane the ends lie.
    Point2 feet[2];
    double off = 0.0;
    for (int k = 0; k < 2; ++k) {
        const Point3 d = Vector3Difference(ends[k], grid[0]);
        const double a = Vector3Dot(su, d);
        const double b = Vector3Dot(sv, d);
        feet[k] = Point2((a * vv - b * uv) / determinant, (b * uu - a * uv) / determinant);
        const Point3 onPlane =
            Vector3Add(grid[0], Vector3Add(Vector3Scale(su, feet[k].x), Vector3Scale(sv, feet[k].y)));
        off = std::fmax(off, Point3Distance(ends[k], onPlane));
    }
    const double du = feet[1].x - feet[0].x;
    const double dv = feet[1].y - feet[0].y;
    const double along = std::fmax(std::fabs(du), std::fabs(dv));
    const double across = std::fmin(std::fabs(du), std::fabs(dv));
    if (!std::isfinite(du) || !std::isfinite(dv)) {
        return PlaneSide::Unsure;
    }
    // The sampled test snaps the chord to its larger UV component and
    // carries the other onto the surface; its largest offset is the chord's
    // own at the last sample, its angle the chord's everywhere.
    const bool alongV = !(std::fabs(du) > std::fabs(dv));
    const double carried = across * std::sqrt(alongV ? uu : vv);
    const double angle = along > 0.0 ? std::atan2(across, along) * kDegreesPerRadian : 90.0;
    if (carried > sideTolerance * (1.0 + kLimitMargin) || angle > kLineAngleLimitDegrees + kAngleMarginDegrees) {
        return PlaneSide::NotIso;
    }
    if (!(carried < sideTolerance * (1.0 - kLimitMargin)) || !(angle < kLineAngleLimitDegrees - kAngleMarginDegrees)) {
        return PlaneSide::Unsure;
    }
    // An iso answer needs the projection to make its one piece.
    const double scale = std::fmax(1.0, std::fmax(LargestMagnitude(ends[0]), LargestMagnitude(ends[1])));
    const double projectionTolerance = 10.0 * *GetXKFineTolerance();
    if (!(off <= kOnPlaneFraction * projectionTolerance) || !(Point3Distance(ends[0], ends[1]) > kShortSide * scale)) {
        return PlaneSide::Unsure;
    }
    const Box2 domain = surface.GetDomain();
    const double margin = kDomainMargin * std::fmax(1.0, along);
    for (const Point2& foot : feet) {
        if (!(foot.x > domain.min.x + margin && foot.x < domain.max.x - margin && foot.y > domain.min.y + margin &&
              foot.y < domain.max.y - margin)) {
            return PlaneSide::Unsure;
        }
    }
    constantU = alongV;
    return PlaneSide::Iso;
}

}  // namespace

bool& palvex::detail::IsoSidesReadPlaneLines() {
    static bool reads = true;
    return reads;
}

bool IsIsoLine(const RkgCurve& curve, const RkgSurface& surface, const double& tolerance, const std::uint32_t& count,
               std::uint8_t& iso, Point3& origin, Point3& direction, double& deviation) {
    deviation = -1.0;
    if (count < 2) {
        RaiseStrongAssert();
    }
    const Interval interval = curve.GetInterval();
    const double evaluation = tolerance / 100.0;
    RkgArray<Point3> samples;
    samples.Reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const double t = interval.min + (interval.max - interval.min) * k / (count - 1);
        Point3 p;
        if (curve.EvaluatePoint(t, &evaluation, 0, p) != 0) {
            return false;
        }
        samples.Append(p);
    }
    origin = samples.data[0];
    direction = Vector3Difference(samples.data[count - 1], origin);
    direction.z = 0.0;
    if (Vector3Normalize(direction) != 0) {
        // A closed UV curve has no chord to be a line along.
        iso = 0;
        return true;
    }
    if (std::fabs(direction.x) > std::fabs(direction.y)) {
        direction.y = 0.0;
    } else {
        direction.x = 0.0;
    }
    Vector3Normalize(direction);
    for (std::uint32_t k = 1; k < count; ++k) {
        const Point3& p = samples.data[k];
        const Point3 fromOrigin = Vector3Difference(p, origin);
        const Point3 foot = Vector3Add(origin, Vector3Scale(direction, Vector3Dot(fromOrigin, direction)));
        const Point3 offset = Vector3Difference(p, foot);
        Point3 grid[4];
        if (surface.Evaluate(Point2(p.x, p.y), 1, &evaluation, 1, grid) != 0) {
            return false;
        }
        // Entry 2 is the u derivative, entry 1 the v derivative.
        const Point3 carried = Vector3Add(Vector3Scale(grid[2], offset.x), Vector3Scale(grid[1], offset.y));
        const double e = std::sqrt(Vector3Dot(carried, carried));
        if (e > deviation) {
            deviation = e;
        }
        if (e > tolerance) {
            iso = 0;
            return true;
        }
        double angle = 0.0;
        if (Vector3Angle(direction, fromOrigin, angle) == 0 && angle * kDegreesPerRadian > kLineAngleLimitDegrees) {
            iso = 0;
            return true;
        }
    }
    iso = 1;
    return true;
}

bool TestIsoFaceSides(RkTopoContext*, const RkgCountedPtr<RkFace>& facePointer, XKUVCurveSet& sides,
                      std::int32_t* indices, double* deviations) {
    const RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
    RkgCountedObject* attached = GetXKAttachment(&face);
    if (attached != nullptr && static_cast<RkgCountedObjectWithType*>(attached)->IsOfType(kRkXKFaceType)) {
        return static_cast<RkXKFace*>(attached)->IsIsoFace();
    }
    if (IsXKKeepCodedGeometry() != 0) {
        // A kept face keeps its coded kind: the read mark and the one loop of
        // four sides its record needs.
        const bool iso = HasIsoReadMark(face) && face.Loops().size == 1 && !face.Loops().data[0].IsNull() &&
                         face.Loops().data[0]->CoEdges().size == 4;
        if (iso) {
            ClearIndices(indices);
        }
        return iso;
    }
    if (face.Loops().size != 1) {
        return false;
    }
    const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[0].GetPointer());
    if (loop.CoEdges().size != 4) {
        return false;
    }
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr) {
        return false;
    }
    ClearIndices(indices);
    const Box2 domain = surface->GetDomain();
    double smallestU = domain.max.x;
    double smallestV = domain.max.y;
    double largestU = domain.min.x;
    double largestV = domain.min.y;
    const double tolerance = *GetXKTolerance();
    const double sideTolerance = tolerance / kSideToleranceDivisor;
    bool previousConstantU = false;

    for (std::uint32_t i = 0; i < 4; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[i].GetPointer());
        const RkCoEdge& opposite = palvex::detail::NonNull(loop.CoEdges().data[i < 2 ? i + 2 : i - 2].GetPointer());
        const RkEdge* edge = &palvex::detail::NonNull(coedge.Edge().GetPointer());
        if (edge == opposite.Edge().GetPointer()) {
            return false;
        }
        RkgCountedPtr<RkgCurve> side = coedge.CurveUV();
        if (side.IsNull() && IsOneArrayOfFour(sides)) {
            side = sides.data[0].data[i];
        }
        if (side.IsNull() && indices == nullptr && deviations == nullptr) {
            // Only the answer is asked for: a line side of a plane gives it
            // without its UV curve, which stays unset as a refused one would.
            bool constantU = false;
            const PlaneSide answer = PlaneLineSide(*surface, coedge, sideTolerance, constantU);
            if (answer != PlaneSide::Unsure) {
                MakeOneArrayOfFour(sides);
                sides.data[0].data[i].Release();
            }
            if (answer == PlaneSide::NotIso) {
                return false;
            }
            if (answer == PlaneSide::Iso) {
                if (i > 0 && constantU == previousConstantU) {
                    return false;
                }
                previousConstantU = constantU;
                continue;
            }
        }
        if (side.IsNull()) {
            MakeOneArrayOfFour(sides);
            sides.data[0].data[i].Release();
            const Projection made = ProjectSide(*surface, coedge, side);
            if (made == Projection::SeveralPieces) {
                ClearIndices(indices);
            }
            if (made != Projection::Made) {
                return false;
            }
            sides.data[0].data[i] = side;
        }

        std::uint8_t iso = 0;
        Point3 origin;
        Point3 direction;
        double deviation = -1.0;
        if (!IsIsoLine(*side, *surface, sideTolerance, kSideSamples, iso, origin, direction, deviation)) {
            return false;
        }
        if (deviations != nullptr) {
            deviations[i] = deviation;
        }
        if (iso == 0) {
            return false;
        }
        const double a = std::fabs(direction.x);
        const double b = std::fabs(direction.y);
        if (a > tolerance && b > tolerance) {
            ClearIndices(indices);
            return false;
        }
        const bool constantU = b > a;
        if (i > 0 && constantU == previousConstantU) {
            return false;
        }
        previousConstantU = constantU;

        if (indices != nullptr) {
            const Interval interval = side->GetInterval();
            Point3 middle;
            if (side->EvaluatePoint(0.5 * (interval.min + interval.max), GetXKTolerance(), 0, middle) != 0) {
                return false;
            }
            if (constantU && middle.x < smallestU) {
                smallestU = middle.x;
                indices[0] = static_cast<std::int32_t>(i);
            }
            if (!constantU && middle.y < smallestV) {
                smallestV = middle.y;
                indices[1] = static_cast<std::int32_t>(i);
            }
            if (constantU && middle.x > largestU) {
                largestU = middle.x;
                indices[2] = static_cast<std::int32_t>(i);
            }
            if (!constantU && middle.y > largestV) {
                largestV = middle.y;
                indices[3] = static_cast<std::int32_t>(i);
            }
        }
    }
    return true;
}
