/*
 * Computes unit normals for one-normal triangles, poly faces, fans and strips and stores them as
 * floats in the entity itself. Corner points are read from the pool as floats and widened, so edge
 * vectors and cross products run in double; the sums over longer face loops are the exception. A
 * vector too short to normalise has two outcomes: triangles, fans and strips store (0, 0, 0),
 * while a face reports -1 and keeps its old normal.
 */
#include "tessellation/polybrep/PolyBrepEntityNormals.h"

#include <cmath>

namespace {

struct Vec {
    double x, y, z;
};

// The point at a float offset, each coordinate read through the checked
// access.
Vec PointAt(const RkPoolOfPoints& pool, std::uint32_t offset) {
    const RkgArray<float>& xyz = pool.Coordinates;
    // The largest offset let through is 2147483645, for which at + 2 is 2147483647, the top of the
    // signed index range. Whether the offset lies within the pool is left to the checked reads
    // below.
    if (offset > 0x7FFFFFFDu) {
        RaiseStrongAssert();
    }
    const auto at = static_cast<std::int32_t>(offset);
    return Vec{xyz[at], xyz[at + 1], xyz[at + 2]};
}

Vec Cross(const Vec& u, const Vec& v) {
    return Vec{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

Vec Minus(const Vec& a, const Vec& b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Unit length as Point3 normalisation gives it: false, unchanged, for a
// squared length of at most 1e-24 or a non-finite vector.
bool Normalize(Vec& v) {
    const double squared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The comparison is negated so that NaN, which compares false, also lands here. The bound
    // applies to the squared length, so it stands for a length of 1e-12.
    if (!(squared > 1e-24) || !std::isfinite(squared)) {
        return false;
    }
    const double length = std::sqrt(squared);
    v = Vec{v.x / length, v.y / length, v.z / length};
    return true;
}

Vec UnitOrZero(Vec v) {
    if (!Normalize(v)) {
        return Vec{0.0, 0.0, 0.0};
    }
    return v;
}

void Store(float out[3], const Vec& v) {
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(v.z);
}

// The triangle's unit normal into slot k of a one-normal fan or strip.
std::int32_t StoreAt(RkgArray<float>& normals, std::uint32_t k, const Vec& n) {
    // Each slot takes three floats: a size of 6 admits k = 0 and 1, while k = 2 needs 9. The
    // product is formed in double because 32-bit arithmetic would wrap: k = 1431655765 would give
    // 2.
    if ((static_cast<double>(k) + 1.0) * 3.0 > static_cast<double>(normals.size)) {
        return -1;
    }
    Store(normals.data + 3 * k, UnitOrZero(n));
    return 0;
}

}  // namespace

std::int32_t ComputeNormal(TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points) {
    const float* n = triangle.normal;
    if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] != 0.0f) {
        return 0;
    }
    const RkPoolOfPoints& pool = *points;
    const Vec p0 = PointAt(pool, triangle.points[0]);
    const Vec p1 = PointAt(pool, triangle.points[1]);
    const Vec p2 = PointAt(pool, triangle.points[2]);
    Store(triangle.normal, UnitOrZero(Cross(Minus(p1, p0), Minus(p2, p0))));
    return GetNormalLength(triangle) < 1e-6 ? -1 : 0;
}

std::int32_t ComputeNormal(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points) {
    const RkgArray<std::uint32_t>& loop = face.Loops[0];
    const RkPoolOfPoints& pool = *points;
    Vec normal{0.0, 0.0, 0.0};
    if (loop.size == 3) {
        const Vec p0 = PointAt(pool, loop.data[0]);
        normal = Cross(Minus(PointAt(pool, loop.data[1]), p0), Minus(PointAt(pool, loop.data[2]), p0));
    } else {
        // The modulo closes the loop from the last point back to the first. An empty loop leaves
        // the sum at zero, and with one or two points the terms cancel, so Normalize fails and the
        // result is -1.
        for (std::uint32_t i = 0; i < loop.size; ++i) {
            const Vec a = PointAt(pool, loop.data[i]);
            const Vec b = PointAt(pool, loop.data[(i + 1) % loop.size]);
            const auto ax = static_cast<float>(a.x), ay = static_cast<float>(a.y), az = static_cast<float>(a.z);
            const auto bx = static_cast<float>(b.x), by = static_cast<float>(b.y), bz = static_cast<float>(b.z);
            // For the unit square (0,0), (1,0), (1,1), (0,1) the z terms are 0, 0, 2 and 0: twice
            // the area, pointing to +z for a counter-clockwise loop.
            normal.x += (ay - by) * (az + bz);
            normal.y += (az - bz) * (ax + bx);
            normal.z += (ax - bx) * (ay + by);
        }
    }
    if (!Normalize(normal)) {
        return -1;
    }
    Store(face.Normal, normal);
    return 0;
}

std::int32_t ComputeNormalAt(RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t k) {
    // Tested before any index is read, so a k that is too large returns -1 instead of raising on
    // PointIndices.
    if ((static_cast<double>(k) + 1.0) * 3.0 > static_cast<double>(fan.Normals.size)) {
        return -1;
    }
    const RkPoolOfPoints& pool = *points;
    const RkgArray<std::uint32_t>& ids = fan.PointIndices;
    const Vec p0 = PointAt(pool, ids[0]);
    const Vec p1 = PointAt(pool, ids[static_cast<std::int32_t>(k + 1)]);
    const Vec p2 = PointAt(pool, ids[static_cast<std::int32_t>(k + 2)]);
    return StoreAt(fan.Normals, k, Cross(Minus(p1, p0), Minus(p2, p0)));
}

std::int32_t ComputeNormalAt(RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t k) {
    if ((static_cast<double>(k) + 1.0) * 3.0 > static_cast<double>(strip.Normals.size)) {
        return -1;
    }
    const RkPoolOfPoints& pool = *points;
    const RkgArray<std::uint32_t>& ids = strip.PointIndices;
    const Vec p0 = PointAt(pool, ids[static_cast<std::int32_t>(k)]);
    const Vec u = Minus(PointAt(pool, ids[static_cast<std::int32_t>(k + 1)]), p0);
    const Vec v = Minus(PointAt(pool, ids[static_cast<std::int32_t>(k + 2)]), p0);
    // Swapping the factors negates the normal, which undoes the alternating winding of a strip.
    // For (0,0), (1,0), (0,1), (1,1) triangle 1 has u = (-1,1) and v = (0,1): u x v points to -z,
    // v x u to +z like triangle 0.
    return StoreAt(strip.Normals, k, (k % 2 == 0) ? Cross(u, v) : Cross(v, u));
}
