#pragma once
// A caller's own evaluator of one surface for parameters that come in order
// (rows of a tessellation): a B-spline net's current pair of knot spans is
// kept as its polynomial in (u, v), so evaluations within the patch are
// nested Horner sums. The surface stays const and shared; the evaluator is
// the only state, so each thread keeps its own.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgBSplineCurveEvaluator.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"

class PALVEX_API RkgBSplineSurfaceEvaluator {
public:
    // The surface must outlive the evaluator and stay unchanged while it is
    // used. Any surface is taken: those that are not plain B-spline nets
    // (rational, swapped or of another kind) are evaluated by the surface.
    explicit RkgBSplineSurfaceEvaluator(const RkgSurface& surface) noexcept;

    // As the surface's Evaluate (the same statuses; values within rounding);
    // orders above 2 are the surface's own. A parameter in another patch than
    // the last one's is evaluated as the surface evaluates it, so unordered
    // parameters cost no more than the surface's own calls.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, std::uint8_t extend, Point3* grid,
                          std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0);

private:
    static constexpr std::uint32_t kSide = palvex::detail::kMaxBSplineDegree + 1;
    // Higher orders are rare enough to go to the surface.
    static constexpr std::uint32_t kMaxCachedOrder = 2;

    std::int32_t Load(std::uint32_t uIndex, std::uint32_t vIndex, bool uLeft, bool vLeft);
    // The patch's coefficients from the grid of derivatives at its centre
    // (side n).
    void TakeCoefficients(const Point3* grid, std::uint32_t n);

    const RkgSurface& surface;
    // Null when the surface evaluates every call itself.
    const RkgBSplineSurface* net;
    Box2 domain;
    bool loaded;
    palvex::detail::OuterSpans uOuter;
    palvex::detail::OuterSpans vOuter;
    palvex::detail::CachedSpan uSpan;
    palvex::detail::CachedSpan vSpan;
    // When to keep a patch (its key: u index, v index and the two side
    // flags).
    palvex::detail::SpanKeeping keeping;
    // Built once parameters have jumped between patches that often.
    static constexpr std::uint32_t kDirectCallsBeforeLookup = 16;
    std::uint32_t directCalls = 0;
    palvex::detail::SpanLookup uLookup;
    palvex::detail::SpanLookup vLookup;
    // Taylor coefficients of the patch in x = (u - centre) / half and the
    // same y in v: entry i (vDegree + 1) + j multiplies x^i y^j.
    palvex::detail::RawPoint coefficients[kSide * kSide];
};
