#pragma once
// The fault hooks of the triangulation: where a test makes a face driver, the
// refinement mesh or the Delaunay engine fail at a chosen point. Exported for
// the tests only; never installed.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkSolidFaceTessData;

namespace palvex::detail {

// The countdown-th face call from now throws the engine's exception just
// before its construction (0: never).
PALVEX_API void SetFaceFaultCountdown(int countdown);

// Runs on the status and face data of the closed-face driver's first attempt
// on a face; what it answers becomes the attempt's status. Lets a test make
// that attempt come out flat. Null (the default) changes nothing.
using FirstClosedAttemptHook = std::int32_t (*)(std::int32_t status, RkSolidFaceTessData* data);
PALVEX_API void SetFirstClosedAttemptHook(FirstClosedAttemptHook hook);

// The face of that index has its refinement and/or its fallback fail without
// running.
struct RefinementMeshFaults {
    std::uint32_t faceIndex = 0xFFFFFFFF;
    bool failRefinement = false;
    bool failFallback = false;
};
PALVEX_API void SetRefinementMeshFaults(const RefinementMeshFaults& faults);

// The countdown-th surface mesh refinement attempt from now fails before its
// Delaunay construction (0: never; below 0: every attempt).
PALVEX_API void SetRefinementFaultCountdown(int countdown);

// The countdown-th pool block allocation from now fails (0: never).
PALVEX_API void SetPoolBlockFailureCountdown(int countdown);
// The ranges of pools started from now hold at most this many bytes (0:
// kPoolRangeBytes), so that the limit is reached by a small build.
PALVEX_API void SetPoolRangeLimit(std::size_t bytes);

}  // namespace palvex::detail
