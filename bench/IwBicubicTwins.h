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

// OpenCASCADE's side of such a net alone, the heights sin(0.7 i) cos(vFrequency j).
inline Handle(Geom_BSplineSurface) OcctBicubicNet(int poles, double vFrequency) {
    TColgp_Array2OfPnt net(1, poles, 1, poles);
    for (int i = 0; i < poles; ++i)
        for (int j = 0; j < poles; ++j) net(i + 1, j + 1) = gp_Pnt(i, j, std::sin(0.7 * i) * std::cos(vFrequency * j));
    TColStd_Array1OfReal knots(1, poles - 2);
    TColStd_Array1OfInteger mults(1, poles - 2);
    for (int i = 0; i <= poles - 3; ++i) {
        knots(i + 1) = i;
        mults(i + 1) = i == 0 || i == poles - 3 ? 4 : 1;
    }
    return new Geom_BSplineSurface(net, knots, knots, mults, mults, 3, 3);
}

inline Bicubic MakeBicubic(IwContext* context, int poles) {
    Bicubic b;
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    for (int i = 0; i <= poles - 3; ++i) {
        d.knotsU.Add(i);
        d.knotsV.Add(i);
        const std::uint32_t m = i == 0 || i == poles - 3 ? 4u : 1u;
        d.multiplicitiesU.Add(m);
        d.multiplicitiesV.Add(m);
    }
    for (int i = 0; i < poles; ++i)
        for (int j = 0; j < poles; ++j) d.poles.Add(IwVector3d{i * 1.0, j * 1.0, std::sin(0.7 * i) * std::cos(0.5 * j)});
    IwBSplineSurface::CreateFromKnots(context, d, b.ours);
    b.theirs = OcctBicubicNet(poles, 0.5);
    return b;
}

}  // namespace iwbench
