// The outer-loop choice of a face tessellation, defined here beside the
// point-in-polygon test it needs.

#include <cmath>
#include <limits>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/loops/IsPointInLoopPolygon.h"

namespace {

Point2 FirstUV(const RkArrayOfStripes& polygon) {
    const RkStripe* const first = polygon.stripes.size != 0 ? polygon.stripes.data[0].GetPointer() : nullptr;
    if (first == nullptr || first->uvs.size == 0) {
        RaiseStrongAssert();
    }
    return Point2(first->uvs.data[0].u, first->uvs.data[0].v);
}

// The diagonal of the box of every UV the polygon holds; -1 without any.
double Diagonal(const RkArrayOfStripes& polygon) {
    double lowU = std::numeric_limits<double>::infinity();
    double lowV = lowU;
    double highU = -lowU;
    double highV = -lowU;
    bool any = false;
    const auto add = [&](const RkgArray<UVFloatPair>& list) {
        for (std::uint32_t k = 0; k < list.size; ++k) {
            lowU = std::fmin(lowU, list.data[k].u);
            lowV = std::fmin(lowV, list.data[k].v);
            highU = std::fmax(highU, list.data[k].u);
            highV = std::fmax(highV, list.data[k].v);
            any = true;
        }
    };
    for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
        const RkStripe* const stripe = polygon.stripes.data[s].GetPointer();
        if (stripe != nullptr) {
            add(stripe->uvs);
            add(stripe->startUVs);
            add(stripe->endUVs);
        }
    }
    return any ? std::hypot(highU - lowU, highV - lowV) : -1.0;
}

}  // namespace

std::int32_t RkSolidFaceTessData::ComputeOuterLoop() {
    outerLoopIndex = 0xFFFF;
    const std::uint32_t n = loopStripes.size;
    if (n == 0) {
        return -1;
    }
    if (n == 1) {
        outerLoopIndex = 0;
        return 0;
    }
    // The loop that holds the first point of every other one.
    for (std::uint32_t i = 0; i < n && i < 0xFFFF; ++i) {
        bool holdsAll = true;
        for (std::uint32_t j = 0; j < n && holdsAll; ++j) {
            holdsAll = j == i || IsPointInLoopPolygon(*this, static_cast<std::int32_t>(i), FirstUV(loopStripes.data[j])) != 0;
        }
        if (holdsAll) {
            outerLoopIndex = static_cast<std::uint16_t>(i);
            return 0;
        }
    }
    // No loop holds the others (bad UVs, loops on a seam): the widest.
    RkgArray<RkArrayOfStripes>& loops = GetLoopStripes();
    double best = -std::numeric_limits<double>::max();
    std::int32_t chosen = -1;
    for (std::uint32_t i = 0; i < loops.size && i < 0xFFFF; ++i) {
        const double diagonal = Diagonal(loops.data[i]);
        if (diagonal > best && diagonal >= 0.0) {
            best = diagonal;
            chosen = static_cast<std::int32_t>(i);
        }
    }
    if (chosen < 0) {
        return -1;
    }
    outerLoopIndex = static_cast<std::uint16_t>(chosen);
    return 0;
}
