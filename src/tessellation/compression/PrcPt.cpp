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

// Whether the rounded root r of d is where the iteration stops without
// trying it: when r lies within 0.225 ulp of the true root (measured by the
// exact residual r^2 - d through a Dekker split), a step from r or either
// neighbour lands within half an ulp of the root, on r, so r is the fixed
// point the checks below would find. Away from a binade's edges only, where
// the ulp of r is that of its neighbours and of the steps. Checked against
// the divisions for every positive finite float.
bool RootIsFixed(double dividend, double root) {
    const auto bits = std::bit_cast<std::uint64_t>(root);
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (mantissa < 8 || mantissa > (std::uint64_t{1} << 52) - 9) {
        return false;
    }
    const double unit = std::bit_cast<double>(bits & 0x7FF0000000000000u) * 0x1p-52;
    const double split = 134217729.0 * root;
    const double high = split - (split - root);
    const double low = root - high;
    const double square = root * root;
    const double error = ((high * high - square) + 2 * high * low) + low * low;
    const double residual = (square - dividend) + error;
    return std::fabs(residual) <= 0.45 * root * unit;
}

}  // namespace

// The length is where the Newton iteration below stops on the square rounded
// to single precision. No value more than an ulp off the root is a fixed
// point, and every step from farther lands within two ulps of the correctly
// rounded root, so where every start within those two ulps settles on one
// fixed point, the iteration ends there whatever its start: a root and a few
// steps instead of up to a dozen divisions. Anything else runs the iteration
// itself.
double VectorLength(const PrcPt& v) {
    const auto f = static_cast<float>(v.x * v.x + v.y * v.y + v.z * v.z);
    // Most lengths asked are of unit vectors, whose square rounds to one in
    // single precision: one is its own root and the iteration's fixed point.
    if (f == 1.0f) {
        return 1.0;
    }
    const double dividend = f;
    if (dividend > 0 && std::isfinite(dividend)) {
        const double root = std::sqrt(dividend);
        if (RootIsFixed(dividend, root)) {
            return root;
        }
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

double PrcPt::Length(const PrcPt& a) {
    return VectorLength(a);
}

std::int32_t PrcPt::Normalize() {
    const double length = VectorLength(*this);
    if (!(length >= kPrcShortestVector)) {
        return -1;
    }
    x /= length;
    y /= length;
    z /= length;
    return 0;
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
