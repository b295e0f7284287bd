// A face ruled by lines one way and by circles the other is a cone or a
// flat annulus: the circles give the axis and apex, the first two sides tell
// whether the cone can be coded from its boundary, and the vertices give a
// second axis point for the analytic form.

#include <cmath>
#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// Recovers the cone or flat annulus behind a face whose iso-curves are circles one way and lines
// the other, and measures what decides how it can be coded. Circle data is reduced to an axis and
// an apex by two line fits, first through the centres and then through radius against axial
// distance. The side measures and the far axis point start instead from the face's own coedges and
// vertices. The functions share nothing but the process-wide tolerances and need no order of
// calls.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
// Centres whose line is within 3 degrees of the circles' axes lie along it.
constexpr double kAlongAxisDeviation = 87.0;
// Below this angle from the radius axis the fitted radius line gives no axis.
constexpr double kSteepRadiusLine = 0.035;
// The cosine of 45 degrees: a side that starts out closer than this to the ruling direction counts
// as a ruling, any other as an arc.
constexpr double kRulingCosine = 0.7071067811865476;
constexpr double kSideDerivativeTolerance = 1e-8;

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// The side's UV curve: the coedge's own, or the analysis's entry k when it
// keeps one loop of four.
const RkgCurve& SideCurve(const RkCoEdge& coedge, const XKUVCurveSet& curves, std::uint32_t k) {
    const RkgCurve* own = coedge.CurveUV().GetPointer();
    if (own != nullptr) {
        return *own;
    }
    // k counts coedges over the whole face, so it can index the set only when that set holds a
    // single loop of four. Any other case without an own curve raises the strong assert.
    if (curves.size == 1 && curves.data[0].size == 4) {
        return palvex::detail::NonNull(curves.data[0].data[k].GetPointer());
    }
    RaiseStrongAssert();
}

// Carries a UV curve parameter onto the surface: the curve gives (u, v) in x and y, and z is
// dropped.
bool SurfacePointAt(const RkgSurface& surface, const RkgCurve& uv, double t, Point3& out) {
    Point3 p;
    if (uv.EvaluatePoint(t, GetXKFineTolerance(), 0, p) != 0) {
        return false;
    }
    return surface.Evaluate(Point2(p.x, p.y), 0, GetXKFineTolerance(), 1, &out) == 0;
}

}  // namespace

// Index i names the same circle in all three arrays. The circles must come in sampling order,
// because axial distances are later taken unsigned from the first one. direction may already be
// overwritten when the answer is 0; apex is written only for a cone.
std::int32_t AnalyseConeAxis(const RkgArray<Point3>& centres, const RkgArray<Point3>& axes,
                             const RkgArray<double>& radii, std::uint8_t& plane, Point3& direction, Point3& apex) {
    plane = 0;
    const std::uint32_t n = centres.size;
    if (n < 2 || axes.size != n || radii.size != n) {
        return 0;
    }
    const double t = *GetXKTolerance();
    Point3 origin;
    Point3 along;
    FitLineToPoints(centres, origin, along, nullptr);
    if (Vector3Normalize(along) != 0) {
        return 0;
    }
    direction = along;
    Point3 mean(0, 0, 0);
    for (std::uint32_t i = 0; i < n; ++i) {
        mean = Vector3Add(mean, axes.data[i]);
    }
    mean = Vector3Scale(mean, 1.0 / n);
    double angle = 0.0;
    if (Vector3Angle(along, mean, angle) != 0) {
        return 0;
    }
    // Folds the angle so that parallel and opposite directions score alike: 2 and 178 degrees both
    // give 88 and count as along the axis, while 80 degrees gives 10 and goes to the plane test.
    const double deviation = std::fabs(std::fabs(angle * kDegreesPerRadian) - 90.0);

    if (deviation < kAlongAxisDeviation) {
        // The centres gather across the axes: one plane, or nothing.
        Point3 unitMean = mean;
        if (Vector3Normalize(unitMean) != 0) {
            return 0;
        }
        double largest = 0.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            double offset = 0.0;
            double tilt = 0.0;
            if (RkgProjectPointOnLine(origin, unitMean, centres.data[i], offset) != 0 ||
                Vector3Angle(unitMean, axes.data[i], tilt) != 0) {
                return 0;
            }
            // Bounds how far circle i leaves the plane through origin across the mean axis: the
            // offset of its centre plus the rise of its tilted rim. A radius of 10 tilted by 0.001
            // with an offset of 0.002 gives about 0.012.
            const double e = std::fabs(std::sin(tilt)) * radii.data[i] + std::fabs(offset);
            if (e > largest) {
                largest = e;
            }
        }
        if (!(largest < t)) {
            return 0;
        }
        direction = unitMean;
        plane = 1;
        return 1;
    }

    RkgArray<Point3> feet;
    double lowest = 0.0;
    double highest = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        double s = 0.0;
        if (RkgProjectPointOnLine(origin, along, centres.data[i], s) != 0) {
            return 0;
        }
        feet.Append(Vector3Add(origin, Vector3Scale(along, s)));
        lowest = i == 0 || s < lowest ? s : lowest;
        highest = i == 0 || s > highest ? s : highest;
    }
    // Centres this close along the line count as one plane, since a radius line over so short a
    // base could not place an apex. direction stays the fitted line here.
    if (highest - lowest < t / 100.0) {
        plane = 1;
        return 1;
    }
    // Radius against axial distance: the cone's apex is where it reaches 0.
    RkgArray<Point3> profile;
    for (std::uint32_t i = 0; i < n; ++i) {
        profile.Append(Point3(Point3Distance(feet.data[i], feet.data[0]), radii.data[i], 0.0));
    }
    Point3 profileOrigin;
    Point3 profileDirection;
    FitLineToPoints(profile, profileOrigin, profileDirection, nullptr);
    double onProfile = 0.0;
    double x0 = 0.0;
    // Equal radii give a profile parallel to the x axis, which has no point of radius 0; without a
    // crossing there is no cone.
    if (RkgIntersectLines(profileOrigin, profileDirection, Point3(0, 0, 0), Point3(1, 0, 0), onProfile, x0) != 0) {
        return 0;
    }
    Point3 unitProfile = profileDirection;
    if (Vector3Normalize(unitProfile) != 0) {
        return 0;
    }
    // beta is near 0 for an almost flat cone. A radius growing by 100 over an axial 2 gives about
    // 0.02, below the limit: the centres then lie too close together to fix the axis, and the
    // circles' mean axis replaces the fitted line.
    const double beta = ClampedAcos(std::fabs(unitProfile.y));
    if (beta < kSteepRadiusLine) {
        Point3 unitMean = mean;
        if (Vector3Normalize(unitMean) == 0) {
            direction = unitMean;
        }
    }
    // Radii 2 and 4 at distances 0 and 2 reach radius 0 at x0 = -2, so the apex lies two units
    // behind the first foot when direction runs towards the second.
    apex = Vector3Add(feet.data[0], Vector3Scale(direction, x0));
    return 1;
}

