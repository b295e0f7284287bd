#pragma once
// 2D and 3D points, also used as vectors and (Point2) as UV parameter pairs.
// They live in raw array storage and are copied as bytes, so they stay
// trivially copyable; the default constructor still zeroes them.

#include <type_traits>

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkgSerialization;
class RkgDeserialization;

struct PALVEX_API Point2 {
    double x;
    double y;

    constexpr Point2() noexcept : x(0.0), y(0.0) {}
    constexpr Point2(double px, double py) noexcept : x(px), y(py) {}

    // Doubles in field order; a read assigns only when all were read.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

struct PALVEX_API Point3 {
    double x;
    double y;
    double z;

    constexpr Point3() noexcept : x(0.0), y(0.0), z(0.0) {}
    constexpr Point3(double px, double py, double pz) noexcept : x(px), y(py), z(pz) {}

    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

static_assert(std::is_trivially_copyable_v<Point2> && std::is_standard_layout_v<Point2>);
static_assert(std::is_trivially_copyable_v<Point3> && std::is_standard_layout_v<Point3>);
static_assert(sizeof(Point2) == 2 * sizeof(double) && sizeof(Point3) == 3 * sizeof(double));
