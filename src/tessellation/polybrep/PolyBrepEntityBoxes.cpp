#include "tessellation/polybrep/PolyBrepEntityBoxes.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkTessData.h"

Point3 palvex::detail::ReadPoolPoint(const RkPoolOfPoints& pool, std::uint32_t offset) {
    const RkgArray<float>& xyz = pool.Coordinates;
    // Checked in 64 bits so that an offset near 2^32 cannot wrap past size.
    if (std::uint64_t{offset} + 3 > xyz.size) {
        RaiseStrongAssert();
    }
    return Point3(xyz.data[offset], xyz.data[offset + 1], xyz.data[offset + 2]);
}

namespace {

// Adds the pool point at the offset to the box, placed by the matrix.
class BoxBuilder {
public:
    BoxBuilder(const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box, const RkMatrix* matrix)
        : pool(*points), out(box), placement(matrix) {
        Box3InitEmpty(out);
    }

    void Add(std::uint32_t offset) {
        Point3 p = palvex::detail::ReadPoolPoint(pool, offset);
        if (placement != nullptr) {
            palvex::detail::PlaceTessPoint(*placement, p);
        }
        Box3AddPoint(out, p, true);
    }

    void AddPoints(const RkgArray<PointNormalIndex>& indices) {
        for (std::uint32_t k = 0; k < indices.size; ++k) {
            Add(indices.data[k].point);
        }
    }

    void AddPoints(const RkgArray<std::uint32_t>& indices) {
        for (std::uint32_t k = 0; k < indices.size; ++k) {
            Add(indices.data[k]);
        }
    }

private:
    const RkPoolOfPoints& pool;
    Box3& out;
    const RkMatrix* placement;
};

}  // namespace

std::int32_t ComputeBox(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder builder(points, box, matrix);
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        builder.AddPoints(face.Loops.data[l]);
    }
    return 0;
}

std::int32_t ComputeBox(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder builder(points, box, matrix);
    for (const PointNormalIndex& corner : triangle.corners) {
        builder.Add(corner.point);
    }
    return 0;
}

std::int32_t ComputeBox(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddPoints(fan.Indices);
    return 0;
}

std::int32_t ComputeBox(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddPoints(strip.Indices);
    return 0;
}

std::int32_t ComputeBox(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder builder(points, box, matrix);
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        builder.AddPoints(face.Loops.data[l]);
    }
    return 0;
}

std::int32_t ComputeBox(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder builder(points, box, matrix);
    for (const std::uint32_t point : triangle.points) {
        builder.Add(point);
    }
    return 0;
}

std::int32_t ComputeBox(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddPoints(fan.PointIndices);
    return 0;
}

std::int32_t ComputeBox(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                        Box3& box, const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddPoints(strip.PointIndices);
    return 0;
}
