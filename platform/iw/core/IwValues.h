/*
 * Supplies the vector arithmetic and the intervals that the placement, box and distance code
 * builds on. Extents start empty and grow through Unite, and the 2D and 3D ones apply the interval
 * rules to each coordinate separately. Vector operators return new values; only Unitize changes a
 * vector in place.
 */
#pragma once
// The toolkit's plain values: vectors and extents.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Has no default values: a plain local declaration leaves x and y indeterminate, while empty
// braces give zeros.
struct PALVEX_API IwVector2d {
    double x, y;

    double Length() const noexcept { return std::sqrt(x * x + y * y); }
    // 1007 and the vector unchanged below a length of 1e-24; a length within
    // 1e-12 of 1 is left as it is.
    std::uint32_t Unitize() noexcept;
    IwVector2d operator+(const IwVector2d& o) const noexcept { return {x + o.x, y + o.y}; }
    IwVector2d operator-(const IwVector2d& o) const noexcept { return {x - o.x, y - o.y}; }
    IwVector2d operator*(double s) const noexcept { return {x * s, y * s}; }
    double Dot(const IwVector2d& o) const noexcept { return x * o.x + y * o.y; }
    bool operator==(const IwVector2d&) const = default;
};

struct PALVEX_API IwVector3d {
    double x, y, z;

    double Length() const noexcept { return std::sqrt(x * x + y * y + z * z); }
    std::uint32_t Unitize() noexcept;
    IwVector3d operator+(const IwVector3d& o) const noexcept { return {x + o.x, y + o.y, z + o.z}; }
    IwVector3d operator-(const IwVector3d& o) const noexcept { return {x - o.x, y - o.y, z - o.z}; }
    IwVector3d operator*(double s) const noexcept { return {x * s, y * s, z * s}; }
    double Dot(const IwVector3d& o) const noexcept { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: (1,0,0) cross (0,1,0) gives (0,0,1). Swapping the operands flips the sign.
    IwVector3d Cross(const IwVector3d& o) const noexcept {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    bool operator==(const IwVector3d&) const = default;
};

// An interval; the empty one is (1e20, -1e20).
struct PALVEX_API IwExtent1d {
    static constexpr double kEmptyMin = 1e20;
    static constexpr double kEmptyMax = -1e20;
    double min = kEmptyMin, max = kEmptyMax;

    // Negated so that a NaN limit counts as empty.
    bool IsEmpty() const noexcept { return !(min <= max); }
    double GetLength() const noexcept { return IsEmpty() ? 0.0 : max - min; }
    // The default empty interval gives 0 here, so test IsEmpty first where that matters.
    double GetMid() const noexcept { return 0.5 * (min + max); }
    bool Contains(double t, double tolerance = 0.0) const noexcept {
        return t >= min - tolerance && t <= max + tolerance;
    }
    // Both tests must run: on an empty interval the first value sets both limits, so 5 gives (5,
    // 5). An else would leave max at -1e20. A NaN changes nothing.
    void Unite(double t) noexcept {
        if (t < min) min = t;
        if (t > max) max = t;
    }
    // Compares the limits exactly, so two empty intervals with different limits are unequal.
    bool operator==(const IwExtent1d&) const = default;
};

struct PALVEX_API IwExtent2d {
    IwExtent1d u, v;

    // One empty direction makes the whole extent empty.
    bool IsEmpty() const noexcept { return u.IsEmpty() || v.IsEmpty(); }
    void Unite(const IwVector2d& p) noexcept {
        u.Unite(p.x);
        v.Unite(p.y);
    }
    bool Contains(const IwVector2d& p, double tolerance = 0.0) const noexcept {
        return u.Contains(p.x, tolerance) && v.Contains(p.y, tolerance);
    }
    bool operator==(const IwExtent2d&) const = default;
};

struct PALVEX_API IwExtent3d {
    IwExtent1d x, y, z;

    bool IsEmpty() const noexcept { return x.IsEmpty() || y.IsEmpty() || z.IsEmpty(); }
    void Unite(const IwVector3d& p) noexcept {
        x.Unite(p.x);
        y.Unite(p.y);
        z.Unite(p.z);
    }
    // The tolerance widens each axis separately, not by distance: with 0.1, the cube from 0 to 1
    // contains (1.09, 1.09, 1.09), which lies about 0.156 from its corner.
    bool Contains(const IwVector3d& p, double tolerance = 0.0) const noexcept {
        return x.Contains(p.x, tolerance) && y.Contains(p.y, tolerance) && z.Contains(p.z, tolerance);
    }
    bool operator==(const IwExtent3d&) const = default;
};
