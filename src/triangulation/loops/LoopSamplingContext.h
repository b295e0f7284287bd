#pragma once
// The state that the steps of one loop's UV polygon by sampling share: the
// face's surface and box, the loop's coedges and, per coedge, its samples
// with the flags that say where they came from and what is still to do.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkLoop.h"
#include "triangulation/face/RkTessAlloc.h"

class RkGraphicParameters;
class RkPoolOfPoints;
class RkgSurface;

// The samples of one coedge in loop order. Arrays of them hold constructed
// elements, grow to exactly the capacity asked and copy by assignment
// (RkgArray's element storage), so a reserve keeps each element's samples and
// flags and gives new slots the defaults below.
struct PALVEX_API CoEdgeSamples {
    RkgArray<RkTessSamplePoint> samples;
    // Computed for this loop: recorded in the edge map for the face across.
    std::uint8_t recordInEdgeMap = 0;
    // The samples run against the edge's own direction.
    std::uint8_t againstEdge = 0;
    // Not taken from the edge map: the coedge's stripe gets kind 1, else 2.
    std::uint8_t computedHere = 1;
    // Their UV is known, so they are not projected again.
    std::uint8_t uvKnown = 0;
};

class PALVEX_API LoopSamplingContext {
public:
    // projectionTolerance is the context tolerance while the process-wide
    // tessellation context flag is set, else the smallest face thickness in
    // force.
    LoopSamplingContext(const RkgSurface* surface, std::uint32_t faceIndex, std::uint8_t closedU,
                        std::uint8_t closedV, const Box2& uvBox, const RkLoop::CoEdgeList* coEdges,
                        RkGraphicParameters* graphicParameters, RkPoolOfPoints* pointPool,
                        std::uint8_t curveSamplerFlag, double contextTolerance);
    LoopSamplingContext(const LoopSamplingContext&) = delete;
    LoopSamplingContext& operator=(const LoopSamplingContext&) = delete;
    // Keeps the coedge samples' storage for the next loop's sampling.
    ~LoopSamplingContext();

    const RkgSurface* surface;
    // Carried for the callees; nothing here reads it.
    std::uint32_t faceIndex;
    Box2 uvBox;
    std::uint8_t closedU;
    std::uint8_t closedV;
    const RkLoop::CoEdgeList* coEdges;
    RkGraphicParameters* graphicParameters;
    // The wrap argument of SampleCurveOnSurface.
    std::uint8_t curveSamplerFlag;
    // Set once the one-pass path for loops with UV curves failed.
    std::uint8_t uvCurvePathFailed = 0;
    // The coedge where the loop walk starts; -1 until chosen.
    std::int32_t startCoEdge = -1;
    // Set when the start coedge's samples were projected while choosing it.
    std::uint8_t startResolved = 0;
    RkgArray<CoEdgeSamples> coEdgeSamples;
    // Per coedge, 1 when its edge has a 3D curve.
    RkgArray<std::uint8_t> hasCurve3d;
    double projectionTolerance;
    RkPoolOfPoints* pointPool;
    // The topological context's stored tolerance, not scaled.
    double contextTolerance;
};

namespace palvex::detail {
// Gives an array without storage the storage of the last loop's coedge
// samples (size 0; the slots keep their samples' storage), when the
// destructor of a context left it; nothing otherwise.
void TakeSpareCoEdgeSamples(RkgArray<CoEdgeSamples>& samples);
}  // namespace palvex::detail
