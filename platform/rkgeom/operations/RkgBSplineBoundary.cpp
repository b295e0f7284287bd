/*
 * Lifts one side of a B-spline surface out as a curve by copying the end row of its control net,
 * with no fitting or evaluation. The copied row takes its knots, multiplicities and degree from
 * the direction that runs along the side. This is exact only when the net is clamped at that side
 * and the domain ends there, so other surfaces get RkgStatusNotOffered. On each failing return,
 * out is null.
 */
#include "rkgeom/operations/RkgBSplineBoundary.h"

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"

std::int32_t MakeBSplineBoundaryCurve(const RkgBSplineSurface& surface, std::uint32_t side,
                                      RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    if (side > 3) {
        return RkgStatusBadArgument;
    }
    // A swapped surface's caller parameters are not the net's rows.
    if (surface.IsUVSwapped()) {
        return RkgStatusNotOffered;
    }
    palvex::detail::BSplineSurfaceDefinition net;
    // The later indexing depends on these sizes agreeing: endKnot needs a non-empty knot list, and
    // the row copy reads points and weights up to uCount * vCount - 1.
    if (net.Read(surface) != RkgStatusSuccess || net.uKnots.size < 2 || net.vKnots.size < 2 ||
        net.uMultiplicities.size != net.uKnots.size || net.vMultiplicities.size != net.vKnots.size ||
        net.points.size != net.uCount * net.vCount || net.uCount == 0 || net.vCount == 0 ||
        (net.weights.size != 0 && net.weights.size != net.points.size)) {
        return RkgStatusNotOffered;
    }
    // Sides 1 and 3 hold u fixed (a curve along v), sides 0 and 2 hold v.
    const bool fixedU = side == 1 || side == 3;
    // Side 0 is v min, 1 is u max, 2 is v max and 3 is u min.
    const bool atEnd = side == 1 || side == 2;
    const RkgArray<double>& fixedKnots = fixedU ? net.uKnots : net.vKnots;
    const RkgArray<std::uint32_t>& fixedMultiplicities = fixedU ? net.uMultiplicities : net.vMultiplicities;
    const std::uint32_t fixedDegree = fixedU ? net.uDegree : net.vDegree;
    const std::uint32_t endKnot = atEnd ? fixedKnots.size - 1 : 0;
    // Only a clamped end interpolates its row of poles.
    if (fixedMultiplicities.data[endKnot] < fixedDegree + 1) {
        return RkgStatusNotOffered;
    }
    Box2 domain;
    surface.GetDomain(domain);
    const double fixedValue = fixedU ? (atEnd ? domain.max.x : domain.min.x) : (atEnd ? domain.max.y : domain.min.y);
    // If the domain stops short of the end knot, the side runs through the inside of the net and
    // no single row of poles describes it.
    if (fixedValue != fixedKnots.data[endKnot]) {
        return RkgStatusNotOffered;
    }
    const std::uint32_t fixedIndex = atEnd ? (fixedU ? net.uCount : net.vCount) - 1 : 0;
    const std::uint32_t count = fixedU ? net.vCount : net.uCount;
    RkgArray<Point3> row;
    RkgArray<double> rowWeights;
    row.Reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        // With uCount = 4 and vCount = 3, side 1 has fixedIndex 3 and reads 9, 10, 11, while side
        // 2 has fixedIndex 2 and reads 2, 5, 8, 11. Both run in increasing parameter, so the curve
        // keeps the surface's direction.
        const std::uint32_t at = fixedU ? fixedIndex * net.vCount + k : k * net.vCount + fixedIndex;
        row.Append(net.points.data[at]);
        if (net.weights.size != 0) {
            rowWeights.Append(net.weights.data[at]);
        }
    }
    std::int32_t status = MakeBSplineCurve(row, net.weights.size != 0 ? &rowWeights : nullptr,
                                           fixedU ? net.vKnots : net.uKnots,
                                           fixedU ? net.vMultiplicities : net.uMultiplicities,
                                           fixedU ? net.vDegree : net.uDegree, 3, 0, out);
    if (status != RkgStatusSuccess) {
        out = nullptr;
        return status;
    }
    // A domain narrower than the knots keeps only its part of the row.
    const Interval along = fixedU ? Interval(domain.min.y, domain.max.y) : Interval(domain.min.x, domain.max.x);
    const Interval own = out->GetInterval();
    if (along.min != own.min || along.max != own.max) {
        // The curve was built over the full knots, so it is trimmed here; if that fails it is
        // released rather than returned too long.
        status = out->SetInterval(along);
        if (status != RkgStatusSuccess) {
            out = nullptr;
        }
    }
    return status;
}
