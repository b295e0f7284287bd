/*
 * Drives the meshing of a whole model: each face record is refined, with a fallback mesher behind
 * it, then some faces are meshed a second time, the shared edges are sewn and the finished
 * tessellations move into the caller's array. The class only guards against a missing state and
 * forwards to it; the work is in RefinementMeshRun and MeshFace. Until the end each record owns
 * its result, and a status per face index decides what the run returns. Sewing has to come after
 * the last meshing and before the results change hands.
 */
#include "triangulation/refinement/RkRefinementMesh.h"

#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/refinement/MeshFaceFallback.h"
#include "triangulation/refinement/RefineSurfaceMesh.h"
#include "triangulation/refinement/RefinementFaceRecords.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementSewing.h"

RkRefinementMesh::RkRefinementMesh(std::uint32_t chunkSize) : state(new RefinementMeshState(chunkSize)) {}

// A default-constructed mesher has a null state, for which the delete does nothing.
RkRefinementMesh::~RkRefinementMesh() { delete state; }

void RkRefinementMesh::Initialize(const RkgCountedPtr<RkBrepData>& data,
                                  const RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, double distanceBound,
                                  double angleRadians, double refinementValue, const RkGraphicParameters& parameters) {
    if (state != nullptr) {
        state->Initialize(data, pool, distanceBound, angleRadians, refinementValue, parameters);
    }
}

std::int32_t RkRefinementMesh::SampleEdges() { return state != nullptr ? state->SampleEdges() : -1; }

std::int32_t RkRefinementMesh::BuildFaceRecords() { return state != nullptr ? state->BuildFaceRecords() : -1; }

std::int32_t RkRefinementMesh::Run(const RkgCountedPtr<RkArrayOfTessData>& results, std::int32_t option) {
    if (state == nullptr) {
        return -1;
    }
    // This counted reference keeps the result array alive for the whole run, even if the caller's
    // own pointer changes meanwhile.
    const RkgCountedPtr<RkArrayOfTessData> handed(results);
    return RefinementMeshRun(*state, handed, option);
}

namespace {

palvex::detail::RefinementMeshFaults faults;

// One face meshed: refinement, then the fallback when there are results to
// hold one and the refinement left the face without. The face's status.
std::int32_t MeshFace(RefinementMeshState& state, RefinementFaceRecord& record,
                      const RkgCountedPtr<RkArrayOfTessData>& results) {
    const bool failRefinement = faults.failRefinement && record.faceIndex == faults.faceIndex;
    std::int32_t refined = -1;
    if (!failRefinement) {
        // A refinement that meets corrupt state raises; the face then falls
        // back like any other failed one.
        // A plane leaves its chords by nothing: the smallest-angle rule would
        // only add interior points that change no deviation (a disc's rim
        // points make its whole mesh). Its triangles are still measured, and
        // one of zero area still fails the attempt and falls back.
        const bool flat = record.face->Surface()->IsOfType(RkgTypePlane);
        try {
            refined = RefineSurfaceMesh(record, state.edgeSampleLists, state.pool, state.squaredDistance,
                                        flat ? 0.0 : state.refinementValue, results);
        } catch (const RkStrongAssertFailed&) {
            // Drops whatever the broken attempt had attached, so that a leftover cannot pass for a
            // finished mesh in the tests below.
            record.ReleaseResult();
            refined = -1;
        } catch (const RkDelaunayException&) {
            record.ReleaseResult();
            refined = -1;
        }
    }
    // Without a result array there is nothing for a fallback mesh to go into, so the refinement's
    // own status is the answer, -1 if it raised.
    if (results.IsNull()) {
        return refined;
    }
    // Status 0 alone is not enough: a refinement that reports success but leaves no result still
    // goes on to the fallback.
    if (refined == 0 && record.result != nullptr) {
        return 0;
    }
    if (faults.failFallback && record.faceIndex == faults.faceIndex) {
        record.ReleaseResult();
        return -1;
    }
    std::int32_t fallback = -1;
    try {
        fallback = MeshFaceFallback(record, state.edgeSampleLists, state.pool, state, state.parameters, results);
    } catch (const RkStrongAssertFailed&) {
        record.ReleaseResult();
        fallback = -1;
    }
    if (fallback == 0 && record.result != nullptr) {
        state.fallbackFaces += 1;
        return 0;
    }
    // A failing fallback's status replaces the refinement's, since it is the last thing tried on
    // the face.
    if (fallback != 0) {
        return fallback;
    }
    // Here the fallback returned 0 but left no result. The face must not count as done, so the
    // answer is the refinement's failure, or -1 if that was 0 as well.
    return refined != 0 ? refined : -1;
}

}  // namespace

