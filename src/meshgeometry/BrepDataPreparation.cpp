/*
 * Walks the connexes, shells and faces of a body, settles loop orientations and outer loops that
 * are still open, and then runs the steps that work on the body as a whole: vertices, coedge
 * orientations and the validity check. The first step that fails ends the work and leaves its
 * reason in the status. For a face with several loops the outer one is learned by tessellating the
 * face, which needs tessellator settings that are set through free functions and stay set after
 * the call.
 */
#include "meshgeometry/BrepDataPreparation.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/stripes/TessellateFaceByStripes.h"

namespace {

constexpr std::int16_t kNoOuterLoop = -1;
// Stands both for a loop's orientation to its surface and for a face's sense in its shell.
constexpr std::uint8_t kUndetermined = 2;
constexpr std::int32_t kStatusNoContext = -1;
constexpr std::int32_t kStatusLoopOrientation = 4;
constexpr std::int32_t kStatusOuterLoop = 14;
// Marks the data modified.
constexpr std::uint8_t kValidityFlags = 4;
constexpr double kChordHeightFactor = 100.0;
constexpr double kOuterLoopAngle = 10.0;

// Asked twice per face: first to see whether orientations must be computed, then to see whether
// that worked. A face without loops answers false.
bool HasUndeterminedLoop(const RkFace& face) {
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (palvex::detail::NonNull(loops.data[i].GetPointer()).GetOrientationWithSurface() == kUndetermined) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::int32_t ComputeFaceOuterLoop(RkTopoContext& context, RkShell& shell, const RkgCountedPtr<RkFace>& facePointer,
                                  std::uint32_t indexInShell, double bodyTolerance, RkBrepData& data) {
    RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
    const std::uint32_t loopCount = face.Loops().size;
    if (loopCount <= 1) {
        face.SetOuterLoopIndex(loopCount == 0 ? kNoOuterLoop : 0);
        return 0;
    }
    // Cleared before the run, so that an index found afterwards can only come from this
    // tessellation and not from an earlier one.
    face.SetOuterLoopIndex(kNoOuterLoop);
    // Has to come before the two getters below, whose values are handed on to the tessellator.
    if (!context.AreParametersSet()) {
        context.SetDefaultParameters();
    }
    SetTessSmallestThickness(context.GetSmallestFaceThickness());
    SetTessGranularity(context.GetGranularity());

    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    // The larger tolerance counts: 0.001 for the face and 0.01 for the body give 0.01, and so a
    // chord height of 1.
    double tolerance = face.GetTolerance();
    if (bodyTolerance > tolerance) {
        tolerance = bodyTolerance;
    }
    RkGraphicParameters parameters;
    parameters.ChordHeight = kChordHeightFactor * tolerance;
    parameters.Angle = kOuterLoopAngle;
    // The edge map, like the point pool and the result list, is new for this one face, so the run
    // starts without edge points from another face.
    RkgCountedPtr<RkEdgeTessellationMap> edgeMap(new RkEdgeTessellationMap);
    edgeMap->CreateMaps();
    parameters.EdgeMap = edgeMap;
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    results->Items.Append(RkgCountedPtr<RkTessData>());
    // The tessellator records the outer loop in the face as it goes.
    return TessellateFaceByStripes(face, context, shell, static_cast<std::int32_t>(indexInShell), 0, pool.GetPointer(),
                                   parameters, 0, results, data);
}

std::int32_t PrepareBrepDataForCompression(RkBrepData& data, std::int32_t& status) {
    // The context is looked at before its no-swap byte is read: reading it
    // from a body without context would raise.
    if (!data.TopoContext()) {
        status = kStatusNoContext;
        return -1;
    }
    // Set ahead of the face loop, because finding an outer loop there may already tessellate.
    SetTessContextFlag(data.GetNoSwapFlag());
    RkTopoContext& context = *data.TopoContext();
    const double bodyTolerance = data.GetTolerance();

    bool undeterminedSense = false;
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = palvex::detail::NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = palvex::detail::NonNull(shells.data[s].GetPointer());
            const RkShell::FaceList& faces = shell.Faces();
            const RkgArray<std::uint8_t>& senses = shell.FaceOrientations();
            for (std::uint32_t i = 0; i < faces.size; ++i) {
                const RkgCountedPtr<RkFace>& facePointer = faces.data[i];
                RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
                // The index test covers a sense list shorter than the face list; a face without an
                // entry does not count as undetermined. The finding is only noted here and acted
                // on once the vertices are built.
                if (i < senses.size && senses.data[i] == kUndetermined) {
                    undeterminedSense = true;
                }
                if (HasUndeterminedLoop(face)) {
                    bool changed = false;
                    face.ComputeLoopOrientations(context, changed, 0, nullptr);
                    // The loops themselves are read again; `changed` plays no part in the
                    // decision.
                    if (HasUndeterminedLoop(face)) {
                        status = kStatusLoopOrientation;
                        return -1;
                    }
                }
                if (face.GetOuterLoopIndex() == kNoOuterLoop && face.Loops().size > 0) {
                    ComputeFaceOuterLoop(context, shell, facePointer, i, bodyTolerance, data);
                    // The index recorded in the face decides, not the status the call returned.
                    if (face.GetOuterLoopIndex() == kNoOuterLoop) {
                        status = kStatusOuterLoop;
                        return -1;
                    }
                }
            }
        }
    }
    std::int32_t step = data.BuildVertices();
    if (step != 0) {
        status = step;
        return -1;
    }
    // One pass serves the whole body, however many faces raised the flag.
    if (undeterminedSense) {
        step = data.ComputeCoEdgeOrientations();
        if (step != 0) {
            status = step;
            return -1;
        }
    }
    // A return of 0 says that the steps ran, not that the body is valid; callers have to read the
    // status as well.
    status = static_cast<std::int32_t>(data.CheckValidity(kValidityFlags, nullptr));
    return 0;
}
