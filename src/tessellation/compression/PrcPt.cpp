#include "tessellation/compression/PrcPt.h"

#include "base/util/RkXKTolerances.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

double NewtonStep(double g, double dividend) { return 0.5 * (g + dividend / g); }

// Where the iteration stops from g within four steps; NaN when it does not.
double Settle(double g, double dividend) {
    for (int i = 0; i < 4; ++i) {
        const double next = NewtonStep(g, dividend);
        if (next == g) {
            return g;
        }
        g = next;
    }
    return std::nan("");
}

constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;

// Where the iteration stops near the rounded root r of d, read from the exact
// residual r^2 - d (integers: r's 53-bit mantissa squared against d's
// aligned to it), which puts r at an offset a from the root in ulps of r.
// A step from r + k ulps takes d / g to about r - (k + 2a) ulps, and the sum
// halved lands on r or on a tie that rounds to the even mantissa. So within
// 0.225 ulp every start near r settles on r; beyond 0.275 ulp on the even
// one of r and its neighbour towards the root. Between the two, or at a
// binade's edge where the ulp changes, 0: the steps themselves decide;
// otherwise the bits of the end. Checked against the full iteration on every
// positive finite float: nine in ten are answered here, all equal. The end
// is selected, not branched to: which case a length falls in is as good as
// random, and a mispredicted branch costs more than computing both.
[[gnu::always_inline]] inline std::uint64_t EndFromResidual(double dividend, double root) {
    const auto rootBits = std::bit_cast<std::uint64_t>(root);
    const std::uint64_t mantissa = rootBits & kMantissaMask;
    const auto dividendBits = std::bit_cast<std::uint64_t>(dividend);
    const int rootExponent = static_cast<int>(rootBits >> 52);
    const int dividendExponent = static_cast<int>(dividendBits >> 52);
    // r = m 2^(er - 1075) and d = n 2^(ed - 1075): r^2 - d = 2^(2 er - 2150)
    // (m^2 - n 2^shift). A mantissa within 8 of either end of the binade is
    // left to the steps (the wrapped difference is below 8 or above the
    // mask less 16).
    const int shift = dividendExponent + 1075 - 2 * rootExponent;
    if (mantissa - 8 > kMantissaMask - 16 || dividendExponent == 0 || static_cast<unsigned>(shift) > 60u) {
        return 0;
    }
    const std::uint64_t m = mantissa | (std::uint64_t{1} << 52);
    const std::uint64_t n = (dividendBits & kMantissaMask) | (std::uint64_t{1} << 52);
    // r is d's root correctly rounded, so m is within a half of the root of
    // n 2^shift and m^2 - n 2^shift within m < 2^53 of zero: its low 64 bits,
    // taken as signed, are the whole of it.
    const std::uint64_t gap = m * m - (n << shift);
    // All ones when r is below the root, and the size of the gap. The
    // selections below are masks and products: the compiler would branch on
    // them, each as good as random.
    const std::uint64_t below = 0 - (gap >> 63);
    // a = residual / 2m.
    const std::uint64_t residual = (gap ^ below) - below;
    const std::uint64_t settlesOnRoot = 20 * residual <= 9 * m ? 1 : 0;
    const std::uint64_t settlesOnEven = 20 * residual >= 11 * m ? 1 : 0;
    // The neighbour towards the root, taken off the root unless it settles
    // there or its mantissa is even.
    const std::uint64_t towardsRoot = (settlesOnRoot ^ 1) & m & 1;
    const std::uint64_t end = rootBits + ((below & 2) - 1) * towardsRoot;
    return end & (0 - (settlesOnRoot | settlesOnEven));
}

