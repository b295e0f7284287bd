// Poly faces triangulated once through the Delaunay face driver: the loops
// projected on the plane fitted through them, the driver's triangles kept on
// the face.

#include "meshgeometry/PolyFaceTriangulation.h"

#include <atomic>
#include <cmath>
#include <type_traits>

#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/containers/RkTessDataTriangulated.h"
#include "meshgeometry/PlanesFromPoints.h"
#include "tessellation/polybrep/PolyBrepEntityNormals.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"

namespace {

// Turns a poly face into triangles: a plane is fitted through its usable loops, the loops are
// projected on it as closed UV stripes of a face record, and the Delaunay driver fills that record
// with triangles. Both face forms share the templates below and part only in Triangulate, where
// one keeps the driver's triangles and the other rebuilds them with a single normal. The point
// pool is shared with the caller and may grow during the driver's run, so its count to write is
// adjusted afterwards. A face is changed only once all steps have succeeded.
std::atomic<std::uint64_t> gTriangulationRequests{0};

// A loop's last point within this distance of its first closes it already.
constexpr double kClosedLoopDistance = 1e-6;

// The two overloads let the templates read loops of point and normal pairs and loops of bare
// offsets alike.
std::uint32_t OffsetOf(const PointNormalIndex& vertex) noexcept { return vertex.point; }
std::uint32_t OffsetOf(std::uint32_t vertex) noexcept { return vertex; }

template <class Vertex>
bool IsDegenerate(const RkgArray<Vertex>& loop) {
    if (loop.size < 3) {
        return true;
    }
    if (loop.size > 3) {
        return false;
    }
    // Offsets are compared, not positions: {0, 3, 0} is degenerate, while {0, 3, 6} passes even if
    // offsets 0 and 3 hold equal coordinates.
    const std::uint32_t a = OffsetOf(loop.data[0]);
    const std::uint32_t b = OffsetOf(loop.data[1]);
    const std::uint32_t c = OffsetOf(loop.data[2]);
    return a == b || b == c || a == c;
}

// The point at a float offset, every coordinate read through the checked
// access: an offset past the pool raises.
Point3 PointAt(const RkPoolOfPoints& pool, std::uint32_t offset) {
    // The largest offset let through is 0x7FFFFFFD, whose z sits at 0x7FFFFFFF, the last signed
    // 32-bit index; a larger one would overflow in at + 2.
    if (offset > 0x7FFFFFFDu) {
        RaiseStrongAssert();
    }
    const auto at = static_cast<std::int32_t>(offset);
    const RkgArray<float>& xyz = pool.Coordinates;
    return Point3(xyz[at], xyz[at + 1], xyz[at + 2]);
}

double Distance(const Point3& a, const Point3& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Needs a non-null pool as soon as one loop is usable; MakeFaceRecord checks that before it calls.
// The plane is assigned only at the end, so a failure leaves it null.
template <class Face>
std::int32_t FitFacePlane(const Face& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                       RkgCountedPtr<RkgSurface>& plane) {
    plane = nullptr;
    using Loop = typename std::remove_reference_t<decltype(face.Loops.data[0])>;
    RkgArray<Loop> kept;
    for (std::uint32_t i = 0; i < face.Loops.size; ++i) {
        if (!IsDegenerate(face.Loops.data[i])) {
            kept.Append(face.Loops.data[i]);
        }
    }
    if (kept.size == 0) {
        return -1;
    }
    const RkPoolOfPoints& pool = *points;
    RkgArray<Point3> gathered;
    // The points of all usable loops, holes included, go into one fit, and a point used by several
    // loops counts once for each use.
    for (std::uint32_t i = 0; i < kept.size; ++i) {
        const Loop& loop = kept.data[i];
        for (std::uint32_t j = 0; j < loop.size; ++j) {
            gathered.Append(PointAt(pool, OffsetOf(loop.data[j])));
        }
    }
    RkgCountedPtr<RkgSurface> fitted;
    if (MakePlaneFromPoints(gathered, fitted) != 0 || fitted.IsNull()) {
        return -1;
    }
    // The fit knows no side; the stored normal, when there is one, does.
    const Point3 n(face.Normal[0], face.Normal[1], face.Normal[2]);
    const RkgAxis2Placement* frame = fitted->GetPlacement();
    if (frame != nullptr) {
        const Point3& z = frame->GetZDirection();
        // A negative dot product means the fit faces away: z (0, 0, 1) against n (0, 0, -1) gives
        // -1 and the plane is rebuilt at the same origin from n itself. A zero normal gives 0 and
        // keeps the fit as it is, and so does a rebuild that fails.
        if (z.x * n.x + z.y * n.y + z.z * n.z < 0.0) {
            RkgAxis2Placement turned;
            Frame3InitDefault(turned);
            RkgCountedPtr<RkgSurface> replacement;
            if (Axis2PlacementFromAxis(turned, frame->GetOrigin(), n) == 0 &&
                MakePlane(turned, replacement) == 0 && !replacement.IsNull()) {
                fitted = replacement;
            }
        }
    }
    plane = fitted;
    return 0;
}

template <class Face>
std::int32_t MakeFaceRecord(const Face& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                            RkgCountedPtr<RkSolidFaceTessData>& faceTess, RkgCountedPtr<RkgSurface>& plane) {
    faceTess = nullptr;
    plane = nullptr;
    if (points.IsNull()) {
        return -1;
    }
    // Worked on locally, like the record below, so that both outs stay null until nothing can fail
    // any more.
    RkgCountedPtr<RkgSurface> surface;
    if (FitFacePlane(face, points, surface) != 0) {
        return -1;
    }
    const RkPoolOfPoints& pool = *points;
    RkgCountedPtr<RkSolidFaceTessData> record(new RkSolidFaceTessData(points.GetPointer(), 1, 0xFFFF, 0xFFFF));
    if (face.Loops.size > 0) {
        record->outerLoopIndex = 0;
    }
    for (std::uint32_t i = 0; i < face.Loops.size; ++i) {
        const auto& loop = face.Loops.data[i];
        if (IsDegenerate(loop)) {
            continue;
        }
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        // Offset and UV are appended together or not at all, which keeps the two arrays parallel;
        // entry k of one always belongs to entry k of the other.
        const auto add = [&](std::uint32_t offset, const Point3& p) {
            Point2 uv;
            if (surface->ProjectPoint(p, uv, 1) != 0) {
                return false;
            }
            stripe->pointIndices.Append(offset);
            stripe->uvs.Append(UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)});
            return true;
        };
        const std::uint32_t first = OffsetOf(loop.data[0]);
        const Point3 p0 = PointAt(pool, first);
        if (!add(first, p0)) {
            continue;
        }
        Point3 last = p0;
        // last follows the loop's real last vertex even when that vertex did not project, so the
        // closing test below compares the loop's own ends.
        for (std::uint32_t j = 1; j < loop.size; ++j) {
            const std::uint32_t offset = OffsetOf(loop.data[j]);
            last = PointAt(pool, offset);
            (void)add(offset, last);
        }
        // The driver reads a closed polyline; a loop that repeats its first
        // point is closed already.
        if (Distance(last, p0) > kClosedLoopDistance) {
            (void)add(first, p0);
        }
        RkArrayOfStripes stripes;
        stripes.stripes.Append(stripe);
        record->loopStripes.Append(stripes);
        // Appended in step with loopStripes, so both have the same length after skipped loops. The
        // flag goes by the index in the face, not by the position in the record.
        record->loopFlags.Append(i == 0 ? 1 : 0);
    }
    faceTess = record;
    plane = surface;
    return 0;
}

