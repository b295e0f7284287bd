#pragma once
// A native surface of revolution about Z behind the surface adapter, for the
// tests of toolkit operations on adapters: a torus of radii (R, r), or the
// cylinder of radius R when r is 0. Both native parameters run in degrees:
// the first turns about Z, the second is the minor angle of the torus (the
// height z for the cylinder, in plain units).

#include <array>
#include <cmath>
#include <cstdint>

#include "iw/core/IwContext.h"
#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkSurface.h"

namespace iwtest {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDegree = kPi / 180.0;

class NativeRevolution : public IwRkSurface {
public:
    NativeRevolution(double major, double minor) : major(major), minor(minor) {}
    NativeRevolution(const NativeRevolution& other) : IwRkSurface(other), major(other.major), minor(other.minor) {}

    // The factors of d^j/dθ^j (k = j, at θ°) or d^i/dφ^i (k = i, at φ°):
    // the angle's cosine and sine a quarter turn k further on, and kDegree^k.
    struct Turn {
        double c, s, f;
    };
    static Turn TurnAt(double degrees, std::uint32_t k) {
        // The powers as std::pow gives them, taken once.
        static const auto powers = [] {
            std::array<double, 8> out{};
            for (std::uint32_t e = 0; e < out.size(); ++e) out[e] = std::pow(kDegree, e);
            return out;
        }();
        const double a = degrees * kDegree + k * kPi / 2;
        return {std::cos(a), std::sin(a), k < powers.size() ? powers[k] : std::pow(kDegree, k)};
    }

    // d^j/dθ^j d^i/dφ^i of the surface from the factors of θ (j) and φ (i).
    IwVector3d Entry(const Turn& t, const Turn& p, double phi, std::uint32_t j, std::uint32_t i) const {
        if (minor == 0.0) {
            if (i > 1 || (i == 1 && j > 0)) return {0, 0, 0};
            if (i == 1) return {0, 0, 1};
            return {major * t.f * t.c, major * t.f * t.s, j == 0 ? phi : 0.0};
        }
        const double ring = i == 0 ? major + minor * p.c : minor * p.f * p.c;
        const double z = j == 0 ? minor * p.f * p.s : 0.0;
        return {ring * t.f * t.c, ring * t.f * t.s, z};
    }

    // d^j/dθ^j d^i/dφ^i of the surface at (θ°, φ°); for the cylinder φ is z.
    IwVector3d Derivative(double theta, double phi, std::uint32_t j, std::uint32_t i) const {
        return Entry(TurnAt(theta, j), TurnAt(phi, i), phi, j, i);
    }

    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double, std::uint32_t, IwVector3d& point) const override {
        point = Derivative(uv.x, uv.y, 0, 0);
        return 1000;
    }
    // Each order's factors once, not once per entry of the grid.
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool, bool, std::uint32_t,
                                 double, std::uint32_t, IwVector3d* values) const override {
        constexpr std::uint32_t kKept = 8;
        if (o1 >= kKept || o2 >= kKept) {
            for (std::uint32_t j = 0; j <= o1; ++j)
                for (std::uint32_t i = 0; i <= o2; ++i) values[j * (o2 + 1) + i] = Derivative(uv.x, uv.y, j, i);
            return 1000;
        }
        Turn phis[kKept];
        for (std::uint32_t i = 0; i <= o2; ++i) phis[i] = TurnAt(uv.y, i);
        for (std::uint32_t j = 0; j <= o1; ++j) {
            const Turn theta = TurnAt(uv.x, j);
            for (std::uint32_t i = 0; i <= o2; ++i) values[j * (o2 + 1) + i] = Entry(theta, phis[i], uv.y, j, i);
        }
        return 1000;
    }
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) NativeRevolution(*this);
        return copy != nullptr ? 1000 : 1006;
    }

    double major;
    double minor;
};

// The adapter in the context: θ periodic over [0, 360]; φ over the range,
// periodic over [0, 360] when the range is a whole turn of a torus.
inline NativeRevolution* MakeRevolution(IwContext& context, double major, double minor, const IwExtent1d& second) {
    NativeRevolution* const s = new (&context) NativeRevolution(major, minor);
    const bool turn = minor != 0.0 && second.min == 0.0 && second.max == 360.0;
    const std::uint32_t status =
        turn ? s->SetMappers(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkPeriodicParam1d({0, 360}, 0, 360))
             : s->SetMappers(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d(second, 1, 0));
    if (status != 1000) {
        s->Destroy(1);
        return nullptr;
    }
    return s;
}

}  // namespace iwtest
