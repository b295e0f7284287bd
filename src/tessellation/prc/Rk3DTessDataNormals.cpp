// The normals of Rk3DTessData: flat normals of triangles, fans and strips,
// and the recomputation of all normals by crease angle.

#include <cmath>
#include <cstdint>
#include <utility>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkSmoothingMesh.h"
#include "tessellation/prc/RkTessDataIterator.h"

namespace {

// `at` is the offset of the point's x, not a point number. The sum is made in 64 bits so that an
// offset near the 32-bit limit cannot wrap past the check.
Point3 PointAt(const RkgArray<float>& coordinates, std::uint32_t at) {
    if (std::uint64_t{at} + 3 > coordinates.size) {
        RaiseStrongAssert();
    }
    const float* p = coordinates.data + at;
    return Point3(p[0], p[1], p[2]);
}

// Returns a reference because RecomputeNormals also writes through it.
std::uint32_t& IndexAt(RkgArray<std::uint32_t>& indices, std::uint32_t at) {
    if (at >= indices.size) {
        RaiseStrongAssert();
    }
    return indices.data[at];
}

void AppendNormal(RkgArray<float>& normals, const Point3& n) {
    normals.Append(static_cast<float>(n.x));
    normals.Append(static_cast<float>(n.y));
    normals.Append(static_cast<float>(n.z));
}

// Fills the per-point output from the triangles `corners` gives for
// i = 0 .. n - 3, then pads it with copies of its first entry.
template <class Corners>
bool AddEntityNormals(Rk3DTessData& tessellation, const RkgArray<std::uint32_t>& points,
                      RkgArray<std::uint32_t>& normalIndices, Corners corners) {
    const std::uint32_t n = points.size;
    normalIndices.SetCapacity(n);
    for (std::uint32_t i = 0; i + 2 < n; ++i) {
        std::uint32_t q[3];
        corners(points.data, i, q);
        std::uint32_t normal = 0;
        // A triangle without a usable normal adds no entry, so the list may be shorter than the
        // number of triangles.
        if (tessellation.AddTriangleNormal(q[0], q[1], q[2], normal)) {
            normalIndices.Append(normal);
        }
    }
    // Reached with an empty list when there are fewer than three points or when each triangle is
    // degenerate; there is then no first entry to pad with.
    if (normalIndices.size == 0) {
        return false;
    }
    // Five points make three triangles; if all have normals, two copies of the first bring the
    // list to five entries, one per point.
    const std::uint32_t first = normalIndices.data[0];
    while (normalIndices.size < n) {
        normalIndices.Append(first);
    }
    return true;
}

}  // namespace

// Takes offsets of x coordinates and answers the offset of the new normal's x, so the first normal
// is 0 and the second 3. The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives
// (0,0,1).
bool Rk3DTessData::AddTriangleNormal(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                     std::uint32_t& normalIndex) {
    const RkgArray<float>& coordinates = Coordinates();
    const Point3 p0 = PointAt(coordinates, i0);
    Point3 n = Vector3Cross(Vector3Difference(PointAt(coordinates, i1), p0),
                            Vector3Difference(PointAt(coordinates, i2), p0));
    Vector3Normalize(n);
    normalIndex = 0;
    if (std::sqrt(Vector3Dot(n, n)) <= 1e-6) {
        // The index answered on failure is 0, so an empty array receives this vector to make that
        // index name an existing entry.
        if (normals.size == 0) {
            AppendNormal(normals, n);
        }
        return false;
    }
    normalIndex = normals.size;
    AppendNormal(normals, n);
    return true;
}

// All triangles share the first point: a, b, c, d gives a b c and a c d.
bool Rk3DTessData::AddFanNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices) {
    return AddEntityNormals(*this, points, normalIndices, [](const std::uint32_t* p, std::uint32_t i, std::uint32_t* q) {
        q[0] = p[0];
        q[1] = p[i + 1];
        q[2] = p[i + 2];
    });
}

