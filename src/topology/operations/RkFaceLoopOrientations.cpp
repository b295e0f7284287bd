// The orientation of a face's loops with its surface, from their
// parameter-space polygons.

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkFace.h"
#include "topology/operations/RkItemSearch.h"
#include "topology/RkTopoContext.h"
#include "tessellation/containers/RkStripe.h"

// Recomputes each loop's orientation from its UV polygon and sets changed when one differs from
// before. Returns 0 even if some polygons fail; minimum, when given, receives the smallest
// absolute measure among the loops that succeeded, or the largest double if there were none.
std::int32_t RkFace::ComputeLoopOrientations(RkTopoContext& context, bool& changed, std::uintptr_t passThrough,
                                             double* minimum) {
    changed = false;
    if (!context.AreParametersSet()) {
        context.SetDefaultParameters();
    }
    // Both settings are applied before the behaviour check, so they take effect even when no loop
    // is examined.
    SetTessSmallestThickness(context.GetSmallestFaceThickness());
    SetTessGranularity(context.GetGranularity());
    // With the bit clear, the loops keep their orientations and minimum is not written.
    if (!context.IsBehaviourBit0Set()) {
        return 0;
    }
    RkPoolOfPoints pool;
    const double tolerance = std::max(context.GetTolerance(), GetTolerance());
    RkGraphicParameters parameters;
    // The chord height follows the larger of the context's and the face's tolerance: 0.001 gives
    // 0.1.
    parameters.ChordHeight = 100.0 * tolerance;
    parameters.Angle = 10.0;
    // The edge map, like the point pool, is created once and passed to every loop's polygon; the
    // stripes are fresh for each loop.
    RkgCountedPtr<RkEdgeTessellationMap> edgeMap(new RkEdgeTessellationMap);
    edgeMap->KeyMap = new RkMapPtrToPtr;
    edgeMap->EdgeRecordMap = new RkMapPtrToPtr;
    parameters.EdgeMap = edgeMap;
    if (minimum != nullptr) {
        *minimum = std::numeric_limits<double>::max();
    }
    Box2 domain;
    GetUVDomain(domain);
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        RkLoop& loop = palvex::detail::NonNull(loops.data[i].GetPointer());
        const std::uint8_t remembered = loop.GetOrientationWithSurface();
        // The old value is held in remembered while the loop is set to 2, the value that stands
        // for no orientation found.
        loop.SetOrientationWithSurface(2);
        RkArrayOfStripes stripes;
        std::int8_t orientation = 2;
        double measure = std::numeric_limits<double>::max();
        // The pass-through value is the polygon's intersection request.
        const std::uint8_t intersectionRequest = static_cast<std::uint8_t>(passThrough);
        const std::int32_t status =
            loop.GetUVPolygon(&context, surface.GetPointer(), 0, domain, &pool, &parameters,
                              static_cast<std::int32_t>(i) == outerLoopIndex, &stripes, orientation,
                              &intersectionRequest, &measure);
        if (status != 0) {
            // A polygon that cannot be made tells nothing about the loop.
            loop.SetOrientationWithSurface(remembered);
            continue;
        }
        // A result of 2 is not written, so the loop keeps what it holds after the polygon call.
        if (orientation != 2) {
            loop.SetOrientationWithSurface(static_cast<std::uint8_t>(orientation));
        }
        if (minimum != nullptr) {
            *minimum = std::min(*minimum, std::fabs(measure));
        }
        // Compares the loop's final state, so going from 1 to 2 also counts as a change. A failed
        // loop never gets here, having had its old value restored.
        if (loop.GetOrientationWithSurface() != remembered) {
            changed = true;
        }
    }
    return 0;
}