void palvex::detail::SetRefinementMeshFaults(const RefinementMeshFaults& forced) { faults = forced; }

std::int32_t RefinementMeshRun(RefinementMeshState& state, RkgCountedPtr<RkArrayOfTessData> results,
                               std::int32_t /*option*/) {
    if (state.brepData.IsNull()) {
        return -1;
    }
    const std::uint32_t faceCount = static_cast<const RkBrepData&>(*state.brepData).FaceCount();
    state.fallbackFaces = 0;
    // Per face index: the status of its last meshing; faces without record
    // were abandoned before meshing.
    std::vector<std::int32_t> statuses(faceCount, -1);
    // The first pass meshes every record. The second takes only those FaceNeedsRemesh picks, and
    // it asks face by face, so samples added by a remesh earlier in the same pass are seen too.
    for (int pass = 0; pass < 2; ++pass) {
        for (RefinementFaceRecord* record = state.faceRecords; record != nullptr; record = record->next) {
            if (pass == 1) {
                if (!FaceNeedsRemesh(*record, state.edgeSampleLists)) {
                    continue;
                }
                // The old result and loops go before the new attempt, so if the second meshing
                // fails the face ends without a result, even though the first pass had given it
                // one.
                record->ReleaseResult();
                record->loops = nullptr;
            } else {
                SeedSingularCorners(*record);
            }
            const std::int32_t status = MeshFace(state, *record, results);
            // The bound keeps a record whose index lies outside the model from writing past the
            // vector; the same test guards the later uses of faceIndex.
            if (record->faceIndex < faceCount) {
                statuses[record->faceIndex] = status;
            }
        }
    }
    // Sewing works on the results the records still hold, so it has to run before they are handed
    // over below, and after the second pass, which would throw away a sewn mesh.
    SewRefinedEdges(state.faceRecords, state.edgeSampleLists, results);
    std::int32_t status = 0;
    if (results.IsNull()) {
        // Nothing is output; only the engine's failures count.
        for (RefinementFaceRecord* record = state.faceRecords; record != nullptr; record = record->next) {
            const std::int32_t s = record->faceIndex < faceCount ? statuses[record->faceIndex] : 0;
            if (s != 0 && status == 0) {
                status = s;
            }
        }
        // A face with no record was never meshed and shows up in no status loop over the records,
        // so it is looked for separately; it gives -1 only when no recorded face has failed
        // already.
        std::vector<bool> recorded(faceCount, false);
        for (RefinementFaceRecord* record = state.faceRecords; record != nullptr; record = record->next) {
            if (record->faceIndex < faceCount) {
                recorded[record->faceIndex] = true;
            }
        }
        for (std::uint32_t i = 0; i < faceCount && status == 0; ++i) {
            if (!recorded[i]) {
                status = -1;
            }
        }
        return status;
    }
    RkgArray<RkgCountedPtr<RkTessData>>& items = results->Items;
    // Entries already in the array stay untouched. With 5 items on entry, face 2 goes to slot 7,
    // and the slots appended here stay null for faces without a result.
    const std::uint32_t base = items.size;
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        items.Append(RkgCountedPtr<RkTessData>());
    }
    std::vector<bool> filled(faceCount, false);
    for (RefinementFaceRecord* record = state.faceRecords; record != nullptr; record = record->next) {
        if (record->result == nullptr || record->faceIndex >= faceCount) {
            continue;
        }
        items[static_cast<std::int32_t>(base + record->faceIndex)] = RkgCountedPtr<RkTessData>(record->result);
        (void)WriteFaceLoopStripes(*record, state.edgeSampleLists);
        // The results hold it from now on.
        record->result = nullptr;
        filled[record->faceIndex] = true;
    }
    for (std::uint32_t i = 0; i < faceCount; ++i) {
        if (!filled[i]) {
            // The lowest unfilled face index decides. With statuses 0, 3, -1 and faces 1 and 2
            // unfilled, the run returns 3; an unfilled face whose status is 0 still gives -1.
            status = statuses[i] != 0 ? statuses[i] : -1;
            break;
        }
    }
    return status;
}
