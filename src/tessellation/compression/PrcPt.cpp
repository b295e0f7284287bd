/*
 * Supplies the out-of-line parts of the vector type: a square root by Newton iteration, rounding
 * to a grid and a frame around a direction. Lengths take the root of a float-rounded square, and
 * Normalize and BuildFrame depend on that result. A root that never settles comes back as -1.0,
 * which Normalize rejects as too short. Start value, step and stop test all shape the last bits,
 * so they must stay as they are.
 */
#include "tessellation/compression/PrcPt.h"

#include "tessellation/compression/PrcFloatRoot.h"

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
    // NaN equals nothing, itself included, so the caller's comparisons with it fail and the full
    // iteration decides.
    return std::nan("");
}

}  // namespace

namespace palvex::detail {

// Tries to prove from the library root where the iteration ends, and runs it step by step only
// when that proof fails.
double UnsettledRoot(float f) {
    const double dividend = f;
    if (dividend > 0 && std::isfinite(dividend)) {
        const double root = std::sqrt(dividend);
        // A positive finite double's neighbours are one unit of its bits away.
        const auto rootBits = std::bit_cast<std::uint64_t>(root);
        // If the root and both neighbours step to the root, an iteration reaching any of the three
        // stops there.
        if (NewtonStep(root, dividend) == root &&
            NewtonStep(std::bit_cast<double>(rootBits - 1), dividend) == root &&
            NewtonStep(std::bit_cast<double>(rootBits + 1), dividend) == root) {
            return root;
        }
        const double fixed = Settle(root, dividend);
        bool settles = fixed == fixed;
        for (std::uint64_t k = 0; k < 5 && settles; ++k) {
            // Starts two units below to two above the root must agree; otherwise the end depends
            // on the path taken.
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
        // Halves the exponent for a closer start: 100 is 1.5625 * 2^6, so the guess is 1.5625 *
        // 2^3 = 12.5. Below 2 the guess is f itself.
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
    // Zero ends here too: 0 / 0 makes each step NaN, which never equals itself.
    return -1.0;
}

// RootOfFloatSquare of the floats kNearOneSpan either side of one, in their
// order; the exact hexadecimal values it gives.
const double kNearOneRoots[2 * kNearOneSpan + 1] = {
    0x1.ffffefffffcp-1,
    0x1.fffff0ffffc7cp-1,
    0x1.fffff1ffffcfp-1,
    0x1.fffff2ffffd5cp-1,
    0x1.fffff3ffffdcp-1,
    0x1.fffff4ffffe1cp-1,
    0x1.fffff5ffffe7p-1,
    0x1.fffff6ffffebcp-1,
    0x1.fffff7fffffp-1,
    0x1.fffff8fffff3cp-1,
    0x1.fffff9fffff7p-1,
    0x1.fffffafffff9cp-1,
    0x1.fffffbfffffcp-1,
    0x1.fffffcfffffdcp-1,
    0x1.fffffdffffffp-1,
    0x1.fffffeffffffcp-1,
    0x1p+0,
    0x1.000000ffffff8p+0,
    0x1.000001fffffep+0,
    0x1.000002fffffb8p+0,
    0x1.000003fffff8p+0,
    0x1.000004fffff38p+0,
    0x1.000005ffffeep+0,
    0x1.000006ffffe78p+0,
    0x1.000007ffffep+0,
    0x1.000008ffffd78p+0,
    0x1.000009ffffcep+0,
    0x1.00000affffc38p+0,
    0x1.00000bffffb8p+0,
    0x1.00000cffffab8p+0,
    0x1.00000dffff9ep+0,
    0x1.00000effff8f8p+0,
    0x1.00000fffff8p+0,
};

}  // namespace palvex::detail

double FloatSquareRoot(float f) { return palvex::detail::InlineFloatSquareRoot(f); }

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
    // A direction along y has no cross product with the y axis, so x takes over: (0, 1, 0) gives w
    // = (0, 0, -1) and u = (1, 0, 0).
    if (w.Normalize() != 0) {
        u = PrcPt(1, 0, 0);
        w = Cross(d, u);
        if (w.Normalize() != 0) {
            return -1;
        }
    }
    // Replaces the trial axis, which need not be perpendicular to d.
    u = Cross(w, d);
    return u.Normalize() == 0 ? 0 : -1;
}

namespace palvex::detail {

double RoundToMultiple(double v, double step) { return SnapToGrid(v, step); }

}  // namespace palvex::detail
