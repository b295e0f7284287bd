#pragma once
// Output of the finished face mesh into the face record: triangles with or
// without normals, or greedy triangle strips joined at their ends. One normal
// per mesh vertex, from the surface at its parameter point.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkgSurface;
class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
class RkSolidFaceTessData;
class RkTriangleStripe;

PALVEX_API std::int32_t WriteFaceTessellation(RkSolidFaceTessData& face, const RkgSurface& surface, double uOrigin,
                                              double vOrigin, RkgArray<Point2>* pointUVOutput,
                                              RkgArray<std::uint32_t>* regionOutput, const RkMapPtrToPtr* map);
PALVEX_API std::int32_t WriteFaceTriangles(const RkgSurface& surface, bool withNormals, double uOrigin,
                                           double vOrigin, RkSolidFaceTessData& face,
                                           RkgArray<Point2>* pointUVOutput, RkgArray<std::uint32_t>* regionOutput,
                                           const RkMapPtrToPtr* map);
PALVEX_API std::int32_t WriteFaceStrips(const RkgSurface& surface, bool withNormals, double uOrigin, double vOrigin,
                                        RkSolidFaceTessData& face);
// The normal index of corner k, computed and cached on the vertex the first
// time; keepSign false negates it.
PALVEX_API std::uint32_t ComputeVertexNormal(const RkgSurface& surface, double uOrigin, double vOrigin,
                                             RkNormalizedPoolOfPoints& pool, MeshVertex* const* corners,
                                             std::int32_t k, bool keepSign);

PALVEX_API MeshTriangle* FindStripStart();
PALVEX_API std::int32_t CountFreeEdges(const MeshTriangle* t);
PALVEX_API std::int32_t ChooseStripDirection(const MeshTriangle* t);
PALVEX_API std::int32_t CountFreeSideEdges(const TriangleHandle& h);
// Joins s to e (point indices compared); with allowReverse also by reversing
// either one. True when joined: e then holds the result.
PALVEX_API bool MergeStrips(RkTriangleStripe& s, RkTriangleStripe& e, bool allowReverse);
PALVEX_API void ReverseStrip(RkTriangleStripe& s);
PALVEX_API void ReverseFaceTriangles(RkSolidFaceTessData& face);