// Tells rulings from arcs by the direction in which each UV curve sets out, then measures them in
// space. A side that cannot be evaluated is skipped and the status stays 0, so the caller must
// preset the lengths to something it can recognise.
std::int32_t MeasureConeSides(const RkgCountedPtr<RkFace>& facePointer, const XKUVCurveSet& curves,
                              std::uint8_t alongU, const double& halfAngle, std::uint8_t& planar,
                              double& rulingLength, double& arcLength, std::uint8_t& firstIsArc, const Point3* axis) {
    const RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
    planar = 0;
    const RkgSurface& surface = palvex::detail::NonNull(face.Surface().GetPointer());
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    if (coedges.size < 2) {
        RaiseStrongAssert();
    }
    const Point3 ruling = alongU != 0 ? Point3(1, 0, 0) : Point3(0, 1, 0);
    const double t = *GetXKTolerance();
    for (std::uint32_t k = 0; k < 2; ++k) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[k].GetPointer());
        const RkgCurve& uv = SideCurve(coedge, curves, k);
        const Interval interval = uv.GetInterval();
        Point3 derivatives[2];
        if (uv.Evaluate(interval.min, 1, &kSideDerivativeTolerance, 0, derivatives) != 0) {
            continue;
        }
        Point3 tangent = derivatives[1];
        tangent.z = 0.0;
        if (Vector3Normalize(tangent) != 0) {
            continue;
        }
        Point3 end;
        Point3 start;
        if (std::fabs(Vector3Dot(tangent, ruling)) > kRulingCosine) {
            if (!SurfacePointAt(surface, uv, interval.max, end) || !SurfacePointAt(surface, uv, interval.min, start)) {
                continue;
            }
            const Point3 chord = Vector3Difference(end, start);
            rulingLength = Length(chord);
            // Without an axis the height follows from the half angle: a ruling of length 4 at 60
            // degrees rises 4 * sin(30 degrees) = 2. A given axis must have unit length for the
            // comparison with t to hold.
            const double height = axis != nullptr ? std::fabs(Vector3Dot(*axis, chord))
                                                  : std::fabs(rulingLength * std::sin(kHalfPi - std::fabs(halfAngle)));
            planar = height < t ? 1 : 0;
        } else {
            Point3 middle;
            if (!SurfacePointAt(surface, uv, interval.max, end) ||
                !SurfacePointAt(surface, uv, 0.5 * (interval.min + interval.max), middle) ||
                !SurfacePointAt(surface, uv, interval.min, start)) {
                continue;
            }
            firstIsArc = k == 0 ? 1 : 0;
            // Two chords through the parameter midpoint stand in for the arc length: a half circle
            // of radius 1 gives 2.83 instead of 3.14. One chord alone would give 0 for a full
            // circle.
            arcLength = Point3Distance(start, middle) + Point3Distance(middle, end);
        }
    }
    return 0;
}

// direction need not have unit length: s counts multiples of it, and scale turns s into a
// distance. out is untouched when the answer is false.
bool FindFarAxisPoint(const RkgCountedPtr<RkFace>& facePointer, const Point3& point, const Point3& direction,
                      Point3& out) {
    const RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
    const double step = *GetXKQuantizationStep();
    const double scale = Length(direction);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    double best = 0.0;
    bool found = false;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[k].GetPointer());
        const RkgCountedPtr<RkVertex> vertex =
            coedge.GetOrientationWithLoop() == 1 ? coedge.StartVertex() : coedge.EndVertex();
        if (vertex.IsNull()) {
            continue;
        }
        Point3 position;
        vertex->Point(position);
        Point3 snapped;
        // Measures from the grid position because the conversion moves vertices onto that grid.
        SnapPointToGrid(snapped, position, step);
        double s = 0.0;
        if (RkgProjectPointOnLine(point, direction, snapped, s) != 0) {
            continue;
        }
        const double distance = std::fabs(s) * scale;
        // With a step of 0.01, feet at 0.015, 0.3 and -0.5 leave the one at -0.5: the first is
        // under two steps and the sign does not count. On a tie the earlier vertex stays.
        if (distance >= 2.0 * step && distance > best) {
            best = distance;
            out = Vector3Add(point, Vector3Scale(direction, s));
            found = true;
        }
    }
    return found;
}
