/*
 * Turns the outline of one triangle, fan, strip or poly face into straight segments in a curve
 * list. Each AddOutlineEdges overload forwards to the helper for its shape, which empties the list
 * and wraps the entity's vertices in an OutlineEmitter. The helper then names sides by vertex
 * position; the emitter turns a position into a point offset, sends it through the remap and hands
 * both ends to AddEdgeSegment. The conversion parameter is the state carried between calls, so
 * entities that are to share edges must be given the same one. The status is 0 throughout: bad
 * input is raised, not returned.
 */
#include "tessellation/polybrep/PolyBrepOutlineEdges.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"

namespace {

// Emits the sides given as vertex positions of one entity.
template <class Vertices>
class OutlineEmitter {
public:
    // Apart from the raw pool pointer everything is held by reference, so an emitter must not
    // outlive the arguments it was built from. The pool stays alive through the caller's counted
    // pointer.
    OutlineEmitter(const Vertices& vertices, const RkgCountedPtr<RkPoolOfPoints>& points,
                   const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                   RkPolyBrepDataConversionParameter& parameter)
        : vertices(vertices), pool(points.GetPointer()), remap(remap), curves(curves), parameter(parameter) {}

    // Both arguments are positions in the vertex array, not point offsets. Two positions whose
    // points share a representative reach AddEdgeSegment with the same offset.
    void Side(std::uint32_t a, std::uint32_t b) {
        parameter.AddEdgeSegment(pool, curves, Mapped(a), Mapped(b));
    }

    // PointOf hides the entry type: a loop or fan entry may be a bare offset or a point and normal
    // pair, and only the point matters for an outline.
    std::uint32_t Point(std::uint32_t position) const {
        return palvex::detail::PointOf(vertices[static_cast<std::int32_t>(position)]);
    }

private:
    std::uint32_t Mapped(std::uint32_t position) const {
        // Offsets count floats and the remap has one entry per point, hence the division: offset
        // 12 is point 4, so remap[4] gives the offset to use.
        return remap[static_cast<std::int32_t>(Point(position) / 3)];
    }

    const Vertices& vertices;
    const RkPoolOfPoints* pool;
    const RkgArray<std::uint32_t>& remap;
    RkCurveList& curves;
    RkPolyBrepDataConversionParameter& parameter;
};

template <class Vertices>
void FanOutline(OutlineEmitter<Vertices>& out, std::uint32_t n) {
    // Must come before the closing side, where n - 1 would wrap around to 0xFFFFFFFF for an empty
    // fan.
    if (n == 0) {
        RaiseStrongAssert();
    }
    // Written as k + 1 < n so that nothing is subtracted from an unsigned count. For n = 4 this
    // gives 0-1, 1-2 and 2-3, and the closing side 3-0 follows.
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        out.Side(k, k + 1);
    }
    out.Side(n - 1, 0);
}

// The boundary of a strip runs up the odd positions and back down the even ones. From four
// vertices on there are n sides: two at the start, n - 4 from the loop and two at the end. They
// are not emitted head to tail: n = 6 gives 0-1, 1-3, 2-0, 3-5, 4-5, 4-2.
template <class Vertices>
void StripOutline(OutlineEmitter<Vertices>& out, std::uint32_t n) {
    if (n < 3) {
        RaiseStrongAssert();
    }
    // A single triangle has no position 3, so the general path, which starts with 1-3, cannot
    // serve it.
    if (n == 3) {
        out.Side(0, 1);
        out.Side(1, 2);
        out.Side(2, 0);
        return;
    }
    out.Side(0, 1);
    out.Side(1, 3);
    // Each inner position adds the side linking it to its neighbour two away on the same rail: odd
    // ones look forward, even ones back. The bound keeps k + 2 inside the strip. With n = 4 the
    // loop does not run.
    for (std::uint32_t k = 2; k + 3 <= n; ++k) {
        if (k % 2 == 1) {
            out.Side(k, k + 2);
        } else {
            out.Side(k, k - 2);
        }
    }
    // The last two vertices form the end of the strip. The even one of them still lacks its side
    // back along the even rail, and the parity of n tells which it is: n = 6 adds 4-2, n = 5 adds
    // 4-2 as well, but from the last vertex.
    out.Side(n - 2, n - 1);
    if (n % 2 == 0) {
        out.Side(n - 2, n - 4);
    } else {
        out.Side(n - 1, n - 3);
    }
}

