/*
 * Small value operations on a triangle's index pairs: copying, filling the points and normals
 * separately, and turning the triangle round.
 */
#include "tessellation/containers/TriangleIndices.h"

#include <utility>

TriangleIndices::TriangleIndices(const TriangleIndices& other) noexcept {
    for (PointNormalIndex& c : corners) {
        c = PointNormalIndex{};
    }
    for (int i = 0; i < 3; ++i) {
        corners[i] = other.corners[i];
    }
}

// Leaves the normals alone, so this and SetNormals can be called in either order.
void TriangleIndices::SetPoints(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept {
    corners[0].point = a;
    corners[1].point = b;
    corners[2].point = c;
}

void TriangleIndices::SetNormals(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept {
    corners[0].normal = a;
    corners[1].normal = b;
    corners[2].normal = c;
}

// Swaps whole corners, so each normal stays with its point: 0, 1, 2 becomes 2, 1, 0.
void TriangleIndices::Reverse() noexcept { std::swap(corners[0], corners[2]); }

IndexTriple& IndexTriple::operator=(const IndexTriple& other) noexcept {
    if (this != &other) {
        values[0] = other.values[0];
        values[1] = other.values[1];
        values[2] = other.values[2];
    }
    return *this;
}
