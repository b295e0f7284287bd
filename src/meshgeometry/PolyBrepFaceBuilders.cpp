/*
 * Makes planar topology out of poly B-rep entities. A poly face can be tested with IsPlanar and,
 * if a plane comes back, given its loops by BuildFaceLoops with that plane's normal;
 * BuildTriangleFaces instead splits it into triangles. Triangles from poly faces, fans and strips
 * all end in the offset-based BuildTriangleFace, which sets the plane, one loop and three coedges.
 * The conversion parameter is shared state across these calls: it supplies the edge for each side,
 * must be told of points added to the pool, and must get back what a failed face or coedge took.
 */
#include "meshgeometry/PolyBrepFaceBuilders.h"

#include <cmath>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "meshgeometry/PlanesFromPoints.h"
#include "meshgeometry/SingleShellBrep.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/polybrep/PolyBrepEntityTriangles.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Argument order sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapped gives (0,0,-1).
Point3 Cross(const Point3& u, const Point3& v) {
    return Point3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

Point3 Minus(const Point3& a, const Point3& b) { return Point3(a.x - b.x, a.y - b.y, a.z - b.z); }

// Unit, or false for a squared length of at most 1e-24.
bool Normalise(Point3& v) {
    const double squared = Dot(v, v);
    // The limit applies to the square, so it stands for a length of 1e-12. On failure v is
    // overwritten with zeros, and its old value is gone. For example, (3,0,4) has square 25 and
    // becomes (0.6,0,0.8).
    if (squared <= 1e-24) {
        v = Point3(0, 0, 0);
        return false;
    }
    const double length = std::sqrt(squared);
    v = Point3(v.x / length, v.y / length, v.z / length);
    return true;
}

Point3 StoredNormal(const float normal[3]) { return Point3(normal[0], normal[1], normal[2]); }

RkgCountedPtr<RkgSurface> PlaneAt(const Point3& origin, const Point3& normal) {
    RkgAxis2Placement placement;
    RkgCountedPtr<RkgSurface> plane;
    // The short circuit keeps MakePlane from running on a placement that could not be built.
    // Either failure gives a null pointer, which callers must test.
    if (Axis2PlacementFromAxis(placement, origin, normal) != 0 || MakePlane(placement, plane) != 0) {
        return RkgCountedPtr<RkgSurface>();
    }
    return plane;
}

// The point at the offset as the pool stores it, checked against the pool.
void FloatsOf(const RkPoolOfPoints& pool, std::uint32_t offset, float out[3]) {
    const Point3 p = palvex::detail::ReadPoolPoint(pool, offset);
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

// The two PointOf overloads let one template walk vertices that pair a point with a normal as well
// as vertices that are bare offsets.
std::uint32_t PointOf(const PointNormalIndex& vertex) { return vertex.point; }
std::uint32_t PointOf(std::uint32_t vertex) { return vertex; }

template <class Loops>
RkgArray<float> LoopCoordinates(const Loops& loops, const RkPoolOfPoints& pool) {
    RkgArray<float> coordinates;
    // Every loop contributes, not just the first, so inner loops also take part in the fit. Two
    // loops of four vertices give 24 floats, three per vertex in loop order.
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        for (std::uint32_t k = 0; k < loops.data[l].size; ++k) {
            const Point3 p = palvex::detail::ReadPoolPoint(pool, PointOf(loops.data[l].data[k]));
            coordinates.Append(static_cast<float>(p.x));
            coordinates.Append(static_cast<float>(p.y));
            coordinates.Append(static_cast<float>(p.z));
        }
    }
    return coordinates;
}

template <class Face>
RkgCountedPtr<RkgSurface> FitPlane(Face& face, const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                   Point3& normal) {
    const RkPoolOfPoints& pool = *points;
    const RkgArray<float> coordinates = LoopCoordinates(face.Loops, pool);
    RkgCountedPtr<RkgSurface> plane;
    Point3 fitted;
    // Normalising here matters for the distance test below, where the dot product is a true
    // distance only with a unit normal.
    if (MakePlaneFromFloatPoints(coordinates, plane, fitted) != 0 || !plane || !Normalise(fitted)) {
        return RkgCountedPtr<RkgSurface>();
    }
    const RkgAxis2Placement* placement = plane->GetPlacement();
    const Point3 origin = placement != nullptr ? placement->GetOrigin() : Point3(0, 0, 0);
    // Written as i + 2 < size because size - 2 would wrap around for an empty unsigned size.
    for (std::uint32_t i = 0; i + 2 < coordinates.size; i += 3) {
        const Point3 p(coordinates.data[i], coordinates.data[i + 1], coordinates.data[i + 2]);
        // The distance is measured along the normal on either side of the plane. With normal
        // (0,0,1), origin at zero and tolerance 0.001, a point at z = -0.002 is rejected; one
        // exactly at the tolerance passes.
        if (std::fabs(Dot(Minus(p, origin), fitted)) > tolerance) {
            return RkgCountedPtr<RkgSurface>();
        }
    }
    // Comes after the distance test, so a face that is not planar leaves with its stored normal
    // unchanged. A planar one may have it filled in, which is why the face is not const.
    if (GetNormalLength(face) < 1e-6) {
        (void)ComputeNormal(face, points);
    }
    // Turned to the face's own sense, so its loops run with the plane.
    if (Dot(StoredNormal(face.Normal), fitted) < 0) {
        // Normal and plane must turn together, so the plane is rebuilt at the same origin with the
        // reversed normal. A dot product of exactly zero leaves both as fitted.
        fitted = Point3(-fitted.x, -fitted.y, -fitted.z);
        plane = PlaneAt(origin, fitted);
        if (!plane) {
            return plane;
        }
    }
    // Written on success alone; each earlier return leaves the caller's normal as it was.
    normal = fitted;
    return plane;
}

template <class Face>
std::int32_t LoopsOf(Face& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                     std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter, const Point3& normal) {
    // The slots must exist before SetLoop fills them by index below.
    face.SetLoopCount(entity.Loops.size);
    if (GetNormalLength(entity) < 1e-6) {
        (void)ComputeNormal(entity, points);
    }
    // The comparison is strict: a zero or perpendicular stored normal gives 0. A stored (0,0,1)
    // against a plane normal (0,0,-1) gives -1, hence sense 0 for the face and for each of its
    // loops.
    const std::uint8_t sense = Dot(StoredNormal(entity.Normal), normal) > 0 ? 1 : 0;
    orientation = sense;
    const RkPoolOfPoints* pool = points.GetPointer();
    for (std::uint32_t l = 0; l < entity.Loops.size; ++l) {
        const auto& vertices = entity.Loops.data[l];
        const RkgCountedPtr<RkLoop> loop(new RkLoop);
        const std::uint32_t m = vertices.size;
        for (std::uint32_t j = 0; j < m; ++j) {
            const std::uint32_t from = PointOf(vertices.data[j]);
            // The modulo closes the loop: with m = 4, j = 3 joins vertex 3 to vertex 0. An empty
            // loop never reaches this line, so there is no division by zero.
            const std::uint32_t to = PointOf(vertices.data[(j + 1) % m]);
            const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
            if (parameter.SetCoEdgeEdge(pool, coedge.GetPointer(), from, to) == 0) {
                // The coedge joins the loop only once it has an edge. A failed side is given back
                // to the parameter and the loop goes on without it, so a loop may hold fewer
                // coedges than vertices.
                loop->AddCoEdge(coedge);
            } else {
                parameter.ReleaseCoEdge(coedge.GetPointer());
            }
        }
        loop->SetOrientationWithSurface(sense);
        face.SetLoop(l, loop);
    }
    face.SetOuterLoopIndex(0);
    return 0;
}

// One face per triangle of the fan or strip that repeats no point.
template <class Corners>
std::int32_t FacesOfRun(std::uint32_t n, Corners corner, const RkgCountedPtr<RkPoolOfPoints>& points,
                        RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                        RkPolyBrepDataConversionParameter& parameter) {
    faces.Clear();
    orientations.Clear();
    const std::uint32_t triangles = TrianglesOfVertices(n);
    faces.Reserve(triangles);
    orientations.Reserve(triangles);
    for (std::uint32_t k = 0; k < triangles; ++k) {
        std::uint32_t at[3];
        corner(k, at);
        // Strips commonly repeat a vertex to turn or to join runs, so such triangles are expected
        // and not an error. Skipping them before BuildTriangleFace means the parameter has nothing
        // to take back.
        if (at[0] == at[1] || at[1] == at[2] || at[0] == at[2]) {
            continue;
        }
        const RkgCountedPtr<RkFace> face(new RkFace);
        std::uint8_t orientation = 1;
        Point3 normal;
        if (BuildTriangleFace(at[0], at[1], at[2], points, *face, orientation, parameter, normal) == 0) {
            faces.Append(face);
            orientations.Append(orientation);
        } else {
            // BuildTriangleFace can fail after some sides already have their edges; these are
            // returned to the parameter before the face is dropped.
            parameter.ReleaseFace(*face);
        }
    }
    return 0;
}

template <class Vertices>
auto FanCorners(const Vertices& v) {
    // Every triangle starts at vertex 0, so k = 2 gives vertices 0, 3, 4. The lambda holds a
    // reference to v, so the vertex array must outlive it.
    return [&v](std::uint32_t k, std::uint32_t at[3]) {
        at[0] = PointOf(v.data[0]);
        at[1] = PointOf(v.data[k + 1]);
        at[2] = PointOf(v.data[k + 2]);
    };
}

template <class Vertices>
auto StripCorners(const Vertices& v) {
    return [&v](std::uint32_t k, std::uint32_t at[3]) {
        // Odd triangles are read backwards to keep one winding along the strip. k = 0 gives 0, 1,
        // 2 and k = 1 gives 3, 2, 1: the shared side runs 1 to 2 in the first and 2 to 1 in the
        // second, so their normals point to the same side.
        const bool even = k % 2 == 0;
        at[0] = PointOf(v.data[even ? k : k + 2]);
        at[1] = PointOf(v.data[k + 1]);
        at[2] = PointOf(v.data[even ? k + 2 : k]);
    };
}

double TriangleSense(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                     const Point3& faceNormal) {
    // Starts at zero, so if no normal gets written the dot product is 0 and the caller records
    // orientation 0.
    double unit[3] = {0, 0, 0};
    (void)ComputeTriangleNormal(triangle, points, unit);
    return Dot(Point3(unit[0], unit[1], unit[2]), faceNormal);
}

double TriangleSense(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& /*points*/,
                     const Point3& faceNormal) {
    // This kind carries its own normal, so no points are read and the winding of the corners has
    // no say in the sense.
    return Dot(StoredNormal(triangle.normal), faceNormal);
}

// Triangles cannot be deduced from the arguments, so callers name it; it must be the array type
// that GetTriangles fills for this kind of face.
template <class Face, class Triangles>
std::int32_t SplitFace(Face& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFaceList& faces,
                       RkgArray<std::uint8_t>& orientations, RkPolyBrepDataConversionParameter& parameter) {
    faces.Clear();
    orientations.Clear();
    const RkPoolOfPoints& pool = *points;
    // Taken before GetTriangles, which may add points to this same pool. The pool stores three
    // coordinates per point, so 12 values are 4 points; if there are 15 afterwards, one point was
    // added.
    const std::uint32_t before = pool.Coordinates.size / 3;
    Triangles triangles;
    if (GetTriangles(entity, points, triangles) != 0) {
        return -1;
    }
    const std::uint32_t after = pool.Coordinates.size / 3;
    if (after > before) {
        // Must come before the triangles are built, since their corners may refer to the new
        // points and the parameter has to know of them by then.
        parameter.AddPoints(static_cast<std::int32_t>(after - before));
    }
    faces.Reserve(triangles.size);
    orientations.Reserve(triangles.size);
    // A face without a normal of its own would orient every triangle
    // against its plane: the normal comes from the loops first.
    if (GetNormalLength(entity) < 1e-6) {
        (void)ComputeNormal(entity, points);
    }
    const Point3 faceNormal = StoredNormal(entity.Normal);
    for (std::uint32_t t = 0; t < triangles.size; ++t) {
        const RkgCountedPtr<RkFace> face(new RkFace);
        std::uint8_t orientation = 1;
        if (BuildTriangleFace(triangles.data[t], points, *face, orientation, parameter) == 0) {
            faces.Append(face);
            // The orientation that BuildTriangleFace sets is 1 for its own plane and is not used
            // here. What is stored is whether the triangle agrees with the whole face: 1 for a
            // positive dot product, else 0.
            orientations.Append(TriangleSense(triangles.data[t], points, faceNormal) > 0 ? 1 : 0);
        } else {
            parameter.ReleaseFace(*face);
        }
    }
    return 0;
}

}  // namespace

