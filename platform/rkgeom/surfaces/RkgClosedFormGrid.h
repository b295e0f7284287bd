#pragma once
// Closed-form grids of the placed analytic surfaces (plane, cylinder, sphere,
// torus) and the placed curves' closed forms, written straight in the
// caller's frame: the implicit pair is mapped inline and each entry is built
// from the frame the object keeps ready in world coordinates, so one call
// evaluates without the general path's virtual implicit form, its loops over
// the full grid and its 3x3 product per entry. The general path stays the
// reference: anything these do not cover (swapped directions, orders above
// 2, homogeneous transformations, a bad argument) goes there.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgSinCos.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::detail {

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

// Vectors as an (x, y) register pair and z: the same operations per
// coordinate as three scalars, half the loads, stores and products.
using Lanes = double __attribute__((vector_size(16)));

struct Packed {
    Lanes xy;
    double z;
};

// Whether lo <= at <= hi in both lanes (false for a NaN): one mask read for
// both lanes where the target has it, so that the test adds one branch.
[[gnu::always_inline]] inline bool BothInside(Lanes at, Lanes lo, Lanes hi) {
#if defined(__SSE2__)
    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(lo, at), _mm_cmple_pd(at, hi))) == 3;
#else
    return at[0] >= lo[0] && at[0] <= hi[0] && at[1] >= lo[1] && at[1] <= hi[1];
#endif
}

// BothInside for corners at 16-byte aligned addresses, as (u, v) clamped
// into the corners and compared with itself: both corners are read as
// operands of the clamp, one instruction less than two compares and their
// and. maxpd answers its second operand (the corner) where (u, v) is NaN, so
// the compare is false there; -0 clamps to an equal zero. The corners must
// be ordered (lo <= hi), else the upper one itself would pass.
[[gnu::always_inline]] inline bool BothInsideAligned(Lanes at, const double* lo, const double* hi) {
#if defined(__SSE2__)
    const Lanes clamped = _mm_min_pd(_mm_max_pd(at, _mm_load_pd(lo)), _mm_load_pd(hi));
    return _mm_movemask_pd(_mm_cmpeq_pd(clamped, at)) == 3;
#else
    return at[0] >= lo[0] && at[0] <= hi[0] && at[1] >= lo[1] && at[1] <= hi[1];
#endif
}

static_assert(sizeof(Point3) == 3 * sizeof(double), "Point3 holds x, y, z contiguously");

[[gnu::always_inline]] inline Packed Load(const Point3& p) {
    Packed v;
    std::memcpy(&v.xy, &p.x, sizeof(Lanes));
    v.z = p.z;
    return v;
}

[[gnu::always_inline]] inline void Store(Point3& p, const Packed& v) {
    std::memcpy(&p.x, &v.xy, sizeof(Lanes));
    p.z = v.z;
}

[[gnu::always_inline]] inline Packed Times(const Packed& v, double k) { return Packed{v.xy * k, v.z * k}; }

[[gnu::always_inline]] inline Packed Plus(const Packed& v, const Packed& w) { return Packed{v.xy + w.xy, v.z + w.z}; }

// p x + q y, each coordinate as p x_i + q y_i.
[[gnu::always_inline]] inline Packed Combine(double p, const Packed& x, double q, const Packed& y) {
    return Plus(Times(x, p), Times(y, q));
}

// The implicit pair of a caller's (u, v) and the map's coefficients.
struct ClosedFormFrame {
    Point2 s;
    Point2 a;
};

// Fills the pair as the general path maps (u, v): clamped into the domain
// unless extended, then a t + b per direction. False where the general path
// must answer.
[[gnu::always_inline]] inline bool PrepareClosedForm(const RkgParam2d& param, const PlacedFrame& frame,
                                                     const Point2& uv, std::uint32_t order, std::uint8_t extend,
                                                     const Point3* grid, ClosedFormFrame& f) {
    const double u = uv.x;
    const double v = uv.y;
    // t - t is 0 for a finite t and NaN for infinities and NaN: one test
    // for both parameters.
    if (grid == nullptr || order > 2 || !frame.affine || param.IsUVSwapped() || !((u - u) + (v - v) == 0.0)) {
        return false;
    }
    const RkgParam1d& uParam = param.GetUParametrization();
    const RkgParam1d& vParam = param.GetVParametrization();
    double cu = u;
    double cv = v;
    if (extend == 0) {
        // In the form of maxsd / minsd: two instructions per parameter.
        cu = u > uParam.GetInterval().min ? u : uParam.GetInterval().min;
        cu = cu < uParam.GetInterval().max ? cu : uParam.GetInterval().max;
        cv = v > vParam.GetInterval().min ? v : vParam.GetInterval().min;
        cv = cv < vParam.GetInterval().max ? cv : vParam.GetInterval().max;
    }
    f.s = Point2(uParam.MapParameter(cu), vParam.MapParameter(cv));
    f.a = Point2(uParam.GetCoefficient(), vParam.GetCoefficient());
    return true;
}

