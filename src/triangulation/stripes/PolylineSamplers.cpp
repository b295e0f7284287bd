#include "triangulation/stripes/PolylineSamplers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgSurfaceEvaluator.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "topology/RkVertex.h"

// --- Sample records --------------------------------------------------------

void RkTessSamplePoint::Set(double t, const UVFloatPair& uvFloats, const Point3& p, std::uint32_t index) noexcept {
    parameter = t;
    point = p;
    poolIndex = index;
    uv = Point2(static_cast<double>(uvFloats.u), static_cast<double>(uvFloats.v));
}

void RkTessSamplePoint::SetWithoutUV(double t, const Point3& p, std::uint32_t index) noexcept {
    parameter = t;
    point = p;
    poolIndex = index;
    uv = Point2(kNoUV, kNoUV);
}

UVFloatPair RkTessSamplePoint::GetUVFloats() const noexcept {
    return UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)};
}

namespace palvex::detail {
RkTessAlloc& SamplerScratch() {
    if (RkTessAlloc* const session = SessionTessAlloc()) {
        return *session;
    }
    // Outside a session: one of the process's own, reachable for its life;
    // its arrays keep their storage.
    static RkTessAlloc* const pool = new RkTessAlloc;
    return *pool;
}
}  // namespace palvex::detail

namespace {

constexpr double kCoincidence = 1e-12;
constexpr std::uint32_t kMaxIntervals = 1000;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kUnboundedMark = 12345.0;
constexpr double kCurveTolerance = 5e-9;
constexpr std::uint32_t kSplit = 0;
constexpr std::uint32_t kAccepted = 1;
constexpr std::uint32_t kToTest = 2;

double Granularity() {
    const double* g = GetTessGranularity();
    return g != nullptr ? *g : 0.0;
}

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// A bound of magnitude kUnboundedMark or more leaves its side open.
double ClampBounded(double x, double lo, double hi) {
    if (std::fabs(lo) < kUnboundedMark && x < lo) {
        x = lo;
    }
    if (std::fabs(hi) < kUnboundedMark && x > hi) {
        x = hi;
    }
    return x;
}

Point2 BoundedUV(const Box2& domain, const UVFloatPair& uv) {
    return Point2(ClampBounded(static_cast<double>(uv.u), domain.min.x, domain.max.x),
                  ClampBounded(static_cast<double>(uv.v), domain.min.y, domain.max.y));
}

// The sampler's working arrays, emptied (storage kept).
struct Work {
    RkgArray<double>& lengths;
    RkgArray<std::uint32_t>& states;
    RkgArray<RkTessSamplePoint>& midpoints;
    RkgArray<double>& knots;
    RkgArray<std::uint32_t>& multiplicities;
    RkgArray<UVFloatPair>& midpointPartners;

