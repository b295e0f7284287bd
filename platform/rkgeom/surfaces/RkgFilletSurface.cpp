/*
 * Checks, evaluates and bounds a surface built from sections of control points with derivatives
 * along t. MakeFilletSurface runs CheckDefinition before it constructs, and the evaluation code
 * indexes the arrays on the strength of those checks. SpanOf picks the two sections around t,
 * EvaluateRow turns one point row into a quintic on that span, and EvaluateImplicit combines the
 * rows across the section with Casteljau. ComputeLocalBox uses the same span lookup but bounds
 * control points instead of samples. Evaluation only reads the stored definition.
 */
#include "rkgeom/surfaces/RkgFilletSurface.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Most derivatives evaluated (stack buffers: evaluation does not allocate).
constexpr std::uint32_t kMaxOrder = 31;
constexpr std::uint32_t kMaxPoints = RkgFilletSurface::kMaxPointsPerSection;

// Quintic Hermite basis in w = (t - t_i) / h, coefficients of w^0..w^5: the
// weights of p0, h t0, h^2 d0, h^2 d1, h t1, p1.
constexpr double kHermite[6][6] = {
    {1, 0, 0, -10, 15, -6},         {0, 1, 0, -6, 8, -3},   {0, 0, 0.5, -1.5, 1.5, -0.5},
    {0, 0, 0, 0.5, -1, 0.5},        {0, 0, 0, -4, 7, -3},   {0, 0, 0, 10, -15, 6},
};

bool IsFinitePoint(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True for an empty array, so optional arrays pass their value checks when they are left out.
template <class T, class Check>
bool AllOf(const RkgArray<T>& values, Check check) {
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (!check(values.data[i])) {
            return false;
        }
    }
    return true;
}

// The Bezier point of points[0..count) at s (de Casteljau, in place).
Point3 Casteljau(Point3* points, std::uint32_t count, double s) {
    for (std::uint32_t level = 1; level < count; ++level) {
        // Ascending k lets the level overwrite its input: points[k + 1] still holds the previous
        // level when points[k] is replaced. With values 0, 1, 4 at s = 0.5 the levels give 0.5,
        // 2.5 and then 1.5.
        for (std::uint32_t k = 0; k + level < count; ++k) {
            points[k] = Vector3Add(Vector3Scale(points[k], 1.0 - s), Vector3Scale(points[k + 1], s));
        }
    }
    return points[0];
}

// Sizes are checked before values, and finiteness before order, so the later steps can index and
// compare without further tests.
std::int32_t CheckDefinition(const RkgFilletDefinition& d) {
    const std::uint32_t sections = d.parameters.size;
    const std::uint32_t m = d.pointsPerSection;
    if (sections < 2 || m < 2 || m > kMaxPoints) {
        return RkgStatusBadArgument;
    }
    // Three sections of four points need 12 entries in each point array.
    const std::uint32_t count = sections * m;
    if (d.positions.size != count || d.tangents.size != count || d.secondDerivatives.size != count) {
        return RkgStatusBadArgument;
    }
    for (const RkgArray<double>* rail : {&d.railAngles, &d.railDerivatives, &d.railSecondDerivatives}) {
        if (rail->size != 0 && rail->size != sections) {
            return RkgStatusBadArgument;
        }
    }
    if (d.multiplicities.size != 0 && d.multiplicities.size != sections) {
        return RkgStatusBadArgument;
    }
    auto finite = [](double v) { return std::isfinite(v); };
    if (!AllOf(d.multiplicities, [](std::int32_t k) { return k >= 1; }) || !AllOf(d.railAngles, finite) ||
        !AllOf(d.railDerivatives, finite) || !AllOf(d.railSecondDerivatives, finite) ||
        !std::isfinite(d.railParameter) || !AllOf(d.reserved, finite)) {
        return RkgStatusBadArgument;
    }
    // Infinite trims pass, since they are clamped to the sections below. NaN must be refused here
    // because fmax and fmin would drop it and return the other operand.
    if (!AllOf(d.parameters, finite) || !AllOf(d.positions, IsFinitePoint) || !AllOf(d.tangents, IsFinitePoint) ||
        !AllOf(d.secondDerivatives, IsFinitePoint) || std::isnan(d.trim.min) || std::isnan(d.trim.max)) {
        return RkgStatusBadArgument;
    }
    for (std::uint32_t i = 1; i < sections; ++i) {
        // Strict growth keeps every span length h above zero; EvaluateRow divides by it.
        if (!(d.parameters.data[i] > d.parameters.data[i - 1])) {
            return RkgStatusEmptyInterval;
        }
    }
    // Sections over [0, 10] with trim [2, 1e300] leave [2, 10]. Trim [10, 20] leaves a single
    // value, which counts as empty.
    const double lo = std::fmax(d.trim.min, d.parameters.data[0]);
    const double hi = std::fmin(d.trim.max, d.parameters.data[sections - 1]);
    return hi > lo ? RkgStatusSuccess : RkgStatusEmptyInterval;
}

}  // namespace