std::int32_t ComputeNormal(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points) {
    const float* n = face.Normal;
    // Compares with exact zero, so an existing normal is kept at whatever length it has and is not
    // normalised.
    if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] != 0.0f) {
        return 0;
    }
    // Protects the reads of the first three vertices further down. Later loops may be shorter,
    // since they only add points to the fit.
    if (face.Loops.size == 0 || face.Loops.data[0].size < 3) {
        RaiseStrongAssert();
    }
    const RkPoolOfPoints& pool = *points;
    RkgArray<Point3> all;
    for (std::uint32_t l = 0; l < face.Loops.size; ++l) {
        const RkgArray<PointNormalIndex>& loop = face.Loops.data[l];
        for (std::uint32_t k = 0; k < loop.size; ++k) {
            all.Append(palvex::detail::ReadPoolPoint(pool, loop.data[k].point));
        }
    }
    Point3 normal(0, 0, 0);
    // A failed fit is not reported: the normal stays zero through the steps below, zeros are
    // stored and the result is still 0.
    if (!FitPlaneNormal(all, normal)) {
        normal = Point3(0, 0, 0);
    }
    const RkgArray<PointNormalIndex>& first = face.Loops.data[0];
    const Point3 p0 = palvex::detail::ReadPoolPoint(pool, first.data[0].point);
    const Point3 p1 = palvex::detail::ReadPoolPoint(pool, first.data[1].point);
    const Point3 p2 = palvex::detail::ReadPoolPoint(pool, first.data[2].point);
    // A fitted plane has no preferred side, so the first corner decides. For (0,0,0), (1,0,0),
    // (1,1,0) the cross product is (0,0,1); a fitted (0,0,-1) gives dot -1 and is reversed.
    if (Dot(Cross(Minus(p1, p0), Minus(p2, p0)), normal) < 0) {
        normal = Point3(-normal.x, -normal.y, -normal.z);
    }
    Normalise(normal);
    face.Normal[0] = static_cast<float>(normal.x);
    face.Normal[1] = static_cast<float>(normal.y);
    face.Normal[2] = static_cast<float>(normal.z);
    return 0;
}

