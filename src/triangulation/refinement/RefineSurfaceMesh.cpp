/*
 * Meshes one face with the shared Delaunay engine and hands the outcome to the face record and to
 * the sample lists of its edges. RefineSurfaceMesh calls RunAttempt, which loads the boundary,
 * triangulates, flips, refines, writes the triangles and then updates the edges. A Delaunay
 * exception in the first attempt shrinks the pool back and leads to a second attempt with grid
 * seeds; in the second it gives -1. The engine state and the vertex lists are global, so faces go
 * one after another, and the mesh must be read out before RunAttempt returns.
 */
#include "triangulation/refinement/RefineSurfaceMesh.h"

#include <algorithm>
#include <cmath>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkFace.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/face/BoundaryEdgeUpdate.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "triangulation/face/TriangulateFace.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/FaceBoundaryLoading.h"
#include "triangulation/refinement/LoopEdgeRefinement.h"
#include "triangulation/refinement/RefinedFaceOutput.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"
#include "triangulation/refinement/SurfaceQualityRefinement.h"

using palvex::detail::EnsureLoopVertexList;
using palvex::detail::EnsureCollapsedEdgeList;

namespace {

// Zero throws nothing, a negative value throws at each call, and a positive n throws at the nth
// call and then rests at zero: from 2, the first call leaves 1, the second reaches 0 and throws.
int refinementFaultCountdown = 0;

void MaybeInjectFault() {
    if (refinementFaultCountdown < 0 || (refinementFaultCountdown > 0 && --refinementFaultCountdown == 0)) {
        throw RkDelaunayException();
    }
}

// Whatever way an attempt ends, exceptions of any kind included, the next
// face starts from empty lists and no periodic flags. Runs before the engine
// stops.
class AttemptCleanup {
public:
    AttemptCleanup() noexcept = default;
    AttemptCleanup(const AttemptCleanup&) = delete;
    AttemptCleanup& operator=(const AttemptCleanup&) = delete;
    ~AttemptCleanup() {
        delaunayEngine.uPeriodic = 0;
        delaunayEngine.vPeriodic = 0;
        EnsureLoopVertexList().size = 0;
        EnsureCollapsedEdgeList().size = 0;
        OutsideSeedList().size = 0;
        palvex::detail::ClearTriangleQualities();
        ClearFoldedSeams();
        palvex::detail::SetPlaneMeasures(false);
    }
};

// Done also covers a final failure, whose code is then in result; Retry comes from the first
// attempt alone.
enum class Attempt { Done, NoTriangle, Retry };

// The pool as an attempt found it: what an attempt that gives up added
// (boundary poles, grid seeds, inserted points) is taken off again, so that
// a failed face leaves no point that nothing uses. An attempt that succeeds
// keeps its points: the face's triangles and the edges' samples use them.
class PoolMark {
public:
    explicit PoolMark(RkNormalizedPoolOfPoints& pool) noexcept
        : pool_(pool), coordinates_(pool.Coordinates.size), normals_(pool.NormalCoordinates.size) {}
    void Restore() noexcept {
        // The smaller size is taken, so a pool that has shrunk since the mark is not stretched
        // over entries it no longer holds.
        pool_.Coordinates.size = std::min(pool_.Coordinates.size, coordinates_);
        pool_.NormalCoordinates.size = std::min(pool_.NormalCoordinates.size, normals_);
    }

private:
    RkNormalizedPoolOfPoints& pool_;
    std::uint32_t coordinates_;
    std::uint32_t normals_;
};

Attempt RunAttempt(int attempt, RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                   RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, double maxDeviationSquared, double minimumAngle,
                   const RkgCountedPtr<RkArrayOfTessData>& results, std::int32_t& result) {
    // Locals are destroyed in reverse order, so cleanup has to stay declared after guard to run
    // before it.
    const DelaunayEngineGuard guard;
    StartDelaunayEngine(true);
    const AttemptCleanup cleanup;
    const palvex::detail::LoopEdgeFeetScope feet;
    DelaunayEngineState& e = delaunayEngine;
    e.recentTriangle = nullptr;
    // Cleared per attempt: WriteRefinedFaceTriangles copies it to the tessellation, and a failed
    // first attempt must not pass its value on.
    face.coarserThanBound = 0;
    RkgArray<std::int32_t>& loopVertexList = EnsureLoopVertexList();
    EnsureCollapsedEdgeList();
    const RkgSurface& surface = *face.face->Surface();
    const double tolerance = face.tolerance;
    PoolMark mark(*pool);
    bool retry = false;
    try {
        SetupPeriodicDomain(surface, tolerance);
        e.uScale = 1.0;
        e.vScale = 1.0;
        // The chord height in surface units: the mesh's are `scale` times.
        // A constant metric cannot stand for the parametrisation near a pole
        // or an apex (the faces the mesher seeds): those keep measuring in
        // space.
        const bool metric = face.seedCount == 0
                                ? ComputeChordMetric(face, edgeMap, std::sqrt(maxDeviationSquared) / face.scale)
                                : (ComputeUVAnisotropy(surface, tolerance), false);
        LoadFaceBoundary(face, edgeMap, pool, loopVertexList);
        // True when the face has no seeds and ComputeChordMetric returned true. With seeds, the
        // comma expression runs ComputeUVAnisotropy for its effect and yields false. For a squared
        // deviation of 0.04 and a scale of 10, the chord height passed is 0.2 / 10 = 0.02.
        palvex::detail::SetPlaneMeasures(metric);
        ResolvePeriodicAxes(face);
        ScalePeriodicDomain(surface);
        if (attempt == 2) {
            SeedDomainGrid(face, pool, maxDeviationSquared);
        }
        // Thrown inside the try block, so an injected fault takes the same restore and retry path
        // as an engine failure.
        MaybeInjectFault();
        e.periodicInsertion = 1;
        BuildDelaunay();
        if (MeshHasNoTriangle()) {
            mark.Restore();
            return Attempt::NoTriangle;
        }
        RemoveCollapsedTriangles();
        AttachTriangleQuality(face);
        ImproveByEdgeFlips(nullptr, pool.GetPointer(), tolerance);
        RefineLoopEdges(face, pool.GetPointer(), nullptr, nullptr, true);
        MarkOutsideTriangles(face);
        RefineSurfaceTriangles(face, surface, tolerance, maxDeviationSquared, minimumAngle, pool.GetPointer());
        if (!results.IsNull()) {
            WriteRefinedFaceTriangles(results, face);
        }
    } catch (const RkStrongAssertFailed&) {
        mark.Restore();
        throw;
    } catch (const RkDelaunayException& failure) {
        mark.Restore();
        if (attempt == 1) {
            retry = true;
        } else {
            failure.Report();
            result = -1;
        }
        face.loops = nullptr;
    }
    // Has to run here, while the engine and loopVertexList still hold this attempt's vertices. It
    // runs with null results too: the edges receive the new boundary points even when no triangles
    // are written.
    if (!retry && result == 0) {
        result = UpdateEdgeTessFromRefinement(face, edgeMap, loopVertexList);
    }
    return retry ? Attempt::Retry : Attempt::Done;
}

}  // namespace

void palvex::detail::SetRefinementFaultCountdown(int countdown) { refinementFaultCountdown = countdown; }

std::int32_t RefineSurfaceMesh(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                               RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, double maxDeviationSquared,
                               double minimumAngle, RkgCountedPtr<RkArrayOfTessData> results) {
    if (face.face == nullptr || face.face->Surface().IsNull() || pool.IsNull() || face.arena == nullptr) {
        RaiseStrongAssert();
    }
    // Released up front, so that a face ending without triangles does not keep the result of an
    // earlier meshing.
    face.ReleaseResult();
    std::int32_t result = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const Attempt outcome =
            RunAttempt(attempt, face, edgeMap, pool, maxDeviationSquared, minimumAngle, results, result);
        if (outcome == Attempt::NoTriangle) {
            return 0;
        }
        if (outcome == Attempt::Done) {
            return result;
        }
    }
    return result;
}
