#pragma once
// B-spline basis functions and their derivatives, shared by the toolkit's
// curves and surfaces.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace palvex::detail {

constexpr std::uint32_t kIwMaxBSplineDegree = 25;

// The p + 1 basis functions of the span at u and their derivatives up to n
// (Piegl and Tiller, A2.3): ders[k][j] belongs to pole span - p + j; the rows
// from p + 1 to n (within the table) are zero. Fixed tables: an evaluation
// allocates nothing.
template <std::size_t Rows>
void IwBasisDerivatives(const double* U, std::uint32_t span, double u, std::uint32_t p, std::uint32_t n,
                        double (&ders)[Rows][kIwMaxBSplineDegree + 1]) {
    double ndu[kIwMaxBSplineDegree + 1][kIwMaxBSplineDegree + 1];
    double left[kIwMaxBSplineDegree + 1], right[kIwMaxBSplineDegree + 1];
    ndu[0][0] = 1.0;
    for (std::uint32_t j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (std::uint32_t r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    const std::uint32_t rows = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(Rows) - 1);
    for (std::uint32_t k = 0; k <= rows; ++k)
        for (std::uint32_t j = 0; j <= p; ++j) ders[k][j] = 0.0;
    for (std::uint32_t j = 0; j <= p; ++j) ders[0][j] = ndu[j][p];
    const std::uint32_t top = std::min(rows, p);
    double a[2][kIwMaxBSplineDegree + 1];
    for (std::uint32_t r = 0; r <= p; ++r) {
        std::uint32_t s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (std::uint32_t k = 1; k <= top; ++k) {
            double d = 0.0;
            const int rk = static_cast<int>(r) - static_cast<int>(k);
            const int pk = static_cast<int>(p) - static_cast<int>(k);
            if (rk >= 0) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = static_cast<int>(r) - 1 <= pk ? static_cast<int>(k) - 1 : static_cast<int>(p - r);
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (static_cast<int>(r) <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    double factor = p;
    for (std::uint32_t k = 1; k <= top; ++k) {
        for (std::uint32_t j = 0; j <= p; ++j) ders[k][j] *= factor;
        factor *= static_cast<double>(p - k);
    }
}

// Whether the distinct knots and multiplicities (count of each) leave a
// parameter range: it runs from the knot at index degree to the one at index
// poles (counted with repetitions), and one that is a point holds no span to
// evaluate.
inline bool IwKnotsHaveRange(const double* knots, const std::uint32_t* multiplicities, std::uint32_t count,
                             std::uint32_t degree, std::uint32_t poles) {
    double first = 0.0, last = 0.0;
    std::uint64_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t next = at + multiplicities[i];
        if (at <= degree && degree < next) first = knots[i];
        if (at <= poles && poles < next) last = knots[i];
        at = next;
    }
    return last > first;
}

}  // namespace palvex::detail