    explicit Work(RkTessAlloc& pool)
        : lengths(pool.doubles1), states(pool.indices1), midpoints(pool.samples2), knots(pool.doubles2),
          multiplicities(pool.indices2), midpointPartners(pool.uvPairs) {
        lengths.size = 0;
        states.size = 0;
        midpoints.size = 0;
        knots.size = 0;
        multiplicities.size = 0;
        midpointPartners.size = 0;
    }
};

template <class T>
void GrowTo(RkgArray<T>& a, std::uint32_t n) {
    if (n > a.capacity) {
        a.Reserve(n + n / 2 + 4);
    }
}

// Inserts the pending midpoints after the intervals of state kSplit, in one
// backward sweep over samples, intervals and (when given) partner UVs. Each
// split interval becomes two halves of state kToTest.
void MergeMidpoints(RkgArray<RkTessSamplePoint>& samples, Work& work, RkgArray<UVFloatPair>* partners,
                    std::uint32_t base) {
    const std::uint32_t splits = work.midpoints.size;
    const std::uint32_t intervals = work.lengths.size;
    const std::uint32_t oldSamples = samples.size;
    GrowTo(samples, oldSamples + splits);
    GrowTo(work.lengths, intervals + splits);
    GrowTo(work.states, intervals + splits);
    if (partners != nullptr) {
        GrowTo(*partners, base + oldSamples + splits);
    }
    std::uint32_t ws = oldSamples + splits - 1;
    std::uint32_t wi = intervals + splits;
    std::uint32_t m = splits;
    RkTessSamplePoint* const s = samples.data;
    double* const len = work.lengths.data;
    std::uint32_t* const st = work.states.data;
    UVFloatPair* const pu = partners != nullptr ? partners->data + base : nullptr;
    s[ws] = s[oldSamples - 1];
    if (pu != nullptr) {
        pu[ws] = pu[oldSamples - 1];
    }
    for (std::uint32_t i = intervals; i-- > 0;) {
        if (st[i] == kSplit) {
            const double half = len[i] * 0.5;
            len[--wi] = half;
            st[wi] = kToTest;
            len[--wi] = half;
            st[wi] = kToTest;
            --m;
            --ws;
            s[ws] = work.midpoints.data[m];
            if (pu != nullptr) {
                pu[ws] = work.midpointPartners.data[m];
            }
        } else {
            const double keep = len[i];
            const std::uint32_t state = st[i];
            len[--wi] = keep;
            st[wi] = state;
        }
        --ws;
        s[ws] = s[i];
        if (pu != nullptr) {
            pu[ws] = pu[i];
        }
    }
    samples.size = oldSamples + splits;
    work.lengths.size = intervals + splits;
    work.states.size = intervals + splits;
    if (partners != nullptr) {
        partners->size = base + oldSamples + splits;
    }
}

// The knots of direction (1 u, 0 v) of a B-spline surface, or of a B-spline
// curve in the caller's parameter, ascending. False when there are none.
void CurveKnots(const RkgBSplineCurve& curve, Work& work) {
    curve.GetMultiplicities(work.knots, work.multiplicities);
    const RkgParam1d& map = curve.GetParametrization();
    if (!map.HasParameterMapping()) {
        return;
    }
    const std::uint32_t n = work.knots.size;
    for (std::uint32_t i = 0; i < n; ++i) {
        work.knots.data[i] = map.UnmapParameter(work.knots.data[i]);
    }
    if (map.GetCoefficient() < 0.0) {
        for (std::uint32_t i = 0, j = n == 0 ? 0 : n - 1; i < j; ++i, --j) {
            std::swap(work.knots.data[i], work.knots.data[j]);
            std::swap(work.multiplicities.data[i], work.multiplicities.data[j]);
        }
    }
}

// Places samples at the interior knots of multiplicity >= degree that lie
// strictly between t0 and t1, scanning from t0's side and stopping at the
// first knot outside. evaluate(t, sample, partner) fills one sample.
template <class Evaluate>
void PlaceKnotSeeds(RkgArray<RkTessSamplePoint>& samples, Work& work, std::uint32_t degree, double t0, double t1,
                    bool& failed, RkgArray<UVFloatPair>* partners, std::uint32_t base, Evaluate&& evaluate) {
    const std::uint32_t n = work.knots.size;
    if (n <= 2) {
        return;
    }
    const double lo = t0 < t1 ? t0 : t1;
    const double hi = t0 < t1 ? t1 : t0;
    const bool up = t1 > t0;
    std::uint32_t placed = 0;
    double previous = t0;
    for (std::uint32_t step = 1; step + 1 < n; ++step) {
        const std::uint32_t index = up ? step : n - 1 - step;
        const double k = work.knots.data[index];
        if (!(k > lo && k < hi)) {
            break;
        }
        if (work.multiplicities.data[index] < degree) {
            continue;
        }
        RkTessSamplePoint sample;
        UVFloatPair partner;
        if (evaluate(k, sample, partner) != 0) {
            failed = true;
            continue;
        }
        ++placed;
        samples.InsertAt(placed, sample);
        if (partners != nullptr) {
            partners->InsertAt(base + placed, partner);
        }
        work.lengths.InsertAt(placed - 1, k - previous);
        work.states.InsertAt(placed - 1, kToTest);
        work.lengths.data[placed] -= k - previous;
        previous = k;
    }
}

constexpr int kUnpredicted = -1;
constexpr int kPredictedPass = 0;
constexpr int kPredictedFail = 1;

// The refinement passes. retry(retries, pass) answers whether to halve
// every interval after a pass that split nothing; it evaluates the probe
// itself (status through probeStatus).
// predict(length) answers an interval's test of state kToTest without
// evaluating its midpoint when it can: kPredictedPass, kPredictedFail, or
// kUnpredicted for the evaluated test.
template <class Evaluate, class Retry, class Predict>
std::int32_t Refine(RkgArray<RkTessSamplePoint>& samples, Work& work, double h, double angle,
                    RkgArray<UVFloatPair>* partners, std::uint32_t base, Evaluate&& evaluate, Retry&& retry,
                    Predict&& predict) {
    bool again = true;
    std::uint32_t retries = 0;
    while (again && work.lengths.size < kMaxIntervals) {
        const std::uint32_t n = work.lengths.size;
        work.midpoints.size = 0;
        work.midpointPartners.size = 0;
        std::uint32_t splits = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t& state = work.states.data[i];
            if (state == kAccepted) {
                continue;
            }
            const int predicted = state == kToTest ? predict(work.lengths.data[i]) : kUnpredicted;
            if (predicted == kPredictedPass) {
                state = kAccepted;
                continue;
            }
            const double t = samples.data[i].parameter + 0.5 * work.lengths.data[i];
            RkTessSamplePoint mid;
            UVFloatPair partner;
            if (evaluate(t, mid, partner) != 0) {
                return -1;
            }
            if (state == kToTest && predicted == kUnpredicted &&
                TestSampleInterval(i, samples, mid.point, h, angle, nullptr) == 0) {
                state = kAccepted;
                continue;
            }
            GrowTo(work.midpoints, work.midpoints.size + 1);
            work.midpoints.data[work.midpoints.size++] = mid;
            if (partners != nullptr) {
                work.midpointPartners.Append(partner);
            }
            state = kSplit;
            ++splits;
        }
        if (splits > 0) {
            MergeMidpoints(samples, work, partners, base);
        }
        if (IsPolylineCollapsed(samples, kCoincidence)) {
            break;
        }
        again = splits > 0;
        if (!again) {
            std::int32_t probeStatus = 0;
            const bool halve = retry(retries, probeStatus);
            if (probeStatus != 0) {
                return probeStatus;
            }
            if (halve) {
                ++retries;
                for (std::uint32_t i = 0; i < work.states.size; ++i) {
                    work.states.data[i] = kSplit;
                }
                again = true;
            }
        }
    }
    return 0;
}

// The equal steps of the arc the evaluator draws over [t0, t1] from its
// point at t0, read off its points at 1/6, 1/3 and 2/3 (EqualArcSteps); 0
// when they make no such arc or a probe fails.
template <class Evaluate>
std::uint32_t ProbedArcSteps(const Evaluate& evaluate, const Point3& start, double t0, double t1, double h,
                             double angleDegrees, std::uint32_t cap) {
    Point3 at[4] = {start};
    for (int k = 1; k < 4; ++k) {
        RkTessSamplePoint probe;
        UVFloatPair pair;
        if (evaluate(t0 + (t1 - t0) * (k == 1 ? 1.0 / 6.0 : (k - 1) / 3.0), probe, pair) != 0) {
            return 0;
        }
        at[k] = probe.point;
    }
    return palvex::detail::EqualArcSteps(at, h, angleDegrees / kRadiansToDegrees, cap);
}

}  // namespace

// --- Acceptance tests -------------------------------------------------------

double AngleBetweenUnitVectors(const Point3& a, const Point3& b) {
    double d = Vector3Dot(a, b);
    if (d > 1.0 - 1e-12) {
        d = 1.0;
    } else if (d < -1.0 + 1e-12) {
        d = -1.0;
    }
    return std::acos(d);
}