// The general path for what the closed forms leave, out of line: the closed
// forms' entry then keeps nothing for it (no stack argument read, no
// register saved). The general path reads no side flag, so none is passed.
[[gnu::noinline, gnu::visibility("hidden")]] inline std::int32_t GeneralGrid(const RkgParamSurface& surface,
                                                                           const Point2& uv, std::uint32_t order,
                                                                           const double* tolerance,
                                                                           std::uint8_t extend, Point3* grid) {
    return surface.RkgParamSurface::Evaluate(uv, order, tolerance, extend, grid, 0, 0);
}

// Two doubles at a byte offset of the grid: the entries are 24 bytes, so a
// run of them is written in 16-byte stores that straddle entries, fewer than
// one 16-byte and one 8-byte store per entry.
[[gnu::always_inline]] inline void StoreLanes(Point3* grid, std::size_t offset, const Lanes& v) {
    std::memcpy(reinterpret_cast<char*>(grid) + offset, &v, sizeof(Lanes));
}

// grid[4] to grid[8] of an order-2 grid that are zero on a plane: bytes 96
// to 215.
[[gnu::always_inline]] inline void StoreSecondOrderZeros(Point3* grid) {
    const Lanes zero = {0.0, 0.0};
    StoreLanes(grid, 96, zero);
    StoreLanes(grid, 112, zero);
    StoreLanes(grid, 128, zero);
    StoreLanes(grid, 144, zero);
    StoreLanes(grid, 160, zero);
    StoreLanes(grid, 176, zero);
    StoreLanes(grid, 192, zero);
    const double last = 0.0;
    std::memcpy(reinterpret_cast<char*>(grid) + 208, &last, sizeof(double));
}

// The plane (s1, s2, 0): the point, then du and dv in their grid places and
// zeros elsewhere, as 16-byte stores over the grid's doubles in order.
[[gnu::always_inline]] inline void PlaneGrid(const ClosedFormFrame& f, const PlacedFrame& w, std::uint32_t order,
                                             Point3* grid) {
    static_assert(sizeof(Point3) == 24, "grid entries are three packed doubles");
    const Packed x = Load(w.x);
    const Packed y = Load(w.y);
    const Packed p = Plus(Combine(f.s.x, x, f.s.y, y), Load(w.origin));
    if (order == 0) {
        Store(grid[0], p);
        return;
    }
    const Packed dv = Times(y, f.a.y);
    const Packed du = Times(x, f.a.x);
    const Lanes zero = {0.0, 0.0};
    // grid[0] = p, grid[1] = dv: bytes 0 to 47.
    StoreLanes(grid, 0, p.xy);
    StoreLanes(grid, 16, Lanes{p.z, dv.xy[0]});
    StoreLanes(grid, 32, Lanes{dv.xy[1], dv.z});
    if (order == 1) {
        // grid[2] = du, grid[3] = 0: bytes 48 to 95.
        StoreLanes(grid, 48, du.xy);
        StoreLanes(grid, 64, Lanes{du.z, 0.0});
        StoreLanes(grid, 80, zero);
        return;
    }
    // grid[2] = 0, grid[3] = du: bytes 48 to 95; grid[4] to grid[8] = 0:
    // bytes 96 to 215.
    StoreLanes(grid, 48, zero);
    StoreLanes(grid, 64, Lanes{0.0, du.xy[0]});
    StoreLanes(grid, 80, Lanes{du.xy[1], du.z});
    StoreSecondOrderZeros(grid);
}

// Lane reads and broadcasts in register (element access on the vector type
// goes through the stack with GCC).
[[gnu::always_inline]] inline double LowLane(Lanes v) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(v);
#else
    return v[0];
#endif
}

// Broadcasts as one shuffle into a new register (pshufd), where unpcklpd
// and unpckhpd overwrite their source and so cost a copy besides.
[[gnu::always_inline]] inline Lanes LowBoth(Lanes v) {
#if defined(__SSE2__)
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0x44));
#else
    return Lanes{v[0], v[0]};
#endif
}

[[gnu::always_inline]] inline Lanes HighBoth(Lanes v) {
#if defined(__SSE2__)
    return _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(v), 0xEE));
#else
    return Lanes{v[1], v[1]};
#endif
}

[[gnu::always_inline]] inline double HighLane(Lanes v) { return LowLane(HighBoth(v)); }

// Whether both lanes are finite (false for infinities and NaN): t - t is 0
// for a finite t only.
[[gnu::always_inline]] inline bool BothFinite(Lanes at) {
    const Lanes d = at - at;
    return LowLane(d) + HighLane(d) == 0.0;
}

