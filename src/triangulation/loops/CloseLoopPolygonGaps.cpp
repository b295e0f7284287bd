/*
 * Makes a loop polygon continuous by rewriting the end entries of its stripes and adding bridge
 * UVs where neighbours do not meet. A first pass only checks the stripes and looks for gaps; a
 * second pass changes them, carrying the last pool index and UV from stripe to stripe and joining
 * the final entry to the first. Failed bridges do not stop the second pass, so every joint is
 * still treated.
 */
#include "triangulation/loops/CloseLoopPolygonGaps.h"

#include <cmath>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkFace.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

// Both differences must be strictly below the threshold. Floats near 100 lie about 7.6e-6 apart,
// so out there only equal values join, while near 0.5 neighbouring floats still do.
bool Joined(const UVFloatPair& a, const UVFloatPair& b) {
    const float du = static_cast<float>(std::fabs(static_cast<double>(a.u) - b.u));
    const float dv = static_cast<float>(std::fabs(static_cast<double>(a.v) - b.v));
    return du < kLoopPolygonGapThreshold && dv < kLoopPolygonGapThreshold;
}

// The index is the position of x in the flat coordinate array, with y and z behind it: 9
// coordinates allow indices up to 6. Widening to 64 bits keeps an index such as 0xFFFFFFFF from
// wrapping round to a small one.
bool InPool(const RkPoolOfPoints& pool, std::uint32_t index) {
    return static_cast<std::uint64_t>(index) + 2 < pool.Coordinates.size;
}

// The stripe's first and last entries are compared and rewritten: both must
// name pool points and carry finite UVs.
bool Usable(const RkStripe* stripe, const RkPoolOfPoints& pool) {
    if (stripe == nullptr || stripe->pointIndices.size == 0 || !stripe->IsConsistent()) {
        return false;
    }
    // The consistency test above makes this index valid for the UVs as well as for the point
    // indices.
    const std::uint32_t last = stripe->pointIndices.size - 1;
    const UVFloatPair& a = stripe->uvs.data[0];
    const UVFloatPair& b = stripe->uvs.data[last];
    return InPool(pool, stripe->pointIndices.data[0]) && InPool(pool, stripe->pointIndices.data[last]) &&
           std::isfinite(a.u) && std::isfinite(a.v) && std::isfinite(b.u) && std::isfinite(b.v);
}

// Appends the UVs of the surface's samples from -> to, both ends included, to
// the stripe's start or end UVs. A failed sampling still leaves a bridge
// across the gap: its two ends when it kept fewer samples.
std::int32_t Bridge(const RkFace& face, const Box2& domain, const RkGraphicParameters& parameters,
                    const UVFloatPair& from, const UVFloatPair& to, RkStripe& stripe, std::uint8_t atStart,
                    RkgArray<RkTessSamplePoint>& samples) {
    const std::int32_t status =
        SampleUVSegment(*face.Surface().GetPointer(), &domain, from, to, parameters, samples);
    if (status != 0 && samples.size < 2) {
        stripe.AppendBoundaryUV(from, atStart);
        stripe.AppendBoundaryUV(to, atStart);
        return status;
    }
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        stripe.AppendBoundaryUV(samples.data[i].GetUVFloats(), atStart);
    }
    // A failed sampling that kept two or more samples has used them as the bridge, and its status
    // is still reported.
    return status;
}

}  // namespace

std::int32_t CloseLoopPolygonGaps(RkArrayOfStripes& polygon, const RkFace& face,
                                  const RkGraphicParameters& parameters, double /*tolerance*/,
                                  RkPoolOfPoints& pool) {
    RkgArray<RkgCountedPtr<RkStripe>>& stripes = polygon.stripes;
    const std::uint32_t n = stripes.size;
    if (n == 0) {
        return 0;
    }
    // Everything is checked before anything changes, so that a polygon that
    // cannot be closed is left as it came.
    bool hasGap = false;
    for (std::uint32_t k = 0; k < n; ++k) {
        const RkStripe* const stripe = stripes.data[k].GetPointer();
        if (!Usable(stripe, pool)) {
            return -1;
        }
        // Stripe 0 is compared with the last stripe, which has not been checked yet, hence the
        // tests for null and empty here. A single stripe is its own predecessor, so its end is
        // compared with its start.
        const RkStripe* const previous = stripes.data[k == 0 ? n - 1 : k - 1].GetPointer();
        if (previous != nullptr && previous->uvs.size != 0 &&
            !Joined(previous->uvs.data[previous->uvs.size - 1], stripe->uvs.data[0])) {
            hasGap = true;
        }
    }
    if (hasGap && face.Surface().GetPointer() == nullptr) {
        return -1;
    }

    Box2 domain;
    if (hasGap) {
        face.GetUVDomain(domain);
    }
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t result = 0;
    // Keeps the first failure; later statuses do not replace it.
    const auto keep = [&result](std::int32_t status) {
        if (result == 0) {
            result = status;
        }
    };

    RkStripe& first = *stripes.data[0].GetPointer();
    const std::uint32_t startIndex = first.pointIndices.data[0];
    const UVFloatPair startUV = first.uvs.data[0];
    std::uint32_t lastIndex = 0;
    UVFloatPair lastUV;
    for (std::uint32_t k = 0; k < n; ++k) {
        RkStripe& stripe = *stripes.data[k].GetPointer();
        if (k > 0) {
            // If the previous stripe ends at (1.0, 0.5) and this one starts at (1.2, 0.5), the
            // bridge runs between them and this entry keeps (1.2, 0.5). Its pool index changes to
            // the previous one either way.
            UVFloatPair uv = stripe.uvs.data[0];
            if (Joined(lastUV, uv)) {
                uv = lastUV;
            } else {
                keep(Bridge(face, domain, parameters, lastUV, uv, stripe, 1, samples));
            }
            stripe.SetEntry(0, lastIndex, uv);
        }
        // Read after entry 0 was rewritten, so a stripe with one entry hands on the index it has
        // just received.
        const std::uint32_t last = stripe.pointIndices.size - 1;
        lastIndex = stripe.pointIndices.data[last];
        lastUV = stripe.uvs.data[last];
        if (k == n - 1) {
            UVFloatPair uv = lastUV;
            if (Joined(uv, startUV)) {
                uv = startUV;
            } else {
                keep(Bridge(face, domain, parameters, uv, startUV, stripe, 0, samples));
            }
            stripe.SetEntry(last, startIndex, uv);
        }
    }
    return result;
}