bool IsTurnWithinAngle(const Point3& p0, const Point3& p1, const Point3& p2, double maxAngle) {
    const double g = Granularity();
    const Point3 a = Vector3Difference(p1, p0);
    const double la = Length(a);
    if (la <= g) {
        return true;
    }
    const Point3 b = Vector3Difference(p2, p1);
    const double lb = Length(b);
    if (lb <= g) {
        return true;
    }
    if (Vector3Dot(a, b) < 0.0) {
        return false;
    }
    const double turn = AngleBetweenUnitVectors(Vector3Divide(b, lb), Vector3Divide(a, la)) * kRadiansToDegrees;
    return !(turn > maxAngle);
}

bool IsWithinChordHeight(const Point3& p0, const Point3& candidate, const Point3& p2, double h) {
    const double g = Granularity();
    const Point3 m = Vector3Scale(Vector3Add(p0, p2), 0.5);
    const Point3 c = Vector3Difference(candidate, m);
    const double lc = Length(c);
    if (lc < g || lc == 0.0) {
        return true;
    }
    const Point3 e = Vector3Difference(p0, m);
    const double le = Length(e);
    if (le < g) {
        return true;
    }
    // A chord of zero length has no direction: the candidate's distance is
    // its distance from the chord's point (0/0 would pass anything).
    if (le == 0.0) {
        return !(lc > h);
    }
    const double distance = lc * std::sin(AngleBetweenUnitVectors(Vector3Divide(e, le), Vector3Divide(c, lc)));
    return !(distance > h);
}

std::int32_t TestSampleInterval(std::uint32_t i, const RkgArray<RkTessSamplePoint>& samples, const Point3& candidate,
                                double chordHeight, double angle, const std::uint32_t* next) {
    const std::uint32_t j = next != nullptr ? *next : i + 1;
    const Point3& p0 = samples[static_cast<std::int32_t>(i)].point;
    const Point3& p2 = samples[static_cast<std::int32_t>(j)].point;
    if (!IsTurnWithinAngle(p0, candidate, p2, angle * 0.5)) {
        return 1;
    }
    if (!IsWithinChordHeight(p0, candidate, p2, chordHeight)) {
        return 2;
    }
    return 0;
}

bool IsPolylineCollapsed(const RkgArray<RkTessSamplePoint>& samples, double tolerance) {
    if (samples.size == 0) {
        return false;
    }
    if (!(Point3Distance(samples.data[0].point, samples.data[samples.size - 1].point) < tolerance)) {
        return false;
    }
    for (std::uint32_t i = 0; i + 1 < samples.size; ++i) {
        if (!(Point3Distance(samples.data[i].point, samples.data[i + 1].point) < tolerance)) {
            return false;
        }
    }
    return true;
}

// --- UV segments ------------------------------------------------------------

std::int32_t EvaluateSurfaceAtUV(const RkgSurface& surface, const Box2& domain, const UVFloatPair& uv,
                                 Point3& point) {
    Point3 out;
    const std::int32_t status = surface.Evaluate(BoundedUV(domain, uv), 0, nullptr, 1, &out);
    if (status == 0) {
        point = out;
    }
    return status;
}

