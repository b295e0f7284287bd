#pragma once
// The linear and non-linear 3D functions that transformed curves (and the
// surfaces built on them) carry: F(p) = left(N(right(p))).

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// The linear 3D function matrix . p + translation (matrix row-major).
struct PALVEX_API RkgLinearFunction3d {
    double matrix[9];
    Point3 translation;

    RkgLinearFunction3d() noexcept : matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, translation() {}
    RkgLinearFunction3d(const double m[9], const Point3& t) noexcept;

    Point3 ApplyToPoint(const Point3& p) const noexcept;
    Point3 ApplyToVector(const Point3& v) const noexcept;
};

// The non-linear 3D function left(N(right(p))), N the bend (x, y, z + d2 (x^2
// + y^2)) of the published format's reading here: smooth, with exact
// derivatives of any order along a curve.
struct PALVEX_API RkgNonLinearFunction3d {
    RkgLinearFunction3d right;
    double d2;
    RkgLinearFunction3d left;
    // The published entity's reserved Double and words: no part of the map,
    // kept as read and written back.
    double reserved;
    std::int32_t reservedWords[3];

    RkgNonLinearFunction3d() noexcept : right(), d2(0.0), left(), reserved(0.0), reservedWords{} {}

    Point3 ApplyToPoint(const Point3& p) const noexcept;
    // The point and derivatives of F(c(s)) from c's point and derivatives
    // (in[0..order]); false above the order limit.
    bool ApplyAlongCurve(const Point3* in, std::uint32_t order, Point3* out) const noexcept;
    // The grid of F(S(u, v)) from S's grid of partial derivatives (entry
    // i (order + 1) + j, as surfaces give them), in place; false above the
    // grid order limit.
    bool ApplyOverSurface(std::uint32_t order, Point3* grid) const noexcept;
    // A box holding the image of the box.
    Box3 ApplyToBox(const Box3& box) const noexcept;
    bool IsFinite() const noexcept;

    static constexpr std::uint32_t kMaxOrder = 31;
    static constexpr std::uint32_t kMaxGridOrder = 15;
};