RkgFilletSurface::RkgFilletSurface(const RkgFilletDefinition& source) : definition(source) {
    // GetNaturalRange reads the definition, which the initializer list has already copied.
    // Implicit direction 1 is u and direction 0 is v.
    MutableParam() = RkgParam2d(RkgParam1d(Interval(0.0, 1.0)), RkgParam1d(GetNaturalRange(0)));
}

RkgFilletSurface::~RkgFilletSurface() = default;

Interval RkgFilletSurface::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection != 0) {
        return Interval(0.0, 1.0);
    }
    const RkgArray<double>& t = definition.parameters;
    // The constructor accepts an unchecked definition, so a missing parameter array gets the unit
    // range instead of an out-of-bounds read.
    if (t.size == 0) {
        return Interval(0.0, 1.0);
    }
    return Interval(std::fmax(definition.trim.min, t.data[0]), std::fmin(definition.trim.max, t.data[t.size - 1]));
}

// Searches the interior parameters only, which clamps the result to 0..size - 2. With parameters
// 0, 1, 3, t = -5 gives span 0, t = 1 gives span 1 (a shared section belongs to the span after it)
// and t = 9 gives span 1. Needs at least two parameters.
std::uint32_t RkgFilletSurface::SpanOf(double t) const {
    const RkgArray<double>& p = definition.parameters;
    const double* first = p.data + 1;
    const double* last = p.data + p.size - 1;
    const double* above = std::upper_bound(first, last, t);
    return static_cast<std::uint32_t>(above - p.data) - 1;
}

void RkgFilletSurface::EvaluateRow(std::uint32_t row, double t, std::uint32_t order, Point3* out) const {
    const std::uint32_t span = SpanOf(t);
    const std::uint32_t m = definition.pointsPerSection;
    const double t0 = definition.parameters.data[span];
    const double h = definition.parameters.data[span + 1] - t0;
    const std::uint32_t i0 = span * m + row;
    const std::uint32_t i1 = i0 + m;
    // The basis works in w, so first derivatives are multiplied by h and second derivatives by h *
    // h. The order must match the rows of kHermite.
    const Point3 data[6] = {definition.positions.data[i0],
                            Vector3Scale(definition.tangents.data[i0], h),
                            Vector3Scale(definition.secondDerivatives.data[i0], h * h),
                            Vector3Scale(definition.secondDerivatives.data[i1], h * h),
                            Vector3Scale(definition.tangents.data[i1], h),
                            definition.positions.data[i1]};
    // The span's polynomial in w.
    Point3 coefficients[6];
    // Each sum starts from a default Point3, so this relies on that being zero.
    for (std::uint32_t k = 0; k < 6; ++k) {
        for (std::uint32_t b = 0; b < 6; ++b) {
            coefficients[k] = Vector3Add(coefficients[k], Vector3Scale(data[b], kHermite[b][k]));
        }
    }
    const double w = (t - t0) / h;
    // Undoes the change of variable: d/dt is d/dw divided by h, once per order. With h = 2 a
    // tangent of 3 enters as 6 and comes out as 6 / 2 = 3.
    double scale = 1.0;
    for (std::uint32_t r = 0; r <= order; ++r) {
        Point3 value;
        // Horner on the r-th derivative's coefficients k! / (k - r)! a_k.
        for (std::uint32_t k = 6; k-- > r;) {
            // For r = 2 and k = 5 this is 5 * 4 = 20. From r = 6 on the enclosing loop has no
            // terms, so those derivatives stay at the default value.
            double falling = 1.0;
            for (std::uint32_t f = 0; f < r; ++f) {
                falling *= static_cast<double>(k - f);
            }
            value = Vector3Add(Vector3Scale(value, w), Vector3Scale(coefficients[k], falling));
        }
        out[r] = Vector3Scale(value, scale);
        scale /= h;
    }
}