std::int32_t SampleUVSegment(const RkgSurface& surface, const Box2* uvDomain, const UVFloatPair& uvStart,
                             const UVFloatPair& uvEnd, const RkGraphicParameters& parameters,
                             RkgArray<RkTessSamplePoint>& samples) {
    const double h = parameters.ChordHeight;
    const double angle = parameters.Angle;
    samples.size = 0;
    Work work(palvex::detail::SamplerScratch());
    const Box2 domain = uvDomain != nullptr ? *uvDomain : surface.GetDomain();
    RkgSurfaceEvaluator evaluator(surface);

    const float du = std::fabs(uvEnd.u - uvStart.u);
    const float dv = std::fabs(uvEnd.v - uvStart.v);
    const bool alongU = !(dv > du);
    const std::uint8_t direction = alongU ? 1 : 0;
    const double t0 = alongU ? uvStart.u : uvStart.v;
    const double t1 = alongU ? uvEnd.u : uvEnd.v;

    auto evaluateAt = [&](const UVFloatPair& uv, Point3& p) {
        Point3 out;
        const std::int32_t status = evaluator.Evaluate(BoundedUV(domain, uv), 0, 1, &out);
        if (status == 0) {
            p = out;
        }
        return status;
    };
    auto evaluate = [&](double t, RkTessSamplePoint& sample, UVFloatPair&) {
        UVFloatPair uv = uvStart;
        (alongU ? uv.u : uv.v) = static_cast<float>(t);
        Point3 p;
        const std::int32_t status = evaluateAt(uv, p);
        if (status == 0) {
            sample.Set(t, uv, p, RkTessSamplePoint::kNoPoolIndex);
        }
        return status;
    };

    RkTessSamplePoint end;
    {
        Point3 p;
        std::int32_t status = evaluateAt(uvStart, p);
        if (status != 0) {
            return status;
        }
        end.Set(t0, uvStart, p, RkTessSamplePoint::kNoPoolIndex);
        samples.Append(end);
        status = evaluateAt(uvEnd, p);
        if (status != 0) {
            return status;
        }
        end.Set(t1, uvEnd, p, RkTessSamplePoint::kNoPoolIndex);
        samples.Append(end);
    }
    if (du < 1e-12f && dv < 1e-12f) {
        return 0;
    }
    work.lengths.Append(t1 - t0);
    work.states.Append(kToTest);

    bool failed = false;
    const bool isBSpline = surface.IsOfType(RkgTypeBSplineSurface);
    if (isBSpline) {
        const auto& bspline = static_cast<const RkgBSplineSurface&>(surface);
        bspline.GetKnots(direction, work.knots, work.multiplicities);
        PlaceKnotSeeds(samples, work, bspline.GetDegree(direction), t0, t1, failed, nullptr, 0, evaluate);
    }

    const bool flatBSpline = isBSpline && static_cast<const RkgBSplineSurface&>(surface).GetDegree(1) < 2 &&
                             static_cast<const RkgBSplineSurface&>(surface).GetDegree(0) < 2;
    if (work.lengths.size == 1 && !flatBSpline && !surface.IsOfType(RkgTypePlane)) {
        std::uint32_t count = 2;
        if (surface.IsClosed(direction)) {
            bool whole = uvDomain == nullptr;
            if (!whole) {
                const Box2 own = surface.GetDomain();
                const double a = alongU ? uvDomain->min.x - own.min.x : uvDomain->min.y - own.min.y;
                const double b = alongU ? uvDomain->max.x - own.max.x : uvDomain->max.y - own.max.y;
                whole = std::fabs(a) <= 1e-12 && std::fabs(b) <= 1e-12;
            }
            count = whole ? 4 : 2;
        }
        // A cylinder's walk around its axis is a circle: seeded at the equal
        // steps its bounds need, each then only tested.
        bool tested = true;
        if (surface.IsOfType(RkgTypeCylinder)) {
            const std::uint32_t steps =
                ProbedArcSteps(evaluate, samples.data[0].point, t0, t1, h, angle, kMaxIntervals - 1);
            if (steps != 0) {
                count = steps;
                tested = false;
            }
        }
        const double step = (t1 - t0) / count;
        std::uint32_t placed = 0;
        for (std::uint32_t k = 1; k < count; ++k) {
            RkTessSamplePoint seed;
            UVFloatPair unused;
            if (evaluate(t0 + k * step, seed, unused) != 0) {
                failed = true;
                continue;
            }
            ++placed;
            samples.InsertAt(placed, seed);
            const std::uint32_t last = work.lengths.size - 1;
            work.lengths.data[last] = seed.parameter - samples.data[placed - 1].parameter;
            work.lengths.Append(samples.data[placed + 1].parameter - seed.parameter);
            work.states.Append(kToTest);
        }
        for (std::uint32_t s = 1; s <= placed && tested; ++s) {
            const std::uint32_t next = s + 1;
            const std::int32_t r = TestSampleInterval(s - 1, samples, samples.data[s].point, h, angle, &next);
            const std::uint32_t state = r == 0 ? kToTest : kSplit;
            if (work.states.data[s - 1] != kSplit) {
                work.states.data[s - 1] = state;
            }
            if (work.states.data[s] != kSplit) {
                work.states.data[s] = state;
            }
        }
    }

    auto retry = [&](std::uint32_t retries, std::int32_t& status) {
        if (failed || retries >= 2 || samples.size >= 7) {
            return false;
        }
        RkTessSamplePoint probe;
        UVFloatPair unused;
        status = evaluate(samples.data[0].parameter + work.lengths.data[0] / 50.0, probe, unused);
        if (status != 0) {
            return false;
        }
        return !IsTurnWithinAngle(samples.data[0].point, probe.point, samples.data[1].point, angle);
    };
    return Refine(samples, work, h, angle, nullptr, 0, evaluate, retry, [](double) { return kUnpredicted; });
}

// --- Curves -----------------------------------------------------------------

std::int32_t WrapUVInDomain(double& u, double& v, double umin, double umax, double vmin, double vmax,
                            std::uint8_t uPeriodic, std::uint8_t vPeriodic) {
    if (umin == umax || vmin == vmax || !std::isfinite(u) || !std::isfinite(v)) {
        return -1;
    }
    // Whole periods at once, as many as adding (subtracting) one period at a
    // time would take; the clamp only catches rounding of huge values.
    auto wrap = [](double x, double lo, double hi, bool periodic) {
        const double period = hi - lo;
        if (x < lo) {
            x = periodic ? x + std::ceil((lo - x) / period) * period : lo;
        }
        if (x > hi) {
            x = periodic ? x - std::ceil((x - hi) / period) * period : hi;
        }
        return x < lo ? lo : (x > hi ? hi : x);
    };
    u = wrap(u, umin, umax, uPeriodic != 0);
    v = wrap(v, vmin, vmax, vPeriodic != 0);
    return 0;
}

namespace {

UVFloatPair ToFloats(const Point2& uv) { return UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)}; }

}  // namespace

