#include "triangulation/face/TriangulateFace.h"

#include <algorithm>
#include <cmath>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/face/BoundaryEdgeUpdate.h"
#include "triangulation/face/FaceLoopInput.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/face/WriteFaceTessellation.h"
#include "triangulation/stripes/RefinementFaceContext.h"

namespace {

// The surface kind whose loops never tell the outside by their direction.
constexpr std::uint32_t kRayCastSurfaceType = 15039;
constexpr double kExtremeAnisotropy = 1e6;
// Answer of the steps when the loops give no triangle: nothing is written.
constexpr std::int32_t kNoTriangle = 1;
constexpr std::int32_t kEdgeUpdateFailed = -1;

RkgArray<std::int32_t>* loopVertexList = nullptr;
RkgArray<std::int32_t>* collapsedEdgeList = nullptr;
void* delaunayUserSlot = nullptr;
int faceFaultCountdown = 0;

void EmptyFaceBuffers() {
    if (loopVertexList != nullptr) {
        loopVertexList->size = 0;
    }
    if (collapsedEdgeList != nullptr) {
        collapsedEdgeList->size = 0;
    }
    OutsideSeedList().size = 0;
}

// Whatever way a face call ends, the next face starts from empty buffers,
// no periodic flags and scaling allowed. Runs before the engine stops.
class FaceCallCleanup {
public:
    FaceCallCleanup() noexcept = default;
    FaceCallCleanup(const FaceCallCleanup&) = delete;
    FaceCallCleanup& operator=(const FaceCallCleanup&) = delete;
    ~FaceCallCleanup() {
        delaunayEngine.uPeriodic = 0;
        delaunayEngine.vPeriodic = 0;
        EmptyFaceBuffers();
        NoScalingRetry() = 0;
    }
};

void MaybeInjectFault() {
    if (faceFaultCountdown > 0 && --faceFaultCountdown == 0) {
        throw RkDelaunayException();
    }
}

// Whether [low, high] is as wide as the period [periodLow, periodHigh]:
// within the closedness test's 1e-12 at each end, so that every face domain
// that test calls closed passes here.
bool SpansPeriod(double low, double high, double periodLow, double periodHigh) {
    const double width = periodHigh - periodLow;
    return std::fabs((high - low) - width) <= 2e-12 * std::max(1.0, std::fabs(width));
}

bool IsExtremeAnisotropy() {
    const double ratio = delaunayEngine.uScale / delaunayEngine.vScale;
    return ratio > kExtremeAnisotropy || ratio < 1.0 / kExtremeAnisotropy;
}

std::int32_t TriangulateSteps(RkSolidFaceTessData& face, const RkgSurface& surface,
                              RkgArray<Point2>* pointUVOutput, const std::uint8_t* extraPolylineFlag,
                              RkgArray<std::uint32_t>* regionOutput) {
    DelaunayEngineState& e = delaunayEngine;
    SetupPeriodicDomain(surface, face.faceDomain, face.tolerance);
    ScaleFaceParameterDomain(surface, face, face.gridCountU, face.gridCountV);
    InsertLoopVertices(face, true, *loopVertexList, nullptr);
    InsertLoopVertices(face, false, *loopVertexList, extraPolylineFlag);
    InsertCollapsedEdgeVertices(face, *collapsedEdgeList);
    ScalePeriodicDomain(surface);
    e.periodicInsertion = 1;
    MaybeInjectFault();
    BuildDelaunay();
    if (MeshHasNoTriangle()) {
        return kNoTriangle;
    }
    e.snapToChord = 1;
    e.loopsCrossed = 0;
    RkPoolOfPoints* pool = face.pool.GetPointer();
    InsertLoopSegments(pool, *collapsedEdgeList, *loopVertexList);
    const bool oriented = face.hasOrientedLoop != 0 && !surface.IsOfType(kRayCastSurfaceType);
    RemoveOutsideTriangles(oriented, face.tolerance, face.vertexTolerance);
    // The refinement mesh's fallback: boundary vertices onto the shared
    // samples while the mesh still exists (strip output consumes it). A face
    // whose boundary cannot be mapped fails, or its neighbours would crack.
    if (RefinementFaceRecord* record = CurrentFaceRecord()) {
        if (UpdateEdgeTessFromTriangulation(*pool, *loopVertexList, *record) != 0) {
            return kEdgeUpdateFailed;
        }
    }
    RkMapPtrToPtr map(10);
    if (extraPolylineFlag != nullptr && *extraPolylineFlag != 0) {
        NumberMeshRegions(pool, *loopVertexList, map);
    }
    const std::int32_t result = WriteFaceTessellation(face, surface, face.uvShift.x, face.uvShift.y, pointUVOutput,
                                                      regionOutput, regionOutput != nullptr ? &map : nullptr);
    if (face.orientation == 0) {
        ReverseFaceTriangles(face);
    }
    return result;
}

}  // namespace

namespace palvex::detail {
void SetFaceFaultCountdown(int countdown) { faceFaultCountdown = countdown; }
}  // namespace palvex::detail

