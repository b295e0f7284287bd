#pragma once
// Option 0x40's road on a model's data, as TessellateByRefinementMesh runs
// it: the chord height is the distance bound, the angle samples the edges,
// the request's minimum angle is the quality bound. Faces are counted, not
// asked to succeed: those that fell back and those left null are figures of
// their own.

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RkRefinementMesh.h"

namespace palvex::bench {

struct RefinedRun {
    RkgCountedPtr<RkArrayOfTessData> results;
    std::int32_t status = 0;
    std::uint32_t fellBack = 0;
};

inline RefinedRun TessellateRefined(RkBrepData* data, double distanceBound, double angleRadians) {
    RefinedRun run;
    RkGraphicParameters parameters;
    RkRefinementMesh mesh(0x100000);
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    run.results = RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData);
    run.results->SetPoolOfPoints(pool.GetPointer());
    mesh.Initialize(RkgCountedPtr<RkBrepData>(data), pool, distanceBound, angleRadians, parameters.MinimumAngle,
                    parameters);
    (void)mesh.SampleEdges();
    (void)mesh.BuildFaceRecords();
    run.status = mesh.Run(run.results, 0);
    run.fellBack = mesh.GetState()->fallbackFaces;
    return run;
}

}  // namespace palvex::bench
