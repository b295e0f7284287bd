/*
 * Keeps plane points in one aligned block that the class allocates and frees itself. When existing
 * storage has to grow, the new block is obtained before the old one is freed, so a throwing
 * allocation leaves the array as it was. Blocks must pass through the two helper functions, since
 * memory allocated with an explicit alignment has to be released with the same one.
 */
#include "base/AlignedPoint2Array.h"

#include <cstring>
#include <new>

#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::align_val_t kAlignment{16};

Point2* AllocatePoints(std::uint32_t count) {
    // Null for a count of 0 keeps the rule that data is null exactly when the capacity is 0.
    if (count == 0) {
        return nullptr;
    }
    void* block = ::operator new(static_cast<std::size_t>(count) * sizeof(Point2), kAlignment);
    Point2* points = static_cast<Point2*>(block);
    for (std::uint32_t i = 0; i < count; ++i) {
        new (points + i) Point2(0.0, 0.0);
    }
    return points;
}

void FreePoints(Point2* points) noexcept {
    if (points != nullptr) {
        ::operator delete(points, kAlignment);
    }
}

// The library's dynamic-array growth rule for a full array of `size` points.
std::uint32_t NextCapacity(std::uint32_t size, std::uint32_t capacity) noexcept {
    if (size < 5) {
        return 5;
    }
    if (size < 50) {
        return size + 5;
    }
    // Sizes 50 and above come here; a full array of 50 grows to 55 and one of 60 to 66. Integer
    // division still adds at least 5 at these sizes.
    return capacity + capacity / 10;
}

}  // namespace

AlignedPoint2Array::AlignedPoint2Array(std::uint32_t count, const Point2* source)
    : data(AllocatePoints(count)), size(count), capacity(count) {
    // The source must hold at least count points.
    if (source != nullptr && count != 0) {
        std::memcpy(data, source, static_cast<std::size_t>(count) * sizeof(Point2));
    }
}

AlignedPoint2Array::AlignedPoint2Array(const AlignedPoint2Array& other)
    : data(AllocatePoints(other.capacity)), size(other.size), capacity(other.capacity) {
    if (other.size != 0) {
        std::memcpy(data, other.data, static_cast<std::size_t>(other.size) * sizeof(Point2));
    }
}

AlignedPoint2Array& AlignedPoint2Array::operator=(const AlignedPoint2Array& other) {
    if (&other == this) {
        return *this;
    }
    if (other.data == nullptr) {
        Free();
        return *this;
    }
    // Growth takes the other's size, not its capacity as the copy constructor does.
    if (capacity < other.size) {
        Point2* fresh = AllocatePoints(other.size);
        FreePoints(data);
        data = fresh;
        capacity = other.size;
    }
    size = other.size;
    if (other.size != 0) {
        std::memcpy(data, other.data, static_cast<std::size_t>(other.size) * sizeof(Point2));
    }
    return *this;
}

AlignedPoint2Array::~AlignedPoint2Array() { Free(); }

void AlignedPoint2Array::Free() noexcept {
    FreePoints(data);
    data = nullptr;
    size = 0;
    capacity = 0;
}

// The new capacity must not be below the size, because all live points are copied into the fresh
// block.
void AlignedPoint2Array::Reallocate(std::uint32_t newCapacity) {
    Point2* fresh = AllocatePoints(newCapacity);
    if (size != 0) {
        std::memcpy(fresh, data, static_cast<std::size_t>(size) * sizeof(Point2));
    }
    FreePoints(data);
    data = fresh;
    capacity = newCapacity;
}

std::uint32_t AlignedPoint2Array::Append(const Point2& point) {
    const Point2 copy = point;  // the point may live in this array's storage
    if (size == capacity) {
        Reallocate(NextCapacity(size, capacity));
    }
    data[size] = copy;
    return size++;
}

void AlignedPoint2Array::Reserve(std::uint32_t n) {
    if (capacity >= n) {
        return;
    }
    Reallocate(n);
}

Point2& AlignedPoint2Array::operator[](std::uint32_t index) {
    // The index is unsigned, so a negative argument arrives as a huge value and fails this test
    // too.
    if (index >= size) {
        RaiseStrongAssert();
    }
    return data[index];
}

const Point2& AlignedPoint2Array::operator[](std::uint32_t index) const {
    if (index >= size) {
        RaiseStrongAssert();
    }
    return data[index];
}
