// Line picking on one entity of poly B-rep data: a member of RkPolyBrepData
// defined on this floor because it takes the caller's transformation.

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityPicking.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"

namespace {

// A stored normal counts when it has a length.
bool StoredNormal(const float n[3], Point3& normal) {
    const Point3 v(n[0], n[1], n[2]);
    // The test is on the squared length, so 1e-12 means a length of 1e-6. Written as a negated
    // comparison, it also rejects a normal with NaN components.
    if (!(Vector3Dot(v, v) > 1e-12)) {
        return false;
    }
    // Copied at its stored length, not normalized; on failure the output is left alone.
    normal = v;
    return true;
}

bool ComputedNormal(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points, Point3& normal) {
    double n[3];
    if (ComputeTriangleNormal(triangle, points, n) != 0) {
        return false;
    }
    normal = Point3(n[0], n[1], n[2]);
    return true;
}

// For runs without stored normals: finds the triangle under the hit, then computes the normal from
// its corners. The hit must be in the data's own coordinates, as the points are.
template <class Entity>
bool FoundNormal(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& hit,
                 Point3& normal) {
    TriangleIndices triangle;
    return FindTriangleAtPoint(entity, points, hit, triangle) == 0 && ComputedNormal(triangle, points, normal);
}

// The counterpart for runs with one normal per triangle: the triangle found carries its stored
// normal, so nothing is computed from the corners.
template <class Entity>
bool FoundOneNormal(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& hit,
                    Point3& normal) {
    TriangleOneNormal triangle;
    return FindTriangleAtPoint(entity, points, hit, triangle) == 0 && StoredNormal(triangle.normal, normal);
}

Point3 Transformed(const RkMatrix& matrix, const Point3& p) {
    Point3 out;
    Matrix4TransformPoint(matrix, p, out, true);
    return out;
}

// The normal of a surface placed by M is carried by the inverse transpose
// of M's linear part, i.e. the transpose of the inverse's: a direction
// transform would tilt it under non-uniform scale or shear.
Point3 NormalThroughInverse(const RkMatrix& inverse, const Point3& n) {
    // Each component of the result reads down a column of the inverse, which is the transpose. If
    // the placement doubles x, At(0, 0) is 0.5, and the normal (1, 1, 0) becomes (0.5, 1, 0), or
    // about (0.447, 0.894, 0) once normalized.
    Point3 out(inverse.At(0, 0) * n.x + inverse.At(1, 0) * n.y + inverse.At(2, 0) * n.z,
               inverse.At(0, 1) * n.x + inverse.At(1, 1) * n.y + inverse.At(2, 1) * n.z,
               inverse.At(0, 2) * n.x + inverse.At(1, 2) * n.y + inverse.At(2, 2) * n.z);
    Vector3Normalize(out);
    return out;
}

}  // namespace

