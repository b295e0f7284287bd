/*
 * Builds one boundary edge of a face, triangle, fan or strip as a curve. The CreateEdgeCurve
 * overloads only adapt the storage and pass on to FaceEdge, TriangleEdge, FanEdge or StripEdge,
 * which check the edge number before they read a point. Straight edges end in Single; a fan's rim
 * and a strip's two long sides are gathered as segments and joined by Chained. These two assign
 * the result as their last step, which is what keeps the caller's curve intact on failure.
 */
#include "tessellation/polybrep/PolyBrepEntityEdgeCurves.h"

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgCurveChaining.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"

namespace {

using palvex::detail::PointOf;
using palvex::detail::ReadPoolPoint;
using palvex::detail::VerticesOf;
using CurveList = RkgArray<RkgCountedPtr<RkgCurve>>;

// Ends closer than this on every axis are the same point.
constexpr double kCoincidence = 1e-5;
// Passed to the chaining by address.
constexpr double kChainTolerance = 1e-4;

// The vertex list of an entity, read as pool points.
template <class Vertices>
class VertexPoints {
public:
    // Keeps references only, so the vertex array and the pool must outlive this reader.
    VertexPoints(const Vertices& vertices, const RkgCountedPtr<RkPoolOfPoints>& points)
        : vertices(vertices), pool(*points) {}

    std::uint32_t size() const { return vertices.size; }
    // Relies on the caller to keep the position below size(). The offset stored there is checked
    // separately by ReadPoolPoint.
    Point3 operator()(std::uint32_t position) const {
        return ReadPoolPoint(pool, PointOf(vertices[static_cast<std::int32_t>(position)]));
    }

private:
    const Vertices& vertices;
    const RkPoolOfPoints& pool;
};

// A single edge: any failure of the segment is a failure of the edge. Ends
// that coincide make no edge: a segment of a few 1e-6 would be a curve
// without a direction to speak of.
std::int32_t Single(const Point3& from, const Point3& to, RkgCountedPtr<RkgCurve>& out) {
    if (PointsCoincide(kCoincidence, from, to)) {
        return -1;
    }
    // Made in a local, so that a failing call cannot disturb the caller's curve.
    RkgCountedPtr<RkgCurve> made;
    // A status of 0 without a curve counts as a failure too, so success from here means that out
    // holds a curve.
    if (MakeLineFromPoints(from, to, 3, made) != 0 || !made) {
        return -1;
    }
    out = made;
    return 0;
}

// One segment of a chained side: a failing call fails the side, a call that
// makes nothing is skipped.
bool AppendSegment(const Point3& from, const Point3& to, CurveList& segments) {
    RkgCountedPtr<RkgCurve> made;
    if (MakeLineSegment(from, to, 3, made) != 0) {
        return false;
    }
    if (made) {
        segments.Append(made);
    }
    return true;
}

// The first curve of the chained segments; 0 with out null when the chain
// gives none.
std::int32_t Chained(const CurveList& segments, RkgCountedPtr<RkgCurve>& out) {
    // Reached with an empty list only from FanEdge, for a fan of two vertices or a rim whose
    // segments were all skipped; StripEdge refuses an empty side itself.
    if (segments.size == 0) {
        out = nullptr;
        return 0;
    }
    CurveList chained;
    const std::int32_t status = ChainCurves(segments, &kChainTolerance, chained);
    if (status != 0) {
        return status;
    }
    out = chained.size == 0 ? RkgCountedPtr<RkgCurve>() : chained.data[0];
    return 0;
}

template <class Loops>
std::int32_t FaceEdge(const Loops& loops, const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t indexA,
                      std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    if (indexA >= loops.size) {
        return -1;
    }
    const VertexPoints loop(loops.data[indexA], points);
    const std::uint32_t m = loop.size();
    // The sizes are unsigned, so the lower limit on m also keeps m - 1 and m - 2 below from
    // wrapping.
    if (m < 3 || indexB >= m) {
        return -1;
    }
    if (indexB < m - 1) {
        return Single(loop(indexB), loop(indexB + 1), out);
    }
    // Only the closing side gets here. For a loop stored as P, Q, R, P (m = 4), side 3 finds entry
    // 3 on entry 0 and runs from entry 2, giving R to P. Without the test both ends would coincide
    // and Single would refuse the edge.
    const Point3 first = loop(0);
    const Point3 last = loop(m - 1);
    // A loop stored closed: its last side is the one before the repeat.
    return Single(PointsCoincide(kCoincidence, last, first) ? loop(m - 2) : last, first, out);
}

std::int32_t TriangleEdge(const RkgCountedPtr<RkPoolOfPoints>& points, const std::uint32_t corners[3],
                          std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    if (indexB > 2) {
        return -1;
    }
    const RkPoolOfPoints& pool = *points;
    // The remainder closes the triangle: side 2 runs from corner 2 to corner (2 + 1) % 3 = 0.
    // Corners that coincide give -1 through Single.
    return Single(ReadPoolPoint(pool, corners[indexB]), ReadPoolPoint(pool, corners[(indexB + 1) % 3]), out);
}

// The fan with normals reads its points through the fan's own accessor.
class FanPoints {
public:
    // Offers the same size() and call operator as VertexPoints, so that FanEdge can take either.
    // The fan and the caller's counted pointer are held by reference and must outlive it.
    FanPoints(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points) : fan(fan), points(points) {}

