#pragma once
// Sine and cosine of one angle together, inline: the analytic kinds take both
// for every point, and one shared reduction plus two short polynomials cost a
// fraction of two library calls.
//
// The angle is reduced by pi/2 in the Cody-Waite way: the nearest quotient n,
// then x - n pi/2 with pi/2 split in four parts, the first three of 33 bits so
// that their products by n (below 2^20) are exact, and the differences taken
// with their rounding errors kept. The reduced angle comes out as a head y and
// a tail t, accurate to far below an ulp even next to a multiple of pi/2.
// Polynomials in y^2 on [-pi/4, pi/4] (near-minimax fits of the Taylor
// series, coefficients as doubles) give sin y and cos y, the tail enters to
// first order, and the low two bits of n pick the quadrant. Within 1 ulp of
// the exact value on the fast path; no fused multiply-add is assumed.
// Beyond the bound and for infinities and NaN the library's sin and cos answer.

#include <bit>
#include <cmath>
#include <cstdint>

namespace palvex::detail {

// Largest |x| taken inline: its quotient by pi/2 stays below 2^20.
inline constexpr double kSinCosFastBound = 0x1p20;

namespace sincos {

inline constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Adding 1.5 * 2^52 rounds a value below 2^51 to an integer held in the low
// bits of the sum.
inline constexpr double kRoundShift = 0x1.8p52;

// pi/2 = kPio2A + kPio2B + kPio2C + kPio2D to about 2^-150.
inline constexpr double kPio2A = 0x1.921fb544p+0;
inline constexpr double kPio2B = 0x1.0b4611a6p-34;
inline constexpr double kPio2C = 0x1.3198a2ep-69;
inline constexpr double kPio2D = 0x1.b839a252049c1p-104;

// (sin y - y) / y^3 and (cos y - 1 + y^2/2) / y^4 as polynomials in z = y^2
// on [0, 0.6169], a little more than (pi/4)^2 for a quotient rounded either way.
inline constexpr double kS1 = -0x1.5555555555555p-3;
inline constexpr double kS2 = 0x1.1111111111110p-7;
inline constexpr double kS3 = -0x1.a01a01a019937p-13;
inline constexpr double kS4 = 0x1.71de3a54607fap-19;
inline constexpr double kS5 = -0x1.ae6454129f078p-26;
inline constexpr double kS6 = 0x1.61217eed1c04ap-33;
inline constexpr double kS7 = -0x1.ab17c21adf462p-41;

inline constexpr double kC1 = 0x1.5555555555555p-5;
inline constexpr double kC2 = -0x1.6c16c16c16967p-10;
inline constexpr double kC3 = 0x1.a01a019f4e9f4p-16;
inline constexpr double kC4 = -0x1.27e4fa17c44e0p-22;
inline constexpr double kC5 = 0x1.1eeb68d2958ddp-29;
inline constexpr double kC6 = -0x1.907d9316a965fp-37;

// a + b and its rounding error, exact for any magnitudes.
[[gnu::always_inline]] inline double TwoSum(double a, double b, double& error) noexcept {
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    error = (a - aPart) + (b - bPart);
    return sum;
}

}  // namespace sincos

// Out of line and cold: the library answers what the inline path does not take.
[[gnu::noinline, gnu::cold]] inline void SinCosOutside(double x, double& s, double& c) noexcept {
    s = std::sin(x);
    c = std::cos(x);
}

[[gnu::always_inline]] inline void SinCos(double x, double& s, double& c) noexcept {
    using namespace sincos;
    const double ax = std::fabs(x);
    if (!(ax <= kSinCosFastBound)) [[unlikely]] {
        SinCosOutside(x, s, c);
        return;
    }
    const double shifted = ax * kTwoOverPi + kRoundShift;
    const std::uint64_t quadrant = std::bit_cast<std::uint64_t>(shifted);
    const double n = shifted - kRoundShift;
    // Exact: n kPio2A has at most 53 bits, and ax - n kPio2A is a multiple of
    // ulp(ax) >= 2^-53 below 1 in magnitude (ax itself when n = 0).
    const double r = ax - n * kPio2A;
    double e1 = 0.0;
    double e2 = 0.0;
    const double h = TwoSum(r, -(n * kPio2B), e1);
    const double y = TwoSum(h, -(n * kPio2C), e2);
    const double t = (e1 + e2) - n * kPio2D;

    const double z = y * y;
    // sin(y + t) = sin y + t cos y, to first order in t.
    const double sinTail = z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * (kS6 + z * kS7)))));
    const double sinY = y + ((y * z) * (kS1 + sinTail) + (t - (0.5 * z) * t));
    // cos(y + t) = cos y - t sin y; 1 - z/2 is taken with its rounding error,
    // which would otherwise cost up to half an ulp.
    const double half = 0.5 * z;
    const double lead = 1.0 - half;
    const double cosTail = kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6))));
    const double cosY = lead + (((1.0 - lead) - half) + ((z * z) * cosTail - y * t));

    // Quadrant k = n mod 4: (sin, cos) of y + k pi/2 is (sin y, cos y),
    // (cos y, -sin y), (-sin y, -cos y), (-cos y, sin y); the sine then takes
    // the sign of x.
    const bool odd = (quadrant & 1) != 0;
    const std::uint64_t sinSign = ((quadrant & 2) << 62) ^ (std::bit_cast<std::uint64_t>(x) & (1ull << 63));
    const std::uint64_t cosSign = ((quadrant + 1) & 2) << 62;
    s = std::bit_cast<double>(std::bit_cast<std::uint64_t>(odd ? cosY : sinY) ^ sinSign);
    c = std::bit_cast<double>(std::bit_cast<std::uint64_t>(odd ? sinY : cosY) ^ cosSign);
}

