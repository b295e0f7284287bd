#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

#include <cmath>

#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

namespace {

// Corner order of triangle k of a fan or strip, as positions in the entity.
void FanCorners(std::uint32_t k, std::uint32_t corners[3]) {
    corners[0] = 0;
    corners[1] = k + 1;
    corners[2] = k + 2;
}

void StripCorners(std::uint32_t k, std::uint32_t corners[3]) {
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

}  // namespace

std::int32_t GetTriangles(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleIndices>& out) {
    out.size = 0;
    const RkTessDataTriangulated* made = face.Triangulation.GetPointer();
    RkPolyFace scratch;
    if (made == nullptr) {
        scratch = face;
        RkgArray<TriangleIndices> unused;
        if (Triangulate(scratch, points, 0, 0, unused) != 0 || !scratch.Triangulation) {
            return -1;
        }
        made = scratch.Triangulation.GetPointer();
    }
    out.AppendArray(made->Triangles);
    for (std::uint32_t s = 0; s < made->Strips.size; ++s) {
        UnfoldWithNormals(made->Strips.data[s].Indices, StripCorners, out);
    }
    for (std::uint32_t f = 0; f < made->Fans.size; ++f) {
        UnfoldWithNormals(made->Fans.data[f].Indices, FanCorners, out);
    }
    return 0;
}

std::int32_t GetTriangles(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    out.size = 0;
    const RkTessDataTriangulatedNoNormal* made = face.Triangulation.GetPointer();
    RkPolyFaceNoNormal scratch;
    if (made == nullptr) {
        scratch = face;
        RkgArray<TriangleOneNormal> unused;
        if (Triangulate(scratch, points, 0, 0, unused) != 0 || !scratch.Triangulation) {
            return -1;
        }
        made = scratch.Triangulation.GetPointer();
    }
    out.AppendArray(made->Triangles);
    for (std::uint32_t s = 0; s < made->Strips.size; ++s) {
        UnfoldOneNormal(made->Strips.data[s].PointIndices, points, StripCorners, out);
    }
    for (std::uint32_t f = 0; f < made->Fans.size; ++f) {
        UnfoldOneNormal(made->Fans.data[f].PointIndices, points, FanCorners, out);
    }
    return 0;
}

std::int32_t GetTriangles(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& /*points*/,
                          RkgArray<TriangleIndices>& out) {
    out.size = 0;
    if (fan.Indices.size == 0) {
        return -1;
    }
    UnfoldWithNormals(fan.Indices, FanCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& /*points*/,
                          RkgArray<TriangleIndices>& out) {
    out.size = 0;
    UnfoldWithNormals(strip.Indices, StripCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    out.size = 0;
    UnfoldOneNormal(fan.PointIndices, points, FanCorners, out);
    return 0;
}

std::int32_t GetTriangles(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                          RkgArray<TriangleOneNormal>& out) {
    out.size = 0;
    UnfoldOneNormal(strip.PointIndices, points, StripCorners, out);
    return 0;
}

std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   double normal[3]) {
    const RkPoolOfPoints& pool = *points;
    const Point3 p0 = palvex::detail::ReadPoolPoint(pool, triangle.corners[0].point);
    const Point3 p1 = palvex::detail::ReadPoolPoint(pool, triangle.corners[1].point);
    const Point3 p2 = palvex::detail::ReadPoolPoint(pool, triangle.corners[2].point);
    const double u[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const double v[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length < 1e-6) {
        return -1;
    }
    for (int c = 0; c < 3; ++c) {
        normal[c] = n[c] / length;
    }
    return 0;
}
