// The direction from an edge point into the face of a coedge, with the
// surface normal there: what the shell orientation of the B-rep services
// compares between the faces of an edge.

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

// Handed to each curve and normal evaluation below.
constexpr double kAccuracy = 5e-9;
// Compared with squared lengths, so a vector shorter than 1e-6 counts as vanished.
constexpr double kDegenerate = 1e-12;
constexpr double kNudge = 1e-6;
constexpr double kProbeOffset = 1e-6;
// The fifth failure within one outermost evaluation gives -1.
constexpr std::int32_t kMaxRetries = 4;

// Shared by the nested calls of one evaluation; 0 outside one.
struct RetryState {
    // Retries made so far.
    std::int32_t count = 0;
    // 1 towards the end of the curve, -1 towards its start; set by the first retry and kept by the
    // later ones.
    std::int32_t direction = 0;
    // Open evaluations, which tells the outermost from the nested ones.
    std::int32_t depth = 0;
};
RetryState retryState;

// The outermost evaluation puts the retry state back when it returns.
class RetryScope {
public:
    RetryScope() noexcept { ++retryState.depth; }
    ~RetryScope() {
        // Nested calls only lower the depth, so the count survives from one retry to the next.
        // Being in a destructor, the reset covers every return path.
        if (--retryState.depth == 0) {
            retryState.count = 0;
            retryState.direction = 0;
        }
    }
    RetryScope(const RetryScope&) = delete;
    RetryScope& operator=(const RetryScope&) = delete;
};

double SquaredLength(const Point3& v) { return Vector3Dot(v, v); }

}  // namespace