namespace {

// The evaluators of one sampler call; either may be null (the curve or the
// surface then evaluates itself).
struct CurveEvaluators {
    RkgBSplineCurveEvaluator* curve = nullptr;
    RkgSurfaceEvaluator* surface = nullptr;
};

std::int32_t EvaluateCurveAt(const RkgCurve& curve, const CurveEvaluators& with, double t, Point3& out) {
    if (with.curve != nullptr) {
        return with.curve->Evaluate(t, 0, 0, &out);
    }
    const double tolerance = kCurveTolerance;
    return curve.Evaluate(t, 0, &tolerance, 0, &out);
}

std::int32_t EvaluateSurfaceAt(const RkgSurface& surface, const CurveEvaluators& with, const Point2& uv, Point3& out) {
    return with.surface != nullptr ? with.surface->Evaluate(uv, 0, 1, &out) : surface.Evaluate(uv, 0, nullptr, 1, &out);
}

// The UVs a blend's side reports: its own (curve parameter, side index) and
// the blend's spine's on the side's surface *side mod 2. A side whose
// intersection order is nonzero numbers the spine's surfaces the other way
// round, as the side classification does, so its surface 0 is the spine's 1.
void BoundaryCurveUVs(const RkgBoundaryCurve& boundary, double t, const std::uint8_t* side, UVFloatPair& uv,
                      UVFloatPair* partnerUV) {
    const RkgBlendSurface* const blend = boundary.GetBlendSurface();
    const RkgCurve* const centre = blend != nullptr ? blend->GetCentreCurve() : nullptr;
    if (centre == nullptr || centre->GetType() != RkgTypeSpineCurve) {
        return;
    }
    const auto& spine = static_cast<const RkgSpineCurve&>(*centre);
    const std::uint8_t s = side != nullptr ? *side : 0;
    const std::uint32_t spineSide = (s % 2u) ^ (boundary.intersectionOrder != 0 ? 1u : 0u);
    const Point2 a(boundary.MapParameter(t), boundary.GetBoundIndex() != 0 ? 1.0 : 0.0);
    // The spine's pair stands as it is reported (see below).
    const Point2 b = spine.GetLastUV(spineSide);
    uv = ToFloats(s < 2 ? a : b);
    *partnerUV = ToFloats(s < 2 ? b : a);
}

std::int32_t EvaluateSampleWith(const CurveEvaluators& with, const RkgSurface* surface, const RkgCurve& curve,
                                const Box2* uvDomain, std::uint8_t wrap, std::uint8_t uPeriodic,
                                std::uint8_t vPeriodic, double t, UVFloatPair& uv, Point3& point,
                                UVFloatPair* partnerUV, const std::uint8_t* side) {
    Point3 p;
    if (EvaluateCurveAt(curve, with, t, p) != 0) {
        return -1;
    }
    if (uvDomain != nullptr) {
        if (surface == nullptr) {
            return -1;
        }
        double u = p.x;
        double v = p.y;
        if (wrap != 0) {
            const std::int32_t status = WrapUVInDomain(u, v, uvDomain->min.x, uvDomain->max.x, uvDomain->min.y,
                                                       uvDomain->max.y, uPeriodic, vPeriodic);
            if (status != 0) {
                return status;
            }
        }
        const UVFloatPair narrowed{static_cast<float>(u), static_cast<float>(v)};
        Point3 onSurface;
        if (EvaluateSurfaceAt(*surface, with, BoundedUV(*uvDomain, narrowed), onSurface) != 0) {
            return -1;
        }
        point = onSurface;
        uv = narrowed;
        return 0;
    }
    point = p;
    if (partnerUV == nullptr) {
        return 0;
    }
    const std::uint32_t kind = curve.GetType();
    if (kind == RkgTypeSpineCurve) {
        const auto& spine = static_cast<const RkgSpineCurve&>(curve);
        // The spine carries its points onto both surfaces by projection in
        // their caller parameters, so each pair already is the one a face on
        // that surface reads, whatever the kind. A blend's pair taken into its
        // implicit form, or a parameter-mapped surface's into its basis's
        // (ConvertUV, MapParameters), would leave it off the surface wherever
        // the parametrisation is not the identity: a reversed v, a rescaled
        // domain, a mapped u.
        const Point2 a = spine.GetLastUV(0);
        const Point2 b = spine.GetLastUV(1);
        const bool first = side == nullptr || *side == 0;
        uv = ToFloats(first ? a : b);
        *partnerUV = ToFloats(first ? b : a);
    } else if (kind == RkgTypeBoundaryCurve) {
        BoundaryCurveUVs(static_cast<const RkgBoundaryCurve&>(curve), t, side, uv, partnerUV);
    }
    return 0;
}

// The tests of a sampler call on a circle of exactly that class, predicted
// from its world radius, so that the refinement evaluates no midpoint it
// then leaves out. A prediction is made only where the evaluated test cannot
// answer otherwise: a value within a band around its bound (wide against the
// rounding of points of the curve's size) stays unpredicted and is evaluated
// as before, so the samples are the same, bit for bit.
class CirclePredictor {
public:
    CirclePredictor(bool enabled, const RkgCurve& curve, double t0, double t1, double chordHeight, double angle) {
        if (!enabled || !palvex::detail::SamplerPredictsCircles() || &typeid(curve) != &typeid(RkgCircle)) {
            return;
        }
        // Beyond its interval the curve's points are clamped, off the circle.
        const Interval own = curve.GetInterval();
        if (!(std::fmin(t0, t1) >= own.min && std::fmax(t0, t1) <= own.max)) {
            return;
        }
        const auto& circle = static_cast<const RkgCircle&>(curve);
        Point3 x(circle.GetRadiusX(), 0.0, 0.0);
        Point3 y(0.0, circle.GetRadiusY(), 0.0);
        Point3 origin;
        if (const RkgTransformation* const map = curve.GetTransformationData()) {
            if (map->IsHomogeneous()) {
                return;
            }
            const double* m = map->GetLinearPart();
            x = Vector3Scale(Point3(m[0], m[3], m[6]), circle.GetRadiusX());
            y = Vector3Scale(Point3(m[1], m[4], m[7]), circle.GetRadiusY());
            origin = map->GetTranslation();
        }
        // A 2D curve drops z: its world shape is the frame's in the plane.
        if (curve.GetDimension() != 3) {
            x.z = 0.0;
            y.z = 0.0;
        }
        const double rx = Length(x);
        const double ry = Length(y);
        const double a = std::fabs(curve.GetParametrization().GetCoefficient());
        const double halfAngle = 0.5 * angle / kRadiansToDegrees;
        // A circle in the world only (no shear, one radius), and bounds far
        // from the clamps of the evaluated tests.
        if (!(rx > 0.0) || !std::isfinite(rx) || std::fabs(rx - ry) > 1e-12 * rx ||
            std::fabs(Vector3Dot(x, y)) > 1e-12 * rx * ry || !(a > 0.0) || !std::isfinite(a) ||
            !(chordHeight > 0.0) || !std::isfinite(chordHeight) || !(halfAngle >= 1e-4) || !(angle < 170.0)) {
            return;
        }
        radius = rx;
        coefficient = a;
        size = rx + Length(origin);
        h = chordHeight;
        half = halfAngle;
        full = 2.0 * halfAngle;
        g = Granularity();
        active = std::isfinite(size) && rx > 1e-6 * size && g >= 0.0;
    }

    // The test of an interval of the given length at its midpoint, as
    // Refine asks it; the last answer is kept (a pass halves alike).
    int Halves(double length) {
        if (!active) {
            return kUnpredicted;
        }
        if (length != lastLength) {
            const double psi = 0.5 * coefficient * std::fabs(length);
            lastLength = length;
            lastAnswer = TestHalves(psi);
        }
        return lastAnswer;
    }