// Points the driver adds (where loop segments cross) are its own: the pool's
// count to write is lowered to what it held before, never raised, so that
// whatever order faces are triangulated in no added point is written.
void KeepAddedPointsUnwritten(RkPoolOfPoints& pool, std::uint32_t before) {
    // Coordinates counts floats, three to a point, while before counts points.
    const std::uint32_t after = pool.Coordinates.size / 3;
    if (after <= before) {
        return;
    }
    // The override is in floats. If the pool grew from 4 to 5 points the limit is 12: an override
    // of 0 counts as unset and becomes 12, 15 is lowered to 12, and 9 stays.
    const std::uint32_t limit = 3 * before;
    if (pool.CountOverride == 0 || pool.CountOverride > limit) {
        pool.CountOverride = limit;
    }
}

// Runs the driver over the face record: 0, or -1 when it fails.
std::int32_t RunDriver(RkSolidFaceTessData& record, const RkgSurface& plane, RkPoolOfPoints& pool) {
    // Must be read before the driver runs, since the driver may append to this same pool.
    const std::uint32_t before = pool.Coordinates.size / 3;
    if (TriangulateFace(&record, plane, 0, 1, nullptr, nullptr, nullptr) != 0) {
        return -1;
    }
    KeepAddedPointsUnwritten(pool, before);
    return 0;
}

}  // namespace