// SinCos of two angles at once, one per lane: the same operations in the same
// order as SinCos on each, so each lane's bits are SinCos's. The surfaces of
// revolution take one angle per direction, and one pass over both costs
// about what one scalar pass does. Either lane outside the fast bound sends
// both through SinCos.
using SinCosLanes = double __attribute__((vector_size(16)));

// SinCos's constants in pairs, for SinCos2. Not const, and never written: a
// constant pair the compiler can see it makes from its scalar (a load and a
// broadcast each), where this is read as one 16-byte operand.
struct SinCosPairs {
    SinCosLanes twoOverPi, shift, pio2A, pio2B, pio2C, pio2D, half, one, bound;
    SinCosLanes s[7];
    SinCosLanes c[6];
    SinCosLanes signBit, lowBit, secondBit;
};

#define PALVEX_SINCOS_PAIR(v) {(v), (v)}
[[gnu::visibility("hidden")]] inline SinCosPairs kSinCosPairs = {
    PALVEX_SINCOS_PAIR(sincos::kTwoOverPi), PALVEX_SINCOS_PAIR(sincos::kRoundShift),
    PALVEX_SINCOS_PAIR(sincos::kPio2A), PALVEX_SINCOS_PAIR(sincos::kPio2B), PALVEX_SINCOS_PAIR(sincos::kPio2C),
    PALVEX_SINCOS_PAIR(sincos::kPio2D), PALVEX_SINCOS_PAIR(0.5), PALVEX_SINCOS_PAIR(1.0),
    PALVEX_SINCOS_PAIR(kSinCosFastBound),
    {PALVEX_SINCOS_PAIR(sincos::kS1), PALVEX_SINCOS_PAIR(sincos::kS2), PALVEX_SINCOS_PAIR(sincos::kS3),
     PALVEX_SINCOS_PAIR(sincos::kS4), PALVEX_SINCOS_PAIR(sincos::kS5), PALVEX_SINCOS_PAIR(sincos::kS6),
     PALVEX_SINCOS_PAIR(sincos::kS7)},
    {PALVEX_SINCOS_PAIR(sincos::kC1), PALVEX_SINCOS_PAIR(sincos::kC2), PALVEX_SINCOS_PAIR(sincos::kC3),
     PALVEX_SINCOS_PAIR(sincos::kC4), PALVEX_SINCOS_PAIR(sincos::kC5), PALVEX_SINCOS_PAIR(sincos::kC6)},
    PALVEX_SINCOS_PAIR(std::bit_cast<double>(1ull << 63)), PALVEX_SINCOS_PAIR(std::bit_cast<double>(1ull)),
    PALVEX_SINCOS_PAIR(std::bit_cast<double>(2ull))};
