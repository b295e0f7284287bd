#pragma once
// The native projection of the test surfaces that stand for library
// surfaces: the toolkit's generic solve on the adapter itself, handed back in
// native parameters, as a library surface's own projection would be. The
// local solve then runs the kit's iteration on the adapter (as the RKGEOM
// adapter does).

#include <cstdint>

#include "iw/core/IwSolution.h"
#include "iw/rk/IwRkScaledPlacement.h"
#include "iw/rk/IwRkSurface.h"

namespace iwtest {

inline std::uint32_t ProjectThroughKit(const IwRkSurface& s, const IwExtent2d& nativeBox, std::uint32_t type,
                                       const IwVector3d& localPoint, double tolerance, std::uint32_t mode,
                                       IwSolutionArray& out) {
    out.RemoveAll();
    IwVector3d point = localPoint;
    if (s.HasPlacement()) IwRkScaledPlacement::LocalToWorld(s.GetPlacement(), localPoint, point);
    IwSolutionArray kit;
    if (const std::uint32_t status =
            s.IwSurface::GlobalPointSolveExtended(s.GetUVDomain(), type, point, tolerance, nullptr, mode, false, kit);
        status != 1000)
        return status;
    for (std::uint32_t i = 0; i < kit.GetSize(); ++i) {
        const double uv[2] = {kit[i].parameters[0], kit[i].parameters[1]};
        double native[2];
        if (s.KitToNative(native, uv) != 1000) continue;
        if (!nativeBox.Contains(IwVector2d{native[0], native[1]}, 1e-9)) continue;
        IwSolution record{};
        record.kind = IW_SK_POINT;
        record.parameterCount = 2;
        record.distance = kit[i].distance;
        record.parameters[0] = native[0];
        record.parameters[1] = native[1];
        out.Add(record);
    }
    return 1000;
}

}  // namespace iwtest