bool IsDegenerateLoop(const RkgArray<PointNormalIndex>& loop) { return IsDegenerate(loop); }
bool IsDegenerateLoop(const RkgArray<std::uint32_t>& loop) { return IsDegenerate(loop); }

std::int32_t MakePolyFacePlane(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                               RkgCountedPtr<RkgSurface>& plane) {
    return FitFacePlane(face, points, plane);
}

std::int32_t MakePolyFacePlane(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                               RkgCountedPtr<RkgSurface>& plane) {
    return FitFacePlane(face, points, plane);
}

std::int32_t MakeFaceTessData(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                              RkgCountedPtr<RkSolidFaceTessData>& faceTess, RkgCountedPtr<RkgSurface>& plane) {
    return MakeFaceRecord(face, points, faceTess, plane);
}

std::int32_t MakeFaceTessData(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                              RkgCountedPtr<RkSolidFaceTessData>& faceTess, RkgCountedPtr<RkgSurface>& plane) {
    return MakeFaceRecord(face, points, faceTess, plane);
}

std::int32_t Triangulate(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, std::uint8_t /*mode*/,
                         std::uint8_t append, RkgArray<TriangleIndices>& out) {
    // Counted before any check, so refused and failed calls are included.
    gTriangulationRequests.fetch_add(1, std::memory_order_relaxed);
    // A face is triangulated once; a second call fails and appends nothing to out, even though
    // triangles exist.
    if (face.Triangulation) {
        return -1;
    }
    RkgCountedPtr<RkSolidFaceTessData> record;
    RkgCountedPtr<RkgSurface> plane;
    // This also turns away a null pool, which the points-> and *points uses below rely on.
    if (MakeFaceTessData(face, points, record, plane) != 0) {
        return -1;
    }
    // The driver numbers a normal per corner in the pool's normal array; a
    // pool without one has nowhere to put them, so such a face is refused
    // before the driver runs instead of raising from inside it.
    if (!points->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return -1;
    }
    if (RunDriver(*record, *plane, *points) != 0) {
        return -1;
    }
    RkgCountedPtr<RkTessDataTriangulated> made(new RkTessDataTriangulated);
    // The triangles are copied, because the record lives only for this call while the face keeps
    // its own container.
    made->Triangles.AppendArray(record->triangles);
    face.Triangulation = made;
    // out is extended, never cleared, so a caller can gather several faces in one array.
    if (append != 0) {
        out.AppendArray(record->triangles);
    }
    return 0;
}

std::int32_t Triangulate(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                         std::uint8_t /*mode*/, std::uint8_t append, RkgArray<TriangleOneNormal>& out) {
    gTriangulationRequests.fetch_add(1, std::memory_order_relaxed);
    if (face.Triangulation) {
        return -1;
    }
    RkgCountedPtr<RkSolidFaceTessData> record;
    RkgCountedPtr<RkgSurface> plane;
    if (MakeFaceTessData(face, points, record, plane) != 0) {
        return -1;
    }
    // Has to be set before the driver runs. With this output kind the pool need not be a
    // normalized one, hence no type check as in the other form.
    record->outputKind = FaceOutputTrianglesNoNormals;
    if (RunDriver(*record, *plane, *points) != 0) {
        return -1;
    }
    RkgCountedPtr<RkTessDataTriangulatedNoNormal> made(new RkTessDataTriangulatedNoNormal);
    const RkgArray<TriangleIndices>& driven = record->triangles;
    made->Triangles.SetCapacity(driven.size);
    for (std::uint32_t k = 0; k < driven.size; ++k) {
        const TriangleIndices& t = driven.data[k];
        TriangleOneNormal triangle;
        // Only the point offsets are taken from the driver's corners; the one normal is computed
        // from those points.
        triangle.SetPoints(t.corners[0].point, t.corners[1].point, t.corners[2].point);
        // A degenerate triangle keeps (0, 0, 0).
        (void)ComputeNormal(triangle, points);
        made->Triangles.Append(triangle);
    }
    face.Triangulation = made;
    if (append != 0) {
        // Taken from made rather than from the record, so the caller's triangles carry the
        // computed normals too.
        out.AppendArray(made->Triangles);
    }
    return 0;
}

namespace palvex::detail {

// Relaxed order is enough for a plain tally: the value says nothing about whether other threads'
// triangulations have finished.
std::uint64_t PolyFaceTriangulationRequests() noexcept {
    return gTriangulationRequests.load(std::memory_order_relaxed);
}

}  // namespace palvex::detail
