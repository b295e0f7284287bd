/*
 * Cuts a B-spline surface with a plane through OpenCASCADE and returns the result in RKGEOM's own
 * types. OcctPlaneSection checks the surface type, then ToOcctSurface rebuilds the surface from
 * its definition, using the two array helpers for knots and multiplicities. The intersection lines
 * come back through FromOcctCurve and the isolated points through FromXYZ. The OpenCASCADE work
 * runs inside Guarded, which the throw in ToOcctSurface relies on.
 */
#include "rkgeom/occt/RkgOcctSolvers.h"

#include <GeomConvert.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "rkgeom/RkgBSplineSurface.h"
#include "rkgeom/occt/RkgOcctAdaptors.h"

namespace {

using palvex::detail::FromOcctCurve;
using palvex::detail::FromXYZ;
using palvex::detail::Guarded;
using palvex::detail::ToPnt;

// OpenCASCADE arrays are built here with bounds 1 to size, so each index moves up by one: knots
// {0, 0.5, 1} land at 1, 2 and 3.
TColStd_Array1OfReal KnotArray(const RkgArray<double>& knots) {
    TColStd_Array1OfReal out(1, static_cast<Standard_Integer>(knots.size));
    for (std::uint32_t k = 0; k < knots.size; ++k) {
        out(static_cast<Standard_Integer>(k) + 1) = knots.data[k];
    }
    return out;
}

TColStd_Array1OfInteger MultiplicityArray(const RkgArray<std::uint32_t>& multiplicities) {
    TColStd_Array1OfInteger out(1, static_cast<Standard_Integer>(multiplicities.size));
    for (std::uint32_t k = 0; k < multiplicities.size; ++k) {
        out(static_cast<Standard_Integer>(k) + 1) = static_cast<Standard_Integer>(multiplicities.data[k]);
    }
    return out;
}

// OpenCASCADE's copy of our B-spline surface, cut down to its domain.
Handle(Geom_BSplineSurface) ToOcctSurface(const RkgBSplineSurface& surface) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    RkgArray<std::uint32_t> uMults;
    RkgArray<std::uint32_t> vMults;
    std::uint32_t uDegree = 0;
    std::uint32_t vDegree = 0;
    std::uint32_t uCount = 0;
    std::uint32_t vCount = 0;
    if (surface.GetDefinition(points, weights, uKnots, vKnots, uMults, vMults, &uDegree, &vDegree, &uCount,
                              &vCount) != RkgStatusSuccess) {
        throw Standard_Failure("B-spline definition unavailable");
    }
    const Standard_Integer nu = static_cast<Standard_Integer>(uCount);
    const Standard_Integer nv = static_cast<Standard_Integer>(vCount);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weightGrid(1, nu, 1, nv);
    for (Standard_Integer i = 0; i < nu; ++i) {
        for (Standard_Integer j = 0; j < nv; ++j) {
            // Points are stored with v running fastest, so with nv = 4 the pole at i = 2, j = 1 is
            // read from k = 9 and written to (3, 2). Swapping the two indices would transpose the
            // net.
            const std::uint32_t k = static_cast<std::uint32_t>(i * nv + j);
            poles(i + 1, j + 1) = ToPnt(points.data[k]);
            // An empty weight list means a non-rational surface; unit weights give the same shape
            // through the one constructor.
            weightGrid(i + 1, j + 1) = weights.size != 0 ? weights.data[k] : 1.0;
        }
    }
    Handle(Geom_BSplineSurface) result =
        new Geom_BSplineSurface(poles, weightGrid, KnotArray(uKnots), KnotArray(vKnots), MultiplicityArray(uMults),
                                MultiplicityArray(vMults), static_cast<Standard_Integer>(uDegree),
                                static_cast<Standard_Integer>(vDegree));
    const Box2 domain = surface.GetDomain();
    // The knots may reach beyond the domain; without this cut the section could contain pieces
    // outside the surface's own range. The arguments go in the order u min, u max, v min, v max.
    result->CheckAndSegment(domain.min.x, domain.max.x, domain.min.y, domain.max.y);
    return result;
}

}  // namespace

namespace palvex::detail {

std::int32_t OcctPlaneSection(const RkgSurface& bspline, const Point3& planePoint, const Point3& planeNormal,
                              double tolerance, RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<Point3>& points) {
    // Both lists are emptied before the type check, so a refused surface also leaves no results
    // from an earlier call.
    curves.Clear();
    points.Clear();
    // This check is what makes the static_cast to RkgBSplineSurface below valid.
    if (bspline.GetType() != RkgTypeBSplineSurface) {
        return RkgStatusNotOffered;
    }
    return Guarded([&]() -> std::int32_t {
        const Handle(Geom_BSplineSurface) surface = ToOcctSurface(static_cast<const RkgBSplineSurface&>(bspline));
        // gp_Dir normalizes its vector and throws on one of zero length, so the plane has to be
        // built inside Guarded.
        const Handle(Geom_Plane) plane = new Geom_Plane(ToPnt(planePoint), gp_Dir(planeNormal.x, planeNormal.y,
                                                                                   planeNormal.z));
        // The three flags ask for approximated 3D curves but no parameter-space curves on either
        // surface.
        GeomInt_IntSS section(surface, plane, tolerance, Standard_True, Standard_False, Standard_False);
        if (!section.IsDone()) {
            return RkgStatusNoConvergence;
        }
        for (Standard_Integer i = 1; i <= section.NbLines(); ++i) {
            // A section line may be another kind of Geom_Curve, so it is converted to a B-spline
            // before FromOcctCurve reads it.
            const Handle(Geom_BSplineCurve) line = GeomConvert::CurveToBSplineCurve(section.Line(i));
            RkgCountedPtr<RkgCurve> curve;
            const std::int32_t status = FromOcctCurve(*line, 3, curve);
            // One line that fails to convert drops those already gathered, so this status never
            // comes with a partial section.
            if (status != RkgStatusSuccess) {
                curves.Clear();
                points.Clear();
                return status;
            }
            curves.Append(curve);
        }
        for (Standard_Integer i = 1; i <= section.NbPoints(); ++i) {
            points.Append(FromXYZ(section.Point(i).XYZ()));
        }
        return RkgStatusSuccess;
    });
}

}  // namespace palvex::detail
