#pragma once
// Whole entities of poly B-rep data as exact planar B-rep models: a poly
// face as one face bounded by its loops, a triangle as one triangular face,
// a fan or strip as one triangle model per triangle. The planes come from
// the points; the entities' normals are not read. Kept on this floor since
// they build B-rep models.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkBrepModel;

using RkBrepModelList = RkgArray<RkgCountedPtr<RkBrepModel>>;

// One face on the plane fitted through the points of the face's
// non-degenerate loops (fewer than three vertices, or three with a repeated
// point, are degenerate), one closed boundary per such loop; a side between
// points within 1e-5 of each other that gives no segment is left out. out
// is null first and receives the model with count 0. 0; -1 without a usable
// loop, plane, segment or boundary; the model building's status otherwise.
// A missing pool or an offset outside it raises RkStrongAssertFailed.
PALVEX_API std::int32_t CreateFromPolyFace(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           RkBrepModel*& out);
PALVEX_API std::int32_t CreateFromPolyFace(const RkPolyFaceNoNormal& face,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out);

// The triangle through MakeTriangleFace, corners in record order: 0 with
// the model (count 0); its status for a degenerate triangle; 200 when it
// answered 0 without a model. out is null first.
PALVEX_API std::int32_t CreateFromTriangle(const TriangleIndices& triangle,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out);
PALVEX_API std::int32_t CreateFromTriangle(const TriangleOneNormal& triangle,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out);

// One model appended per triangle that makes one, in triangle order (a
// fan's (P0, Pi, Pi+1); a strip's (Pi, Pi+1, Pi+2), odd ones reversed so
// that a flat strip keeps one orientation); degenerate triangles are
// skipped. Always 0.
PALVEX_API std::int32_t CreateFromTriangleFan(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                              RkBrepModelList& out);
PALVEX_API std::int32_t CreateFromTriangleFan(const RkTriangleFanNoNormal& fan,
                                              const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out);
PALVEX_API std::int32_t CreateFromTriangleStripe(const RkTriangleStripe& strip,
                                                 const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out);
PALVEX_API std::int32_t CreateFromTriangleStripe(const RkTriangleStripeNoNormal& strip,
                                                 const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModelList& out);

// Takes and drops one reference on every item, so that the items nobody
// holds are deleted; the array keeps its entries, which then dangle for the
// deleted ones. Null entries and owned objects are passed over.
PALVEX_API void DeleteUnreferencedItems(const RkgArray<RkgCountedObject*>& items);
