/*
 * Unfolds fans, strips and triangulated poly faces into flat arrays of triangles, and computes the
 * normal of a single triangle. Two templates do the unfolding, one for each kind of record, and
 * take the corner order as a function, so fans and strips differ only in that argument. A poly
 * face is triangulated on first use and later read back from its stored triangles, strips and
 * fans. Fans and strips overwrite the output while faces append to it, and the face code bridges
 * that difference with a scratch array.
 */
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

namespace {

// Corner order of triangle k of a fan or strip, as positions in the entity.
void FanCorners(std::uint32_t k, std::uint32_t corners[3]) {
    // Triangles count from k = 0 here: five vertices give (0,1,2), (0,2,3) and (0,3,4).
    corners[0] = 0;
    corners[1] = k + 1;
    corners[2] = k + 2;
}

void StripCorners(std::uint32_t k, std::uint32_t corners[3]) {
    // Every second triangle of a strip winds the other way, so odd ones are listed backwards. Five
    // vertices give (0,1,2), (3,2,1) and (2,3,4), all facing the same side of a flat strip.
    if (k % 2 == 0) {
        corners[0] = k;
        corners[1] = k + 1;
        corners[2] = k + 2;
    } else {
        corners[0] = k + 2;
        corners[1] = k + 1;
        corners[2] = k;
    }
}

template <class Corners>
void UnfoldWithNormals(const RkgArray<PointNormalIndex>& indices, Corners corners, RkgArray<TriangleIndices>& out) {
    const std::uint32_t n = TrianglesOfVertices(indices.size);
    out.Reserve(out.size + n);
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t at[3];
        corners(k, at);
        TriangleIndices triangle;
        for (int c = 0; c < 3; ++c) {
            // This read goes straight to the data, so it relies on n being at most size - 2: the
            // last triangle reads position n + 1.
            triangle.corners[c] = indices.data[at[c]];
        }
        out.Append(triangle);
    }
}

template <class Corners>
void UnfoldOneNormal(const RkgArray<std::uint32_t>& indices, const RkgCountedPtr<RkPoolOfPoints>& points,
                     Corners corners, RkgArray<TriangleOneNormal>& out) {
    const std::uint32_t n = TrianglesOfVertices(indices.size);
    out.Reserve(out.size + n);
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t at[3];
        corners(k, at);
        TriangleOneNormal triangle;
        triangle.SetPoints(indices.data[at[0]], indices.data[at[1]], indices.data[at[2]]);
        // The normal starts at (0, 0, 0), so it is computed from the points.
        (void)ComputeNormal(triangle, points);
        out.Append(triangle);
    }
}

// The face's triangulation appended to out: made now when missing (and
// kept, so the pool grows once), else read back kind by kind.
template <class Face, class Triangle, class Unfold>
std::int32_t FaceTriangles(Face& face, const RkgCountedPtr<RkPoolOfPoints>& points, RkgArray<Triangle>& out,
                           Unfold unfold) {
    // The append flag of 1 makes Triangulate add the new triangles to out itself. Going on to the
    // code below after it would add them a second time.
    if (!face.Triangulation) {
        return Triangulate(face, points, 0, 1, out);
    }
    const auto& made = *face.Triangulation;
    // The existing content of out stays in front; a caller that wants this face alone must pass an
    // empty array.
    out.AppendArray(made.Triangles);
    for (std::uint32_t s = 0; s < made.Strips.size; ++s) {
        unfold(made.Strips.data[s], out);
    }
    for (std::uint32_t f = 0; f < made.Fans.size; ++f) {
        unfold(made.Fans.data[f], out);
    }
    return 0;
}

}  // namespace

std::int32_t GetTriangles(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleIndices>& out) {
    return FaceTriangles(face, points, out, [&points](const auto& entity, RkgArray<TriangleIndices>& all) {
        // The fan and strip overloads reset the size of their output, so writing straight into all
        // would discard what was gathered. With 10 triangles collected, a five-vertex fan would
        // leave 3 instead of 13.
        RkgArray<TriangleIndices> scratch;
        // An empty strip or fan reports -1 and is passed over; the face's own result stays 0.
        if (GetTriangles(entity, points, scratch) == 0) {
            all.AppendArray(scratch);
        }
    });
}

std::int32_t GetTriangles(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    return FaceTriangles(face, points, out, [&points](const auto& entity, RkgArray<TriangleOneNormal>& all) {
        // The scratch array protects the triangles gathered so far, as in the overload above.
        // Normals of unfolded strips and fans are computed afresh from the pool, while the plain
        // triangles are copied with the normals they hold.
        RkgArray<TriangleOneNormal> scratch;
        if (GetTriangles(entity, points, scratch) == 0) {
            all.AppendArray(scratch);
        }
    });
}

std::int32_t GetTriangles(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& /*points*/,
                          RkgArray<TriangleIndices>& out) {
    if (fan.Indices.size == 0) {
        return -1;
    }
    // Cleared only after the empty check, which is what leaves out untouched on -1.
    out.size = 0;
    UnfoldWithNormals(fan.Indices, FanCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& /*points*/,
                          RkgArray<TriangleIndices>& out) {
    if (strip.Indices.size == 0) {
        return -1;
    }
    out.size = 0;
    UnfoldWithNormals(strip.Indices, StripCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    if (fan.PointIndices.size == 0) {
        return -1;
    }
    out.size = 0;
    UnfoldOneNormal(fan.PointIndices, points, FanCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    if (strip.PointIndices.size == 0) {
        return -1;
    }
    out.size = 0;
    UnfoldOneNormal(strip.PointIndices, points, StripCorners, out);
    return 0;
}

namespace {

// Read at once by the caller: the next call overwrites it.
float gTriangleNormal[3] = {0.0f, 0.0f, 0.0f};

}  // namespace

std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   const float*& normal) {
    const RkPoolOfPoints& pool = *points;
    const Point3 p0 = palvex::detail::ReadPoolPoint(pool, triangle.corners[0].point);
    const Point3 p1 = palvex::detail::ReadPoolPoint(pool, triangle.corners[1].point);
    const Point3 p2 = palvex::detail::ReadPoolPoint(pool, triangle.corners[2].point);
    Point3 n = Vector3Cross(Vector3Difference(p1, p0), Vector3Difference(p2, p0));
    (void)Vector3Normalize(n);
    gTriangleNormal[0] = static_cast<float>(n.x);
    gTriangleNormal[1] = static_cast<float>(n.y);
    gTriangleNormal[2] = static_cast<float>(n.z);
    // Set before the status is known, so the caller gets a readable buffer for a degenerate
    // triangle too; the overload below depends on this.
    normal = gTriangleNormal;
    const float* f = gTriangleNormal;
    // After normalisation a usable normal has a length close to 1, so the small bound merely
    // separates it from a zero one and does not measure the triangle's size.
    return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) <= 1e-6f ? -1 : 0;
}

std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   double normal[3]) {
    const float* unit = nullptr;
    const std::int32_t status = ComputeTriangleNormal(triangle, points, unit);
    for (int c = 0; c < 3; ++c) {
        // Copied straight after the call, before another one can overwrite the shared buffer. The
        // values passed through float, so the doubles carry float precision: 0.6 arrives as about
        // 0.60000002.
        normal[c] = unit[c];
    }
    return status;
}
