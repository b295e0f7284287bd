#pragma once
// The plane point list of the dimension and symbol layouts: a growable array
// of Point2 in 16-byte aligned storage of the runtime's own allocator (never
// RKGEOM's). New storage always reads (0, 0); data is null exactly when the
// capacity is 0.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API AlignedPoint2Array {
public:
    // count points, copied from source when it is given, else (0, 0).
    explicit AlignedPoint2Array(std::uint32_t count = 0, const Point2* source = nullptr);
    // Same size and capacity as the other.
    AlignedPoint2Array(const AlignedPoint2Array& other);
    // Keeps the capacity when it holds the other's points; an other without
    // storage frees this one's.
    AlignedPoint2Array& operator=(const AlignedPoint2Array& other);
    ~AlignedPoint2Array();

    // Appends a copy and answers its index; grows by the library's array
    // rule (5, then +5 below 50, then +10 %).
    std::uint32_t Append(const Point2& point);
    // Capacity raised to at least n (new slots zero); never shrinks.
    void Reserve(std::uint32_t n);

    std::uint32_t Size() const noexcept { return size; }
    std::uint32_t Capacity() const noexcept { return capacity; }
    const Point2* Data() const noexcept { return data; }
    // Bounds-checked element access: RkStrongAssertFailed outside 0..size - 1.
    Point2& operator[](std::uint32_t index);
    const Point2& operator[](std::uint32_t index) const;
    // The size becomes 0; storage stays.
    void Clear() noexcept { size = 0; }

private:
    void Reallocate(std::uint32_t newCapacity);
    void Free() noexcept;

    Point2* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
};
