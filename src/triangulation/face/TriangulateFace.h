#pragma once
// The face triangulation driver: the sampled loops of a face record become a
// constrained Delaunay mesh of its parameter domain, written back as
// triangles or strips. Engine failures are reported once and answered -1.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgSurface;
class RkSolidFaceTessData;

// 0 when triangulated or when the loops give no triangle; -1 on failure.
// The reserved integer and flag carry no behaviour.
PALVEX_API std::int32_t TriangulateFace(RkSolidFaceTessData* face, const RkgSurface& surface,
                                        std::int32_t reserved, std::uint8_t reservedFlag,
                                        RkgArray<Point2>* pointUVOutput, const std::uint8_t* extraPolylineFlag,
                                        RkgArray<std::uint32_t>* regionOutput);

PALVEX_API bool MeshHasNoTriangle();
// The periodic directions of the surface over its whole domain.
PALVEX_API void SetupPeriodicDomain(const RkgSurface& surface, double tolerance);
// The same over a face's domain: a direction is periodic only when the face
// spans its whole period (the widths compared, so a shifted face domain
// counts); an empty box stands for the surface's domain.
PALVEX_API void SetupPeriodicDomain(const RkgSurface& surface, const Box2& faceDomain, double tolerance);
PALVEX_API void ScalePeriodicDomain(const RkgSurface& surface);

// Session hooks: the buffers are made on first use and freed here.
PALVEX_API std::int32_t InitDelaunayGlobals();
PALVEX_API std::int32_t ReleaseDelaunayGlobals();
// A pointer-sized slot that the library itself never reads or writes.
PALVEX_API void** GetDelaunayUserSlot();

// The driver's loop vertex and collapsed edge lists; null before first use.
PALVEX_API RkgArray<std::int32_t>* LoopVertexList();
PALVEX_API RkgArray<std::int32_t>* CollapsedEdgeList();

namespace palvex::detail {
// The face refinement shares the two lists: made here when missing.
PALVEX_API RkgArray<std::int32_t>& EnsureLoopVertexList();
PALVEX_API RkgArray<std::int32_t>& EnsureCollapsedEdgeList();
}  // namespace palvex::detail