// s.x runs across the section and s.y is t. The grid has n * n entries: the row is the order
// across the section, the column the order along t. The limits checked first are the sizes of the
// stack buffers.
std::int32_t RkgFilletSurface::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    const std::uint32_t m = definition.pointsPerSection;
    if (order > kMaxOrder || m < 2 || m > kMaxPoints || definition.parameters.size < 2) {
        return RkgStatusUndefined;
    }
    const std::uint32_t n = order + 1;
    // rows[j][k]: point j's k-th derivative along t.
    Point3 rows[kMaxPoints][kMaxOrder + 1];
    for (std::uint32_t j = 0; j < m; ++j) {
        EvaluateRow(j, s.y, order, rows[j]);
    }
    const std::uint32_t degree = m - 1;
    Point3 work[kMaxPoints];
    for (std::uint32_t k = 0; k < n; ++k) {
        // One column of derivatives along t acts as a control polygon of its own, because
        // differentiating along t leaves the Bezier weights in s unchanged.
        for (std::uint32_t j = 0; j < m; ++j) {
            work[j] = rows[j][k];
        }
        // Across s: the i-th derivative is degree!/(degree - i)! times the
        // Bezier of the i-th forward differences.
        double factor = 1.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            Point3 value;
            // Orders above the degree leave value at its default: the polynomial has no such
            // derivatives.
            if (i <= degree) {
                const std::uint32_t count = m - i;
                Point3 points[kMaxPoints];
                // Casteljau destroys its input, while work must survive to form the next
                // differences.
                std::copy(work, work + count, points);
                value = Vector3Scale(Casteljau(points, count, s.x), factor);
                for (std::uint32_t j = 0; j + 1 < count; ++j) {
                    work[j] = Vector3Difference(work[j + 1], work[j]);
                }
                // For degree 3 the factors used are 1, 3, 6, 6; the product then becomes 0, but no
                // later order reads it.
                factor *= static_cast<double>(degree - i);
            }
            grid[i * n + k] = value;
        }
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgFilletSurface::CreateCopy() const { return new RkgFilletSurface(*this); }

std::int32_t RkgFilletSurface::ComputeLocalBox(const Box2& b, Box3& out) const {
    // Each span's rows as quintic Bezier nets; across s the section points are
    // already Bezier control points, so the surface lies in the hull.
    out = Box3();
    const std::uint32_t m = definition.pointsPerSection;
    if (m < 2 || definition.parameters.size < 2) {
        return RkgStatusUndefined;
    }
    // Whole spans are bounded even if the box covers only part of them. A range ending exactly on
    // an interior section also takes in the following span, which can only enlarge the result.
    const std::uint32_t first = SpanOf(b.min.y);
    const std::uint32_t last = SpanOf(b.max.y);
    bool started = false;
    for (std::uint32_t span = first; span <= last; ++span) {
        const double h = definition.parameters.data[span + 1] - definition.parameters.data[span];
        for (std::uint32_t j = 0; j < m; ++j) {
            const std::uint32_t i0 = span * m + j;
            const std::uint32_t i1 = i0 + m;
            const Point3& p0 = definition.positions.data[i0];
            const Point3& p1 = definition.positions.data[i1];
            // The end derivatives of a quintic fix its net: the first derivative is 5 times the
            // first difference, the second 20 times the second difference. With p0 = 0, h = 1,
            // tangent 5 and second derivative 20 the net starts 0, 1, 3.
            const Point3 t0 = Vector3Scale(definition.tangents.data[i0], h / 5.0);
            const Point3 t1 = Vector3Scale(definition.tangents.data[i1], h / 5.0);
            const Point3 d0 = Vector3Scale(definition.secondDerivatives.data[i0], h * h / 20.0);
            const Point3 d1 = Vector3Scale(definition.secondDerivatives.data[i1], h * h / 20.0);
            const Point3 net[6] = {p0,
                                   Vector3Add(p0, t0),
                                   Vector3Add(Vector3Add(p0, Vector3Scale(t0, 2.0)), d0),
                                   Vector3Add(Vector3Difference(p1, Vector3Scale(t1, 2.0)), d1),
                                   Vector3Difference(p1, t1),
                                   p1};
            for (const Point3& p : net) {
                // The flag is false for the very first point only, so the default box does not
                // count as part of the hull.
                Box3AddPoint(out, p, started);
                started = true;
            }
        }
    }
    // Evaluation rounds differently from the net: a relative margin.
    const double margin = 1e-12 * (1.0 + std::fmax(std::fabs(out.min.x), std::fabs(out.max.x)) +
                                   std::fmax(std::fabs(out.min.y), std::fabs(out.max.y)) +
                                   std::fmax(std::fabs(out.min.z), std::fabs(out.max.z)));
    out.min = Point3(out.min.x - margin, out.min.y - margin, out.min.z - margin);
    out.max = Point3(out.max.x + margin, out.max.y + margin, out.max.z + margin);
    return RkgStatusSuccess;
}

std::int32_t MakeFilletSurface(const RkgFilletDefinition& definition, RkgCountedPtr<RkgSurface>& out) {
    // Cleared first, so a refused definition leaves out null.
    out = nullptr;
    const std::int32_t status = CheckDefinition(definition);
    if (status != RkgStatusSuccess) {
        return status;
    }
    out = new RkgFilletSurface(definition);
    return RkgStatusSuccess;
}

std::int32_t MakeFilletSurface(const RkgFilletDefinition& definition, RkgSurface*& out) {
    // Delegates to the counted overload, so both forms apply the same checks.
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeFilletSurface(definition, held); });
}
