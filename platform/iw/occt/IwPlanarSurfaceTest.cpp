// The flatness test of toolkit B-splines: GeomLib_IsPlanarSurface on the
// surface's native form, cut to the current domain.

#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pln.hxx>

#include <cmath>

#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwPlanarSurfaceTest.h"
#include "iw/geometry/IwPlane.h"
#include "iw/occt/detail/IwOcctBridges.hxx"

// Decides whether a B-spline surface is flat within a tolerance and, when the caller passes a
// plane pointer, builds the plane it lies in. The native form is fetched, cut and tested inside
// IwOcctBoundary; the toolkit plane is made afterwards from the frame that was found. Status 1000
// means the test ran, so a curved surface also returns it, with planar false and no plane.
std::uint32_t IwTestPlanarSurface(IwContext* context, const IwBSplineSurface& surface, double tolerance,
                                  bool& planar, IwPlane** plane) {
    planar = false;
    if (plane != nullptr) *plane = nullptr;
    // Written as a negation so that NaN, which fails the comparison, is refused as well.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return 1007;
    gp_Pln found;
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineSurface) native;
        const std::uint32_t made = IwNativeBSplineSurface(surface, native);
        if (made != 1000) return made;
        if (native.IsNull()) return 1007;
        // The native form spans the natural domain; a face on part of it
        // asks only about that part.
        const IwExtent2d natural = surface.GetNaturalUVDomain();
        const IwExtent2d domain = surface.GetUVDomain();
        if (!(domain == natural) && !domain.IsEmpty()) {
            // Segment cuts in place, so it gets a copy and the bridge's surface keeps its full
            // range.
            native = Handle(Geom_BSplineSurface)::DownCast(native->Copy());
            native->Segment(domain.u.min, domain.u.max, domain.v.min, domain.v.max);
        }
        const GeomLib_IsPlanarSurface test(native, tolerance);
        planar = test.IsPlanar() == Standard_True;
        if (planar) found = test.Plan();
        return 1000;
    });
    // The lambda sets planar before it asks for the plane, so a failure after that must clear it.
    if (status != 1000) {
        planar = false;
        return status;
    }
    if (!planar || plane == nullptr) return 1000;
    const gp_Ax3& frame = found.Position();
    IwAxis2Placement placement;
    const gp_Dir& x = frame.XDirection();
    const gp_Dir& y = frame.YDirection();
    if (placement.Set({frame.Location().X(), frame.Location().Y(), frame.Location().Z()}, {x.X(), x.Y(), x.Z()},
                      {y.X(), y.Y(), y.Z()}) != 1000)
        return 1007;
    return IwPlane::CreatePlane(context, placement, *plane);
}