RkgCountedPtr<RkgSurface> IsPlanar(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                   Point3& normal) {
    return FitPlane(face, points, tolerance, normal);
}

RkgCountedPtr<RkgSurface> IsPlanar(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   double tolerance, Point3& normal) {
    return FitPlane(face, points, tolerance, normal);
}

std::int32_t BuildFaceLoops(RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                            std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter,
                            const Point3& normal) {
    return LoopsOf(entity, points, face, orientation, parameter, normal);
}

std::int32_t BuildFaceLoops(RkPolyFaceNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                            std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter,
                            const Point3& normal) {
    return LoopsOf(entity, points, face, orientation, parameter, normal);
}

RkgCountedPtr<RkgSurface> MakeTrianglePlane(const float p0[3], const float p1[3], const float p2[3],
                                            float normal[3]) {
    const Point3 a(p0[0], p0[1], p0[2]);
    const Point3 b(p1[0], p1[1], p1[2]);
    const Point3 c(p2[0], p2[1], p2[2]);
    // The winding decides the side: (0,0,0), (2,0,0), (0,2,0) gives (0,0,4), normalised to
    // (0,0,1). Coinciding or collinear points give a zero vector, which the next test turns away.
    Point3 n = Cross(Minus(b, a), Minus(c, a));
    if (!Normalise(n)) {
        return RkgCountedPtr<RkgSurface>();
    }
    normal[0] = static_cast<float>(n.x);
    normal[1] = static_cast<float>(n.y);
    normal[2] = static_cast<float>(n.z);
    return PlaneAt(a, n);
}

