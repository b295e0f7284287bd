// Whether a face is bounded by four iso-parameter lines of its surface: the
// iso kinds store no surface and rebuild it from those sides.

#include <cmath>
#include <cstdint>

#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgExactSurfaceConversion.h"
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

}  // namespace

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
