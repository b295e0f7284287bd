#pragma once
// The compressed face made for a face of each analytic surface kind: the
// iso form when the face is a patch of four iso lines, else the analytic
// form with its few defining points, and the generic face that carries its
// surface as it is. Builders answer 0 with the new face in `out` (owned by
// the caller, no reference taken), or -1 with `out` null; a null face
// raises RkStrongAssertFailed.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"

class RkFace;
class RkgSurface;
class RkXKBrepDataWriter;
class RkXKFace;

using XKFaceRef = RkgCountedPtr<RkFace>;

// An iso plane for an iso face, else an analytic one; the normal (or null)
// becomes its stored normal. -1 for a face without loops.
PALVEX_API std::int32_t BuildXKPlaneFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out,
                                         XKUVCurveSet& curves, const Point3* normal);
// An iso cylinder, else on an RKGEOM cylinder an analytic one about the
// axis through the projection of the face's first vertex.
PALVEX_API std::int32_t BuildXKCylinderFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
// On an RKGEOM torus: an analytic sphere when the major radius is below t,
// an iso torus, else an analytic one.
PALVEX_API std::int32_t BuildXKTorusFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
// On an RKGEOM sphere: always the analytic sphere, reversed when the normal
// at the domain's first corner points to the centre.
PALVEX_API std::int32_t BuildXKSphereFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
// On an RKGEOM cone: a plane for a half angle of 90 degrees or a flat iso
// patch, an iso cone when its arc side's deviation stays small against the
// tolerance, else an analytic cone on the apex and a far axis point.
PALVEX_API std::int32_t BuildXKConeFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
// The generic face: 0 always.
PALVEX_API std::int32_t BuildXKGenericFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
// A builder that refuses every face: -1.
PALVEX_API std::int32_t RefuseXKFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);

// The start point of the face's first coedge; out unchanged for a face
// without coedges. True.
PALVEX_API bool FindFaceVertexPoint(const XKFaceRef& face, Point3& out);

// The factories: a new face of the kind with the values given. 0, or -1
// when a torus cannot take its vectors from the face.
PALVEX_API std::int32_t MakeXKIsoPlane(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaPlane(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKIsoCylinder(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaCylinder(RkXKBrepDataWriter* writer, const XKFaceRef& face, const Point3& point,
                                          const Point3& direction, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKIsoTorus(RkXKBrepDataWriter* writer, const XKFaceRef& face, std::uint8_t flag,
                                       RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaTorus(RkXKBrepDataWriter* writer, const XKFaceRef& face, const Point3& centre,
                                       const Point3& major, const Point3& minor, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaSphere(RkXKBrepDataWriter* writer, const XKFaceRef& face, const Point3& centre,
                                        RkXKFace*& out);
PALVEX_API std::int32_t MakeXKIsoCone(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaCone(RkXKBrepDataWriter* writer, const XKFaceRef& face, const Point3& axisPoint,
                                      const Point3& apex, RkXKFace*& out);
PALVEX_API std::int32_t MakeXKAnaGenericFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out);

// A B-spline face: fitted to a copy of its surface cut down to the UV box
// the face uses (its bounds moved onto knots where the iso lines there agree
// within t / 2), as an iso B-spline face when it is a patch of four iso
// lines, else as an analytic one. -1 for another surface kind or when even
// the analytic fit fails. A known `answer` (the analysis's, on this face
// unchanged since) stands for the face's UV box computation.
PALVEX_API std::int32_t BuildXKBSplineFace(RkXKBrepDataWriter* writer, const XKFaceRef& face, RkXKFace*& out,
                                           XKFaceUVBoxAnswer* answer = nullptr);
// An analytic B-spline face fitted to the surface; -1 when the fit fails.
PALVEX_API std::int32_t MakeXKAnaBSpline(RkXKBrepDataWriter* writer, const XKFaceRef& face,
                                         const RkgSurface* surface, RkXKFace*& out);
// An iso B-spline face fitted to the surface, with the side code of the
// side indices (umin, vmin, umax, vmax: the loop position of the side on
// that boundary, 0xFFFFFFFF for none), or in keep-coded mode the code the
// face was read with. -1 when the fit fails or no side code follows.
PALVEX_API std::int32_t MakeXKIsoBSpline(RkXKBrepDataWriter* writer, const XKFaceRef& face,
                                         const RkgSurface* surface, const std::uint32_t (&sides)[4],
                                         RkXKFace*& out);
// Moves each bound of the box onto its nearest knot when the surface's iso
// lines at both agree within t / 2, a periodic direction excepted, and never
// across the opposite bound. 0.
PALVEX_API std::int32_t SnapUVBoxToKnots(const RkgSurface& surface, Box2& box);
