// Geometric questions asked of one stored face: its normal, the triangle
// and frame at a point, and where a line or a segment meets it. The face
// stays in its own frame; a caller's matrix maps inputs in and results out.
// On this floor for the line-triangle test and the matrix inverse.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "meshgeometry/TriangleIntersections.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/iterators/RkAnyIteratorTriangle.h"

namespace {

// Status of the queries that answer 0 on success. The queries returning a byte or a bool use 0 or
// false for no answer instead, so the two conventions must not be mixed.
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

Point3 Widen(const float* p) { return Point3(p[0], p[1], p[2]); }

// x' = m0 x + m4 y + m8 z + m12, and so on: the point through the sixteen
// column-major values.
Point3 Place(const double* m, const Point3& p) {
    // Elements 3, 7, 11 and 15 are not read and nothing is divided by w, so the matrix has to be
    // affine. With m[12] = 5 and otherwise the identity, (1, 2, 3) goes to (6, 2, 3).
    return Point3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                  m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

Point3 Unit(Point3 v) {
    Vector3Normalize(v);
    return v;
}

// The line in the tessellation's frame. False for a matrix without inverse:
// its results could not be mapped back consistently.
struct LocalLine {
    Point3 origin;
    // Not of unit length: it keeps the length the caller gave, changed by the scale of the
    // inverse. Under a matrix that doubles, (1, 0, 0) becomes (0.5, 0, 0).
    Point3 direction;
    bool Set(const Point3& o, const Point3& d, const RkMatrix* matrix) {
        if (matrix == nullptr) {
            origin = o;
            direction = d;
            return true;
        }
        RkMatrix inverse;
        if (!inverse.Inverse(*matrix)) {
            return false;
        }
        origin = Place(static_cast<const double*>(inverse), o);
        // Place adds the translation, which a direction must not carry, so two placed points are
        // subtracted. For a matrix moving by (5, 0, 0), origin (0, 0, 0) and direction (1, 0, 0)
        // place at (-5, 0, 0) and (-4, 0, 0), whose difference is again (1, 0, 0).
        direction = Vector3Difference(Place(static_cast<const double*>(inverse), Vector3Add(o, d)), origin);
        return true;
    }
};

// The entity's vertex point indices and its triangles (fans around vertex
// 0, strips alternating), after the layout of its kind.
struct EntityTriangles {
    // Points into the caller's index array and owns nothing, so that array has to outlive this
    // object.
    const std::uint32_t* start = nullptr;
    std::uint32_t vertices = 0;
    std::uint16_t kind = 0;
    // True when the run opens with one normal entry for all vertices; otherwise each vertex has
    // its own.
    bool single = false;
    // Texture entries stored ahead of the point entry of each vertex; counted only for the
    // textured kinds.
    std::uint32_t textures = 0;

    // Must succeed before any other member is used, since they all work on the fields filled here.
    // The const_cast only satisfies the layout function's parameter type; this struct reads
    // through the pointer and never writes.
    bool Locate(const RkAnySolidFaceTessData& face, const std::uint32_t* indices, std::int32_t n) {
        std::uint32_t* at = nullptr;
        std::uint8_t one = 0;
        LocateFaceTessEntity(face, const_cast<std::uint32_t*>(indices), n, at, vertices, one, kind);
        start = at;
        single = one != 0;
        textures = face.textureIndexCount;
        return kind != 0 && vertices != 0 && start != nullptr;
    }
    std::uint64_t PointPosition(std::uint32_t k) const {
        // Widened to 64 bits so that the products below cannot wrap for long runs.
        const std::uint64_t t = textures;
        if (!palvex::detail::IsFaceTessTexturedKind(kind)) {
            // Without textures a shared normal sits at 0 and the points follow, so vertex 2 is at
            // 3. With a normal per vertex the run is normal, point, normal, point, and vertex 2 is
            // at 5.
            return single ? k + 1ull : 2ull * k + 1;
        }
        // The texture entries come before the point. With t = 1 and a shared normal the points are
        // at 2, 4, 6; with a normal per vertex each group is normal, texture, point, which puts
        // them at 2, 5, 8.
        return single ? (t + 1) * (k + 1ull) : (t + 2) * k + t + 1;
    }
    // No range test here: the entity walks receive bare pointers without sizes, so the caller's
    // index array has to cover the whole run.
    std::uint32_t Point(std::uint32_t k) const { return start[PointPosition(k)]; }
    // Entry `position` of the run and the three floats it names, both
    // checked against the arrays' sizes.
    const float* Checked(const RkgArray<std::uint32_t>& indices, std::uint64_t position, const float* floats,
                         std::uint64_t floatCount) const {
        // The offset of the run within the array, which is meaningful only if start was located in
        // this same array.
        const std::uint64_t at = static_cast<std::uint64_t>(start - indices.data) + position;
        // An index entry is an offset into the floats, not a point number: entry 6 names floats 6,
        // 7 and 8 and needs a count of at least 9. The sum is taken in 64 bits so that a huge
        // entry cannot wrap past the test.
        if (at >= indices.size || std::uint64_t{indices.data[at]} + 3 > floatCount) {
            RaiseStrongAssert();
        }
        return floats + indices.data[at];
    }
    // The normal of vertices 0, 1 and 2 read through the checks.
    void Normal(const RkAnyTessData& tessellation, const RkgArray<std::uint32_t>& indices, const RkMatrix* matrix,
                double normal[3]) const {
        const float* points = tessellation.GetCoordinates();
        const std::uint64_t count = tessellation.GetNumberOfCoordinates();
        // The result passes through floats, so the doubles handed out carry single precision only.
        // For fans and strips this is the normal of their first triangle, the one Corners gives
        // for j = 0.
        float n[3];
        ComputeTransformedTriangleNormal(Checked(indices, PointPosition(0), points, count),
                                         Checked(indices, PointPosition(1), points, count),
                                         Checked(indices, PointPosition(2), points, count), matrix, n);
        normal[0] = n[0];
        normal[1] = n[1];
        normal[2] = n[2];
    }
    std::uint32_t Triangles() const {
        if (palvex::detail::IsFaceTessTriangleKind(kind)) {
            return 1;
        }
        // The test keeps the unsigned subtraction from wrapping for fewer than three vertices. A
        // fan or strip of 5 vertices has 3 triangles.
        return vertices >= 3 ? vertices - 2 : 0;
    }
    void Corners(std::uint32_t j, std::uint32_t v[3]) const {
        if (palvex::detail::IsFaceTessTriangleKind(kind)) {
            v[0] = 0, v[1] = 1, v[2] = 2;
        } else if (palvex::detail::IsFaceTessFanKind(kind)) {
            // Triangle 2 of a fan is 0, 3, 4.
            v[0] = 0, v[1] = j + 1, v[2] = j + 2;
        } else if ((j & 1) == 0) {
            v[0] = j, v[1] = j + 1, v[2] = j + 2;
        } else {
            // Odd strip triangles are read backwards to keep one winding along the strip. Triangle
            // 0 is 0, 1, 2 and triangle 1 is 3, 2, 1, so their common edge runs from 1 to 2 in the
            // first and from 2 to 1 in the second, as in any consistently oriented mesh.
            v[0] = j + 2, v[1] = j + 1, v[2] = j;
        }
    }
};

// Calls visit(a, b, c) with the three corners of every triangle of the face
// in walk order; visit answers false to stop.
template <class Visit>
void ForEachFaceTriangle(const RkAnySolidFaceTessData& face, const float* coordinates,
                         const std::uint32_t* indices, Visit&& visit) {
    RkAnyIteratorTriangle triangles(&face, coordinates, nullptr, indices);
    const float* corners[3] = {nullptr, nullptr, nullptr};
    // GetNext answers 0 as long as it has delivered a triangle; any other value ends the walk.
    while (triangles.GetNext(corners) == 0) {
        if (!visit(corners[0], corners[1], corners[2])) {
            return;
        }
    }
}

// Same visitor contract as the face walk, which lets NearestHit run over either of them.
template <class Visit>
void ForEachEntityTriangle(const EntityTriangles& entity, const float* coordinates, Visit&& visit) {
    for (std::uint32_t j = 0; j < entity.Triangles(); ++j) {
        std::uint32_t v[3];
        entity.Corners(j, v);
        if (!visit(coordinates + entity.Point(v[0]), coordinates + entity.Point(v[1]),
                   coordinates + entity.Point(v[2]))) {
            return;
        }
    }
}

bool HitTriangle(const LocalLine& line, const float* a, const float* b, const float* c, double tolerance,
                 Point3& hit) {
    return IntersectLineFloatTriangle(a, b, c, line.origin, line.direction, tolerance, hit);
}

// The nearest hit of the triangles that walk() hands out; ties keep the
// earlier one.
template <class Walk>
bool NearestHit(const LocalLine& line, double tolerance, Walk&& walk, Point3& nearest) {
    double best = 9e99;
    bool found = false;
    walk([&](const float* a, const float* b, const float* c) {
        Point3 hit;
        if (HitTriangle(line, a, b, c, tolerance, hit)) {
            // Measured in the face's own frame and without sign, so a hit behind the origin
            // competes equally with one ahead of it.
            const double distance = Point3Distance(line.origin, hit);
            if (distance < best) {
                best = distance;
                nearest = hit;
                found = true;
            }
        }
        // Keeps the walk going: a later triangle may hold a nearer hit.
        return true;
    });
    return found;
}

// The vector is both input and output: a direction in the face's frame comes in and its unit image
// in the caller's frame goes out. Without a matrix it is left exactly as given, not even
// normalised.
void WriteHit(const Point3& local, const RkMatrix* matrix, Point3& hit, Point3* vector) {
    if (matrix == nullptr) {
        hit = local;
        return;
    }
    hit = Place(static_cast<const double*>(*matrix), local);
    // The image of the zero point is subtracted to take the translation out again.
    if (vector != nullptr) {
        *vector = Unit(Vector3Difference(Place(static_cast<const double*>(*matrix), *vector), Place(static_cast<const double*>(*matrix), Point3(0, 0, 0))));
    }
}

bool PointLess(const Point3& a, const Point3& b) { return ComparePoints3(a, b) < 0; }

// The turning direction of edge (s, e) seen from q; false when q lies on the
// edge's line outside the edge.
bool EdgeTurn(const Point3& s, const Point3& e, const Point3& q, Point3& turn) {
    const Point3 edge = Vector3Difference(e, s);
    const Point3 w = Vector3Difference(q, s);
    turn = Vector3Cross(edge, w);
    // The squared length of the cross product is compared, so q counts as on the line when edge
    // length times distance from the line is at most 1e-6. An edge of length 2 and a q 1e-7 away
    // give 4e-14, which is on the line.
    if (Vector3Dot(turn, turn) <= 1e-12) {
        // A negative dot product puts q before s; a w longer than the edge puts it beyond e. On an
        // edge from x = 0 to x = 2, q at 3 fails with 9 > 4, while q at 1 passes.
        if (Vector3Dot(edge, w) < 0.0 || Vector3Dot(w, w) > Vector3Dot(edge, edge)) {
            return false;
        }
    }
    Vector3Normalize(turn);
    return true;
}

}  // namespace

// The corners are mapped first and the normal is taken from the mapped triangle, so non-uniform
// scaling needs no inverse transpose. The sense follows the corner order: (0, 0, 0), (1, 0, 0),
// (0, 1, 0) gives (0, 0, 1), also after a mirroring in z.
void ComputeTransformedTriangleNormal(const float* a, const float* b, const float* c, const RkMatrix* matrix,
                                      float normal[3]) {
    Point3 p = Widen(a);
    Point3 q = Widen(b);
    Point3 r = Widen(c);
    if (matrix != nullptr) {
        p = Place(static_cast<const double*>(*matrix), p);
        q = Place(static_cast<const double*>(*matrix), q);
        r = Place(static_cast<const double*>(*matrix), r);
    }
    const Point3 n = Unit(Vector3Cross(Vector3Difference(q, p), Vector3Difference(r, p)));
    normal[0] = static_cast<float>(n.x);
    normal[1] = static_cast<float>(n.y);
    normal[2] = static_cast<float>(n.z);
}

// Orders by x, then y, then z with exact comparison and no tolerance. A NaN coordinate would
// answer -1 both ways round, so sorting by it relies on points without NaN.
std::int32_t ComparePoints3(const Point3& a, const Point3& b) {
    if (a.x != b.x) {
        return a.x > b.x ? 1 : -1;
    }
    if (a.y != b.y) {
        return a.y > b.y ? 1 : -1;
    }
    if (a.z != b.z) {
        return a.z > b.z ? 1 : -1;
    }
    return 0;
}

// The normal comes from the corner positions, never from the stored normals, and normal stays
// unwritten on failure.
std::uint32_t RkAnySolidFaceTessData::GetNormal(const RkAnyTessData& tessellation, std::int32_t entity,
                                                double normal[3], const RkMatrix* matrix) const {
    const RkgArray<std::uint32_t>* indices = tessellation.GetTriangulatedIndices();
    if (tessellation.GetCoordinates() == nullptr || indices == nullptr || indices->data == nullptr) {
        return kFailed;
    }
    EntityTriangles e;
    // An entity the face lacks, or one without three vertices, reads nothing.
    if (!e.Locate(*this, indices->data, entity) ||
        (!palvex::detail::IsFaceTessTriangleKind(e.kind) && e.vertices < 3)) {
        return kFailed;
    }
    e.Normal(tessellation, *indices, matrix, normal);
    return 0;
}

// Entity 0 stands for the whole face here, which suits a face whose triangles share one plane. The
// stored normals have to be present even when the result is then computed from the corners.
std::uint32_t RkAnySolidFaceTessData::GetNormal(const RkAnyTessData& tessellation, double normal[3],
                                                const RkMatrix* matrix) const {
    const float* normals = tessellation.GetNormals();
    const RkgArray<std::uint32_t>* indices = tessellation.GetTriangulatedIndices();
    if (tessellation.GetCoordinates() == nullptr || normals == nullptr || indices == nullptr || indices->data == nullptr ||
        (usedEntities & 0xEEEE) == 0) {
        return kFailed;
    }
    EntityTriangles e;
    if (!e.Locate(*this, indices->data, 0) || (!palvex::detail::IsFaceTessTriangleKind(e.kind) && e.vertices < 3)) {
        return kFailed;
    }
    // A stored normal is used only when it holds for the whole run and needs no mapping; it is
    // returned as stored, without normalising. With a matrix the mapped corners decide.
    if (e.single && matrix == nullptr) {
        const float* stored = e.Checked(*indices, 0, normals, tessellation.GetNumberOfNormals());
        normal[0] = stored[0];
        normal[1] = stored[1];
        normal[2] = stored[2];
        return 0;
    }
    e.Normal(tessellation, *indices, matrix, normal);
    return 0;
}

// The point has to be given in the tessellation's frame and near the face: its distance from a
// triangle's plane is not measured. Without a match triangle and normal are not written.
std::uint8_t RkAnySolidFaceTessData::FindTriangleAtPoint(const float* coordinates,
                                                         const std::uint32_t* triangulatedIndices,
                                                         const Point3& point, const float* triangle[3],
                                                         Point3& normal) const {
    std::uint8_t found = 0;
    ForEachFaceTriangle(*this, coordinates, triangulatedIndices, [&](const float* a, const float* b, const float* c) {
        const Point3 v0 = Widen(a);
        const Point3 v1 = Widen(b);
        const Point3 v2 = Widen(c);
        Point3 c0, c1, c2;
        if (!EdgeTurn(v0, v1, point, c0) || !EdgeTurn(v1, v2, point, c1) || !EdgeTurn(v2, v0, point, c2)) {
            return true;
        }
        // Inside a triangle the three turns point the same way; outside, some pair opposes. For
        // (0, 0, 0), (1, 0, 0), (0, 1, 0) the point (0.25, 0.25, 0) gives (0, 0, 1) three times,
        // while (1, 1, 0) gives (0, 0, 1) and then (0, 0, -1) and is rejected.
        if (Vector3Dot(c0, c1) < 0.0 || Vector3Dot(c0, c2) < 0.0 || Vector3Dot(c1, c2) < 0.0) {
            return true;
        }
        // The iterator's pointers are passed on, not copies of the floats.
        triangle[0] = a;
        triangle[1] = b;
        triangle[2] = c;
        normal = Unit(Vector3Cross(Vector3Difference(v1, v0), Vector3Difference(v2, v0)));
        found = 1;
        // The first match ends the walk, so a point on an edge shared by two triangles belongs to
        // the earlier one.
        return false;
    });
    return found;
}

std::uint32_t RkAnySolidFaceTessData::GetPlacementAtPoint(const RkAnyTessData& tessellation, const Point3& point,
                                                          RkgAxis2Placement& out) const {
    const float* coordinates = tessellation.GetCoordinates();
    const RkgArray<std::uint32_t>* indices = tessellation.GetTriangulatedIndices();
    if (coordinates == nullptr || indices == nullptr || indices->data == nullptr) {
        return kFailed;
    }
    const float* triangle[3] = {nullptr, nullptr, nullptr};
    Point3 normal;
    if (FindTriangleAtPoint(coordinates, indices->data, point, triangle, normal) == 0) {
        return kFailed;
    }
    // The edge taken in floats, then widened.
    const Point3 x = Unit(Point3(triangle[1][0] - triangle[0][0], triangle[1][1] - triangle[0][1],
                                 triangle[1][2] - triangle[0][2]));
    // Normal cross x, in this order, makes x, y and normal right-handed: x = (1, 0, 0) with normal
    // (0, 0, 1) gives y = (0, 1, 0).
    const Point3 y = Unit(Vector3Cross(normal, x));
    (void)out.Initialize(point, x, y, 0);
    return 0;
}

std::uint8_t RkAnySolidFaceTessData::IntersectLine(std::uint32_t entity, const float* coordinates,
                                                   const std::uint32_t* triangulatedIndices, const Point3& origin,
                                                   const Point3& direction, const RkMatrix* matrix,
                                                   double tolerance, Point3& hit, Point3* vector) const {
    EntityTriangles e;
    // Locate takes a signed number, so an entity above 0x7FFFFFFF is refused before the cast could
    // make it negative.
    if (entity > 0x7FFFFFFFu || !e.Locate(*this, triangulatedIndices, static_cast<std::int32_t>(entity))) {
        return 0;
    }
    LocalLine line;
    if (!line.Set(origin, direction, matrix)) {
        return 0;
    }
    // A local result, so that hit and vector keep the caller's values on a miss.
    Point3 nearest;
    if (!NearestHit(line, tolerance, [&](auto&& visit) { ForEachEntityTriangle(e, coordinates, visit); }, nearest)) {
        return 0;
    }
    WriteHit(nearest, matrix, hit, vector);
    return 1;
}

std::uint8_t RkAnySolidFaceTessData::IntersectLine(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                                   const Point3& origin, const Point3& direction,
                                                   const RkMatrix* matrix, double tolerance, Point3& hit,
                                                   Point3* vector) const {
    if (triangulatedSizes.size == 0) {
        return 0;
    }
    LocalLine line;
    if (!line.Set(origin, direction, matrix)) {
        return 0;
    }
    Point3 nearest;
    const auto walk = [&](auto&& visit) { ForEachFaceTriangle(*this, coordinates, triangulatedIndices, visit); };
    if (!NearestHit(line, tolerance, walk, nearest)) {
        return 0;
    }
    WriteHit(nearest, matrix, hit, vector);
    return 1;
}

std::uint8_t RkAnySolidFaceTessData::CollectLineIntersections(const float* coordinates,
                                                              const std::uint32_t* triangulatedIndices,
                                                              const Point3& origin, const Point3& direction,
                                                              const RkMatrix* matrix, double tolerance,
                                                              RkgArray<Point3>& hits) const {
    if (triangulatedSizes.size == 0) {
        return 0;
    }
    // Cleared only after the test for an empty face, so in that case the caller's list stays as it
    // was; past this point earlier content is gone, even when 0 is returned.
    hits.size = 0;
    LocalLine line;
    if (!line.Set(origin, direction, matrix)) {
        return 0;
    }
    RkgArray<Point3> found;
    ForEachFaceTriangle(*this, coordinates, triangulatedIndices, [&](const float* a, const float* b, const float* c) {
        Point3 hit;
        if (HitTriangle(line, a, b, c, tolerance, hit)) {
            found.Append(hit);
        }
        return true;
    });
    if (found.size == 0) {
        return 0;
    }
    // Hits lie along one line, where this order runs monotonically, so repeated hits from
    // triangles sharing an edge end up side by side. It need not follow the direction: for (-1, 0,
    // 0), hits at x = 4 and x = 1 come out as 1, 4.
    std::sort(found.data, found.data + found.size, PointLess);
    hits.Reserve(found.size);
    hits.Append(found.data[0]);
    for (std::uint32_t i = 1; i < found.size; ++i) {
        // Compared with the last point kept, not with the previous one found. At tolerance 0.1,
        // hits at 1.00, 1.05 and 1.12 leave 1.00 and 1.12.
        if (Point3Distance(found.data[i], hits.data[hits.size - 1]) > tolerance) {
            hits.Append(found.data[i]);
        }
    }
    // Mapping comes last so that the tolerance above applies in the face's frame; the order is
    // therefore also that of the face's frame.
    if (matrix != nullptr) {
        for (std::uint32_t i = 0; i < hits.size; ++i) {
            hits.data[i] = Place(static_cast<const double*>(*matrix), hits.data[i]);
        }
    }
    return 1;
}

std::uint8_t RkAnySolidFaceTessData::CollectLineIntersections(std::uint32_t entity, const float* coordinates,
                                                              const std::uint32_t* triangulatedIndices,
                                                              const Point3& origin, const Point3& direction,
                                                              const RkMatrix* matrix, double tolerance,
                                                              RkgArray<Point3>& hits) const {
    // This overload appends to the caller's list, with neither sorting nor removal of repeated
    // points. The old size marks where its own hits begin.
    const std::uint32_t before = hits.size;
    LocalLine line;
    if (!line.Set(origin, direction, matrix)) {
        return 0;
    }
    EntityTriangles e;
    if (entity <= 0x7FFFFFFFu && e.Locate(*this, triangulatedIndices, static_cast<std::int32_t>(entity))) {
        ForEachEntityTriangle(e, coordinates, [&](const float* a, const float* b, const float* c) {
            Point3 hit;
            if (HitTriangle(line, a, b, c, tolerance, hit)) {
                hits.Append(hit);
            }
            return true;
        });
    }
    // Points the caller held before are in the caller's frame already.
    if (matrix != nullptr) {
        for (std::uint32_t i = before; i < hits.size; ++i) {
            hits.data[i] = Place(static_cast<const double*>(*matrix), hits.data[i]);
        }
    }
    // Judges the whole list: points held before the call give 1 even if this entity added none.
    return hits.size != 0 ? 1 : 0;
}

bool RkAnySolidFaceTessData::IntersectSegment(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                              const Point3& from, const Point3& to, const RkMatrix* matrix,
                                              double tolerance, Point3& hit) const {
    if (triangulatedSizes.size == 0) {
        return false;
    }
    const Point3 d = Vector3Difference(to, from);
    // Taken in the caller's frame, like the distances it is compared with below.
    const double length = Point3Distance(from, to);
    LocalLine line;
    if (!line.Set(from, d, matrix)) {
        return false;
    }
    // Every hit is tested, in the caller's frame; the one nearest to `from`
    // on the segment is handed out.
    double best = 9e99;
    bool found = false;
    ForEachFaceTriangle(*this, coordinates, triangulatedIndices, [&](const float* a, const float* b, const float* c) {
        Point3 local;
        if (!HitTriangle(line, a, b, c, tolerance, local)) {
            return true;
        }
        const Point3 world = matrix != nullptr ? Place(static_cast<const double*>(*matrix), local) : local;
        const double start = Point3Distance(world, from);
        // A point on the segment has distances to both ends that add up to its length; the slack
        // lets it overshoot either end by about the tolerance. From 0 to 10 with tolerance 0.01, a
        // hit at 10.005 sums to 10.01 and passes the limit of 10.02, while one at 10.02 sums to
        // 10.04 and fails.
        if (start + Point3Distance(to, world) <= length + 2.0 * tolerance && start < best) {
            best = start;
            hit = world;
            found = true;
        }
        return true;
    });
    return found;
}
