#pragma once
// Intersection of two toolkit faces for plug-ins: the surfaces are
// intersected over the faces' UV domains, every intersection curve is cut
// where its classifications against the two faces change, and the pieces
// that lie on both faces come back as library curves. A piece along a
// boundary edge of one face is kept only when that face leaves the edge
// towards the side of the other face's oriented normal, unless boundary
// pieces are accepted outright.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class IwCurve;
class IwCurveClass;
class IwEdge;
class IwFace;
class RkgCurve;
struct IwCurveClassSegment;

// Fills curves with the pieces of the intersection of the two faces that lie
// on both, in the toolkit's curve order and, per curve, in parameter order;
// the array is emptied first. status is written only when a piece is met
// that lies on both faces: 1 once a piece is kept, 2 when boundary pieces
// were met and all rejected. With useSideFlags, *sideA and *sideB choose the
// face-use whose orientation orients each face's normal (1: the use of
// orientation 1), else a face bounding the exterior region is seen from its
// mate. points is never written (may be null). 0 also for no piece, -1 on a
// toolkit failure (result empty), 200 when a classification cannot be made.
// Only transversal meetings start the classification: when the toolkit
// reports none, the result is empty (0).
PALVEX_API std::int32_t IntersectIwFaces(IwFace* faceA, IwFace* faceB, std::uint8_t acceptBoundary,
                                         std::uint8_t useSideFlags, std::uint8_t sideA, std::uint8_t sideB,
                                         double tolerance, double angleTolerance,
                                         RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<Point3>* points,
                                         std::int32_t* status);

// The steps behind IntersectIwFaces, open to the tests.

// The pieces of one intersection curve kept from its two classifications
// (against A and against B, merged here so that their intervals agree),
// trimmed copies appended to pieces (emptied first) that belong to the
// caller. vectors is emptied and never filled. 0, -1 when the merge or a
// side test fails, 1006 when a piece cannot be made.
PALVEX_API std::int32_t ClassifyIntersectionCurve(IwFace* faceA, IwFace* faceB, std::uint8_t acceptBoundary,
                                                  std::uint8_t useSideFlags, std::uint8_t sideA, std::uint8_t sideB,
                                                  IwCurveClass& classA, IwCurveClass& classB,
                                                  IwTA<IwCurve*>& pieces, IwTA<IwVector3d>& vectors,
                                                  std::int32_t* status);

// Whether face X, which carries the piece on the edge named by intervalX,
// leaves that edge towards the side of face Y's oriented normal: answer is
// set when (NX × T) · NY exceeds threshold, with NX, NY the oriented normals
// at the curve's point in the middle of intervalY and T the edge tangent
// along X's edge-use. Both surfaces must be B-spline surfaces (planes are).
// 0 when the test ran, -1 when a step failed.
PALVEX_API std::int32_t TestBoundaryPieceSide(double threshold, std::uint8_t useSideFlags, IwFace* faceX,
                                              IwFace* faceY, const std::uint8_t* sideX, const std::uint8_t* sideY,
                                              const IwCurve& curve, const IwCurveClassSegment& intervalX,
                                              const IwCurveClassSegment& intervalY, bool* answer);

// The face-use chosen for the face (by the side flag when given, else the
// mate of a use bounding the exterior region) and its orientation; with an
// edge, also the orientation of the chosen use's first edge-use on it and its
// loop-use's value (both 0 without an edge). 0, or -1 for a null face, no use
// or an edge the use does not run along.
PALVEX_API std::int32_t GetFaceUseOrientation(IwFace* face, IwEdge* edge, std::int32_t* faceUseOrientation,
                                              std::int32_t* loopUseValue, std::int32_t* edgeUseOrientation,
                                              const std::uint8_t* side);

// Converts the pieces, in order, into library curves appended to curves
// (emptied first, storage kept); a piece that cannot be converted is left
// out, so no slot stays null.
PALVEX_API void ConvertKitPiecesToCurves(const IwTA<IwCurve*>& pieces, RkgArray<RkgCountedPtr<RkgCurve>>& curves);
