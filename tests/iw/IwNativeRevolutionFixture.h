#pragma once
// A native surface of revolution about Z behind the surface adapter, for the
// tests of toolkit operations on adapters: a torus of radii (R, r), or the
// cylinder of radius R when r is 0. Both native parameters run in degrees:
// the first turns about Z, the second is the minor angle of the torus (the
// height z for the cylinder, in plain units).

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

    // d^j/dθ^j d^i/dφ^i of the surface at (θ°, φ°); for the cylinder φ is z.
    IwVector3d Derivative(double theta, double phi, std::uint32_t j, std::uint32_t i) const {
        const double turn = theta * kDegree + j * kPi / 2, ft = std::pow(kDegree, j);
        if (minor == 0.0) {
            if (i > 1 || (i == 1 && j > 0)) return {0, 0, 0};
            if (i == 1) return {0, 0, 1};
            return {major * ft * std::cos(turn), major * ft * std::sin(turn), j == 0 ? phi : 0.0};
        }
        const double fp = std::pow(kDegree, i), bend = phi * kDegree + i * kPi / 2;
        const double ring = i == 0 ? major + minor * std::cos(bend) : minor * fp * std::cos(bend);
        const double z = j == 0 ? minor * fp * std::sin(bend) : 0.0;
        return {ring * ft * std::cos(turn), ring * ft * std::sin(turn), z};
    }

    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double, std::uint32_t, IwVector3d& point) const override {
        point = Derivative(uv.x, uv.y, 0, 0);
        return 1000;
    }
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool, bool, std::uint32_t,
                                 double, std::uint32_t, IwVector3d* values) const override {
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i) values[j * (o2 + 1) + i] = Derivative(uv.x, uv.y, j, i);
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