// A face without loops adds nothing, whereas a loop without entries raises. The check is made loop
// by loop, so sides of earlier loops have been added by then.
template <class Loops>
void LoopOutlines(const Loops& loops, const RkgCountedPtr<RkPoolOfPoints>& points,
                  const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                  RkPolyBrepDataConversionParameter& parameter) {
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const auto& loop = loops.data[l];
        OutlineEmitter out(loop, points, remap, curves, parameter);
        const std::uint32_t n = loop.size;
        if (n == 0) {
            RaiseStrongAssert();
        }
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            out.Side(k, k + 1);
        }
        // A loop stored closed (its first entry repeated) is not closed again.
        if (!LoopEndsCoincide(points, n - 1, 0, loop)) {
            // For a loop of one entry the test above compares position 0 with itself and holds, so
            // no side is made. A square stored as five entries gets its four sides from the loop
            // alone.
            out.Side(n - 1, 0);
        }
    }
}

template <class Loop>
bool EndsCoincide(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b, const Loop& loop) {
    // Both entries are read before the a == b shortcut, so a position outside the loop raises even
    // when the two are equal.
    const std::uint32_t pa = palvex::detail::PointOf(loop[static_cast<std::int32_t>(a)]);
    const std::uint32_t pb = palvex::detail::PointOf(loop[static_cast<std::int32_t>(b)]);
    if (a == b) {
        return true;
    }
    const Point3 p = palvex::detail::ReadPoolPoint(*points, pa);
    const Point3 q = palvex::detail::ReadPoolPoint(*points, pb);
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    // The tolerance is an absolute distance in the pool's own units, limit included; it does not
    // scale with the size of the model.
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= 1e-6;
}

// The corners of a triangle record as a checked array of point offsets.
RkgArray<std::uint32_t> CornersOf(const std::uint32_t a, const std::uint32_t b, const std::uint32_t c) {
    RkgArray<std::uint32_t> corners;
    corners.Append(a);
    corners.Append(b);
    corners.Append(c);
    return corners;
}

template <class Entity>
std::int32_t FanEdges(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                      const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                      RkPolyBrepDataConversionParameter& parameter) {
    // Emptied before anything can raise, so after a failure the list holds no segments from an
    // earlier entity.
    curves.size = 0;
    const auto& vertices = palvex::detail::VerticesOf(entity);
    OutlineEmitter out(vertices, points, remap, curves, parameter);
    FanOutline(out, vertices.size);
    return 0;
}

template <class Entity>
std::int32_t StripEdges(const Entity& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                        RkPolyBrepDataConversionParameter& parameter) {
    curves.size = 0;
    const auto& vertices = palvex::detail::VerticesOf(entity);
    OutlineEmitter out(vertices, points, remap, curves, parameter);
    StripOutline(out, vertices.size);
    return 0;
}

template <class Face>
std::int32_t FaceEdges(const Face& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                       const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                       RkPolyBrepDataConversionParameter& parameter) {
    curves.size = 0;
    // Only the loops are read; a triangulation kept in the face has no influence on its outline.
    LoopOutlines(face.Loops, points, remap, curves, parameter);
    return 0;
}

std::int32_t TriangleEdges(const std::uint32_t a, const std::uint32_t b, const std::uint32_t c,
                           const RkgCountedPtr<RkPoolOfPoints>& points, const RkgArray<std::uint32_t>& remap,
                           RkCurveList& curves, RkPolyBrepDataConversionParameter& parameter) {
    curves.size = 0;
    // Needs a name of its own, since the emitter keeps a reference to it until the last side is
    // out.
    const RkgArray<std::uint32_t> corners = CornersOf(a, b, c);
    OutlineEmitter out(corners, points, remap, curves, parameter);
    out.Side(0, 1);
    out.Side(1, 2);
    out.Side(2, 0);
    return 0;
}

}  // namespace

std::int32_t AddOutlineEdges(const RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return FaceEdges(entity, points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const RkPolyFaceNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return FaceEdges(entity, points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const TriangleIndices& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    // The corner normals are dropped here, so triangles differing only in normals have the same
    // outline.
    return TriangleEdges(entity.corners[0].point, entity.corners[1].point, entity.corners[2].point, points, remap,
                         curves, parameter);
}

std::int32_t AddOutlineEdges(const TriangleOneNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return TriangleEdges(entity.points[0], entity.points[1], entity.points[2], points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const RkTriangleFan& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return FanEdges(entity, points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const RkTriangleFanNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return FanEdges(entity, points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const RkTriangleStripe& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return StripEdges(entity, points, remap, curves, parameter);
}

std::int32_t AddOutlineEdges(const RkTriangleStripeNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                             const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                             RkPolyBrepDataConversionParameter& parameter) {
    return StripEdges(entity, points, remap, curves, parameter);
}

// LoopOutlines calls this by its header declaration, and the entry type of the loop picks the
// overload.
bool LoopEndsCoincide(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b,
                      const RkgArray<std::uint32_t>& loop) {
    return EndsCoincide(points, a, b, loop);
}

bool LoopEndsCoincide(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b,
                      const RkgArray<PointNormalIndex>& loop) {
    return EndsCoincide(points, a, b, loop);
}
