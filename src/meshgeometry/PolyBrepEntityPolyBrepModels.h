#pragma once
// One entity of poly B-rep data as a poly B-rep model of its own: new data
// holding a copy of the entity alone, with the source's tolerance and the
// source's points at their offsets, made into a faceted-surface model.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkPolyBrepModel;

// out is null first and receives the model with count 0: 0, or the model
// creation's status. A poly face with normals travels without its normal
// and triangulation, a one-normal poly face with its normal; the copy's
// sphere is not computed. The model's tessellation takes over its points'
// storage, so the new data stands on a copy of the pool (same points, same
// offsets) and the source's pool keeps its points. A missing pool raises
// RkStrongAssertFailed.
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkPolyFace& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const TriangleIndices& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleFan& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleStripe& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkPolyFaceNoNormal& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const TriangleOneNormal& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleFanNoNormal& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
PALVEX_API std::int32_t CreatePolyBrepModelFromEntity(const RkTriangleStripeNoNormal& entity,
                                                      const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance,
                                                      RkPolyBrepModel*& out);
