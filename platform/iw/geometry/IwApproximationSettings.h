#pragma once
// The toolkit's record of approximation settings, passed by pointer to the
// operations that turn a curve or a surface into a B-spline. Callers read
// the leading flag and the tolerance; the limits are this toolkit's own.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API IwApproximationSettings {
    // Nonzero selects the toolkit's ApproximateCurve; zero the alternative
    // entry, which this toolkit does not provide (1001).
    std::uint8_t useApproximateCurve = 1;
    // Requested largest distance between the source and the B-spline.
    double tolerance = 1e-6;
    // The degree may grow up to this (at most kMaxDegree).
    std::uint32_t maxDegree = 8;
    // At most this many polynomial pieces (at most kMaxSegments).
    std::uint32_t maxSegments = 1000;

    static constexpr std::uint32_t kMaxDegree = 8;
    static constexpr std::uint32_t kMaxSegments = 1000;
};