// RootOfFloatSquare's part for the squares the residual leaves open:
// positive finite ones whose end it did not settle, and the rest. Out of
// line, so that the settled ones take only the few instructions before it.
[[gnu::noinline]] double UnsettledRoot(float f) {
    const double dividend = f;
    if (dividend > 0 && std::isfinite(dividend)) {
        const double root = std::sqrt(dividend);
        // A positive finite double's neighbours are one unit of its bits away.
        const auto rootBits = std::bit_cast<std::uint64_t>(root);
        if (NewtonStep(root, dividend) == root &&
            NewtonStep(std::bit_cast<double>(rootBits - 1), dividend) == root &&
            NewtonStep(std::bit_cast<double>(rootBits + 1), dividend) == root) {
            return root;
        }
        const double fixed = Settle(root, dividend);
        bool settles = fixed == fixed;
        for (std::uint64_t k = 0; k < 5 && settles; ++k) {
            settles = Settle(std::bit_cast<double>(rootBits - 2 + k), dividend) == fixed;
        }
        if (settles) {
            return fixed;
        }
    }
    const auto bits = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t e = (bits >> 23) & 0xFFu;
    float guess = f;
    if (e > 127) {
        const std::uint32_t halved = ((e - 127) / 2) + 127;
        guess = std::bit_cast<float>((bits & 0x807FFFFFu) | (halved << 23));
    }
    double g = guess;
    for (int i = 0; i < 100; ++i) {
        const double next = NewtonStep(g, dividend);
        if (next == g) {
            return next;
        }
        g = next;
    }
    return -1.0;
}

// The length is where the Newton iteration below stops on the square rounded
// to single precision. No value more than an ulp off the root is a fixed
// point, and every step from farther lands within two ulps of the correctly
// rounded root, so where every start within those two ulps settles on one
// fixed point, the iteration ends there whatever its start: a root and a few
// steps instead of up to a dozen divisions. Anything else runs the iteration
// itself (UnsettledRoot).
inline double RootOfFloatSquare(float f) {
    const double dividend = f;
    if (dividend > 0 && std::isfinite(dividend)) {
        const double root = std::sqrt(dividend);
        // A positive root's bits, and those of its neighbours, are never 0.
        const std::uint64_t end = EndFromResidual(dividend, root);
        if (end != 0) [[likely]] {
            return std::bit_cast<double>(end);
        }
    }
    return UnsettledRoot(f);
}

// The squares of vectors normalised before round to a few single-precision
// ulps from one, and most lengths asked are of such vectors: their roots come
// from a table the general route fills once.
constexpr std::uint32_t kOneBits = 0x3F800000u;
constexpr std::uint32_t kNearOneSpan = 16;

struct NearOneRoots {
    double root[2 * kNearOneSpan + 1];
};

// Out of line: the table's one-time set-up stays out of the general route.
[[gnu::noinline]] double RootNearOne(std::uint32_t offset) {
    static const NearOneRoots roots = [] {
        NearOneRoots r{};
        for (std::uint32_t i = 0; i <= 2 * kNearOneSpan; ++i) {
            r.root[i] = RootOfFloatSquare(std::bit_cast<float>(kOneBits - kNearOneSpan + i));
        }
        return r;
    }();
    return roots.root[offset];
}

}  // namespace

double FloatSquareRoot(float f) {
    // One is its own root and the iteration's fixed point.
    if (f == 1.0f) {
        return 1.0;
    }
    const std::uint32_t offset = std::bit_cast<std::uint32_t>(f) - (kOneBits - kNearOneSpan);
    if (offset <= 2 * kNearOneSpan) {
        return RootNearOne(offset);
    }
    return RootOfFloatSquare(f);
}

double PrcPt::Length(const PrcPt& a) {
    return VectorLength(a);
}

void PrcPt::Quantize(const PrcPt& source, double step) {
    x = palvex::detail::RoundToMultiple(source.x, step);
    y = palvex::detail::RoundToMultiple(source.y, step);
    z = palvex::detail::RoundToMultiple(source.z, step);
}

std::int32_t PrcPt::BuildFrame(PrcPt& u, PrcPt& w) const {
    PrcPt d = *this;
    if (d.Normalize() != 0) {
        return -1;
    }
    u = PrcPt(0, 1, 0);
    w = Cross(d, u);
    if (w.Normalize() != 0) {
        u = PrcPt(1, 0, 0);
        w = Cross(d, u);
        if (w.Normalize() != 0) {
            return -1;
        }
    }
    u = Cross(w, d);
    return u.Normalize() == 0 ? 0 : -1;
}

namespace palvex::detail {

double RoundToMultiple(double v, double step) { return SnapToGrid(v, step); }

}  // namespace palvex::detail
