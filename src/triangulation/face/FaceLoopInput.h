#pragma once
// The input steps of the face triangulation: the anisotropic scale of the
// parameter domain, the loop and polyline points as vertices, vertices along
// collapsed edges, the loop edges as oriented constraints, the test for loops
// touching in a non-alternating way, and the optional region numbering.
//
// Layout of the loop vertex list: per loop a reversal flag (1 when its
// segments go against the stored order), its vertex numbers in order and its
// first number again; -1 between loops; with an extra polyline, -10 and its
// numbers, its stripes separated by -1. The collapsed edge list holds ten
// numbers per collapsed edge, -1 between edges.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkgSurface;
class RkMapPtrToPtr;
class RkPoolOfPoints;
class RkSolidFaceTessData;
class RkArrayOfStripes;

// Set only while the driver redoes a face without scaling.
PALVEX_API std::uint8_t& NoScalingRetry();

PALVEX_API void ScaleFaceParameterDomain(const RkgSurface& surface, RkSolidFaceTessData& face,
                                         std::uint16_t bandCountU, std::uint16_t bandCountV);
PALVEX_API void InsertLoopVertices(RkSolidFaceTessData& face, bool boundary, RkgArray<std::int32_t>& list,
                                   const std::uint8_t* extraPolylineFlag);
PALVEX_API void InsertCollapsedEdgeVertices(RkSolidFaceTessData& face, RkgArray<std::int32_t>& list);
PALVEX_API void InsertLoopSegments(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& collapsedList,
                                   const RkgArray<std::int32_t>& loopList);
PALVEX_API void CheckLoopContacts();
PALVEX_API void CheckContactVertex(MeshVertex* v);
PALVEX_API void NumberMeshRegions(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& loopList, RkMapPtrToPtr& map);
PALVEX_API void InsertExtraPolylineSegments(RkPoolOfPoints* pool, const RkgArray<std::int32_t>& loopList);

// A boundary loop of one stripe whose two point indices are equal: one 3D
// point at two parameter points.
PALVEX_API bool IsCollapsedEdge(const RkArrayOfStripes& loop);