    // Whether the retry's probe at a fiftieth of the first interval passes
    // the full angle; kUnpredicted when that cannot be told.
    int Probe(double firstLength) const {
        if (!active) {
            return kUnpredicted;
        }
        const double span = coefficient * std::fabs(firstLength);
        const double before = span / 50.0;
        const double after = span - before;
        return Turn(Chord(before), Chord(after), 0.5 * (before + after), full);
    }

private:
    double Chord(double psi) const { return 2.0 * radius * std::fabs(std::sin(0.5 * psi)); }

    // Where a value lies against a bound: -1 below, 1 above, 0 within the band.
    static int Side(double value, double bound, double band) {
        return value < bound - band ? -1 : (value > bound + band ? 1 : 0);
    }

    // IsTurnWithinAngle at a point of the arc between legs la and lb, the
    // polyline turning by turn there.
    int Turn(double la, double lb, double turn, double maxAngle) const {
        const double lengthBand = 1e-6 * g + 1e-9 * size;
        for (const double leg : {la, lb}) {
            const int side = Side(leg, g, lengthBand);
            if (side == 0) {
                return kUnpredicted;
            }
            if (side < 0) {
                return kPredictedPass;
            }
        }
        // Past half a turn the legs' directions alias the arcs.
        if (!(turn <= 3.14 && maxAngle < 3.14)) {
            return kUnpredicted;
        }
        const double quarter = 1.5707963267948966;
        if (turn > quarter - 1e-4) {
            // A turn back fails, and so does any turn this large.
            return turn > quarter + 1e-4 || maxAngle < quarter - 1e-3 ? kPredictedFail : kUnpredicted;
        }
        const double band = 1e-7 + 1e-6 * maxAngle + 1e-9 * size / std::fmin(la, lb);
        const int side = Side(turn, maxAngle, band);
        return side < 0 ? kPredictedPass : (side > 0 ? kPredictedFail : kUnpredicted);
    }

    // TestSampleInterval at the midpoint of an arc of 2 psi: 0 when both
    // tests pass, else a failure.
    int TestHalves(double psi) const {
        const double s = std::sin(0.5 * psi);
        const double c = std::cos(0.5 * psi);
        const double leg = 2.0 * radius * std::fabs(s);
        const int turn = Turn(leg, leg, psi, half);
        if (turn != kPredictedPass) {
            return turn;
        }
        // The midpoint from the chord's middle lies across the chord, at
        // r (1 - cos psi); the half chord is r sin psi.
        const double across = 2.0 * radius * s * s;
        const double le = std::fabs(2.0 * radius * s * c);
        const double lengthBand = 1e-6 * g + 1e-9 * size;
        if (across < lengthBand || le < lengthBand) {
            return kUnpredicted;
        }
        for (const double l : {across, le}) {
            const int side = Side(l, g, lengthBand);
            if (side == 0) {
                return kUnpredicted;
            }
            if (side < 0) {
                return kPredictedPass;
            }
        }
        const int side = Side(across, h, 1e-6 * h + 1e-9 * size * (1.0 + across / le));
        return side < 0 ? kPredictedPass : (side > 0 ? kPredictedFail : kUnpredicted);
    }

    bool active = false;
    double radius = 0.0;
    double coefficient = 0.0;
    double size = 0.0;
    double h = 0.0;
    double half = 0.0;
    double full = 0.0;
    double g = 0.0;
    double lastLength = std::numeric_limits<double>::quiet_NaN();
    int lastAnswer = kUnpredicted;
};

}  // namespace

namespace palvex::detail {
bool& SamplerPredictsCircles() {
    static bool predicts = true;
    return predicts;
}

std::uint32_t EqualArcSteps(const Point3 (&at)[4], double sag, double turn, std::uint32_t cap) {
    constexpr double kPi = 3.141592653589793;
    // Relative agreement asked of the points: wide against f32 parameters.
    constexpr double kAgreement = 1e-5;
    if (!(sag > 0.0) || !(turn > 0.0) || !std::isfinite(sag) || !std::isfinite(turn)) {
        return 0;
    }
    // The circle through the start, the third and the two thirds.
    const Point3 a = Vector3Difference(at[2], at[0]);
    const Point3 b = Vector3Difference(at[3], at[0]);
    const Point3 n = Vector3Cross(a, b);
    const double aa = Vector3Dot(a, a);
    const double bb = Vector3Dot(b, b);
    const double nn = Vector3Dot(n, n);
    if (!(nn > 1e-18 * aa * bb) || !std::isfinite(nn)) {
        return 0;
    }
    const Point3 towards = Vector3Cross(Vector3Difference(Vector3Scale(b, aa), Vector3Scale(a, bb)), n);
    const Point3 centre = Vector3Add(at[0], Vector3Scale(towards, 0.5 / nn));
    const double r = Length(Vector3Difference(at[0], centre));
    // A sixth of the arc turns by theta: chords of 2 theta from the start to
    // the third and on to the two thirds, of theta to the sixth and on.
    const double third = Length(a);
    const double onward = Length(Vector3Difference(at[3], at[2]));
    const double sixth = Length(Vector3Difference(at[1], at[0]));
    const double sixthOn = Length(Vector3Difference(at[2], at[1]));
    if (!(r > 0.0) || !std::isfinite(r) || !(third <= 2.0 * r)) {
        return 0;
    }
    const double theta = std::asin(std::fmin(1.0, third / (2.0 * r)));
    const double expected = 2.0 * r * std::sin(0.5 * theta);
    const double band = kAgreement * r;
    if (std::fabs(onward - third) > band || std::fabs(sixth - expected) > band ||
        std::fabs(sixthOn - expected) > band || std::fabs(Length(Vector3Difference(at[1], centre)) - r) > band ||
        !(theta <= kPi / 3.0 + kAgreement)) {
        return 0;
    }
    const double span = 6.0 * std::fmin(theta, kPi / 3.0);
    const double size = r + Length(centre);
    const double kept = 0.99 * sag - 2e-7 * size;
    if (!(kept > 0.0)) {
        return 0;
    }
    const double bySag = kept >= 2.0 * r ? kPi : 2.0 * std::acos(1.0 - kept / r);
    const double step = std::fmin(bySag, 0.999 * turn);
    const double steps = std::ceil(span / step);
    if (!(steps <= static_cast<double>(cap))) {
        return 0;
    }
    // An arc past half a turn closes no polygon in two steps.
    const auto count = static_cast<std::uint32_t>(std::fmax(steps, span > kPi ? 3.0 : 1.0));
    return count <= cap ? count : 0;
}
}  // namespace palvex::detail

