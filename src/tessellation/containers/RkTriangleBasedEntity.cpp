/*
 * Holds the shared behaviour of the triangle, strip and fan values: access to the bounding sphere,
 * the filling of a single triangle, and a fan's lookup from vertex to pool coordinates.
 */
#include "tessellation/containers/RkTriangleBasedEntity.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"

RkTriangleBasedEntity::~RkTriangleBasedEntity() = default;

void RkTriangleBasedEntity::SetBoundingSphere(const RkBoundingSphere& sphere) {
    // Passing back the sphere got from GetBoundingSphere is therefore a no-op.
    if (&sphere != &BoundingSphere) {
        BoundingSphere = sphere;
    }
}

RkBoundingSphere* RkTriangleBasedEntity::GetBoundingSphere() { return &BoundingSphere; }

RkBoundingSphere* RkTriangleBasedEntity::GetBoundingSphereAddress() { return &BoundingSphere; }

void TriangleOneNormal::SetPoints(std::uint32_t a, std::uint32_t b, std::uint32_t c) noexcept {
    points[0] = a;
    points[1] = b;
    points[2] = c;
}

void TriangleOneNormal::SetNormal(float x, float y, float z) noexcept {
    normal[0] = x;
    normal[1] = y;
    normal[2] = z;
}

RkTriangleFan::~RkTriangleFan() = default;

const float* RkTriangleFan::Coordinates(std::uint32_t vertex, const RkgCountedPtr<RkPoolOfPoints>& points) const {
    const std::uint32_t offset = Indices[static_cast<std::int32_t>(vertex)].point;
    const RkgArray<float>& xyz = points->Coordinates;
    // In 64 bits, so an offset near 2^32 cannot wrap past the size.
    if (std::uint64_t{offset} + 3 > xyz.size) {
        RaiseStrongAssert();
    }
    // Points into the pool's own storage, so it must not be kept across a change to the
    // coordinates. With 9 floats, offset 6 is the last one accepted.
    return xyz.data + offset;
}

RkTriangleStripeNoNormal::~RkTriangleStripeNoNormal() = default;

RkTriangleFanNoNormal::~RkTriangleFanNoNormal() = default;

double GetNormalLength(const TriangleOneNormal& triangle) {
    const float* n = triangle.normal;
    // Products, sum and root are floats, widened only on return: (3, 4, 0) gives 5 and an
    // uncomputed normal gives 0.
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}
