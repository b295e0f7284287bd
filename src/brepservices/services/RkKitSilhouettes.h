#pragma once
// A face of a B-rep model split along its silhouette for a view direction:
// the face goes through a one-face toolkit B-rep, the toolkit walks the
// silhouette over the surface's natural domain and imprints it as edges,
// and the cut face comes back as a new one-face model.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class IwBrep;
class IwCurve;
class IwSurface;
class RkBrepModel;

// The model of face `index` cut along its silhouette for the direction.
// result is released first and is set only on success. 0 with a model;
// 0 and no model when nothing is cut on a model of fewer than two faces;
// -1 when the face's toolkit B-rep cannot be made, has not exactly one
// surface, or the toolkit's silhouette or imprint fails; else the status of
// the way back to library topology.
PALVEX_API std::int32_t CreateSilhouetteSplitModel(const RkBrepModel& model, const Point3& direction,
                                                   std::int32_t index, RkgCountedPtr<RkBrepModel>& result);

// The silhouette curves of the surface over its whole natural domain for
// the direction: 3D curves into curves, their UV curves into uvCurves (both
// emptied first, the curves the caller's). A natural domain that is a
// single point gives none. A toolkit status: 1000, or the silhouette
// computation's.
PALVEX_API std::uint32_t ComputeSilhouetteCurves(const IwSurface& surface, const IwVector3d& direction,
                                                 IwTA<IwCurve*>& curves, IwTA<IwCurve*>& uvCurves);

// The imprint step of the split on a face's toolkit B-rep: every face must
// lie on one and the same surface, whose silhouette curves for the
// direction become new edges (both B-rep switches 1 while they are made,
// the first cleared after). newEdgeCount receives how many. 0, or -1 for
// a B-rep without faces, faces on more than one surface, or a failing
// toolkit step.
PALVEX_API std::int32_t ImprintSilhouetteCurves(IwBrep& brep, const IwVector3d& direction,
                                                std::uint32_t& newEdgeCount);
