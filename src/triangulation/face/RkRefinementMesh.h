#pragma once
// The mesher that tessellates a whole B-rep with the constrained Delaunay
// engine and surface-aware refinement, writing points and unit normals into
// one normalised pool.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkBrepData;
class RkGraphicParameters;
class RkNormalizedPoolOfPoints;

// The meshing itself comes with the B-rep tessellation drivers: until then
// Run fills nothing and answers 0xFFFFFFFF. The mesher holds no reference to
// what Init gives it; the caller keeps them alive for the run.
class PALVEX_API RkRefinementMesh {
public:
    explicit RkRefinementMesh(std::uint32_t capacity) noexcept : capacity(capacity) {}
    RkRefinementMesh(const RkRefinementMesh&) = delete;
    RkRefinementMesh& operator=(const RkRefinementMesh&) = delete;
    ~RkRefinementMesh();

    void Init(RkBrepData* data, RkNormalizedPoolOfPoints* pool, double distanceBound, double angleRadians,
              double refinement, const RkGraphicParameters* parameters);
    void PrepareEdges();
    void PrepareFaces();
    std::uint32_t Run(RkgCountedPtr<RkArrayOfTessData>& results, std::uint32_t reserved);

    std::uint32_t GetCapacity() const noexcept { return capacity; }

private:
    std::uint32_t capacity;
    RkBrepData* data = nullptr;
    RkNormalizedPoolOfPoints* pool = nullptr;
    const RkGraphicParameters* parameters = nullptr;
    double distanceBound = 0.0;
    double angle = 0.0;
    double refinement = 0.0;
};