// The direction is the unit vector of surface normal × curve derivative, once the derivative is
// turned to run as the loop does on the surface. Returns 0 on success, 200 when the loop, surface
// or both curves are missing, -1 when no direction can be settled, or the status of a failed
// evaluation. The outputs are written only on success; tangent, normal and uv may be null.
std::int32_t RkCoEdge::EvaluateDirectionIntoFace(const RkTopoContext* context, const std::uint8_t* faceSense, double t,
                                                 std::uint8_t ignoreUV, Point3& point, Point3& direction,
                                                 Point3* tangent, Point3* normal, Point2* uv) const {
    const RetryScope scope;
    // No sense given counts as 1. The sense only affects the returned normal, not the direction.
    const std::uint8_t sense = faceSense != nullptr ? *faceSense : 1;
    if (sense == 2) {
        return -1;
    }
    if (loop == nullptr) {
        return 200;
    }
    if (loop->GetOrientationWithSurface() == 2 || orientationWithLoop == 2) {
        return -1;
    }
    const RkgSurface* const surface = loop->GetSurface();
    if (surface == nullptr) {
        return 200;
    }
    Box2 domain;
    surface->GetDomain(domain);
    // Two reversals cancel: orientations 0 and 1 give true, 0 and 0 give false.
    bool reversed = (loop->GetOrientationWithSurface() == 0) != (orientationWithLoop == 0);

    const RkEdge& edgeRef = palvex::detail::NonNull(edge.GetPointer());
    // The edge's own 3D curve is preferred; without one, a curve is built from the UV curve on the
    // surface.
    RkgCountedPtr<RkgCurve> curve = edgeRef.Curve();
    if (curve.IsNull()) {
        if (curveUV.IsNull()) {
            return 200;
        }
        const RkgCountedPtr<RkgSurface> held(const_cast<RkgSurface*>(surface));
        const std::int32_t status = CreateCurveOnSurface(held, curveUV, curve);
        if (status != 0) {
            return status;
        }
        // The built curve runs as the UV curve does, not as the edge does. With surface
        // orientation 1, loop orientation 0 and UV orientation 1, reversed goes from true back to
        // false.
        if (orientationUV != orientationWithLoop) {
            reversed = !reversed;
        }
    }
    const double accuracy = kAccuracy;
    Point3 values[2];
    std::int32_t status = curve->EvaluateDerivatives(t, 1, &accuracy, 0, values, 1);
    if (status != 0) {
        return status;
    }
    const Point3 p = values[0];
    Point3 d = values[1];
    Interval edgeRange;
    edgeRef.GetInterval(edgeRange);
    // A vanishing derivative: nudge the parameter to either side, keeping the point.
    double previous = t;
    // Odd steps try below t and even ones above, while the edge has room: t - 1e-6, t + 2e-6, t -
    // 3e-6 and so on up to 1e-5. At the start of the edge they all go up. Only the derivative is
    // taken from the moved parameter. If ten steps do not help, the tests on the cross product
    // below decide.
    for (std::int32_t k = 1; SquaredLength(d) < kDegenerate && k <= 10; ++k) {
        const double step = k * kNudge;
        double moved;
        if (k % 2 == 0) {
            if (edgeRange.max - step > t) {
                moved = t + step;
            } else if (t > edgeRange.min + step) {
                moved = t - step;
            } else {
                return -1;
            }
        } else if (t > edgeRange.min + step) {
            moved = t - step;
        } else if (edgeRange.max - step > previous) {
            moved = t + step;
        } else {
            return -1;
        }
        previous = moved;
        status = curve->EvaluateDerivatives(moved, 1, &accuracy, 0, values, 1);
        if (status != 0) {
            return status;
        }
        d = values[1];
    }
    // Done after the nudging, which reads the derivative afresh from the curve.
    if (reversed) {
        d = Vector3Negate(d);
    }

    // Moves along the curve when the surface normal is not to be had.
    const auto retry = [&]() -> std::int32_t {
        if (++retryState.count > kMaxRetries) {
            return -1;
        }
        const Interval own = curve->GetInterval();
        const double step = (own.max - own.min) / 100.0;
        // The first retry picks the farther end, so that the steps have room. On [0, 1] with t =
        // 0.2 the direction is 1 and the retries run at 0.21, 0.22, 0.23 and 0.24.
        if (retryState.count == 1) {
            retryState.direction = own.max - t > t - own.min ? 1 : -1;
        }
        // The nested call starts over at the moved parameter and fills the outputs itself, so the
        // point returned is the moved one.
        return EvaluateDirectionIntoFace(context, faceSense, t + retryState.direction * step, ignoreUV, point,
                                         direction, tangent, normal, uv);
    };

    Point2 u;
    if (!curveUV.IsNull() && ignoreUV == 0) {
        const Interval own = curveUV->GetInterval();
        // The UV curve may cover less than the edge; the clamped t is also what the later attempts
        // start from.
        t = std::fmin(std::fmax(t, own.min), own.max);
        Point3 onCurve;
        status = curveUV->EvaluatePoint(t, &accuracy, 0, onCurve);
        if (status != 0) {
            return status;
        }
        // Keeps the point inside the surface domain, where the normal is evaluated.
        u = Box2ClampPoint(domain, Point2(onCurve.x, onCurve.y));
    } else {
        // The larger of the two tolerances; a null context adds nothing.
        double tolerance = std::fmax(edgeRef.GetTolerance(), context != nullptr ? context->GetTolerance() : 0.0);
        RkgArray<SurfaceProjectionResult> found;
        const double distance = 0.0;
        // Each miss widens the tolerance tenfold: from 1e-6 the second attempt uses 1e-5, and the
        // search without a distance below would start with 1e-4.
        for (std::int32_t attempt = 0; attempt < 2 && found.size == 0; ++attempt) {
            status = surface->InvertPoint(p, &tolerance, &distance, found);
            if (status != 0) {
                return status;
            }
            if (found.size == 0) {
                tolerance *= 10.0;
            }
        }
        // A last search with no distance given, not made for B-spline surfaces, which end in -1.
        if (found.size == 0 && !surface->IsOfType(RkgTypeBSplineSurface)) {
            status = surface->InvertPoint(p, &tolerance, nullptr, found);
            if (status != 0) {
                return status;
            }
        }
        if (found.size == 0) {
            return -1;
        }
        u = found.data[0].uv;
        if (found.size > 1) {
            // Several feet (a seam): the one on the side a probe into the face falls on.
            Point3 n0;
            // The candidates are feet of the same point, so the normal at the first one serves to
            // place the probe.
            if (surface->EvaluateNormal(u, &accuracy, 1, n0) != 0) {
                return retry();
            }
            const Point3 w0 = Vector3Cross(n0, d);
            const double length2 = SquaredLength(w0);
            if (length2 < kDegenerate) {
                return -1;
            }
            // Dividing by the length puts the probe 1e-6 from the point, however long the
            // derivative is.
            const Point3 probe = Vector3Add(p, Vector3Scale(w0, kProbeOffset / std::sqrt(length2)));
            RkgArray<SurfaceProjectionResult> probed;
            status = surface->InvertPoint(probe, &tolerance, nullptr, probed);
            if (status != 0) {
                return status;
            }
            if (probed.size == 0) {
                RaiseStrongAssert();
            }
            const Point2 target = probed.data[0].uv;
            // The candidate nearest the probe in UV wins, and a tie keeps the earlier one. With
            // candidates (0, 1) and (6.28, 1) and the probe at (6.27, 1), the squared distances
            // are about 39.3 and 0.0001, so the second is taken.
            double best = Point2SquaredDistance(found.data[0].uv, target);
            for (std::uint32_t i = 1; i < found.size; ++i) {
                const double distance2 = Point2SquaredDistance(found.data[i].uv, target);
                if (distance2 < best) {
                    best = distance2;
                    u = found.data[i].uv;
                }
            }
        }
    }

    Point3 n;
    if (surface->EvaluateNormal(u, &accuracy, 1, n) != 0) {
        return retry();
    }
    Point3 pointAt = p;
    // With the normal along z and the derivative along x this gives y, the left of the travel
    // direction.
    Point3 w = Vector3Cross(n, d);
    // The other side of a joint, then a thousandth of the edge to either side.
    const auto tryAt = [&](double at, std::uint8_t leftSide) -> std::int32_t {
        // Point, derivative and cross product are replaced together, so the outputs belong to one
        // parameter; the normal stays the one at u. A failed evaluation changes none of them.
        Point3 tried[2];
        const std::int32_t result = curve->EvaluateDerivatives(at, 1, &accuracy, 0, tried, leftSide);
        if (result != 0) {
            return result;
        }
        pointAt = tried[0];
        d = reversed ? Vector3Negate(tried[1]) : tried[1];
        w = Vector3Cross(n, d);
        return 0;
    };
    // The first evaluation asked for the left side, so this one asks for the right at the same t.
    if (SquaredLength(w) < kDegenerate) {
        status = tryAt(t, 0);
        if (status != 0) {
            return status;
        }
    }
    const double width = std::fmax(edgeRange.max - edgeRange.min, 0.0);
    // The steps run only while the product still vanishes and the edge has room. On an edge over
    // [0, 10] the step is 0.01: at t = 0 the lower one is skipped and 0.01 is tried.
    if (SquaredLength(w) < kDegenerate && t > edgeRange.min + width / 1000.0) {
        status = tryAt(t - width / 1000.0, 1);
        if (status != 0) {
            return status;
        }
    }
    if (SquaredLength(w) < kDegenerate && t < edgeRange.max - width / 1000.0) {
        status = tryAt(t + width / 1000.0, 1);
        if (status != 0) {
            return status;
        }
    }
    if (SquaredLength(w) < kDegenerate) {
        return -1;
    }
    point = pointAt;
    // Only the direction is normalised; the tangent below keeps the length of the derivative.
    direction = Vector3Scale(w, 1.0 / std::sqrt(SquaredLength(w)));
    if (tangent != nullptr) {
        *tangent = d;
    }
    if (uv != nullptr) {
        *uv = u;
    }
    // The flip for sense 0 comes after the direction was computed from the unflipped normal.
    if (normal != nullptr) {
        *normal = sense == 0 ? Vector3Negate(n) : n;
    }
    return 0;
}
