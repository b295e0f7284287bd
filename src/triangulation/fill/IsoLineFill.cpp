/*
 * Samples lines across a UV box, either to find how densely each direction needs dividing or to
 * turn one line into a stripe of pool points. ChooseIsoParameters probes three lines each way and
 * keeps the parameters of the densest; AppendIsoLineStripe puts a segment's ends in order, samples
 * it and appends the stripe. Both routes sample into the same scratch array, so results are copied
 * out before the next segment is sampled. A nonzero sampling status ends the work and is returned
 * as it is.
 */
#include "triangulation/fill/IsoLineFill.h"

#include <cmath>

#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

constexpr double kSameParameter = 1e-12;
constexpr double kProbeFractions[3] = {0.05, 0.5, 0.95};

UVFloatPair Floats(double u, double v) { return UVFloatPair{static_cast<float>(u), static_cast<float>(v)}; }

}  // namespace

bool IsSameU(const Point2& a, const Point2& b) noexcept { return std::fabs(a.x - b.x) < kSameParameter; }

// Orders by u, then by v where the u values agree within the tolerance. Coinciding points count as
// ordered: (0.5, 0.9) and (0.5, 0.2) are not, since 0.7 exceeds the tolerance.
bool IsUVOrdered(const Point2& a, const Point2& b) noexcept {
    return IsSameU(a, b) ? a.y - b.y < kSameParameter : a.x - b.x < kSameParameter;
}

void SwapUV(Point2& a, Point2& b) noexcept {
    const Point2 kept = a;
    a = b;
    b = kept;
}

// The list is replaced only when this segment has more samples than best, so a tie keeps the
// earlier list. On failure neither count nor list is touched.
std::int32_t ProbeIsoSegment(const RkgSurface& surface, const Box2& box, const UVFloatPair& start,
                             const UVFloatPair& end, const RkGraphicParameters& parameters, std::uint32_t best,
                             RkgArray<double>& list, std::uint32_t& count) {
    RkgArray<RkTessSamplePoint>& samples = palvex::detail::SamplerScratch().samples;
    if (const std::int32_t status = SampleUVSegment(surface, &box, start, end, parameters, samples); status != 0) {
        return status;
    }
    count = samples.size;
    if (best < count) {
        list.size = 0;
        list.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            list.Append(samples.data[i].parameter);
        }
    }
    return 0;
}

// The incoming counts are the thresholds to beat: from 0, probes of 5, 9 and 7 samples leave a
// count of 9 and the second probe's parameters. After a failure the outputs may hold results of
// earlier probes.
std::int32_t ChooseIsoParameters(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                                 std::uint32_t& countU, std::uint32_t& countV, RkgArray<double>& listU,
                                 RkgArray<double>& listV) {
    const double ulo = box.min.x;
    const double vlo = box.min.y;
    const double uhi = box.max.x;
    const double vhi = box.max.y;
    for (const double f : kProbeFractions) {
        const double v = vlo + f * (vhi - vlo);
        std::uint32_t count = 0;
        if (const std::int32_t status =
                ProbeIsoSegment(surface, box, Floats(ulo, v), Floats(uhi, v), parameters, countU, listU, count);
            status != 0) {
            return status;
        }
        // Raised only after the probe, which compares against the old value; this keeps count and
        // list in step.
        countU = count > countU ? count : countU;
    }
    for (const double f : kProbeFractions) {
        const double u = ulo + f * (uhi - ulo);
        std::uint32_t count = 0;
        if (const std::int32_t status =
                ProbeIsoSegment(surface, box, Floats(u, vlo), Floats(u, vhi), parameters, countV, listV, count);
            status != 0) {
            return status;
        }
        countV = count > countV ? count : countV;
    }
    return 0;
}

std::int32_t BuildStripeOnSegment(const RkgSurface& surface, const Box2* box, const UVFloatPair& start,
                                  const UVFloatPair& end, const RkGraphicParameters& parameters, RkPoolOfPoints& pool,
                                  RkgCountedPtr<RkStripe>& stripeOut, bool interiorOnly) {
    // Cleared first, so a failed call leaves no stripe; a successful one may still give an empty
    // stripe.
    stripeOut = nullptr;
    RkgArray<RkTessSamplePoint>& samples = palvex::detail::SamplerScratch().samples;
    if (const std::int32_t status = SampleUVSegment(surface, box, start, end, parameters, samples); status != 0) {
        return status;
    }
    const std::uint32_t n = samples.size;
    std::uint32_t first = 0;
    std::uint32_t last = n;
    if (interiorOnly) {
        first = 1;
        // Five samples keep indices 1 to 3, two keep none. Below two, last = 0 avoids unsigned
        // wrap-around at n = 0 and leaves the range empty.
        last = n >= 2 ? n - 1 : 0;
    }
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    stripe->Reserve(last > first ? last - first : 0);
    for (std::uint32_t i = first; i < last; ++i) {
        AddPointToTessBox(samples.data[i].point);
        AddSamplePointToStripe(samples.data[i], *stripe, pool);
    }
    stripeOut = stripe;
    return 0;
}

std::int32_t AppendIsoLineStripe(RkSolidFaceTessData& tessData, const RkgSurface& surface, const Point2& start,
                                 const Point2& end, const RkGraphicParameters& parameters, RkArrayOfStripes& stripes,
                                 bool interiorOnly) {
    if (!tessData.pool) {
        return -1;
    }
    Point2 from = start;
    Point2 to = end;
    // Ordered while still doubles, so a line given from either end is sampled in the same
    // direction.
    if (!IsUVOrdered(from, to)) {
        SwapUV(from, to);
    }
    RkgCountedPtr<RkStripe> stripe;
    if (const std::int32_t status = BuildStripeOnSegment(surface, nullptr, Floats(from.x, from.y),
                                                         Floats(to.x, to.y), parameters, *tessData.pool, stripe,
                                                         interiorOnly);
        status != 0) {
        return status;
    }
    // An interior-only segment with just its two end samples yields no points and adds no stripe.
    if (stripe && stripe->pointIndices.size != 0) {
        stripes.stripes.Append(stripe);
    }
    return 0;
}
