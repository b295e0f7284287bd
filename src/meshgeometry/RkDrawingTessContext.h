#pragma once
// The state of one drawing tessellation request: the sampler's work array,
// the parameters it samples with, the float array points go to, and the
// record written for each block met so far.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/face/RkTessAlloc.h"

class RkGraphicParameters;
class RkgCurve;


class PALVEX_API RkDrawingTessContext {
public:
    RkDrawingTessContext(RkGraphicParameters& parameters, RkgArray<float>& coordinates);
    RkDrawingTessContext(const RkDrawingTessContext&) = delete;
    RkDrawingTessContext& operator=(const RkDrawingTessContext&) = delete;
    ~RkDrawingTessContext();

    RkgArray<RkTessSamplePoint> samples;
    RkGraphicParameters* parameters;
    RkgArray<float>* coordinates;
    // Block -> number of the record written for it.
    RkMapPtrToPtr blockRecords;
    // Points of a 2D curve take (x, y, z) when set.
    std::uint8_t ExtendTo3D = 0;
    // Points of any other curve take (x, y) when set.
    std::uint8_t FlattenTo2D = 0;
};

// The curve's points into the context's coordinates by the dimension rule:
// a composite member by member (each over its own interval, reversed
// against its sense), a polyline vertex by vertex, any other curve sampled
// over the interval. The point count in count. 0; the sampler's failure,
// or -1 when nothing was sampled.
PALVEX_API std::int32_t AppendCurvePoints(const RkgCurve& curve, const Interval& interval,
                                          RkDrawingTessContext& context, std::uint32_t& count);

namespace palvex::detail {

// What a block's tessellation samples with: the caller's parameters with
// the size-to-chord ratio times 10 (at most 10000) and half the angle (at
// least 10 degrees).
PALVEX_API void MakeDrawingSamplerParameters(const RkGraphicParameters& caller, RkGraphicParameters& copy);

}  // namespace palvex::detail
