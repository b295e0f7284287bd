#pragma once
// The march of the general projection of a 3D curve onto a surface
// (IwSurface::DropCurve): its next-point step and its foot-point
// refinement, exposed for the toolkit's own tests.

#include <cstdint>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

// A march point: the UV point and its UV tangent (du/dt, dv/dt) with
// respect to the curve parameter t.
struct PALVEX_API IwMarchPoint {
    IwVector2d uv{0, 0};
    IwVector2d tangent{0, 0};
};

// What the march keeps from step to step.
struct PALVEX_API IwMarchState {
    // The offset surface over the target, passing through the last curve
    // point, with its base offset.
    IwOffsetSurface* offset = nullptr;
    double baseOffset = 0.0;
    // The normal at the last accepted point; a guess whose normal opposes it
    // is replaced by the previous point. Zero before the first point.
    IwVector3d referenceNormal{0, 0, 0};
};

// Why a step was rejected, beside its status.
struct PALVEX_API IwNextPointReport {
    // 0 or 1 when the seam test rejected the step in u or v, else -1.
    int seamDirection = -1;
    // True when the global solve was used.
    bool usedGlobalSolve = false;
    // The number of solutions that solve gave.
    std::uint32_t globalSolutions = 0;
    // The point was at a degenerate place; degenerateDirection is the
    // direction of the collapsed iso-curve there.
    bool degenerate = false;
    std::uint32_t degenerateDirection = 0;
    // The guess after the flip test.
    IwVector2d guess{0, 0};
};

// The foot-point refinement: Newton iterations on the offset surface from
// the start, at most 20. within is set when the foot is reached within the
// tolerance (what is left of X - O(uv) along the offset surface, the
// iteration's next step, is below it); squaredDistance is then the squared distance
// between X and the target surface's point at uv, else 0, and inner says
// why not: 1020 when the UV point left the domain or came within 1e-6 of its
// boundary, 1021 otherwise. A failing evaluation's status is returned.
PALVEX_API std::uint32_t IwRefineFootPoint(const IwSurface& surface, const IwOffsetSurface& offset,
                                           const IwExtent2d& domain, const IwVector2d& start, const IwVector3d& x,
                                           const IwVector3d& dx, double tolerance, bool extrapolate,
                                           IwVector2d& uv, bool& within, std::uint32_t& inner,
                                           double& squaredDistance);

// The next-point step: from the previous march point at previousT, the
// march point at newT. 1000 with next filled and the state advanced; 1020
// (seam jump or a point off the domain) and 1021 (a refinement that did not
// reach the tolerance, or a foot whose distance from the curve changed by
// more than the curve point moved, beyond the tolerance) reject the step;
// 1022 when the UV point moved by less than 1e-12; any other status is a
// failing call's.
PALVEX_API std::uint32_t my_get_next_point(const IwSurface& surface, const IwExtent2d& domain,
                                           const IwCurve& curve, double previousT, const IwMarchPoint& previous,
                                           double newT, double tolerance, bool extrapolate,
                                           const double* degeneracyTolerance, IwMarchState& state,
                                           IwMarchPoint& next, double& squaredDistance,
                                           IwNextPointReport* report = nullptr);

// An axis plane: a plane whose kit parameters are two world coordinates
// themselves, u = sign[0] · X[axis[0]] and v = sign[1] · X[axis[1]], its
// points S(u, v) those coordinates exactly and its partials the signed
// coordinate axes. On it every operation of the refinement's Newton step is
// exact once the iterate is near the foot (differences of close numbers,
// products by 0 and ±1), so the march ends on the foot's coordinates
// whatever its solvers start from.
struct PALVEX_API IwAxisPlane {
    int axis[2] = {0, 1};
    double sign[2] = {1.0, 1.0};
};

// IwSurface::DropCurve of the surface; when the caller knows it to be an
// axis plane (axisPlane not null) the march reads its feet off the curve's
// points instead of solving for them where they lie inside the domain clear
// of its boundary, and marches again through the solves from the start
// when one does not: the same UV curves, deviation and march distance, bit
// for bit, in fewer operations.
PALVEX_API std::uint32_t IwDropCurveOnSurface(const IwSurface& surface, const IwAxisPlane* axisPlane,
                                              IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                                              const IwExtent1d& interval, double tolerance, double* deviation,
                                              double* marchDistance, IwTA<IwCurve*>& uvCurves, bool extrapolate,
                                              const double* degeneracyTolerance);

namespace palvex::detail {
// Whether the adapters hand their axis planes to the projection as such. On
// by default; off, every surface takes the solves.
PALVEX_API bool& DropCurveReadsAxisPlaneFeet();
}  // namespace palvex::detail
