/*
 * Each append writes one entry to pointIndices and one to uvs, so the two arrays of a stripe stay
 * parallel, and poolIndex in the sample decides whether a point goes into the pool or an earlier
 * one is named again.
 */
#include "triangulation/stripes/StripePoints.h"

#include "tessellation/containers/RkPoolOfPoints.h"

void Point2ToFloatPair(UVFloatPair& out, const Point2& uv) {
    out.u = static_cast<float>(uv.x);
    out.v = static_cast<float>(uv.y);
}

std::uint32_t AddNewPointToStripe(RkStripe& stripe, const Point3& point, const UVFloatPair& uv, RkPoolOfPoints& pool) {
    const std::uint32_t index = pool.AddPoint3d(point);
    stripe.pointIndices.Append(index);
    stripe.uvs.Append(uv);
    return index;
}

std::uint32_t AddSamplePointToStripe(RkTessSamplePoint& sample, RkStripe& stripe, RkPoolOfPoints& pool) {
    UVFloatPair uv;
    Point2ToFloatPair(uv, sample.uv);
    if (sample.poolIndex != RkTessSamplePoint::kNoPoolIndex) {
        stripe.pointIndices.Append(sample.poolIndex);
        stripe.uvs.Append(uv);
        return sample.poolIndex;
    }
    sample.poolIndex = AddNewPointToStripe(stripe, sample.point, uv, pool);
    return sample.poolIndex;
}

// Replaces an index the sample already had; the index must name a point of the stripe's own pool.
std::uint32_t AddIndexedPointToStripe(RkTessSamplePoint& sample, RkStripe& stripe, std::uint32_t index) {
    UVFloatPair uv;
    Point2ToFloatPair(uv, sample.uv);
    stripe.pointIndices.Append(index);
    stripe.uvs.Append(uv);
    sample.poolIndex = index;
    return index;
}
