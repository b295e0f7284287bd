#pragma once

// The bicubic test patch of the toolkit benches, built twice from one pole
// net: as our B-spline surface and as OpenCASCADE's, so both sides of a
// comparison evaluate the same geometry. The net is poles × poles on the unit
// grid, heights sin(0.7 i) cos(0.5 j), clamped uniform knots 0 .. poles - 3.

#include <cmath>
#include <cstdint>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"

namespace iwbench {

struct Bicubic {
    IwBSplineSurface* ours = nullptr;
    Handle(Geom_BSplineSurface) theirs;
};

inline Bicubic MakeBicubic(IwContext* context, int poles) {
    Bicubic b;
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    TColStd_Array1OfReal knots(1, poles - 2);
    TColStd_Array1OfInteger mults(1, poles - 2);
    for (int i = 0; i <= poles - 3; ++i) {
        d.knotsU.Add(i);
        d.knotsV.Add(i);
        const std::uint32_t m = i == 0 || i == poles - 3 ? 4u : 1u;
        d.multiplicitiesU.Add(m);
        d.multiplicitiesV.Add(m);
        knots(i + 1) = i;
        mults(i + 1) = static_cast<int>(m);
    }
    TColgp_Array2OfPnt net(1, poles, 1, poles);
    for (int i = 0; i < poles; ++i)
        for (int j = 0; j < poles; ++j) {
            const IwVector3d p{i * 1.0, j * 1.0, std::sin(0.7 * i) * std::cos(0.5 * j)};
            d.poles.Add(p);
            net(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
        }
    IwBSplineSurface::CreateFromKnots(context, d, b.ours);
    b.theirs = new Geom_BSplineSurface(net, knots, knots, mults, mults, 3, 3);
    return b;
}

}  // namespace iwbench
