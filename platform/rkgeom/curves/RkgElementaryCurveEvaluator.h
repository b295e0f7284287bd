#pragma once
// The curve base's closed forms of lines, circles and ellipses of exactly
// their classes (a subclass may evaluate otherwise): answered from the world
// frame with no virtual call. Included by RkgGeometry.cpp only, so that the
// base's evaluation inlines all of it as before, while the base itself names
// none of the derived classes.

#include <cstdint>
#include <typeinfo>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgSinCos.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgClosedFormGrid.h"

namespace palvex::detail {

// Whether the curve is of exactly the line's class: only such a line may
// take the line's closed form.
[[gnu::always_inline]] inline bool IsExactLine(const RkgCurve& curve) noexcept {
    return &typeid(curve) == &typeid(RkgLine);
}

// A 2D curve's values keep z 0.
inline void FlattenIfPlanar(std::uint32_t dimension, std::uint32_t order, Point3* out) {
    if (dimension == 2) {
        for (std::uint32_t k = 0; k <= order; ++k) {
            out[k].z = 0.0;
        }
    }
}

// Closed forms of the line and the ellipse (orders up to 2) at the implicit
// parameter s, the map's coefficient a and the world frame: the implicit
// values scaled by powers of a and mapped by the linear part, as the general
// path does, without the terms of zero coordinates.
[[gnu::always_inline]] inline void LineInWorld(double s, double a, std::uint32_t order, const PlacedFrame& frame,
                                               Point3* out) {
    const Packed x = Load(frame.x);
    Store(out[0], Plus(Times(x, s), Load(frame.origin)));
    if (order >= 1) {
        Store(out[1], Times(x, a));
        if (order >= 2) {
            out[2] = Point3();
        }
    }
}

[[gnu::always_inline]] inline void EllipseInWorld(double s, double a, double rx, double ry, std::uint32_t order,
                                                  const PlacedFrame& frame, Point3* out) {
    double cs = 0.0;
    double ss = 0.0;
    SinCos(s, ss, cs);
    const Packed x = Load(frame.x);
    const Packed y = Load(frame.y);
    Store(out[0], Plus(Combine(rx * cs, x, ry * ss, y), Load(frame.origin)));
    // A product by a map coefficient of 1 is exact: testing for it costs a
    // compare and a branch per order and saves one product.
    if (order >= 1) {
        Store(out[1], Combine((rx * -ss) * a, x, (ry * cs) * a, y));
        if (order >= 2) {
            const double a2 = a * a;
            Store(out[2], Combine((rx * -cs) * a2, x, (ry * -ss) * a2, y));
        }
    }
}

// The ellipse's closed form out of line, every argument in a register: its
// sincos call keeps the frame set-up off the line's path.
[[gnu::noinline]] inline std::int32_t EllipseLeaf(double s, double a, double rx, double ry, std::uint32_t order,
                                                  const PlacedFrame& frame, std::uint32_t dimension, Point3* out) {
    EllipseInWorld(s, a, rx, ry, order, frame, out);
    FlattenIfPlanar(dimension, order, out);
    return RkgStatusSuccess;
}

// A line, circle or ellipse of exactly its class at the caller's parameter
// (already clamped unless extended) through the map, for an order up to 2 in
// an affine frame: true with the status set. False for any other kind, which
// the general path answers.
[[gnu::always_inline]] inline bool EvaluateElementaryCurve(const RkgCurve& curve, const RkgParam1d& param,
                                                           double callerT, std::uint32_t order,
                                                           const PlacedFrame& frame, std::uint32_t dimension,
                                                           Point3* out, std::int32_t& status) {
    const std::type_info& kind = typeid(curve);
    if (&kind == &typeid(RkgLine)) {
        LineInWorld(param.MapParameter(callerT), param.GetCoefficient(), order, frame, out);
        FlattenIfPlanar(dimension, order, out);
        status = RkgStatusSuccess;
        return true;
    }
    // No virtual call, no loops over orders, no identity products.
    if (&kind == &typeid(RkgCircle) || &kind == &typeid(RkgEllipse)) {
        const RkgEllipse& ellipse = static_cast<const RkgEllipse&>(curve);
        status = EllipseLeaf(param.MapParameter(callerT), param.GetCoefficient(), ellipse.GetRadiusX(),
                             ellipse.GetRadiusY(), order, frame, dimension, out);
        return true;
    }
    return false;
}

}  // namespace palvex::detail