#undef PALVEX_SINCOS_PAIR

[[gnu::always_inline]] inline void SinCos2(SinCosLanes x, SinCosLanes& s, SinCosLanes& c) noexcept {
    using namespace sincos;
    using Bits = std::uint64_t __attribute__((vector_size(16)));
    using Mask = std::int64_t __attribute__((vector_size(16)));
    const SinCosPairs& k = kSinCosPairs;
    const SinCosLanes ax = (SinCosLanes)((Bits)x & ~(Bits)k.signBit);
    const Mask inside = ax <= k.bound;
    if ((inside[0] & inside[1]) == 0) [[unlikely]] {
        double sin0 = 0.0;
        double cos0 = 0.0;
        double sin1 = 0.0;
        double cos1 = 0.0;
        SinCos(x[0], sin0, cos0);
        SinCos(x[1], sin1, cos1);
        s = SinCosLanes{sin0, sin1};
        c = SinCosLanes{cos0, cos1};
        return;
    }
    const SinCosLanes shifted = ax * k.twoOverPi + k.shift;
    const Bits quadrant = (Bits)shifted;
    const SinCosLanes n = shifted - k.shift;
    const SinCosLanes r = ax - n * k.pio2A;
    // TwoSum per lane, as in SinCos.
    const SinCosLanes b1 = -(n * k.pio2B);
    const SinCosLanes h = r + b1;
    const SinCosLanes h1 = h - r;
    const SinCosLanes e1 = (r - (h - h1)) + (b1 - h1);
    const SinCosLanes b2 = -(n * k.pio2C);
    const SinCosLanes y = h + b2;
    const SinCosLanes y1 = y - h;
    const SinCosLanes e2 = (h - (y - y1)) + (b2 - y1);
    const SinCosLanes t = (e1 + e2) - n * k.pio2D;

    const SinCosLanes z = y * y;
    const SinCosLanes sinTail = z * (k.s[1] + z * (k.s[2] + z * (k.s[3] + z * (k.s[4] + z * (k.s[5] + z * k.s[6])))));
    const SinCosLanes sinY = y + ((y * z) * (k.s[0] + sinTail) + (t - (k.half * z) * t));
    const SinCosLanes half = k.half * z;
    const SinCosLanes lead = k.one - half;
    const SinCosLanes cosTail = k.c[0] + z * (k.c[1] + z * (k.c[2] + z * (k.c[3] + z * (k.c[4] + z * k.c[5]))));
    const SinCosLanes cosY = lead + (((k.one - lead) - half) + ((z * z) * cosTail - y * t));

    const Bits odd = -(quadrant & (Bits)k.lowBit);
    const Bits sinSign = ((quadrant & (Bits)k.secondBit) << 62) ^ ((Bits)x & (Bits)k.signBit);
    const Bits cosSign = ((quadrant + (Bits)k.lowBit) & (Bits)k.secondBit) << 62;
    const Bits sinBits = (Bits)sinY;
    const Bits cosBits = (Bits)cosY;
    s = (SinCosLanes)(((cosBits & odd) | (sinBits & ~odd)) ^ sinSign);
    c = (SinCosLanes)(((sinBits & odd) | (cosBits & ~odd)) ^ cosSign);
}

// cos and sin of s + k pi / 2 from cos s and sin s: one sincos serves every order.
inline void QuarterTurnOf(double cs, double ss, std::uint32_t k, double& c, double& sn) {
    switch (k % 4) {
        case 0: c = cs; sn = ss; break;
        case 1: c = -ss; sn = cs; break;
        case 2: c = -cs; sn = -ss; break;
        default: c = ss; sn = -cs; break;
    }
}

}  // namespace palvex::detail
