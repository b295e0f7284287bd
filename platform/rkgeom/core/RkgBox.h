#pragma once
// Intervals and axis-aligned boxes. A box is valid when max >= min on every
// axis; the empty form built by the library is invalid on x only, so that
// code testing x alone still sees it as empty.

#include <type_traits>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API Interval {
    double min;
    double max;

    constexpr Interval() noexcept : min(1.0), max(-1.0) {}
    constexpr Interval(double low, double high) noexcept : min(low), max(high) {}

    // Doubles in field order; a read assigns only when all were read.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

struct PALVEX_API Box2 {
    Point2 min;
    Point2 max;

    constexpr Box2() noexcept : min(1.0, 0.0), max(-1.0, 0.0) {}
    constexpr Box2(const Point2& low, const Point2& high) noexcept : min(low), max(high) {}

    // Doubles in field order; a read assigns only when all were read.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

struct PALVEX_API Box3 {
    Point3 min;
    Point3 max;

    constexpr Box3() noexcept : min(1.0, 0.0, 0.0), max(-1.0, 0.0, 0.0) {}
    constexpr Box3(const Point3& low, const Point3& high) noexcept : min(low), max(high) {}

    // Doubles in field order; a read assigns only when all were read.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    std::uint32_t Deserialize(RkgDeserialization& stream);
};

static_assert(std::is_trivially_copyable_v<Interval>);
static_assert(std::is_trivially_copyable_v<Box2> && std::is_trivially_copyable_v<Box3>);
