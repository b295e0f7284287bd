// The matrix transform of the stored tessellations, defined on the floor of
// the matrix: points by the whole matrix, normals by its linear part.

#include "geometry/RkMatrix.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

template <class Apply>
void ForEachTriple(RkgArray<float>& values, Apply apply) {
    for (std::uint32_t i = 0; i + 2 < values.size; i += 3) {
        apply(values.data[i], values.data[i + 1], values.data[i + 2]);
    }
}

}  // namespace

std::uint32_t RkStoredTessData::Transform(const RkMatrix& matrix) {
    if (!OwnsArrays()) {
        return 0xFFFFFFFF;
    }
    ForEachTriple(coordinates, [&](float& x, float& y, float& z) { Matrix4TransformFloatPoint(matrix, x, y, z); });
    return 0;
}

std::uint32_t RkStoredSTessData::Transform(const RkMatrix& matrix) {
    if (RkStoredTessData::Transform(matrix) != 0) {
        return 0xFFFFFFFF;
    }
    ForEachTriple(normals, [&](float& x, float& y, float& z) { Matrix4TransformFloatVector(matrix, x, y, z); });
    return normals.size / 3;
}