// Two lanes taken from two pairs, in register: (a0, b1), (a1, b0), (a0, b0).
[[gnu::always_inline]] inline Lanes LowHigh(Lanes a, Lanes b) {
#if defined(__SSE2__)
    return _mm_move_sd(b, a);
#else
    return Lanes{a[0], b[1]};
#endif
}

[[gnu::always_inline]] inline Lanes HighLow(Lanes a, Lanes b) {
#if defined(__SSE2__)
    return _mm_shuffle_pd(a, b, 1);
#else
    return Lanes{a[1], b[0]};
#endif
}

[[gnu::always_inline]] inline Lanes LowLow(Lanes a, Lanes b) {
#if defined(__SSE2__)
    return _mm_unpacklo_pd(a, b);
#else
    return Lanes{a[0], b[0]};
#endif
}

// The decided plane's grid words at the identity maps for (u, v) held as a
// register pair: the same values, bit for bit, as PlaneGrid. The frame's x,
// y and origin are read once, as five words of two doubles, before any
// store (a grid store may alias the frame, so a read after one is a second
// load), and every grid word is put together from them in register.
struct PlaneWords {
    Lanes x01;   // (x.x, x.y)
    Lanes x2y0;  // (x.z, y.x)
    Lanes y12;   // (y.y, y.z)
    Lanes pxy;
    Lanes pz;    // p.z in the low lane
};

[[gnu::always_inline]] inline PlaneWords PlaneWordsAt(Lanes at, const PlacedFrame& w) {
    static_assert(offsetof(PlacedFrame, y) == offsetof(PlacedFrame, x) + sizeof(Point3),
                  "the frame's x and y sit next to each other");
    const auto load = [](const double* pair) {
        Lanes out;
        std::memcpy(&out, pair, sizeof out);
        return out;
    };
    PlaneWords words;
    words.x01 = load(&w.x.x);
    words.x2y0 = load(&w.x.z);
    words.y12 = load(&w.y.y);
    words.pxy = (words.x01 * LowBoth(at) + HighLow(words.x2y0, words.y12) * HighBoth(at)) + load(&w.origin.x);
    // (x.z u, y.z v), then their sum plus o.z in the low lane.
    const Lanes zz = LowHigh(words.x2y0, words.y12) * at;
    words.pz = Lanes{LowLane(zz) + LowLane(HighBoth(zz)), 0.0};
    words.pz = Lanes{LowLane(words.pz) + w.origin.z, 0.0};
    return words;
}

// grid[0] = p.
[[gnu::always_inline]] inline void StorePlaneGrid0(const PlaneWords& p, Point3* grid) {
    static_assert(sizeof(Point3) == 24, "grid entries are three packed doubles");
    StoreLanes(grid, 0, p.pxy);
    const double z = LowLane(p.pz);
    std::memcpy(reinterpret_cast<char*>(grid) + 16, &z, sizeof(double));
}

// grid[0] = p, grid[1] = dv = y, grid[2] = du = x, grid[3] = 0.
[[gnu::always_inline]] inline void StorePlaneGrid1(const PlaneWords& p, Point3* grid) {
    const Lanes zero = {0.0, 0.0};
    StoreLanes(grid, 0, p.pxy);
    StoreLanes(grid, 16, LowHigh(p.pz, p.x2y0));
    StoreLanes(grid, 32, p.y12);
    StoreLanes(grid, 48, p.x01);
    StoreLanes(grid, 64, LowHigh(p.x2y0, zero));
    StoreLanes(grid, 80, zero);
}

// grid[0] = p, grid[1] = y, grid[2] = 0, grid[3] = x, grid[4] to grid[8] = 0.
[[gnu::always_inline]] inline void StorePlaneGrid2(const PlaneWords& p, Point3* grid) {
    const Lanes zero = {0.0, 0.0};
    StoreLanes(grid, 0, p.pxy);
    StoreLanes(grid, 16, LowHigh(p.pz, p.x2y0));
    StoreLanes(grid, 32, p.y12);
    StoreLanes(grid, 48, zero);
    StoreLanes(grid, 64, LowLow(zero, p.x01));
    StoreLanes(grid, 80, HighLow(p.x01, p.x2y0));
    StoreSecondOrderZeros(grid);
}

// The world images of (cos s1, sin s1), of its s1 derivative and of Z.
struct Turn {
    Packed w0;
    Packed w1;
    Packed z;
};

[[gnu::always_inline]] inline Turn TurnOf(double c, double sn, const PlacedFrame& w) {
    const Packed x = Load(w.x);
    const Packed y = Load(w.y);
    return Turn{Combine(c, x, sn, y), Combine(-sn, x, c, y), Load(w.z)};
}

[[gnu::always_inline]] inline Turn TurnOf(double s1, const PlacedFrame& w) {
    double c = 0.0;
    double sn = 0.0;
    SinCos(s1, sn, c);
    return TurnOf(c, sn, w);
}

