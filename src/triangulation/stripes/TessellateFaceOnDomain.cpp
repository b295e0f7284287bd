#include "triangulation/stripes/TessellateFaceOnDomain.h"

#include <cmath>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/loops/EdgeBendSpacing.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/StripePoints.h"

bool PointsDifferAsFloats(const Point3& a, const Point3& b) {
    return static_cast<float>(a.x) != static_cast<float>(b.x) || static_cast<float>(a.y) != static_cast<float>(b.y) ||
           static_cast<float>(a.z) != static_cast<float>(b.z);
}

namespace {

constexpr std::uint32_t kNoIndex = RkTessSamplePoint::kNoPoolIndex;
// The samplers' distance below which two samples are one point.
constexpr double kCoincidence = 1e-12;

// Sides in loop order; bottom and top walk u, right and left walk v.
enum Side : std::uint32_t { kBottom = 0, kRight = 1, kTop = 2, kLeft = 3 };

bool WalksU(std::uint32_t side) { return side == kBottom || side == kTop; }

bool IsFiniteBox(const Box2& box) {
    return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) &&
           std::isfinite(box.max.y) && box.min.x <= box.max.x && box.min.y <= box.max.y;
}

std::uint32_t AddNewSample(RkTessSamplePoint& sample, RkStripe& stripe, RkPoolOfPoints& pool) {
    sample.poolIndex = kNoIndex;
    const std::uint32_t index = AddSamplePointToStripe(sample, stripe, pool);
    AddPointToTessBox(sample.point);
    return index;
}

// The side across the seam from `across`, walked the other way: the same
// pool points, each at its own UV on this side (fixed is the coordinate of
// this side's line).
void MirrorAcrossSeam(const RkStripe& across, bool walksU, float fixed, RkStripe& stripe) {
    const std::uint32_t n = across.pointIndices.size;
    stripe.Reserve(n);
    for (std::uint32_t k = n; k-- > 0;) {
        UVFloatPair uv = across.uvs.data[k];
        (walksU ? uv.v : uv.u) = fixed;
        stripe.pointIndices.Append(across.pointIndices.data[k]);
        stripe.uvs.Append(uv);
    }
}

// Samples one side into the stripe. The first entry is a new point on the
// bottom side, else the previous side's last. Interior samples equal as
// floats to the last kept one, or all of them on a collapsed side, are left
// out. The last entry is the loop's first point on the left side, the
// side's own first point where it walks a closed direction (start and end
// are one surface point), else the last kept one when equal to it or the
// side is collapsed, else a new point.
std::int32_t SampleSide(const RkgSurface& surface, std::uint32_t side, const UVFloatPair& start,
                        const UVFloatPair& end, bool closesItself, const RkGraphicParameters& parameters,
                        RkPoolOfPoints& pool, std::uint32_t previousLast, std::uint32_t& firstIndex,
                        RkStripe& stripe) {
    RkgArray<RkTessSamplePoint>& samples = palvex::detail::SamplerScratch().samples;
    const std::int32_t status = SampleUVSegment(surface, nullptr, start, end, parameters, samples);
    if (status != 0) {
        return status;
    }
    // The face's interior grid bends across a straight side too.
    if (const std::int32_t limited =
            LimitSampleSpacing(nullptr, &surface, SurfaceBendSpacing(surface, parameters.ChordHeight), samples);
        limited != 0) {
        return limited;
    }
    const std::uint32_t n = samples.size;
    if (n < 2) {
        return -1;
    }
    stripe.Reserve(n);
    // A side on a pole: its samples differ only by the rounding of the
    // evaluation (a sphere's cos(pi/2) r is 6e-17 r, not 0), which narrowing
    // to f32 keeps, so each would become a pool point of its own. The
    // sampler's coincidence decides, as it does when it stops refining.
    const bool collapsed = IsPolylineCollapsed(samples, kCoincidence);

    RkTessSamplePoint& first = samples.data[0];
    std::uint32_t keptIndex = 0;
    if (side == kBottom) {
        keptIndex = AddNewSample(first, stripe, pool);
        firstIndex = keptIndex;
    } else {
        keptIndex = AddIndexedPointToStripe(first, stripe, previousLast);
    }
    const std::uint32_t ownFirst = keptIndex;
    Point3 kept = first.point;

    for (std::uint32_t i = 1; !collapsed && i + 1 < n; ++i) {
        RkTessSamplePoint& sample = samples.data[i];
        if (PointsDifferAsFloats(sample.point, kept)) {
            keptIndex = AddNewSample(sample, stripe, pool);
            kept = sample.point;
        }
    }

    RkTessSamplePoint& last = samples.data[n - 1];
    if (side == kLeft) {
        AddIndexedPointToStripe(last, stripe, firstIndex);
    } else if (closesItself) {
        AddIndexedPointToStripe(last, stripe, ownFirst);
    } else if (collapsed || !PointsDifferAsFloats(last.point, kept)) {
        AddIndexedPointToStripe(last, stripe, keptIndex);
    } else {
        AddNewSample(last, stripe, pool);
    }
    return 0;
}

}  // namespace