// The other two overloads end here. It works on pool offsets, so neighbouring triangles that name
// the same offsets ask the parameter for the same sides.
std::int32_t BuildTriangleFace(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                               const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face, std::uint8_t& orientation,
                               RkPolyBrepDataConversionParameter& parameter, Point3& normal) {
    const RkPoolOfPoints& pool = *points;
    float p0[3];
    float p1[3];
    float p2[3];
    FloatsOf(pool, a, p0);
    FloatsOf(pool, b, p1);
    FloatsOf(pool, c, p2);
    float unit[3] = {0.0f, 0.0f, 0.0f};
    const RkgCountedPtr<RkgSurface> plane = MakeTrianglePlane(p0, p1, p2, unit);
    // Tested before anything is set on the face or asked of the parameter.
    if (!plane) {
        return -1;
    }
    const Point3 n(unit[0], unit[1], unit[2]);
    normal = n;
    face.SetSurface(plane);
    orientation = 1;
    const RkgCountedPtr<RkLoop> loop(new RkLoop);
    // Makes room for the one loop, so it has to precede SetLoop.
    palvex::detail::SetSingleLoopSlot(face);
    face.SetLoop(0, loop);
    loop->SetOrientationWithSurface(1);
    // The first corner is repeated at the end, so k = 2 yields the closing side from c to a
    // without a modulo.
    const std::uint32_t corners[4] = {a, b, c, a};
    for (int k = 0; k < 3; ++k) {
        const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
        // Attached before its edge is set, unlike in LoopsOf. If a side then fails, the coedges
        // made so far hang on the face, where the caller's ReleaseFace can find them.
        palvex::detail::AppendLoopCoEdge(*loop, coedge);
        if (parameter.SetCoEdgeEdge(points.GetPointer(), coedge.GetPointer(), corners[k], corners[k + 1]) != 0) {
            return -1;
        }
    }
    face.SetOuterLoopIndex(0);
    return 0;
}