std::int32_t TriangulateFace(RkSolidFaceTessData* face, const RkgSurface& surface, std::int32_t reserved,
                             std::uint8_t reservedFlag, RkgArray<Point2>* pointUVOutput,
                             const std::uint8_t* extraPolylineFlag, RkgArray<std::uint32_t>* regionOutput) {
    // The guard comes first so that a block failing inside the start is
    // released too.
    const DelaunayEngineGuard guard;
    StartDelaunayEngine(false);
    const FaceCallCleanup cleanup;
    delaunayEngine.recentTriangle = nullptr;
    if (loopVertexList == nullptr) {
        loopVertexList = new RkgArray<std::int32_t>();
    }
    if (collapsedEdgeList == nullptr) {
        collapsedEdgeList = new RkgArray<std::int32_t>();
    }
    std::int32_t result = 0;
    try {
        result = TriangulateSteps(*face, surface, pointUVOutput, extraPolylineFlag, regionOutput);
        if (result == kNoTriangle) {
            return 0;
        }
    } catch (const RkDelaunayException& failure) {
        failure.Report();
        result = -1;
        if (IsExtremeAnisotropy()) {
            StopDelaunayEngine();
            NoScalingRetry() = 1;
            delaunayEngine.uPeriodic = 0;
            delaunayEngine.vPeriodic = 0;
            EmptyFaceBuffers();
            result = TriangulateFace(face, surface, reserved, reservedFlag, pointUVOutput, extraPolylineFlag,
                                     regionOutput);
            StartDelaunayEngine(false);
            NoScalingRetry() = 0;
        }
    }
    return result == 0 ? 0 : -1;
}

bool MeshHasNoTriangle() {
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextAnyTriangle(); t != nullptr; t = NextAnyTriangle()) {
        if (t != delaunayEngine.outerTriangle) {
            return false;
        }
    }
    return true;
}

void SetupPeriodicDomain(const RkgSurface& surface, double tolerance) {
    SetupPeriodicDomain(surface, Box2(), tolerance);
}

void SetupPeriodicDomain(const RkgSurface& surface, const Box2& faceDomain, double tolerance) {
    DelaunayEngineState& e = delaunayEngine;
    surface.GetDomain(e.periodicDomain);
    e.uPeriodic = IsSurfaceClosedOnBox(surface, e.periodicDomain, 1, tolerance);
    e.vPeriodic = IsSurfaceClosedOnBox(surface, e.periodicDomain, 0, tolerance);
    // Closedness over the face: a face over part of a closed direction (a
    // torus band) meshed periodically there would be joined round the
    // missing part, with triangles cutting across the surface. Widths are
    // compared, not bounds, so that a face the driver retried on a shifted
    // parameterisation keeps its periods.
    if (faceDomain.min.x <= faceDomain.max.x && faceDomain.min.y <= faceDomain.max.y) {
        const Box2& d = e.periodicDomain;
        if (!SpansPeriod(faceDomain.min.x, faceDomain.max.x, d.min.x, d.max.x)) {
            e.uPeriodic = 0;
        }
        if (!SpansPeriod(faceDomain.min.y, faceDomain.max.y, d.min.y, d.max.y)) {
            e.vPeriodic = 0;
        }
    }
    e.uPeriod = e.uPeriodic ? e.periodicDomain.max.x - e.periodicDomain.min.x : 0.0;
    e.vPeriod = e.vPeriodic ? e.periodicDomain.max.y - e.periodicDomain.min.y : 0.0;
}

void ScalePeriodicDomain(const RkgSurface& surface) {
    DelaunayEngineState& e = delaunayEngine;
    const Box2 domain = surface.GetDomain();
    if (e.uPeriodic) {
        e.uMin = domain.min.x * e.uScale;
        e.uMax = domain.max.x * e.uScale;
        e.uPeriod *= e.uScale;
    }
    if (e.vPeriodic) {
        e.vMin = domain.min.y * e.vScale;
        e.vMax = domain.max.y * e.vScale;
        e.vPeriod *= e.vScale;
    }
    e.periodicDomain = Box2(Point2(e.uMin, e.vMin), Point2(e.uMax, e.vMax));
}

std::int32_t InitDelaunayGlobals() { return 0; }

std::int32_t ReleaseDelaunayGlobals() {
    delete loopVertexList;
    delete collapsedEdgeList;
    loopVertexList = nullptr;
    collapsedEdgeList = nullptr;
    ReleaseOutsideSeedList();
    palvex::detail::ReleaseKeptDelaunayBlocks();
    return 0;
}

void** GetDelaunayUserSlot() { return &delaunayUserSlot; }

RkgArray<std::int32_t>* LoopVertexList() { return loopVertexList; }
RkgArray<std::int32_t>* CollapsedEdgeList() { return collapsedEdgeList; }

RkgArray<std::int32_t>& palvex::detail::EnsureLoopVertexList() {
    if (loopVertexList == nullptr) {
        loopVertexList = new RkgArray<std::int32_t>();
    }
    return *loopVertexList;
}

RkgArray<std::int32_t>& palvex::detail::EnsureCollapsedEdgeList() {
    if (collapsedEdgeList == nullptr) {
        collapsedEdgeList = new RkgArray<std::int32_t>();
    }
    return *collapsedEdgeList;
}
