/*
 * Finds the UV parameters of the feet of a 3D point on a surface by rebuilding the surface in
 * OpenCASCADE and projecting the point within the surface's own UV domain.
 */
#include "iw/geometry/IwSurfaceProjectionProbe.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>

#include "iw/geometry/IwSurface.h"
#include "iw/occt/detail/IwOcctBridges.hxx"

namespace palvex::detail {

std::uint32_t ProbeGeomSurfaceProjection(const IwSurface& surface, const IwVector3d& point,
                                         IwTA<IwVector2d>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Surface) s;
        if (const std::uint32_t status = IwMakeGeomSurface(surface, s); status != 1000) return status;
        const IwExtent2d d = surface.GetUVDomain();
        GeomAPI_ProjectPointOnSurf projection(IwToPnt(point), s, d.u.min, d.u.max, d.v.min, d.v.max);
        // IsDone is also false when the projection finds no foot within the domain, so that case
        // answers 1001 with the list empty.
        if (!projection.IsDone()) return 1001;
        for (int i = 1; i <= projection.NbPoints(); ++i) {
            double u = 0.0, v = 0.0;
            projection.Parameters(i, u, v);
            parameters.Add({u, v});
        }
        return 1000;
    });
}

}  // namespace palvex::detail