std::int32_t BuildTriangleFace(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                               RkFace& face, std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter) {
    Point3 normal;
    return BuildTriangleFace(triangle.corners[0].point, triangle.corners[1].point, triangle.corners[2].point, points,
                             face, orientation, parameter, normal);
}

std::int32_t BuildTriangleFace(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                               RkFace& face, std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter) {
    const std::uint32_t* p = triangle.points;
    // Compares offsets, before any point is read. Different offsets with equal coordinates get
    // past this and are caught later by the zero cross product.
    if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
        return -1;
    }
    Point3 normal;
    return BuildTriangleFace(p[0], p[1], p[2], points, face, orientation, parameter, normal);
}

std::int32_t BuildTriangleFaces(RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFaceList& faces,
                                RkgArray<std::uint8_t>& orientations, RkPolyBrepDataConversionParameter& parameter) {
    // The triangles here have a normal per corner, so their sense is worked out from the points.
    return SplitFace<RkPolyFace, RkgArray<TriangleIndices>>(entity, points, faces, orientations, parameter);
}

std::int32_t BuildTriangleFaces(RkPolyFaceNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                RkPolyBrepDataConversionParameter& parameter) {
    // The triangles here have one stored normal each, and that normal is compared with the face's.
    return SplitFace<RkPolyFaceNoNormal, RkgArray<TriangleOneNormal>>(entity, points, faces, orientations, parameter);
}

std::int32_t BuildTriangleFaces(const RkTriangleFan& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                RkPolyBrepDataConversionParameter& parameter) {
    // The lambda refers to the entity's own index array, which outlives the call, so no copy is
    // needed.
    return FacesOfRun(entity.Indices.size, FanCorners(entity.Indices), points, faces, orientations, parameter);
}

std::int32_t BuildTriangleFaces(const RkTriangleStripe& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                RkPolyBrepDataConversionParameter& parameter) {
    return FacesOfRun(entity.Indices.size, StripCorners(entity.Indices), points, faces, orientations, parameter);
}

std::int32_t BuildTriangleFaces(const RkTriangleFanNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                RkPolyBrepDataConversionParameter& parameter) {
    // The stored normals of one-normal fans and strips are not consulted: each face takes its
    // plane from the winding of its points, and its orientation is 1.
    return FacesOfRun(entity.PointIndices.size, FanCorners(entity.PointIndices), points, faces, orientations,
                      parameter);
}

std::int32_t BuildTriangleFaces(const RkTriangleStripeNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                RkPolyBrepDataConversionParameter& parameter) {
    return FacesOfRun(entity.PointIndices.size, StripCorners(entity.PointIndices), points, faces, orientations,
                      parameter);
}
