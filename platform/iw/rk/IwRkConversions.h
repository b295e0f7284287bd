#pragma once
// Conversions between the library's geometry (RKGEOM) and the toolkit's:
// plain values, whose empty forms differ between the two ((1, -1) against
// (1e20, -1e20)), and the one-direction mappers made from RKGEOM's
// parametrisations. Kit parameters are RKGEOM's caller parameters, so the
// mappers are identities, periodic with RKGEOM's period in caller units
// (360 for a degree parametrisation).

#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwValues.h"
#include "iw/rk/IwRkParam1d.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPoint.h"

class IwBSplineCurve;
class IwCurve;
class IwRkgCurve;
class RkgBSplineCurve;
class RkgCurve;

// Each copies the coordinates into out and returns it. A range is valid when
// max >= min (exact comparison); a value with an invalid range becomes the
// other side's empty form.
PALVEX_API IwVector2d& KitVector2dFromPoint2(IwVector2d& out, const Point2& in);
PALVEX_API Point2& Point2FromKitVector2d(Point2& out, const IwVector2d& in);
PALVEX_API IwVector3d& KitVector3dFromPoint3(IwVector3d& out, const Point3& in);
PALVEX_API Point3& Point3FromKitVector3d(Point3& out, const IwVector3d& in);
PALVEX_API IwExtent1d& KitExtent1dFromInterval(IwExtent1d& out, const Interval& in);
PALVEX_API Interval& IntervalFromKitExtent1d(Interval& out, const IwExtent1d& in);
PALVEX_API IwExtent2d& KitExtent2dFromBox2(IwExtent2d& out, const Box2& in);
PALVEX_API Box2& Box2FromKitExtent2d(Box2& out, const IwExtent2d& in);
PALVEX_API IwExtent3d& KitExtent3dFromBox3(IwExtent3d& out, const Box3& in);
PALVEX_API Box3& Box3FromKitExtent3d(Box3& out, const IwExtent3d& in);
// From the origin, the X and the Y direction.
PALVEX_API IwAxis2Placement& KitAxis2PlacementFromRkg(IwAxis2Placement& out, const RkgAxis2Placement& in);
PALVEX_API RkgAxis2Placement& RkgAxis2PlacementFromKit(RkgAxis2Placement& out, const IwAxis2Placement& in);
// Any empty range gives the toolkit's default oriented box.
PALVEX_API IwOrientedBox& KitOrientedBoxFromRkg(IwOrientedBox& out, const OrientedBox3& in);
PALVEX_API OrientedBox3& OrientedBox3FromKit(OrientedBox3& out, const IwOrientedBox& in);

// Copies the directions into the box and normalises them in the order X,
// Y, Z; the first that cannot be normalised becomes (0, 0, 0) and gives -1,
// the later ones then stay as copied. 0 otherwise.
PALVEX_API std::int32_t OrientedBox3SetAxes(OrientedBox3& box, const Point3& x, const Point3& y, const Point3& z);

// The toolkit mapper of an RKGEOM one-direction parametrisation: periodic
// (kinds of 14411 with a positive period) over the parametrisation's interval
// with the period starting at the interval's start, otherwise the identity
// over it. 0, or 200 with *out null for a null or foreign object or a
// failed allocation.
PALVEX_API std::int32_t MakeKitParam1d(const RkgCountedObjectWithType* parametrisation, IwRkParam1d** out);

// --- curves --------------------------------------------------------------------
// Results: 0 and the output set; 200 for no input; 20 for a toolkit kind
// without conversion; -1 for a toolkit failure (reported, source
// "iwconvrkg"); RKGEOM's own status when it refuses. Toolkit outputs start
// null and belong to the caller (Destroy); RKGEOM outputs are released and
// cleared first and may share the adapter's own curve, so callers must not
// change them in place. Toolkit objects are made in the kit context.

// An exact toolkit B-spline for an RKGEOM B-spline when exact is asked for;
// otherwise an IwRkgCurve over the curve.
PALVEX_API std::int32_t ConvertRkgCurveToKit(const RkgCountedPtr<RkgCurve>& curve, bool exact, IwCurve** out);
// A degenerate end span (its two knots within (|k| + 1)·1e-12, only with
// three or more distinct knots) is trimmed off a clone first.
PALVEX_API std::int32_t ConvertRkgBSplineCurveToKit(const RkgBSplineCurve* curve, IwCurve** out);
PALVEX_API std::int32_t MakeRkgCurveAdapter(const RkgCountedPtr<RkgCurve>& curve, IwCurve** out);
// An IwRkgCurve gives back its curve (or a clone matching the toolkit's view
// of it); any other toolkit B-spline an RKGEOM B-spline over the same kit
// parameters.
PALVEX_API std::int32_t ConvertKitCurveToRkg(const IwCurve* curve, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t ConvertBSplineCurveToRkg(const IwBSplineCurve* curve, RkgCountedPtr<RkgCurve>& out);
// The adapter's own curve (one more reference) while it is unplaced and
// untouched; else a clone placed by the adapter's placement after its own,
// reparametrised and trimmed to the kit interval.
PALVEX_API std::int32_t ConvertRkgCurveAdapterToRkg(const IwRkgCurve* adapter, RkgCountedPtr<RkgCurve>& out);

// The names the B-rep services use for the curve conversions.
inline std::int32_t ConvertCurveToIw(const RkgCountedPtr<RkgCurve>& curve, bool exact, IwCurve** out) {
    return ConvertRkgCurveToKit(curve, exact, out);
}
inline std::int32_t ConvertIwCurveToCurve(const IwCurve* curve, RkgCountedPtr<RkgCurve>& out) {
    return ConvertKitCurveToRkg(curve, out);
}

// The names the B-rep services use for the same value conversions.
inline void PointToIwVector3d(const Point3& point, IwVector3d& out) { KitVector3dFromPoint3(out, point); }
inline Point3& IwVector3dToPoint(Point3& out, const IwVector3d& vector) { return Point3FromKitVector3d(out, vector); }
inline IwExtent1d& IntervalToIwExtent1d(IwExtent1d& out, const Interval& in) { return KitExtent1dFromInterval(out, in); }
inline Interval& IwExtent1dToInterval(Interval& out, const IwExtent1d& in) { return IntervalFromKitExtent1d(out, in); }
inline IwExtent2d& Box2ToIwExtent2d(IwExtent2d& out, const Box2& in) { return KitExtent2dFromBox2(out, in); }
inline Box2& IwExtent2dToBox2(Box2& out, const IwExtent2d& in) { return Box2FromKitExtent2d(out, in); }
inline IwExtent3d& BoxToIwExtent3d(IwExtent3d& out, const Box3& in) { return KitExtent3dFromBox3(out, in); }
