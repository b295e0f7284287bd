#pragma once
// FloatSquareRoot in line, for the walks whose frames take several lengths a
// vertex: a call a length keeps two independent roots of one frame from
// overlapping, and most lengths asked (squares of vectors normalised before,
// within a few ulps of one) are a table look-up that a call would cost more
// than. FloatSquareRoot is this very code.

#include <bit>
#include <cmath>
#include <cstdint>

#include "tessellation/compression/PrcPt.h"

namespace palvex::detail {

constexpr std::uint64_t kRootMantissaMask = (std::uint64_t{1} << 52) - 1;

// Where the iteration stops near the rounded root r of d, read from the exact
// residual r^2 - d (integers: r's 53-bit mantissa squared against d's
// aligned to it), which puts r at an offset a from the root in ulps of r.
// A step from r + k ulps takes d / g to about r - (k + 2a) ulps, and the sum
// halved lands on r or on a tie that rounds to the even mantissa. So within
// 0.249 ulp every start near r settles on r; beyond 0.251 ulp on the even
// one of r and its neighbour towards the root. Between the two, or at a
// binade's edge where the ulp changes, 0: the steps themselves decide;
// otherwise the bits of the end. Checked against the full iteration on every
// positive finite float: all but one in 250 are answered here, all equal.
// The end is selected, not branched to: which case a length falls in is as
// good as random, and a mispredicted branch costs more than computing both.
// The dividend is a positive finite float's value: only its root is asked.
[[gnu::always_inline]] inline std::uint64_t EndFromResidual(double root) {
    const auto rootBits = std::bit_cast<std::uint64_t>(root);
    const std::uint64_t mantissa = rootBits & kRootMantissaMask;
    // r = m 2^(er - 1075) and d = n 2^(ed - 1075): r^2 - d = 2^(2 er - 2150)
    // (m^2 - n 2^shift), the shift 52 or 53. A mantissa within 8 of either
    // end of the binade is left to the steps (the wrapped difference is below
    // 8 or above the mask less 16).
    if (mantissa - 8 > kRootMantissaMask - 16) {
        return 0;
    }
    const std::uint64_t m = mantissa | (std::uint64_t{1} << 52);
    // r is d's root correctly rounded, so m is within a half of the root of
    // n 2^shift and m^2 - n 2^shift within m < 2^53 of zero: its low 64 bits,
    // taken as signed, are the whole of it. A float's mantissa ends in 29
    // zero bits, so n 2^shift is a multiple of 2^81: those low bits are m^2's.
    const std::uint64_t gap = m * m;
    // All ones when r is below the root, and the size of the gap. The
    // selections below are masks and products: the compiler would branch on
    // them, each as good as random.
    const std::uint64_t below = 0 - (gap >> 63);
    // a = residual / 2m.
    const std::uint64_t residual = (gap ^ below) - below;
    const std::uint64_t settlesOnRoot = 500 * residual <= 249 * m ? 1 : 0;
    const std::uint64_t settlesOnEven = 500 * residual >= 251 * m ? 1 : 0;
    // The neighbour towards the root, taken off the root unless it settles
    // there or its mantissa is even.
    const std::uint64_t towardsRoot = (settlesOnRoot ^ 1) & m & 1;
    const std::uint64_t end = rootBits + ((below & 2) - 1) * towardsRoot;
    return end & (0 - (settlesOnRoot | settlesOnEven));
}

// The squares the residual leaves open: positive finite ones whose end it did
// not settle, and the rest. Out of line, so that the settled ones take only
// the few instructions before it.
[[gnu::noinline]] PALVEX_API double UnsettledRoot(float f);

// The length is where the Newton iteration stops on the square rounded to
// single precision. No value more than an ulp off the root is a fixed point,
// and every step from farther lands within two ulps of the correctly rounded
// root, so where every start within those two ulps settles on one fixed
// point, the iteration ends there whatever its start: a root and a few steps
// instead of up to a dozen divisions. Anything else runs the iteration
// itself (UnsettledRoot).
[[gnu::always_inline]] inline double RootOfFloatSquare(float f) {
    // Positive and finite: the bits from those of the least float to those
    // of the largest, one unsigned test in place of two of doubles.
    if (std::bit_cast<std::uint32_t>(f) - 1u < 0x7F7FFFFFu) {
        const double dividend = f;
        const double root = std::sqrt(dividend);
        // A positive root's bits, and those of its neighbours, are never 0.
        const std::uint64_t end = EndFromResidual(root);
        if (end != 0) [[likely]] {
            return std::bit_cast<double>(end);
        }
    }
    return UnsettledRoot(f);
}

// The squares of vectors normalised before round to a few single-precision
// ulps from one, and most lengths asked are of such vectors: their roots,
// RootOfFloatSquare's, are a constant table (a test holds it to the
// iteration).
constexpr std::uint32_t kFloatOneBits = 0x3F800000u;
constexpr std::uint32_t kNearOneSpan = 16;
PALVEX_API extern const double kNearOneRoots[2 * kNearOneSpan + 1];

[[gnu::always_inline]] inline double InlineFloatSquareRoot(float f) {
    // One, its own root and the iteration's fixed point, is the table's
    // middle entry: a test of its own would be taken by few squares.
    const std::uint32_t offset = std::bit_cast<std::uint32_t>(f) - (kFloatOneBits - kNearOneSpan);
    if (offset <= 2 * kNearOneSpan) {
        return kNearOneRoots[offset];
    }
    return RootOfFloatSquare(f);
}

// VectorLength and PrcPt::Normalize, their root in line.
[[gnu::always_inline]] inline double InlineVectorLength(const PrcPt& v) {
    return InlineFloatSquareRoot(static_cast<float>(v.x * v.x + v.y * v.y + v.z * v.z));
}

[[gnu::always_inline]] inline std::int32_t InlineNormalize(PrcPt& v) {
    const double length = InlineVectorLength(v);
    if (!(length >= kPrcShortestVector)) {
        return -1;
    }
    // Division by one is exact: a unit vector stays as it is.
    if (length == 1.0) {
        return 0;
    }
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return 0;
}

}  // namespace palvex::detail