std::int32_t EvaluateCurveSample(const RkgSurface* surface, const RkgCurve& curve, const Box2* uvDomain,
                                 std::uint8_t wrap, std::uint8_t uPeriodic, std::uint8_t vPeriodic, double t,
                                 UVFloatPair& uv, Point3& point, UVFloatPair* partnerUV, const std::uint8_t* side) {
    return EvaluateSampleWith(CurveEvaluators(), surface, curve, uvDomain, wrap, uPeriodic, vPeriodic, t, uv, point,
                              partnerUV, side);
}

namespace {

// SampleCurve; with equalArcs, a circle is seeded at the equal steps its
// bounds need (EqualArcSteps) in place of the uniform seeds, each step then
// only tested: an edge's samples are the faces' shared points, and halving
// from four pieces would give it up to twice the steps it needs.
std::int32_t SampleCurveSeeded(const RkgSurface* surface, const Box2* uvDomain, std::uint8_t uPeriodic,
                               std::uint8_t vPeriodic, const RkgCurve& curve, double t0, double t1,
                               std::uint8_t wrap, const RkGraphicParameters& parameters,
                               RkgArray<RkTessSamplePoint>& samples, RkgArray<UVFloatPair>* partnerUVs,
                               const std::uint8_t* side, bool equalArcs) {
    const double h = parameters.ChordHeight;
    const double angle = parameters.Angle;
    samples.size = 0;
    Work work(palvex::detail::SamplerScratch());
    const bool onSurface = surface != nullptr;
    const Box2* domain = onSurface ? uvDomain : nullptr;
    const bool wraps = onSurface && wrap != 0 && (uPeriodic != 0 || vPeriodic != 0);
    const std::uint8_t uFlag = onSurface && wrap != 0 ? uPeriodic : 0;
    const std::uint8_t vFlag = onSurface && wrap != 0 ? vPeriodic : 0;
    RkgArray<UVFloatPair>* const partners = onSurface ? nullptr : partnerUVs;
    const std::uint32_t base = partners != nullptr ? partners->size : 0;
    UVFloatPair partner{0.0f, 0.0f};
    // One evaluator per call: B-spline curves keep their current span, the
    // surface its settled closed form.
    const bool bsplineCurve = curve.IsOfType(RkgTypeBSplineCurve);
    RkgBSplineCurveEvaluator curveEvaluator(curve);
    std::optional<RkgSurfaceEvaluator> surfaceEvaluator;
    CurveEvaluators with;
    with.curve = bsplineCurve ? &curveEvaluator : nullptr;
    if (onSurface) {
        surfaceEvaluator.emplace(*surface);
        with.surface = &*surfaceEvaluator;
    }

    // One sample at t; partnerOut gets the partner UV when partners are kept.
    const bool pointsOnly = !onSurface && partners == nullptr;
    auto evaluate = [&](double t, RkTessSamplePoint& sample, UVFloatPair& partnerOut) {
        UVFloatPair uv{0.0f, 0.0f};
        Point3 p;
        // A 3D curve without partners: its point is the whole sample.
        if (pointsOnly) {
            if (EvaluateCurveAt(curve, with, t, p) != 0) {
                return -1;
            }
            sample.SetWithoutUV(t, p, RkTessSamplePoint::kNoPoolIndex);
            partnerOut = partner;
            return 0;
        }
        const std::int32_t status = EvaluateSampleWith(with, surface, curve, domain, wraps ? 1 : 0, uFlag, vFlag, t, uv,
                                                       p, partners != nullptr ? &partner : nullptr, side);
        if (status != 0) {
            return status;
        }
        if (onSurface || partners != nullptr) {
            sample.Set(t, uv, p, RkTessSamplePoint::kNoPoolIndex);
        } else {
            sample.SetWithoutUV(t, p, RkTessSamplePoint::kNoPoolIndex);
        }
        partnerOut = partner;
        return 0;
    };

    for (const double t : {t0, t1}) {
        RkTessSamplePoint sample;
        UVFloatPair pair;
        const std::int32_t status = evaluate(t, sample, pair);
        if (status != 0) {
            return status;
        }
        samples.Append(sample);
        if (partners != nullptr) {
            partners->Append(pair);
        }
    }
    work.lengths.Append(t1 - t0);
    work.states.Append(kToTest);

    bool failed = false;
    const std::uint32_t kind = curve.GetType();
    const bool isBSpline = curve.IsOfType(RkgTypeBSplineCurve);
    std::uint32_t curveDegree = 0;
    if (isBSpline) {
        const auto& bspline = static_cast<const RkgBSplineCurve&>(curve);
        curveDegree = bspline.GetDegree();
        CurveKnots(bspline, work);
        PlaceKnotSeeds(samples, work, curveDegree, t0, t1, failed, partners, base, evaluate);
    }

    if (work.lengths.size == 1) {
        const bool lowBSpline = kind == RkgTypeBSplineCurve && curveDegree < 2;
        bool seeds = true;
        if (!onSurface) {
            if (kind == RkgTypeLine) {
                return 0;
            }
            seeds = !lowBSpline;
        } else if (surface->IsOfType(RkgTypeBSplineSurface)) {
            const auto& net = static_cast<const RkgBSplineSurface&>(*surface);
            seeds = !(net.GetDegree(1) < 2 && net.GetDegree(0) < 2 && lowBSpline);
        } else if (surface->IsOfType(RkgTypePlane)) {
            seeds = !lowBSpline;
        }
        std::uint32_t count = curve.IsClosed(nullptr) ? 4 : 2;
        bool tested = true;
        if (seeds && equalArcs && curve.IsOfType(RkgTypeCircle)) {
            const std::uint32_t steps =
                ProbedArcSteps(evaluate, samples.data[0].point, t0, t1, h, angle, kMaxIntervals - 1);
            if (steps != 0) {
                count = steps;
                tested = false;
            }
        }
        if (seeds) {
            const double step = (t1 - t0) / count;
            std::uint32_t placed = 0;
            for (std::uint32_t k = 1; k < count; ++k) {
                RkTessSamplePoint seed;
                UVFloatPair pair;
                if (evaluate(t0 + k * step, seed, pair) != 0) {
                    failed = true;
                    continue;
                }
                if (Point3SquaredDistance(seed.point, samples.data[0].point) < 1e-12 &&
                    Point3SquaredDistance(samples.data[1].point, samples.data[0].point) < 1e-12) {
                    return 0;
                }
                const std::int32_t r =
                    tested ? TestSampleInterval(placed, samples, seed.point, h, angle, nullptr) : 0;
                ++placed;
                samples.InsertAt(placed, seed);
                if (partners != nullptr) {
                    partners->InsertAt(base + placed, pair);
                }
                const std::uint32_t last = work.lengths.size - 1;
                work.lengths.data[last] = seed.parameter - samples.data[placed - 1].parameter;
                work.states.data[last] = r == 0 ? kToTest : kSplit;
                work.lengths.Append(samples.data[placed + 1].parameter - seed.parameter);
                work.states.Append(kToTest);
            }
        }
    }

    // UV curves sample the surface's points, not the curve's.
    CirclePredictor circle(!onSurface, curve, t0, t1, h, angle);
    auto retry = [&](std::uint32_t retries, std::int32_t& status) {
        if (failed && retries >= 2) {
            return false;
        }
        const int predicted = circle.Probe(work.lengths.data[0]);
        if (predicted != kUnpredicted) {
            return predicted != kPredictedPass;
        }
        // The probe leaves the partner pair alone.
        UVFloatPair uv{0.0f, 0.0f};
        Point3 probe;
        status = EvaluateSampleWith(with, surface, curve, domain, wraps ? 1 : 0, uFlag, vFlag,
                                    samples.data[0].parameter + work.lengths.data[0] / 50.0, uv, probe, nullptr, side);
        if (status != 0) {
            return false;
        }
        return !IsTurnWithinAngle(samples.data[0].point, probe, samples.data[1].point, angle);
    };
    return Refine(samples, work, h, angle, partners, base, evaluate, retry,
                  [&](double length) { return circle.Halves(length); });
}

}  // namespace

