#pragma once
// Cutting the closed faces of a kit B-rep made from library B-rep data, with
// a second attempt on a relocated seam when the kit's first cut fails.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/topology/IwFaceSplit.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class IwContext;
class IwEdge;
class IwFace;
class RkBrepData;
class RkgSurface;

// Cuts every face of the B-rep (in creation order; faces the cuts make are
// not visited) whose surface closes in u or v so that none wraps around. A
// failed cut is undone and retried when the library data is given (kit face
// i is library face i). 1000, or 1001 on any failure (also before any cut
// when a face has no surface or its surface no owner). The new faces are
// appended to newFaces.
PALVEX_API std::uint32_t SplitClosedFaces(IwContext* context, double tolerance, IwBrep* brep,
                                          RkBrepData* reference, IwTA<IwFace*>& newFaces, bool splitAtMiddle);

// Undoes the failed cut recorded by the snapshot, tightens the B-rep's
// tolerance for the attempt (restored on every way out), fits the face's
// edge and vertex tolerances to the surface, moves the seam of a regularly
// periodic surface and cuts again. 1000, a kit status or 1001.
PALVEX_API std::uint32_t RetryClosedFaceSplit(IwContext* context, double tolerance, IwFace* face,
                                              IwTA<IwFace*>& newFaces, bool splitAtMiddle, std::uint32_t cedgeCount,
                                              std::uint32_t cfaceCount, std::uint32_t faceIndex,
                                              RkBrepData* reference, IwFaceSnapshot* snapshot,
                                              IwFaceSnapshotMaps& maps);

// Samples the edge's curve at 11 points against the face's surface: the
// edge gets T, or 1.1 × the largest distance when that reaches T (a third
// failed projection ends the sampling); each vertex the larger of T and 1.1 ×
// its distance to the curve. F is the fitting tolerance of the queries.
PALVEX_API std::uint32_t FitEdgeTolerancesToSurface(IwFace& face, IwEdge& edge, double T, double F);

// Whether a seam move suits the library surface: a B-spline that is
// periodic in a direction, not rational, with a regular knot vector there;
// any surface of revolution, cone, cylinder, torus or sphere.
PALVEX_API bool IsEligibleForSeamMove(const RkgSurface& surface);
// Equal end multiplicities, equal inner multiplicities and equal spacing
// (within 1e-12) of distinct knots.
PALVEX_API bool IsRegularKnotVector(const double* knots, const std::uint32_t* multiplicities, std::uint32_t count);

// The shift of a B-spline's control list that moves its seam: a third of the
// control polygon along direction B (equal end multiplicities along A
// required, else 0).
PALVEX_API std::uint32_t ControlPolygonRotation(const IwBSplineSurfaceDefinition& definition);
