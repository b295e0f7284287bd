/*
 * Finds which way a loop polygon runs in UV from the sign of its area. The stripes are flattened
 * into one closed ring of points, and a single walk round the ring sums the area and, on request,
 * appends its edges to a segment list.
 */
#include "triangulation/loops/ComputeLoopOrientation.h"

#include <cmath>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgListOfIntersect.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/engine/DelaunayEngine.h"

namespace {

// The last UV is left out because the run that follows starts with it; otherwise corners would
// appear twice. Writing k + 1 < size also copes with an empty array.
void AppendAllButLast(const RkgArray<UVFloatPair>& uvs, std::vector<UVFloatPair>& polygon) {
    for (std::uint32_t k = 0; k + 1 < uvs.size; ++k) {
        polygon.push_back(uvs.data[k]);
    }
}

void CollectPolygon(const RkArrayOfStripes& loop, const RkPoolOfPoints& pool, std::vector<UVFloatPair>& polygon) {
    for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
        RkStripe* const stripe = loop.stripes.data[s].GetPointer();
        if (stripe == nullptr) {
            RaiseStrongAssert();
        }
        // Start bridge, entries, end bridge is the order along the boundary.
        AppendAllButLast(stripe->GetBoundaryUVs(1), polygon);
        DelaunayInputPoint entry{};
        for (std::uint32_t k = 0; k + 1 < stripe->pointIndices.size; ++k) {
            stripe->GetPoint(static_cast<std::int32_t>(k), entry, pool);
            polygon.push_back(UVFloatPair{entry.u, entry.v});
        }
        AppendAllButLast(stripe->GetBoundaryUVs(0), polygon);
    }
}

double Cross(double au, double av, double bu, double bv) { return au * bv - av * bu; }

}  // namespace

std::int32_t ComputeLoopOrientation(const RkArrayOfStripes* stripes, const RkPoolOfPoints& pool,
                                    std::uint8_t* orientationOut, RkgListOfIntersect* segmentList,
                                    double* doubledAreaOut) {
    if (stripes == nullptr || stripes->stripes.size == 0) {
        return -1;
    }
    std::vector<UVFloatPair> q;
    CollectPolygon(*stripes, pool, q);
    const std::size_t n = q.size();
    double sum = 0.0;
    if (n != 0) {
        const double u0 = q[0].u;
        const double v0 = q[0].v;
        for (std::size_t i = 0; i < n; ++i) {
            const UVFloatPair& here = q[i];
            const UVFloatPair& next = q[(i + 1) % n];
            if (segmentList != nullptr) {
                // Each segment ends at the current point, so the first one appended is the closing
                // edge from the last point to q[0].
                const UVFloatPair& previous = q[(i + n - 1) % n];
                segmentList->segments.Append(CSegment(segmentList->segments.size - 1, Point2(previous.u, previous.v),
                                                      Point2(here.u, here.v)));
            }
            // The midpoint in single precision, as the polygon's own values.
            const float mu = (here.u + next.u) / 2.0f;
            const float mv = (here.v + next.v) / 2.0f;
            // Two triangles per edge, split at the midpoint and taken relative to q[0]. The
            // counter-clockwise unit square gives -1 for each of the two edges not touching q[0]
            // and 0 for the others: -2 in all, so orientation 1.
            sum += Cross(mu - u0, mv - v0, here.u - u0, here.v - v0) +
                   Cross(next.u - u0, next.v - v0, mu - u0, mv - v0);
        }
    }
    if (doubledAreaOut != nullptr) {
        *doubledAreaOut = sum;
    }
    // Also reached by an empty ring. The area has been written by now, but the orientation stays
    // unset.
    if (sum == 0.0 || !std::isfinite(sum)) {
        return -1;
    }
    if (orientationOut != nullptr) {
        *orientationOut = sum < 0.0 ? 1 : 0;
    }
    return 0;
}
