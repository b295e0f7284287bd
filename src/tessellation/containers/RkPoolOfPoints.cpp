#include "tessellation/containers/RkPoolOfPoints.h"

namespace {

std::uint32_t AppendTriple(RkgArray<float>& values, float x, float y, float z) {
    const std::uint32_t index = values.size;
    values.Append(x);
    values.Append(y);
    values.Append(z);
    return index;
}

// Lets go of lent storage without freeing it.
void ForgetStorage(RkgArray<float>& values) noexcept {
    values.data = nullptr;
    values.size = 0;
    values.capacity = 0;
}

}  // namespace

RkPoolOfPoints::~RkPoolOfPoints() {
    if (BorrowedStorage != 0) {
        ForgetStorage(Coordinates);
    }
}

RkPoolOfPoints* RkPoolOfPoints::Clear() {
    Coordinates.size = 0;
    return this;
}

std::uint32_t RkPoolOfPoints::GetType() const { return kRkPoolOfPointsType; }

bool RkPoolOfPoints::IsOfType(std::uint32_t type) const {
    return type == kRkPoolOfPointsType || RkMemoryManageableObject::IsOfType(type);
}

std::uint32_t RkPoolOfPoints::AddPoint(float x, float y, float z) { return AppendTriple(Coordinates, x, y, z); }

std::uint32_t RkPoolOfPoints::AddPoint3d(const Point3& p) {
    return AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

RkNormalizedPoolOfPoints::~RkNormalizedPoolOfPoints() {
    if (BorrowedStorage != 0) {
        ForgetStorage(NormalCoordinates);
    }
}

RkPoolOfPoints* RkNormalizedPoolOfPoints::Clear() {
    RkPoolOfPoints::Clear();
    NormalCoordinates.size = 0;
    return this;
}

std::uint32_t RkNormalizedPoolOfPoints::GetType() const { return kRkNormalizedPoolOfPointsType; }

bool RkNormalizedPoolOfPoints::IsOfType(std::uint32_t type) const {
    return type == kRkNormalizedPoolOfPointsType || RkPoolOfPoints::IsOfType(type);
}

std::uint32_t RkNormalizedPoolOfPoints::AddNormal(float x, float y, float z) {
    return AppendTriple(NormalCoordinates, x, y, z);
}

std::uint32_t RkNormalizedPoolOfPoints::AddNormal3d(const Point3& n) {
    return AddNormal(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
}

void RkNormalizedPoolOfPoints::FlipNormal(std::uint32_t i) {
    // All three checked before any changes, so a refused flip leaves the pool as it was.
    float& x = NormalCoordinates[static_cast<std::int32_t>(i)];
    float& y = NormalCoordinates[static_cast<std::int32_t>(i + 1)];
    float& z = NormalCoordinates[static_cast<std::int32_t>(i + 2)];
    x = -x;
    y = -y;
    z = -z;
}