// sin and cos of s1 and s2 in one paired pass: (sin s1, sin s2) and
// (cos s1, cos s2).
[[gnu::always_inline]] inline void SinCosOfBoth(const Point2& s, SinCosLanes& sines, SinCosLanes& cosines) {
    SinCos2(SinCosLanes{s.x, s.y}, sines, cosines);
}

// A surface rho(s2) (cos s1, sin s1) + height(s2) Z, rho and height with
// their s2 derivatives up to the order: entry (i, j) is a_u^i a_v^j (rho_j
// W_i + [i = 0] height_j Z), W_i being the i-th s1 derivative of the world
// image of (cos s1, sin s1).
[[gnu::always_inline]] inline void RevolvedGrid(const ClosedFormFrame& f, const PlacedFrame& w, std::uint32_t order,
                                                const Turn& t, const double* rho, const double* height,
                                                Point3* grid) {
    const Packed& w0 = t.w0;
    const Packed& z = t.z;
    Store(grid[0], Plus(Plus(Times(w0, rho[0]), Times(z, height[0])), Load(w.origin)));
    if (order == 0) {
        return;
    }
    const Packed& w1 = t.w1;
    const double au = f.a.x;
    const double av = f.a.y;
    Store(grid[1], Plus(Times(w0, rho[1] * av), Times(z, height[1] * av)));
    if (order == 1) {
        Store(grid[2], Times(w1, rho[0] * au));
        Store(grid[3], Times(w1, rho[1] * (au * av)));
        return;
    }
    const double av2 = av * av;
    const double au2 = au * au;
    Store(grid[2], Plus(Times(w0, rho[2] * av2), Times(z, height[2] * av2)));
    Store(grid[3], Times(w1, rho[0] * au));
    Store(grid[4], Times(w1, rho[1] * (au * av)));
    Store(grid[5], Times(w1, rho[2] * (au * av2)));
    Store(grid[6], Times(w0, -rho[0] * au2));
    Store(grid[7], Times(w0, -rho[1] * (au2 * av)));
    Store(grid[8], Times(w0, -rho[2] * (au2 * av2)));
}

// The sphere r (cos s2 (cos s1, sin s1) + sin s2 Z).
[[gnu::always_inline]] inline void SphereGrid(const ClosedFormFrame& f, const PlacedFrame& w, std::uint32_t order,
                                              double radius, Point3* grid) {
    SinCosLanes sines;
    SinCosLanes cosines;
    SinCosOfBoth(f.s, sines, cosines);
    const double cv = cosines[1];
    const double sv = sines[1];
    const double rho[3] = {radius * cv, radius * -sv, radius * -cv};
    const double height[3] = {radius * sv, radius * cv, radius * -sv};
    RevolvedGrid(f, w, order, TurnOf(cosines[0], sines[0], w), rho, height, grid);
}

// The torus (R + r cos s2) (cos s1, sin s1) + r sin s2 Z.
[[gnu::always_inline]] inline void TorusGrid(const ClosedFormFrame& f, const PlacedFrame& w, std::uint32_t order,
                                             double major, double minor, Point3* grid) {
    SinCosLanes sines;
    SinCosLanes cosines;
    SinCosOfBoth(f.s, sines, cosines);
    const double cv = cosines[1];
    const double sv = sines[1];
    const double rho[3] = {major + minor * cv, minor * -sv, minor * -cv};
    const double height[3] = {minor * sv, minor * cv, minor * -sv};
    RevolvedGrid(f, w, order, TurnOf(cosines[0], sines[0], w), rho, height, grid);
}

// The cylinder r (cos s1, sin s1) + s2 Z: RevolvedGrid with rho = (r, 0, 0)
// and height = (s2, 1, 0), the products of its zero terms left out (they
// only add zeros).
[[gnu::always_inline]] inline void CylinderGrid(const ClosedFormFrame& f, const PlacedFrame& w, std::uint32_t order,
                                                double radius, Point3* grid) {
    const Turn t = TurnOf(f.s.x, w);
    const Packed& w0 = t.w0;
    Store(grid[0], Plus(Plus(Times(w0, radius), Times(t.z, f.s.y)), Load(w.origin)));
    if (order == 0) {
        return;
    }
    const Packed& w1 = t.w1;
    const double au = f.a.x;
    Store(grid[1], Times(t.z, f.a.y));
    if (order == 1) {
        Store(grid[2], Times(w1, radius * au));
        grid[3] = Point3();
        return;
    }
    grid[2] = Point3();
    Store(grid[3], Times(w1, radius * au));
    grid[4] = Point3();
    grid[5] = Point3();
    Store(grid[6], Times(w0, -radius * (au * au)));
    grid[7] = Point3();
    grid[8] = Point3();
}

}  // namespace palvex::detail
