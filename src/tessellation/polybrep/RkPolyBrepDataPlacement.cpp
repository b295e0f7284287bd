// The axis placement on one entity of poly B-rep data at a picked point: a
// member of RkPolyBrepData.

#include <cstdint>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityPicking.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

namespace {

using palvex::detail::PointOf;
using palvex::detail::ReadPoolPoint;

// The first side of the entity's triangle (point offsets) and its normal.
struct Frame {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    Point3 normal;
};

Point3 StoredNormal(const float n[3]) { return Point3(n[0], n[1], n[2]); }

template <class Face>
Frame FaceFrame(const Face& face) {
    const auto& loop = face.Loops[0];
    return Frame{PointOf(loop[0]), PointOf(loop[1]), StoredNormal(face.Normal)};
}

bool TriangleFrame(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Frame& frame) {
    double n[3] = {0.0, 0.0, 0.0};
    if (ComputeTriangleNormal(triangle, points, n) != 0) {
        return false;
    }
    frame = Frame{triangle.corners[0].point, triangle.corners[1].point, Point3(n[0], n[1], n[2])};
    return true;
}

Frame OneNormalFrame(const TriangleOneNormal& triangle) {
    return Frame{triangle.points[0], triangle.points[1], StoredNormal(triangle.normal)};
}

template <class Entity>
bool FoundFrame(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                Frame& frame) {
    TriangleIndices triangle;
    return FindTriangleAtPoint(entity, points, point, triangle) == 0 && TriangleFrame(triangle, points, frame);
}

template <class Entity>
bool FoundOneNormalFrame(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                         Frame& frame) {
    // A zero normal, so the found triangle's own is computed.
    TriangleOneNormal triangle;
    if (FindTriangleAtPoint(entity, points, point, triangle) != 0) {
        return false;
    }
    frame = OneNormalFrame(triangle);
    return true;
}

}  // namespace

std::int32_t RkPolyBrepData::GetPlacementAtPoint(const Point3& point, std::uint32_t index,
                                                 RkgAxis2Placement& placement) const {
    std::uint8_t kind = 0;
    std::uint32_t local = 0;
    // 0xFFFFFFFF and every index of 2^31 or more lie past the last entity.
    if (index > 0x7FFFFFFFu || LocateEntity(static_cast<std::int32_t>(index), kind, local) != 0) {
        return -1;
    }
    Frame frame;
    bool found = true;
    switch (kind) {
        case kPolyBrepPolyFaces:
            frame = FaceFrame(PolyFaces.data[local]);
            break;
        case kPolyBrepPolyFacesOneNormal:
            frame = FaceFrame(PolyFacesOneNormal.data[local]);
            break;
        case kPolyBrepTriangles:
            found = TriangleFrame(Triangles.data[local], pool, frame);
            break;
        case kPolyBrepTrianglesOneNormal:
            frame = OneNormalFrame(TrianglesOneNormal.data[local]);
            break;
        case kPolyBrepFans:
            found = FoundFrame(Fans.data[local], pool, point, frame);
            break;
        case kPolyBrepStrips:
            found = FoundFrame(Strips.data[local], pool, point, frame);
            break;
        case kPolyBrepFansOneNormal:
            found = FoundOneNormalFrame(FansOneNormal.data[local], pool, point, frame);
            break;
        default:
            found = FoundOneNormalFrame(StripsOneNormal.data[local], pool, point, frame);
            break;
    }
    if (!found) {
        return -1;
    }
    const RkPoolOfPoints& points = *pool;
    const Point3 a = ReadPoolPoint(points, frame.a);
    const Point3 b = ReadPoolPoint(points, frame.b);
    // The side as float differences, as the pool holds it.
    Point3 x(static_cast<float>(b.x) - static_cast<float>(a.x), static_cast<float>(b.y) - static_cast<float>(a.y),
             static_cast<float>(b.z) - static_cast<float>(a.z));
    Point3 y = Vector3Cross(frame.normal, x);
    Vector3Normalize(x);
    Vector3Normalize(y);
    // A degenerate side or a normal along it gives no frame: refused rather
    // than answered with the placement left as it was.
    return placement.Initialize(point, x, y, 0) == 0 ? 0 : -1;
}
