#pragma once
// The mesher that tessellates a whole B-rep model face by face with the
// constrained Delaunay engine and surface-aware refinement, every point and
// normal in one shared normalized pool, so that faces sharing an edge share
// its boundary points. Call in order: Initialize, SampleEdges,
// BuildFaceRecords, Run. One refinement mesh at a time in the process.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkBrepData;
class RkGraphicParameters;
class RkNormalizedPoolOfPoints;
class RefinementMeshState;

class PALVEX_API RkRefinementMesh {
public:
    // No state: every operation then fails (-1) or does nothing.
    RkRefinementMesh() noexcept = default;
    // The state, its arena starting with one chunk of that many bytes.
    explicit RkRefinementMesh(std::uint32_t chunkSize);
    RkRefinementMesh(const RkRefinementMesh&) = delete;
    RkRefinementMesh& operator=(const RkRefinementMesh&) = delete;
    virtual ~RkRefinementMesh();

    // The distance bound applies to pool coordinates (the data's scaled).
    void Initialize(const RkgCountedPtr<RkBrepData>& data, const RkgCountedPtr<RkNormalizedPoolOfPoints>& pool,
                    double distanceBound, double angleRadians, double refinementValue,
                    const RkGraphicParameters& parameters);
    std::int32_t SampleEdges();
    std::int32_t BuildFaceRecords();
    // Face i's tessellation goes to slot base + i of the results, base being
    // their size on entry; a face without one leaves its slot null. 0 when
    // every face has a result, else the first failing face's status.
    std::int32_t Run(const RkgCountedPtr<RkArrayOfTessData>& results, std::int32_t option);

    RefinementMeshState* GetState() const noexcept { return state; }

private:
    RefinementMeshState* state = nullptr;
};
