#pragma once
// The point answers the adapters' solves hand back (not installed API): one
// parameter on a curve, or a (u, v) pair on a surface, with the distance.

#include "iw/core/IwSolution.h"
#include "iw/core/IwValues.h"

namespace iwrk {

inline IwSolution CurvePointRecord(double parameter, double distance) noexcept {
    IwSolution s{};
    s.kind = IW_SK_POINT;
    s.parameterCount = 1;
    s.distance = distance;
    s.parameters[0] = parameter;
    return s;
}

// Writes a surface point answer into the solution, leaving its other fields
// as they are.
inline void SetSurfacePoint(IwSolution& s, double distance, const IwVector2d& uv) noexcept {
    s.kind = IW_SK_POINT;
    s.parameterCount = 2;
    s.distance = distance;
    s.parameters[0] = uv.x;
    s.parameters[1] = uv.y;
}

inline IwSolution SurfacePointRecord(double distance, const IwVector2d& uv) noexcept {
    IwSolution s{};
    SetSurfacePoint(s, distance, uv);
    return s;
}

}  // namespace iwrk
