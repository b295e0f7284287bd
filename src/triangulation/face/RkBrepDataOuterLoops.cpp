// The outer loop of each face of several loops, found by tessellating the
// face with the stripe tessellator: a member of RkBrepData whose work is the
// triangulation's.

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "triangulation/stripes/TessellateFaceByStripes.h"

// Gives each face still lacking an outer loop an index: a single-loop face gets 0 directly, and a
// face of several loops goes through the stripe tessellator, which is expected to set the index on
// the face. The pool and the result array only serve those runs and are dropped at the end.
// Returns 0 once a pass ends without a failed face, otherwise -1.
std::int32_t RkBrepData::ComputeOuterLoopIndices() {
    RkTopoContext& context = palvex::detail::NonNull(TopoContext().GetPointer());
    const palvex::detail::ReadingScope reading(&context);
    if (!context.AreParametersSet()) {
        context.SetDefaultParameters();
    }
    SetTessSmallestThickness(context.GetSmallestFaceThickness());
    SetTessGranularity(context.GetGranularity());
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkgCountedPtr<RkArrayOfTessData> tessellations(new RkArrayOfTessData);
    for (std::uint32_t i = FaceCount(); i > 0; --i) {
        tessellations->Items.Append(RkgCountedPtr<RkTessData>());
    }
    RkGraphicParameters parameters;
    parameters.Angle = 5.0;
    parameters.ExtraBandsFirst = 0;
    parameters.ExtraBandsSecond = 0;
    const double tolerance = context.GetTolerance();
    double chord = 100.0 * tolerance;
    // Starts as failed so that the first pass runs. With a tolerance of 0.001 the passes use
    // chords of 0.1, 0.01 and 0.001.
    std::int32_t status = -1;
    // Coarse first, ten times finer while a face fails; three passes at most
    // (a tolerance of 0 or less never ends the chord rule).
    for (int pass = 0; status != 0 && pass < 3 && chord >= tolerance; ++pass, chord /= 10.0) {
        status = 0;
        // Made anew for each pass, so no edge entry made with the coarser chord is met again.
        RkgCountedPtr<RkEdgeTessellationMap> edgeMap(new RkEdgeTessellationMap);
        edgeMap->CreateMaps();
        parameters.EdgeMap = edgeMap;
        parameters.ChordHeight = chord;
        palvex::detail::ForEachShellFace(Connexes(), [&](RkShell& shell, RkFace& face, std::uint32_t j, std::uint32_t k) {
            // Faces settled earlier, also by a coarser pass, are left alone; a finer pass repeats
            // only the failures.
            if (face.GetOuterLoopIndex() != -1) {
                return;
            }
            if (face.Loops().size == 1) {
                PrepareChange();
                face.SetOuterLoopIndex(0);
                return;
            }
            // A zero return is not enough: the index must also have been set. A failure does not
            // stop the walk over the other faces.
            if (face.Loops().size > 1 &&
                (TessellateFaceByStripes(face, context, shell, static_cast<std::int32_t>(j),
                                         static_cast<std::int32_t>(k), pool.GetPointer(), parameters, 0,
                                         tessellations, *this) != 0 ||
                 face.GetOuterLoopIndex() == -1)) {
                status = -1;
            }
        });
    }
    return status;
}