std::int32_t TessellateFaceOnDomain(const RkgSurface& surface, std::int32_t faceIndex, std::uint8_t orientation,
                                    const RkGraphicParameters& parameters, double /*tolerance*/,
                                    RkgArray<RkgCountedPtr<RkTessData>>& results, RkPoolOfPoints* pool) {
    if (faceIndex < 0 || static_cast<std::uint32_t>(faceIndex) >= results.size) {
        return -1;
    }
    RkgCountedPtr<RkTessData>& slot = results.data[faceIndex];

    RkgCountedPtr<RkNormalizedPoolOfPoints> ownPool;
    if (pool == nullptr) {
        ownPool = new RkNormalizedPoolOfPoints;
        if (ownPool.GetPointer() == nullptr) {
            slot = nullptr;
            return -1;
        }
        // Room for a small face's points without growing.
        ownPool->Coordinates.Reserve(300);
        pool = ownPool.Get();
    }
    RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData(pool, 1, 0xFFFF, 0xFFFF));
    if (face.GetPointer() == nullptr) {
        slot = nullptr;
        return -1;
    }
    face->outerLoopIndex = 0;

    Box2 domain;
    surface.GetUVDomain(domain);
    if (!IsFiniteBox(domain)) {
        slot = nullptr;
        return -1;
    }
    const float umin = static_cast<float>(domain.min.x);
    const float vmin = static_cast<float>(domain.min.y);
    const float umax = static_cast<float>(domain.max.x);
    const float vmax = static_cast<float>(domain.max.y);
    const UVFloatPair corners[4] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
    // Closed over the whole domain: the seam's two sides are one curve of
    // the surface, so they must be one row of pool points, or the
    // triangulation, which joins the sides by index, opens the face there.
    const bool closedU = IsSurfaceClosedOnBox(surface, domain, 1, 0.0) != 0;
    const bool closedV = IsSurfaceClosedOnBox(surface, domain, 0, 0.0) != 0;

    RkArrayOfStripes loop;
    std::uint32_t firstIndex = kNoIndex;
    std::uint32_t previousLast = kNoIndex;
    const RkStripe* bySide[4] = {nullptr, nullptr, nullptr, nullptr};
    for (std::uint32_t side = kBottom; side <= kLeft; ++side) {
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        if (stripe.GetPointer() == nullptr) {
            slot = nullptr;
            return -1;
        }
        const bool walksU = WalksU(side);
        const bool closedWalked = walksU ? closedU : closedV;
        const bool mirrored = (side == kTop && closedV) || (side == kLeft && closedU);
        if (mirrored && bySide[side - 2] != nullptr) {
            MirrorAcrossSeam(*bySide[side - 2], walksU, walksU ? vmax : umin, *stripe);
        } else if (SampleSide(surface, side, corners[side], corners[(side + 1) % 4], closedWalked, parameters,
                              *pool, previousLast, firstIndex, *stripe) != 0) {
            slot = nullptr;
            return -1;
        }
        if (stripe->pointIndices.size != 0) {
            previousLast = stripe->pointIndices.data[stripe->pointIndices.size - 1];
            stripe->SetKind(1);
            loop.stripes.Append(stripe);
            bySide[side] = stripe.Get();
        }
    }

    if (loop.stripes.size != 0) {
        face->loopStripes.Append(loop);
        face->loopFlags.Append(1);
        face->orientation = orientation;
    }
    slot = face.Get();
    if (ownPool.GetPointer() != nullptr) {
        ownPool->ShrinkToFit();
    }
    return 0;
}