std::int32_t SampleCurve(const RkgSurface* surface, const Box2* uvDomain, std::uint8_t uPeriodic,
                         std::uint8_t vPeriodic, const RkgCurve& curve, double t0, double t1, std::uint8_t wrap,
                         const RkGraphicParameters& parameters, RkgArray<RkTessSamplePoint>& samples,
                         RkgArray<UVFloatPair>* partnerUVs, const std::uint8_t* side) {
    return SampleCurveSeeded(surface, uvDomain, uPeriodic, vPeriodic, curve, t0, t1, wrap, parameters, samples,
                             partnerUVs, side, false);
}

std::int32_t SampleCurveOnSurface(const RkgSurface* surface, const Box2* uvDomain, std::uint8_t uPeriodic,
                                  std::uint8_t vPeriodic, const RkgCurve& curve, const RkGraphicParameters& parameters,
                                  std::uint8_t wrap, RkgArray<RkTessSamplePoint>& samples) {
    if (surface == nullptr) {
        return -1;
    }
    const Interval range = curve.GetInterval();
    const Box2 own = uvDomain != nullptr ? *uvDomain : surface->GetDomain();
    return SampleCurve(surface, &own, uPeriodic, vPeriodic, curve, range.min, range.max, wrap, parameters, samples,
                       nullptr, nullptr);
}

std::int32_t SampleSpaceCurve(const RkgCurve& curve, const Interval* interval, std::uint8_t flagA, std::uint8_t flagB,
                              const RkGraphicParameters& parameters, RkgArray<RkTessSamplePoint>& samples,
                              RkgArray<UVFloatPair>* partnerUVs, const std::uint8_t* side) {
    const Interval range = interval != nullptr ? *interval : curve.GetInterval();
    return SampleCurveSeeded(nullptr, nullptr, flagA, flagB, curve, range.min, range.max, 0, parameters, samples,
                             partnerUVs, side, true);
}

std::int32_t TessellateCurve(const RkgCurve* curve, const Interval* interval, const RkGraphicParameters& parameters,
                             RkgArray<RkTessSamplePoint>& samples) {
    if (curve == nullptr) {
        return -1;
    }
    const Interval range = interval != nullptr ? *interval : curve->GetInterval();
    return SampleCurve(nullptr, nullptr, 0, 0, *curve, range.min, range.max, 0, parameters, samples, nullptr,
                       nullptr);
}

std::int32_t SnapCoEdgeSampleEnds(const RkgSurface*, const Box2*, const RkCoEdge& coedge, std::uint8_t sameSense,
                                  std::uint8_t, std::uint8_t, RkgArray<RkTessSamplePoint>& samples) {
    const RkgCountedPtr<RkVertex> start = coedge.StartVertex();
    const RkgCountedPtr<RkVertex> end = coedge.EndVertex();
    if (start.Get() == nullptr || end.Get() == nullptr || samples.size == 0) {
        RaiseStrongAssert();
    }
    Point3 first;
    Point3 last;
    if (sameSense != 0) {
        start->Point(first);
        end->Point(last);
    } else {
        end->Point(first);
        start->Point(last);
    }
    samples.data[0].point = first;
    samples.data[samples.size - 1].point = last;
    return 0;
}
