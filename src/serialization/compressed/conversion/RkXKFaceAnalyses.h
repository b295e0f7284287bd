#pragma once
// The geometric questions the conversion of a body into compressed faces
// asks of one face: the UV box and missing UV curves of a B-spline face,
// whether a face is bounded by four iso-parameter lines, the axis, sides and
// far axis point of a face found to be a cone, and whether an iso-curve is a
// line, a circle or a translated copy of another. Every tolerance is the
// process-wide compressed tolerance state; none of them changes the face.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkFace;
class RkTopoContext;
class RkgCurve;
class RkgSurface;
class RkgTransformation;

// One entry per loop of a face, each one counted UV curve per coedge in
// loop order; null where none was computed.
using XKUVCurveSet = RkgArray<RkgArray<RkgCountedPtr<RkgCurve>>>;

// The UV box a B-spline face uses, from its UV curves, or from curves
// projected for a face that has none (handed out in `curves`, the face is
// left alone). `surface` (or null: the face's own B-spline) supplies the
// domain that out holds on the early failures. 0; 200 for a coedge without
// UV curve where all are needed; a failed curve operation's status; else
// 0xFFFFFFFF.
PALVEX_API std::uint32_t ComputeFaceUVBoxAndCurves(RkTopoContext& context, const RkgCountedPtr<RkFace>& face,
                                                   Box2& out, XKUVCurveSet& curves, const RkgSurface* surface);

// What ComputeFaceUVBoxAndCurves answered for a face and its own surface,
// kept by a step that went no further with it: a later step on the same,
// unchanged face takes it instead of projecting every edge once more.
struct XKFaceUVBoxAnswer {
    bool known = false;
    std::uint32_t status = 0;
    Box2 box;
    XKUVCurveSet curves;
};

// Whether the face is one loop of four coedges on distinct opposite edges
// whose UV curves are alternating constant-u and constant-v lines within the
// tolerance measured on the surface. A face that carries a compressed face
// answers that face's kind; in keep-coded mode only the iso read mark
// counts. Missing side curves are taken from `sides` (one array of four) or
// projected into it; with neither indices nor deviations asked for, a line
// side of a plane is answered from its ends and its entry stays null.
// indices (or null) receive the sides at umin, vmin, umax, vmax (-1: none),
// deviations (or null) the 3D deviation of each side.
PALVEX_API bool TestIsoFaceSides(RkTopoContext* context, const RkgCountedPtr<RkFace>& face, XKUVCurveSet& sides,
                                 std::int32_t* indices, double* deviations);

namespace palvex::detail {
// Whether TestIsoFaceSides answers a line side of a plane from the line's
// ends where only its answer is asked for, leaving that side's UV curve
// unset. On by default; off, every side is projected.
PALVEX_API bool& IsoSidesReadPlaneLines();
}  // namespace palvex::detail

// Samples a UV curve n times (n >= 2) against its axis-snapped chord: iso 1
// when every sample's offset, carried onto the surface, stays within t and
// within 10 degrees of the line. False only when an evaluation failed.
PALVEX_API bool IsIsoLine(const RkgCurve& curve, const RkgSurface& surface, const double& tolerance,
                          const std::uint32_t& count, std::uint8_t& iso, Point3& origin, Point3& direction,
                          double& deviation);

// From circles in sampling order: 1 with plane set when they lie in one
// plane (the direction then their mean axis where the centres gather),
// else 1 with the unit axis direction and the apex of their cone; 0 when
// they fit neither.
PALVEX_API std::int32_t AnalyseConeAxis(const RkgArray<Point3>& centres, const RkgArray<Point3>& axes,
                                        const RkgArray<double>& radii, std::uint8_t& plane, Point3& direction,
                                        Point3& apex);

// Measures the first two sides of an iso face: a side along the ruling
// direction (u when alongU) gives the ruling length and the planar flag (its
// axial extent, along the axis when given, else from the half angle, below
// t), the other the arc length and whether it came first. Outputs of a kind
// of side not met keep their values. 0.
PALVEX_API std::int32_t MeasureConeSides(const RkgCountedPtr<RkFace>& face, const XKUVCurveSet& curves,
                                         std::uint8_t alongU, const double& halfAngle, std::uint8_t& planar,
                                         double& rulingLength, double& arcLength, std::uint8_t& firstIsArc,
                                         const Point3* axis);

// The foot on the line (point, direction) of the face vertex farthest along
// it from point, at least two grid steps away; false when no vertex is.
PALVEX_API bool FindFarAxisPoint(const RkgCountedPtr<RkFace>& face, const Point3& point, const Point3& direction,
                                 Point3& out);

// 3: a line (point: its start, direction: the unit chord); 4: a circle
// (point: centre, direction: unit axis, radius); 0: neither.
PALVEX_API std::int32_t ClassifyIsoCurve(const RkgCurve& curve, Point3& point, Point3& direction, double& radius);

// Whether b is a moved by the vector between their points at the start of
// a's interval; b must have a principal normal there.
PALVEX_API bool IsTranslatedCurve(const RkgCurve& a, const RkgCurve& b);

// out = a moved by the motion from the world frame to b. 0; 301 when the
// motion cannot be formed (out untouched).
PALVEX_API std::int32_t ComposeAxisPlacement(const RkgAxis2Placement& a, const RkgAxis2Placement& b,
                                             RkgAxis2Placement& out);

// Moves the origin as a point and X, Y as vectors; Z = X x Y.
PALVEX_API void TransformAxisPlacementData(RkgAxis2Placement& frame, const RkgTransformation& transformation);
