/*
 * Computes the box of a single entity by walking its point offsets. Each ComputeBox overload picks
 * one of three helpers by how the entity holds its vertices: nested loops, one index array or a
 * fixed set of corners. The helper hands the offsets to a BoxBuilder, which empties the caller's
 * box when constructed and then, for each offset, reads the pool, places the point and grows the
 * box.
 */
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkTessData.h"

// Offsets count floats, not points: with 12 floats in the pool, 9 is the last offset accepted (9 +
// 3 = 12) and 10 raises.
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
    // The pool is dereferenced before the body empties the box, so a missing pool raises with the
    // box still holding its old content.
    BoxBuilder(const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box, const RkMatrix* matrix)
        : pool(*points), out(box), placement(matrix) {
        Box3InitEmpty(out);
    }

    // The caller's box grows in place. If a later offset raises, the box is left covering the
    // points added so far.
    void Add(std::uint32_t offset) {
        Point3 p = palvex::detail::ReadPoolPoint(pool, offset);
        // Placed before it is added, so the result fits the placed points; placing a finished box
        // instead would in general give a looser one under a rotation.
        if (placement != nullptr) {
            palvex::detail::PlaceTessPoint(*placement, p);
        }
        Box3AddPoint(out, p, true);
    }

    template <class Vertices>
    void AddPoints(const Vertices& indices) {
        for (std::uint32_t k = 0; k < indices.size; ++k) {
            Add(palvex::detail::PointOf(indices.data[k]));
        }
    }

    // The corners must arrive as an array with its length in the type, since the range loop cannot
    // walk a bare pointer.
    template <class Corners>
    void AddCorners(const Corners& corners) {
        for (const auto& corner : corners) {
            Add(palvex::detail::PointOf(corner));
        }
    }

private:
    // Nothing here is owned: the pool, the box and the matrix must outlive the builder, which the
    // helpers ensure by keeping it local to one call.
    const RkPoolOfPoints& pool;
    Box3& out;
    const RkMatrix* placement;
};

template <class Face>
std::int32_t LoopsBox(const Face& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                      const RkMatrix* matrix) {
    // One builder serves all loops. A builder for each loop would empty the box again and leave
    // only the last loop in it.
    BoxBuilder builder(points, box, matrix);
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        builder.AddPoints(face.Loops.data[l]);
    }
    return 0;
}

template <class Entity>
std::int32_t VerticesBox(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                         const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddPoints(palvex::detail::VerticesOf(entity));
    return 0;
}

template <class Corners>
std::int32_t CornersBox(const Corners& corners, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    BoxBuilder(points, box, matrix).AddCorners(corners);
    return 0;
}

}  // namespace

std::int32_t ComputeBox(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return LoopsBox(face, points, box, matrix);
}

std::int32_t ComputeBox(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return CornersBox(triangle.corners, points, box, matrix);
}

std::int32_t ComputeBox(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return VerticesBox(fan, points, box, matrix);
}

std::int32_t ComputeBox(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return VerticesBox(strip, points, box, matrix);
}

std::int32_t ComputeBox(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return LoopsBox(face, points, box, matrix);
}

std::int32_t ComputeBox(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return CornersBox(triangle.points, points, box, matrix);
}

std::int32_t ComputeBox(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                        const RkMatrix* matrix) {
    return VerticesBox(fan, points, box, matrix);
}

std::int32_t ComputeBox(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                        Box3& box, const RkMatrix* matrix) {
    return VerticesBox(strip, points, box, matrix);
}
