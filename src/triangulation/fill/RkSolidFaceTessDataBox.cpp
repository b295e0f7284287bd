// The box of a face tessellation, measured on the face's own points: the
// pool is shared by every face of a body, so its box would be the body's.

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

bool HasStripes(const RkgArray<RkArrayOfStripes>& arrays) {
    for (std::uint32_t a = 0; a < arrays.size; ++a) {
        if (arrays.data[a].stripes.size != 0) {
            return true;
        }
    }
    return false;
}

void AddPoolPoint(Box3& box, const RkgArray<float>& xyz, std::uint32_t index, const RkMatrix* matrix) {
    if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
        RaiseStrongAssert();
    }
    Point3 p(xyz.data[index], xyz.data[index + 1], xyz.data[index + 2]);
    if (matrix != nullptr) {
        Matrix4TransformPoint(*matrix, p, p, true);
    }
    Box3AddPoint(box, p, true);
}

void UniteStripeBoxes(Box3& box, const RkgArray<RkArrayOfStripes>& arrays, const RkPoolOfPoints& points,
                      const RkMatrix* matrix) {
    for (std::uint32_t a = 0; a < arrays.size; ++a) {
        Box3 arrayBox;
        arrays.data[a].ComputeBoundingBox(arrayBox, points, matrix);
        Box3Union(box, arrayBox);
    }
}

}  // namespace

std::uint32_t RkSolidFaceTessData::ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    const bool meshed = triangles.size != 0 || triangleStrips.size != 0;
    // Iso-curves and the closed variant's cut polygons repeat points the
    // loops and fills already hold, so they are left out.
    if (!meshed && !HasStripes(fillStripes) && !HasStripes(loopStripes)) {
        return 0;
    }
    if (!pool) {
        return 0xFFFFFFFF;
    }
    const RkPoolOfPoints& points = *pool;
    if (!meshed) {
        UniteStripeBoxes(box, fillStripes, points, matrix);
        UniteStripeBoxes(box, loopStripes, points, matrix);
        return 0;
    }
    const RkgArray<float>& xyz = points.Coordinates;
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        for (const PointNormalIndex& corner : triangles.data[t].corners) {
            AddPoolPoint(box, xyz, corner.point, matrix);
        }
    }
    for (std::uint32_t s = 0; s < triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& entries = triangleStrips.data[s].Indices;
        for (std::uint32_t i = 0; i < entries.size; ++i) {
            AddPoolPoint(box, xyz, entries.data[i].point, matrix);
        }
    }
    return 0;
}
