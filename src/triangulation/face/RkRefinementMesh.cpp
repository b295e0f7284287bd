/*
 * Holds the inputs of a meshing run as borrowed pointers and plain values.
 */
#include "triangulation/face/RkRefinementMesh.h"

RkRefinementMesh::~RkRefinementMesh() = default;

// Replaces the whole set of inputs at once, so nothing of an earlier call remains; the capacity
// given at construction stays.
void RkRefinementMesh::Init(RkBrepData* brepData, RkNormalizedPoolOfPoints* pointPool, double bound,
                            double angleRadians, double refinementValue, const RkGraphicParameters* graphicParameters) {
    data = brepData;
    pool = pointPool;
    distanceBound = bound;
    angle = angleRadians;
    refinement = refinementValue;
    parameters = graphicParameters;
}

void RkRefinementMesh::PrepareEdges() {}

void RkRefinementMesh::PrepareFaces() {}

std::uint32_t RkRefinementMesh::Run(RkgCountedPtr<RkArrayOfTessData>& /*results*/, std::uint32_t /*reserved*/) {
    return 0xFFFFFFFF;
}
