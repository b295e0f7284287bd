/*
 * Turns full knot vectors, where a knot is repeated by its multiplicity, into the
 * distinct-knots-plus-multiplicities form that MakeBSplineCurve and MakeBSplineSurface take.
 * SplitKnotVector does the conversion and checks the order; the curve and surface makers run it
 * first and pass its failure status on without building anything. The overloads with a raw pointer
 * out wrap the counted ones.
 */
#include "rkgeom/operations/RkgBSplineMakers.h"

#include <cmath>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"

std::int32_t SplitKnotVector(const RkgArray<double>& knots, RkgArray<double>& distinctOut,
                             RkgArray<std::uint32_t>& multiplicitiesOut) {
    // Both outputs are emptied before the knots are read, so neither may be the input array.
    distinctOut.Clear();
    multiplicitiesOut.Clear();
    if (knots.size == 0) {
        return RkgStatusBadArgument;
    }
    for (std::uint32_t i = 0; i < knots.size; ++i) {
        const double knot = knots.data[i];
        // The finite test comes first because a NaN compares false with its neighbour and would
        // pass the order test.
        if (!std::isfinite(knot) || (i > 0 && knot < knots.data[i - 1])) {
            distinctOut.Clear();
            multiplicitiesOut.Clear();
            return RkgStatusBadBSpline;
        }
        // Equality is exact: knots that differ by one rounding step count as two. The vector 0 0 0
        // 1 2 2 2 gives knots 0 1 2 with multiplicities 3 1 3. The first knot is appended below,
        // so there is a last multiplicity to raise here.
        if (i > 0 && knot == knots.data[i - 1]) {
            ++multiplicitiesOut.data[multiplicitiesOut.size - 1];
            continue;
        }
        distinctOut.Append(knot);
        multiplicitiesOut.Append(1);
    }
    return RkgStatusSuccess;
}

std::int32_t MakeBSplineCurveFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                       const RkgArray<double>& knots, std::uint32_t degree, std::uint32_t dimension,
                                       RkgCountedPtr<RkgCurve>& out) {
    // Cleared up front, so that a rejected knot vector leaves out null.
    out = nullptr;
    RkgArray<double> distinct;
    RkgArray<std::uint32_t> multiplicities;
    const std::int32_t status = SplitKnotVector(knots, distinct, multiplicities);
    if (status != RkgStatusSuccess) {
        return status;
    }
    return MakeBSplineCurve(points, weights, distinct, multiplicities, degree, dimension, 0, out);
}

std::int32_t MakeBSplineCurveFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                       const RkgArray<double>& knots, std::uint32_t degree, std::uint32_t dimension,
                                       RkgCurve*& out) {
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgCurve>& held) {
        // held is a counted pointer, which selects the counted overload and not this one again.
        return MakeBSplineCurveFromKnots(points, weights, knots, degree, dimension, held);
    });
}

std::int32_t MakeBSplineSurfaceFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                         const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                         std::uint32_t uDegree, std::uint32_t vDegree,
                                         RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    RkgArray<double> uDistinct;
    RkgArray<double> vDistinct;
    RkgArray<std::uint32_t> uMultiplicities;
    RkgArray<std::uint32_t> vMultiplicities;
    std::int32_t status = SplitKnotVector(uKnots, uDistinct, uMultiplicities);
    // v is split only when u succeeded, so a u failure is the one reported when both are bad.
    if (status == RkgStatusSuccess) {
        status = SplitKnotVector(vKnots, vDistinct, vMultiplicities);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    return MakeBSplineSurface(points, weights, uDistinct, vDistinct, uMultiplicities, vMultiplicities, uDegree,
                              vDegree, 0, 0, out);
}

std::int32_t MakeBSplineSurfaceFromKnots(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                         const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                         std::uint32_t uDegree, std::uint32_t vDegree, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(out, [&](RkgCountedPtr<RkgSurface>& held) {
        return MakeBSplineSurfaceFromKnots(points, weights, uKnots, vKnots, uDegree, vDegree, held);
    });
}
