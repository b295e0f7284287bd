#pragma once
// Closed-form grids of the placed analytic surfaces (plane, cylinder, sphere,
// torus) written straight in the caller's frame: the implicit pair is mapped
// inline and each entry is built from the transformation's columns, so one
// call evaluates without the general path's virtual implicit form, its loops
// over the full grid and its 3x3 product per entry. The general path stays
// the reference: anything these do not cover (swapped directions, orders
// above 2, homogeneous transformations, a bad argument) goes there.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::detail {

// The implicit pair of a caller's (u, v), the map's coefficients and the
// world images of the implicit axes and origin.
struct ClosedFormFrame {
    Point2 s;
    Point2 a;
    Point3 x;
    Point3 y;
    Point3 z;
    Point3 origin;
};

// The caller's (u, v), clamped into the domain unless extended, through
// each direction's map a t + b (before any swap).
[[gnu::always_inline]] inline Point2 MapIntoImplicit(const RkgParam2d& param, const Point2& uv, std::uint8_t extend) {
    const RkgParam1d& uParam = param.GetUParametrization();
    const RkgParam1d& vParam = param.GetVParametrization();
    Point2 at = uv;
    if (extend == 0) {
        const Interval& uRange = uParam.GetInterval();
        const Interval& vRange = vParam.GetInterval();
        at.x = at.x < uRange.min ? uRange.min : (at.x > uRange.max ? uRange.max : at.x);
        at.y = at.y < vRange.min ? vRange.min : (at.y > vRange.max ? vRange.max : at.y);
    }
    return Point2(uParam.MapParameter(at.x), vParam.MapParameter(at.y));
}

// Fills the frame as the general path maps (u, v): clamped into the domain
// unless extended, then a t + b per direction. False where the general path
// must answer.
[[gnu::always_inline]] inline bool PrepareClosedForm(const RkgParamSurface& surface, const Point2& uv,
                                                     std::uint32_t order, std::uint8_t extend, const Point3* grid,
                                                     ClosedFormFrame& f) {
    if (grid == nullptr || order > 2 || !std::isfinite(uv.x) || !std::isfinite(uv.y)) {
        return false;
    }
    const RkgParam2d& param = surface.GetParametrization();
    const RkgTransformation* placed = surface.GetTransformationData();
    if (param.IsUVSwapped() || (placed != nullptr && placed->IsHomogeneous())) {
        return false;
    }
    f.s = MapIntoImplicit(param, uv, extend);
    f.a = Point2(param.GetUParametrization().GetCoefficient(), param.GetVParametrization().GetCoefficient());
    if (placed == nullptr) {
        f.x = Point3(1, 0, 0);
        f.y = Point3(0, 1, 0);
        f.z = Point3(0, 0, 1);
        f.origin = Point3();
    } else {
        const double* m = placed->GetLinearPart();
        f.x = Point3(m[0], m[3], m[6]);
        f.y = Point3(m[1], m[4], m[7]);
        f.z = Point3(m[2], m[5], m[8]);
        f.origin = placed->GetTranslation();
    }
    return true;
}

[[gnu::always_inline]] inline Point3 Combine(double p, const Point3& x, double q, const Point3& y) {
    return Point3(p * x.x + q * y.x, p * x.y + q * y.y, p * x.z + q * y.z);
}

[[gnu::always_inline]] inline Point3 Scaled(const Point3& v, double k) { return Point3(v.x * k, v.y * k, v.z * k); }

[[gnu::always_inline]] inline Point3 Sum(const Point3& v, const Point3& w) {
    return Point3(v.x + w.x, v.y + w.y, v.z + w.z);
}

// The plane (s1, s2, 0).
[[gnu::always_inline]] inline void PlaneGrid(const ClosedFormFrame& f, std::uint32_t order, Point3* grid) {
    grid[0] = Sum(Combine(f.s.x, f.x, f.s.y, f.y), f.origin);
    if (order == 0) {
        return;
    }
    const std::uint32_t n = order + 1;
    for (std::uint32_t k = 1; k < n * n; ++k) {
        grid[k] = Point3();
    }
    grid[1] = Scaled(f.y, f.a.y);
    grid[n] = Scaled(f.x, f.a.x);
}

// A surface rho(s2) (cos s1, sin s1) + height(s2) Z, rho and height with
// their s2 derivatives up to the order: entry (i, j) is a_u^i a_v^j (rho_j
// W_i + [i = 0] height_j Z), W_i being the i-th s1 derivative of the world
// image of (cos s1, sin s1).
[[gnu::always_inline]] inline void RevolvedGrid(const ClosedFormFrame& f, std::uint32_t order, const double* rho,
                                                const double* height, Point3* grid) {
    const double cu = std::cos(f.s.x);
    const double su = std::sin(f.s.x);
    const Point3 w0 = Combine(cu, f.x, su, f.y);
    grid[0] = Sum(Sum(Scaled(w0, rho[0]), Scaled(f.z, height[0])), f.origin);
    if (order == 0) {
        return;
    }
    const Point3 w1 = Combine(-su, f.x, cu, f.y);
    const double au = f.a.x;
    const double av = f.a.y;
    if (order == 1) {
        grid[1] = Sum(Scaled(w0, rho[1] * av), Scaled(f.z, height[1] * av));
        grid[2] = Scaled(w1, rho[0] * au);
        grid[3] = Scaled(w1, rho[1] * (au * av));
        return;
    }
    const double av2 = av * av;
    const double au2 = au * au;
    grid[1] = Sum(Scaled(w0, rho[1] * av), Scaled(f.z, height[1] * av));
    grid[2] = Sum(Scaled(w0, rho[2] * av2), Scaled(f.z, height[2] * av2));
    grid[3] = Scaled(w1, rho[0] * au);
    grid[4] = Scaled(w1, rho[1] * (au * av));
    grid[5] = Scaled(w1, rho[2] * (au * av2));
    grid[6] = Scaled(w0, -rho[0] * au2);
    grid[7] = Scaled(w0, -rho[1] * (au2 * av));
    grid[8] = Scaled(w0, -rho[2] * (au2 * av2));
}

}  // namespace palvex::detail