// Moves the line into the data's coordinates, picks there, then places the hit and the normal
// back. Neither output is written unless the call returns true.
bool RkPolyBrepData::IntersectLine(std::uint32_t index, const Point3& linePoint, const Point3& lineDirection,
                                   RkTransformation3d* transformation, Point3& hit, Point3* normal) const {
    std::uint8_t kind = 0;
    std::uint32_t local = 0;
    // The range is tested before the cast, because an index above 0x7FFFFFFF would not fit the
    // signed parameter of LocateEntity.
    if (index > 0x7FFFFFFFu || LocateEntity(static_cast<std::int32_t>(index), kind, local) != 0) {
        return false;
    }
    // Picking uses a thousandth of the data's tolerance: 0.001 gives 0.000001.
    const double tolerance = Tolerance / 1000.0;
    Point3 p = linePoint;
    Point3 d = lineDirection;
    RkMatrix* inverse = nullptr;
    if (transformation != nullptr) {
        // Without an inverse the line cannot be brought to the data, so the pick counts as a miss.
        if (transformation->GetInverseMatrix(inverse) != 0 || inverse == nullptr) {
            return false;
        }
        p = Transformed(*inverse, linePoint);
        // The direction is the difference of two transformed points, which cancels any
        // translation. If the inverse shifts x by 5, the point (1, 0, 0) with direction (0, 0, 1)
        // gives (6, 0, 1) minus (6, 0, 0), again (0, 0, 1).
        d = Vector3Difference(Transformed(*inverse, Vector3Add(linePoint, lineDirection)), p);
    }
    Point3 x;
    bool found = false;
    // A poly face keeps the triangulation made for its first pick.
    switch (kind) {
        case kPolyBrepPolyFaces:
            // The :: is needed because the member of the same name hides the free functions. The
            // cast lets this const method store the triangulation in the face.
            found = ::IntersectLine(const_cast<RkPolyFace&>(PolyFaces.data[local]), pool, p, d, tolerance, x);
            break;
        case kPolyBrepTriangles:
            found = ::IntersectLine(Triangles.data[local], pool, p, d, tolerance, x);
            break;
        case kPolyBrepFans:
            found = ::IntersectLine(Fans.data[local], pool, p, d, tolerance, x);
            break;
        case kPolyBrepStrips:
            found = ::IntersectLine(Strips.data[local], pool, p, d, tolerance, x);
            break;
        case kPolyBrepPolyFacesOneNormal:
            found = ::IntersectLine(const_cast<RkPolyFaceNoNormal&>(PolyFacesOneNormal.data[local]), pool, p, d, tolerance, x);
            break;
        case kPolyBrepTrianglesOneNormal:
            found = ::IntersectLine(TrianglesOneNormal.data[local], pool, p, d, tolerance, x);
            break;
        case kPolyBrepFansOneNormal:
            found = ::IntersectLine(FansOneNormal.data[local], pool, p, d, tolerance, x);
            break;
        // Takes the strips with one normal, the kind not named above; the normal switch below ends
        // the same way.
        default:
            found = ::IntersectLine(StripsOneNormal.data[local], pool, p, d, tolerance, x);
            break;
    }
    if (!found) {
        return false;
    }
    Point3 n;
    bool hasNormal = false;
    // Looked up only on request, and while x is still in the data's coordinates, which the
    // triangle search for fans and strips relies on.
    if (normal != nullptr) {
        switch (kind) {
            case kPolyBrepPolyFaces:
                hasNormal = StoredNormal(PolyFaces.data[local].Normal, n);
                break;
            case kPolyBrepPolyFacesOneNormal:
                hasNormal = StoredNormal(PolyFacesOneNormal.data[local].Normal, n);
                break;
            case kPolyBrepTriangles:
                // Plain triangles have their normal computed from the three points, unlike the
                // kinds that read a stored one.
                hasNormal = ComputedNormal(Triangles.data[local], pool, n);
                break;
            case kPolyBrepTrianglesOneNormal:
                hasNormal = StoredNormal(TrianglesOneNormal.data[local].normal, n);
                break;
            case kPolyBrepFans:
                hasNormal = FoundNormal(Fans.data[local], pool, x, n);
                break;
            case kPolyBrepStrips:
                hasNormal = FoundNormal(Strips.data[local], pool, x, n);
                break;
            case kPolyBrepFansOneNormal:
                hasNormal = FoundOneNormal(FansOneNormal.data[local], pool, x, n);
                break;
            default:
                hasNormal = FoundOneNormal(StripsOneNormal.data[local], pool, x, n);
                break;
        }
    }
    if (transformation != nullptr) {
        double placed[3] = {x.x, x.y, x.z};
        // A failure here turns a found hit into a miss; hit still has the caller's value, as it is
        // assigned only below.
        if (transformation->TransformPoint(placed, true) != 0) {
            return false;
        }
        x = Point3(placed[0], placed[1], placed[2]);
        if (hasNormal) {
            // Only a placed normal is normalized here; without a transformation it keeps the
            // length it was found with.
            n = NormalThroughInverse(*inverse, n);
        }
    }
    hit = x;
    // A hit without a usable normal still returns true and leaves *normal as the caller set it.
    // hasNormal can be true only when normal is not null.
    if (hasNormal) {
        *normal = n;
    }
    return true;
}