    std::uint32_t size() const { return fan.Indices.size; }
    Point3 operator()(std::uint32_t position) const {
        const float* xyz = fan.Coordinates(position, points);
        return Point3(xyz[0], xyz[1], xyz[2]);
    }

private:
    const RkTriangleFan& fan;
    const RkgCountedPtr<RkPoolOfPoints>& points;
};

template <class Vertex>
std::int32_t FanEdge(const Vertex& vertex, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    const std::uint32_t n = vertex.size();
    // Two vertices are enough for the edges at the centre, and n >= 2 keeps n - 2 from wrapping.
    if (n < 2 || indexB > 2) {
        return -1;
    }
    const Point3 centre = vertex(0);
    if (indexB == 0) {
        return Single(centre, vertex(1), out);
    }
    if (indexB == 2) {
        // For n = 2 this is edge 0 backwards, from vertex 1 to the centre. If vertex 1 lies on the
        // centre, the step back to n - 2 reaches the centre itself and Single answers -1.
        const Point3 last = vertex(n - 1);
        return Single(PointsCoincide(kCoincidence, last, centre) ? vertex(n - 2) : last, centre, out);
    }
    CurveList rim;
    // For n = 5 the segments are 1-2, 2-3 and 3-4. The centre, vertex 0, is never part of the rim.
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        if (!AppendSegment(vertex(i), vertex(i + 1), rim)) {
            return -1;
        }
    }
    return Chained(rim, out);
}

template <class Strip>
std::int32_t StripEdge(const Strip& strip, const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t indexB,
                       RkgCountedPtr<RkgCurve>& out) {
    const VertexPoints vertex(VerticesOf(strip), points);
    const std::uint32_t n = vertex.size();
    // With n >= 3 both n - 2 and n - 1 are valid positions, and n - 2 is at least 1.
    if (n < 3 || indexB > 3) {
        return -1;
    }
    if (indexB == 0) {
        return Single(vertex(0), vertex(1), out);
    }
    if (indexB == 2) {
        return Single(vertex(n - 2), vertex(n - 1), out);
    }
    // Side 1 ends at n - 2, side 3 at n - 1; each takes the vertices of its
    // end's parity.
    const std::uint32_t end = indexB == 1 ? n - 2 : n - 1;
    CurveList side;
    // Starting at the parity of the end makes the steps of two land exactly on it. For n = 7, side
    // 1 has end 5 and gives 1-3, 3-5; side 3 has end 6 and gives 0-2, 2-4, 4-6.
    for (std::uint32_t j = end % 2; j + 2 <= end; j += 2) {
        RkgCountedPtr<RkgCurve> made;
        if (MakeLineFromPoints(vertex(j), vertex(j + 2), 3, made) != 0) {
            return -1;
        }
        if (made) {
            side.Append(made);
        }
    }
    // For n = 3, side 1 starts and ends at vertex 1, so no step fits and the edge is refused. A
    // fan's empty rim, by contrast, succeeds with a null curve.
    if (side.size == 0) {
        return -1;
    }
    return Chained(side, out);
}

}  // namespace

// Compares axis by axis rather than by distance: at a tolerance of 1e-5, points 0.9e-5 apart on
// all three axes coincide although they lie about 1.56e-5 apart. A coordinate that is not a number
// makes the answer false.
bool PointsCoincide(double tolerance, const Point3& a, const Point3& b) {
    return b.x >= a.x - tolerance && b.x <= a.x + tolerance && b.y >= a.y - tolerance && b.y <= a.y + tolerance &&
           b.z >= a.z - tolerance && b.z <= a.z + tolerance;
}

std::int32_t CreateEdgeCurve(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return FaceEdge(face.Loops, points, indexA, indexB, out);
}

std::int32_t CreateEdgeCurve(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return FaceEdge(face.Loops, points, indexA, indexB, out);
}

std::int32_t CreateEdgeCurve(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    // Gathers the point offsets into a plain array, the form TriangleOneNormal already has, so
    // that both kinds share TriangleEdge.
    const std::uint32_t corners[3] = {triangle.corners[0].point, triangle.corners[1].point,
                                      triangle.corners[2].point};
    return TriangleEdge(points, corners, indexB, out);
}

std::int32_t CreateEdgeCurve(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return TriangleEdge(points, triangle.points, indexB, out);
}

std::int32_t CreateEdgeCurve(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t /*indexA*/, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    // The temporary reader lives until FanEdge returns, long enough for the references it holds.
    return FanEdge(FanPoints(fan, points), indexB, out);
}

std::int32_t CreateEdgeCurve(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t /*indexA*/, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return FanEdge(VertexPoints(VerticesOf(fan), points), indexB, out);
}

std::int32_t CreateEdgeCurve(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t /*indexA*/, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return StripEdge(strip, points, indexB, out);
}

std::int32_t CreateEdgeCurve(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                             std::uint32_t /*indexA*/, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out) {
    return StripEdge(strip, points, indexB, out);
}
