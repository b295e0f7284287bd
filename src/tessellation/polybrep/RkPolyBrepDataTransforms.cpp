// Moving poly B-rep data: the pool carries every entity along, and placing
// the data also recomputes the normals the one-normal entities keep inside
// themselves. Members of RkPolyBrepData; the two that build a matrix are
// defined on the floor of the matrix (geometry/RkTessellationMatrices.cpp).

#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

namespace {

// Copies the normal of slot 0 into slot k when that slot exists.
void CopyFirstNormalTo(RkgArray<float>& normals, std::uint32_t k) {
    if (std::uint64_t{k} * 3 + 3 > normals.size || normals.size < 3) {
        return;
    }
    for (std::uint32_t c = 0; c < 3; ++c) {
        normals.data[3 * k + c] = normals.data[c];
    }
}

// Exactly count floats, new ones 0.
void ResizeNormals(RkgArray<float>& normals, std::uint32_t count) {
    normals.Reserve(count);
    for (std::uint32_t i = normals.size; i < count; ++i) {
        normals.data[i] = 0.0f;
    }
    normals.size = count;
}

// Fans and strips of fewer than 3 points have no triangle: their normals
// stay as they are. A fan closed on itself (second point = last) is taken as
// an open fan: its triangles are defined all the same.
template <class Entity>
void RecomputeEntityNormals(Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, bool resize) {
    const std::uint32_t n = entity.PointIndices.size;
    if (n < 3) {
        return;
    }
    if (entity.Normals.size == 3) {
        (void)ComputeNormalAt(entity, points, 0);
        return;
    }
    if (resize) {
        ResizeNormals(entity.Normals, 3 * n);
    }
    for (std::uint32_t k = 0; k + 2 < n; ++k) {
        (void)ComputeNormalAt(entity, points, k);
    }
    CopyFirstNormalTo(entity.Normals, n - 2);
    CopyFirstNormalTo(entity.Normals, n - 1);
}

}  // namespace

std::uint32_t RkPolyBrepData::Transform(const RkMatrix& matrix) {
    // The pool's transform has no status of its own.
    pool.Get()->Transform(matrix);
    return 0;
}

std::uint32_t RkPolyBrepData::TransformByPlacement(const RkgAxis2Placement& placement, double factor) {
    ApplyPlacementMatrix(placement, factor);
    RecomputeOneNormalNormals();
    return 0;
}

std::uint32_t RkPolyBrepData::RecomputeOneNormalNormals() {
    const RkgCountedPtr<RkPoolOfPoints>& points = pool;
    points.Get();
    for (std::uint32_t i = 0; i < PolyFacesOneNormal.size; ++i) {
        RkPolyFaceNoNormal& face = PolyFacesOneNormal.data[i];
        face.Normal[0] = face.Normal[1] = face.Normal[2] = 0.0f;
        // A face without a loop has no normal to compute.
        if (face.Loops.size != 0) {
            (void)ComputeNormal(face, points);
        }
    }
    for (std::uint32_t i = 0; i < TrianglesOneNormal.size; ++i) {
        TriangleOneNormal& triangle = TrianglesOneNormal.data[i];
        triangle.SetNormal(0.0f, 0.0f, 0.0f);
        (void)ComputeNormal(triangle, points);
    }
    for (std::uint32_t i = 0; i < FansOneNormal.size; ++i) {
        RecomputeEntityNormals(FansOneNormal.data[i], points, false);
    }
    for (std::uint32_t i = 0; i < StripsOneNormal.size; ++i) {
        RecomputeEntityNormals(StripsOneNormal.data[i], points, true);
    }
    return 0;
}
