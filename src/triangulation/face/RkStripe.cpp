/*
 * Turns a stripe's UVs and pool indices into input points for the Delaunay engine.
 */
#include "tessellation/containers/RkStripe.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/DelaunayEngine.h"

RkStripe::~RkStripe() = default;

bool RkStripe::GetPoint(std::int32_t i, DelaunayInputPoint& out, const RkPoolOfPoints& points) const {
    const UVFloatPair& uv = uvs[i];
    const std::uint32_t index = pointIndices[i];
    const RkgArray<float>& xyz = points.Coordinates;
    // Widened to 64 bits first: in 32 bits, index 0xFFFFFFFF plus 2 would wrap to 1 and pass.
    if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
        RaiseStrongAssert();
    }
    out = {uv.u, uv.v, xyz.data[index], xyz.data[index + 1], xyz.data[index + 2], index};
    return true;
}

RkArrayOfStripes::~RkArrayOfStripes() { stripes.Clear(); }
