// The linear and non-linear 3D functions of the transformed curve.

#include "rkgeom/curves/RkgNonLinearFunction3d.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

bool IsFiniteLinear(const RkgLinearFunction3d& f) {
    for (double v : f.matrix) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return std::isfinite(f.translation.x) && std::isfinite(f.translation.y) && std::isfinite(f.translation.z);
}

// The range of x^2 over [lo, hi].
void SquareRange(double lo, double hi, double& low, double& high) {
    // The larger square always belongs to an end of the interval.
    high = std::max(lo * lo, hi * hi);
    // The smaller one does so only when the interval misses zero: [-3, -1] gives 1 to 9, but [-2,
    // 3] gives 0 to 9.
    low = lo <= 0.0 && hi >= 0.0 ? 0.0 : std::min(lo * lo, hi * hi);
}

// The box of the linear image of the box (its corners).
Box3 LinearImage(const RkgLinearFunction3d& f, const Box3& box) {
    // A linear map takes the box to a parallelepiped whose extremes lie at the images of the
    // corners, so eight points bound it exactly.
    Point3 corners[8];
    Box3 out;
    if (Box3Corners(box, corners) != 0) {
        return out;
    }
    for (int k = 0; k < 8; ++k) {
        Box3AddPoint(out, f.ApplyToPoint(corners[k]), k != 0);
    }
    return out;
}

}  // namespace

// Linear function --------------------------------------------------------------

RkgLinearFunction3d::RkgLinearFunction3d(const double m[9], const Point3& t) noexcept : matrix(), translation(t) {
    for (int k = 0; k < 9; ++k) {
        matrix[k] = m[k];
    }
}

Point3 RkgLinearFunction3d::ApplyToPoint(const Point3& p) const noexcept {
    return Vector3Add(AffineApply(matrix, p), translation);
}

// Leaves the translation out, because directions and derivatives do not change when the points are
// shifted.
Point3 RkgLinearFunction3d::ApplyToVector(const Point3& v) const noexcept {
    return AffineApply(matrix, v);
}

Point3 RkgNonLinearFunction3d::ApplyToPoint(const Point3& p) const noexcept {
    // The bend acts in the frame that right produces, so the order is fixed. With both linear
    // parts the identity and d2 = 0.5, (1, 2, 0) goes to (1, 2, 2.5).
    const Point3 q = right.ApplyToPoint(p);
    return left.ApplyToPoint(Point3(q.x, q.y, q.z + d2 * (q.x * q.x + q.y * q.y)));
}

bool RkgNonLinearFunction3d::ApplyAlongCurve(const Point3* in, std::uint32_t order, Point3* out) const noexcept {
    // The local arrays hold kMaxOrder + 1 entries, so a higher order is refused before anything is
    // written.
    if (order > kMaxOrder) {
        return false;
    }
    Point3 q[kMaxOrder + 1];
    q[0] = right.ApplyToPoint(in[0]);
    for (std::uint32_t k = 1; k <= order; ++k) {
        q[k] = right.ApplyToVector(in[k]);
    }
    // (x^2 + y^2)^(k) by Leibniz, the binomials row by row.
    double row[kMaxOrder + 1];
    // Each pass turns row into the binomials of order k from those of k - 1: 1, 1 becomes 1, 2, 1.
    for (std::uint32_t k = 0; k <= order; ++k) {
        row[k] = 1.0;
        // Runs downwards so that row[i - 1] still holds the previous row's value. For k = 0 the
        // unsigned k - 1 wraps to a huge number, and i < k ends the loop at once.
        for (std::uint32_t i = k - 1; i >= 1 && i < k; --i) {
            row[i] += row[i - 1];
        }
        double square = 0.0;
        for (std::uint32_t i = 0; i <= k; ++i) {
            square += row[i] * (q[i].x * q[k - i].x + q[i].y * q[k - i].y);
        }
        // The bend adds d2 times the square sum to z alone, so its k-th derivative is that of the
        // curve plus d2 times that of the sum.
        const Point3 bent(q[k].x, q[k].y, q[k].z + d2 * square);
        out[k] = k == 0 ? left.ApplyToPoint(bent) : left.ApplyToVector(bent);
    }
    return true;
}

bool RkgNonLinearFunction3d::ApplyOverSurface(std::uint32_t order, Point3* grid) const noexcept {
    if (order > kMaxGridOrder) {
        return false;
    }
    const std::uint32_t n = order + 1;
    // The whole grid is copied out first, since the results overwrite it while later entries still
    // need the lower derivatives.
    Point3 q[(kMaxGridOrder + 1) * (kMaxGridOrder + 1)];
    for (std::uint32_t k = 0; k < n * n; ++k) {
        q[k] = k == 0 ? right.ApplyToPoint(grid[0]) : right.ApplyToVector(grid[k]);
    }
    // Pascal's triangle up to the order.
    double binomial[kMaxGridOrder + 1][kMaxGridOrder + 1] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        binomial[i][0] = 1.0;
        for (std::uint32_t j = 1; j <= i; ++j) {
            // The diagonal entry has no right-hand parent in the row above. Row 3 comes out as 1,
            // 3, 3, 1.
            binomial[i][j] = binomial[i - 1][j - 1] + (j < i ? binomial[i - 1][j] : 0.0);
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j) {
            // d^(i+j) (x^2 + y^2) / du^i dv^j by the two-variable Leibniz rule.
            double square = 0.0;
            for (std::uint32_t a = 0; a <= i; ++a) {
                for (std::uint32_t b = 0; b <= j; ++b) {
                    const Point3& f = q[a * n + b];
                    const Point3& g = q[(i - a) * n + (j - b)];
                    square += binomial[i][a] * binomial[j][b] * (f.x * g.x + f.y * g.y);
                }
            }
            const Point3& e = q[i * n + j];
            const Point3 bent(e.x, e.y, e.z + d2 * square);
            // Only entry (0, 0) is a point and takes the translation.
            grid[i * n + j] = i + j == 0 ? left.ApplyToPoint(bent) : left.ApplyToVector(bent);
        }
    }
    return true;
}

// The result encloses the image but can be larger than it: the bend's range is added to the full z
// range, as if the two were independent, and a box is taken again after left.
Box3 RkgNonLinearFunction3d::ApplyToBox(const Box3& box) const noexcept {
    const Box3 q = LinearImage(right, box);
    double xLow = 0.0;
    double xHigh = 0.0;
    double yLow = 0.0;
    double yHigh = 0.0;
    SquareRange(q.min.x, q.max.x, xLow, xHigh);
    SquareRange(q.min.y, q.max.y, yLow, yHigh);
    // A negative d2 makes a the larger of the two, hence the min and max below. With d2 = -1, x in
    // [0, 2] and y in [0, 1], a is 0 and b is -5, so only the lower z bound moves.
    const double a = d2 * (xLow + yLow);
    const double b = d2 * (xHigh + yHigh);
    Box3 bent;
    bent.min = Point3(q.min.x, q.min.y, q.min.z + std::min(a, b));
    bent.max = Point3(q.max.x, q.max.y, q.max.z + std::max(a, b));
    return LinearImage(left, bent);
}

bool RkgNonLinearFunction3d::IsFinite() const noexcept {
    // The reserved values are not tested, as they take no part in the map.
    return std::isfinite(d2) && IsFiniteLinear(left) && IsFiniteLinear(right);
}