// Consecutive strip triangles alternate their winding, so odd ones swap their outer corners to
// keep normals on one side: a, b, c, d gives a b c and then d c b.
bool Rk3DTessData::AddStripNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices) {
    return AddEntityNormals(*this, points, normalIndices, [](const std::uint32_t* p, std::uint32_t i, std::uint32_t* q) {
        const bool odd = (i & 1) != 0;
        q[0] = odd ? p[i + 2] : p[i];
        q[1] = p[i + 1];
        q[2] = odd ? p[i] : p[i + 2];
    });
}

std::uint32_t Rk3DTessData::RecomputeNormals(std::uint32_t pointCount, double creaseAngle) {
    constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
    // Lent normals can be neither freed nor replaced without leaking the new
    // ones (a borrower detaches them at destruction).
    if ((GetBorrowed() & kBorrowedStorage) != 0) {
        return kFailed;
    }
    RkSmoothingMesh* mesh = nullptr;
    // Holds the address of the pointer, because Build sets it only later; the mesh is then
    // destroyed on every way out.
    struct MeshGuard {
        RkSmoothingMesh** mesh;
        ~MeshGuard() { DestroySmoothingMesh(mesh); }
    } guard{&mesh};
    if (RkSmoothingMesh::Build(this, pointCount, &mesh) != 0) {
        return kFailed;
    }
    mesh->ComputeEdgeAngles();
    RkgArray<Point3> computed;
    if (mesh->ComputeNormals(&creaseAngle, computed) != 0) {
        return kFailed;
    }
    // Checked before the 32-bit product below: more than 1431655765 normals would wrap it.
    if (std::uint64_t{computed.size} * 3 > 0xFFFFFFFFu) {
        return kFailed;
    }

    RkgArray<float> replaced(computed.size * 3);
    for (std::uint32_t i = 0; i < computed.size; ++i) {
        replaced.data[3 * i] = static_cast<float>(computed.data[i].x);
        replaced.data[3 * i + 1] = static_cast<float>(computed.data[i].y);
        replaced.data[3 * i + 2] = static_cast<float>(computed.data[i].z);
    }
    // From here the old normals belong to `replaced` and go with it, while the triangle indices
    // still refer to them until the walk below rewrites each one.
    std::swap(normals.data, replaced.data);
    std::swap(normals.size, replaced.size);
    std::swap(normals.capacity, replaced.capacity);

    // The same walk as Build's, so triangle t here is triangle t there.
    std::uint32_t t = 0;
    for (std::uint32_t f = 0; f < faceRecords.size; ++f) {
        const RkFaceTessData& face = faceRecords.data[f];
        if (palvex::detail::CountFaceTessLayout(face).triangles == 0) {
            continue;
        }
        RkTessDataIteratorTriangleNormal iterator(face, *this, 0xFFFF, 0);
        // One pair per corner: the even entry is where the point index stands in
        // triangulatedIndices, the odd one where the normal index stands.
        std::uint32_t positions[6];
        while (iterator.GetTriangleIndexPositions(positions) == 0) {
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t pointIndex = IndexAt(triangulatedIndices, positions[2 * k]);
                // The point index is a coordinate offset, so 12 means vertex 4.
                const RkSmoothingVertex& vertex = mesh->vertices[static_cast<std::int32_t>(pointIndex / 3)];
                std::uint32_t normal = 0;
                // A vertex on a crease can have several normals; the triangle number selects the
                // one computed for this triangle's side.
                if (RkSmoothingVertex::FindNormalIndex(&vertex.firstLink, t, &normal) != 0) {
                    return kFailed;
                }
                // Turns a normal's number into the offset of its x: normal 5 is stored as 15.
                IndexAt(triangulatedIndices, positions[2 * k + 1]) = 3 * normal;
            }
            ++t;
        }
    }
    return 0;
}
