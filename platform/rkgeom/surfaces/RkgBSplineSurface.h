#pragma once
// B-spline and NURBS surfaces: a u-major net (point i * vCount + j), two knot
// vectors, evaluated by tensor-product de Boor derivatives and, when
// rational, the two-variable quotient rule. Its parameters are its knots'.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API RkgBSplineSurface : public RkgSurface {
    friend struct palvex::detail::GeometryStreamAccess;
    friend class RkgBSplineSurfaceEvaluator;

public:
    // Unchecked: MakeBSplineSurface validates. Weights empty when not rational.
    RkgBSplineSurface(const RkgArray<Point3>& points, const RkgArray<double>& weights, std::uint32_t uCount,
                      std::uint32_t vCount, const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                      std::uint32_t uDegree, std::uint32_t vDegree);
    RkgBSplineSurface(const RkgBSplineSurface&) = default;
    ~RkgBSplineSurface() override;

    std::uint32_t GetType() const override { return RkgTypeBSplineSurface; }

    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;
    void GetDomain(Box2& out) const override;
    using RkgSurface::GetDomain;
    // Restricts the evaluated domain within the knot range (the net stays).
    std::int32_t SetDomain(const Box2& box) override;
    // Maps the knots.
    std::int32_t SetParameterDomain(const Box2& box) override;
    std::int32_t Reverse(std::uint8_t direction) override;
    std::int32_t SwapUV() override;
    bool IsUVSwapped() const override { return swapped; }
    bool IsPeriodic(std::uint8_t direction) const override;
    double GetPeriod(std::uint8_t direction) const override;
    std::int32_t ComputeBoundingBox(const Box2& box, Box3& out) const override;
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override;

    bool IsRational() const noexcept { return weights.size != 0; }
    // False when a control coordinate is not finite or the domain is empty
    // in a direction.
    bool IsUsable() const;
    // Control points in direction 1 (u) or 0 (v).
    std::uint32_t GetControlPointCount(std::uint8_t direction) const noexcept { return direction != 0 ? uCount : vCount; }
    std::uint32_t GetDegree(std::uint8_t direction) const noexcept { return direction != 0 ? uDegree : vDegree; }
    // The distinct knots of direction 1 (u) or 0 (v), ascending, in the
    // surface's parameter, and their multiplicities; both arrays emptied
    // first, their storage kept.
    void GetKnots(std::uint8_t direction, RkgArray<double>& distinctKnots,
                  RkgArray<std::uint32_t>& multiplicities) const;
    // The PRC knot type and surface form, kept as read (1 and 9 for new nets).
    std::uint8_t GetKnotType() const noexcept { return knotType; }
    std::uint8_t GetSurfaceForm() const noexcept { return surfaceForm; }

    // Net, weights (empty when not rational), distinct knots and
    // multiplicities per direction, degrees, and the point counts.
    std::int32_t GetDefinition(RkgArray<Point3>& points, RkgArray<double>& weightsOut, RkgArray<double>& uKnotsOut,
                               RkgArray<double>& vKnotsOut, RkgArray<std::uint32_t>& uMultiplicities,
                               RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t* uDegreeOut,
                               std::uint32_t* vDegreeOut, std::uint32_t* uCountOut, std::uint32_t* vCountOut) const;
    std::int32_t GetDefinitionWithFlags(RkgArray<Point3>& points, RkgArray<double>& weightsOut,
                                        RkgArray<double>& uKnotsOut, RkgArray<double>& vKnotsOut,
                                        RkgArray<std::uint32_t>& uMultiplicities,
                                        RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t* uDegreeOut,
                                        std::uint32_t* vDegreeOut, std::uint32_t* uCountOut,
                                        std::uint32_t* vCountOut) const {
        return GetDefinition(points, weightsOut, uKnotsOut, vKnotsOut, uMultiplicities, vMultiplicities, uDegreeOut,
                             vDegreeOut, uCountOut, vCountOut);
    }

protected:
    RkgSurface* CreateCopy() const override;

private:
    // An empty net, only for a read to fill in before anything evaluates it.
    struct Unfilled {};
    explicit RkgBSplineSurface(Unfilled) noexcept;

    Box2 KnotRange() const;
    // Evaluate's work once the net's own clamped (u, v) and its two spans
    // are found; the caller-owned evaluator enters here with spans it found.
    [[gnu::visibility("hidden")]] std::int32_t EvaluateInSpans(const Point2& at, std::uint32_t uSpan,
                                                               std::uint32_t vSpan, std::uint32_t order,
                                                               Point3* grid) const;

    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    std::uint32_t uCount;
    std::uint32_t vCount;
    std::uint32_t uDegree;
    std::uint32_t vDegree;
    Box2 domain;
    bool swapped;
    std::uint8_t knotType = 1;
    std::uint8_t surfaceForm = 9;
};

// The net is u-major: points[i * vCount + j], with vCount = points.size /
// uCount and uCount from the u knots. The two trailing arguments are
// reserved (0).
PALVEX_API std::int32_t MakeBSplineSurface(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                           const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                           const RkgArray<std::uint32_t>& uMultiplicities,
                                           const RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t uDegree,
                                           std::uint32_t vDegree, std::uint32_t reserved1, std::uint32_t reserved2,
                                           RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeBSplineSurface(const RkgArray<Point3>& points, const RkgArray<double>* weights,
                                           const RkgArray<double>& uKnots, const RkgArray<double>& vKnots,
                                           const RkgArray<std::uint32_t>& uMultiplicities,
                                           const RkgArray<std::uint32_t>& vMultiplicities, std::uint32_t uDegree,
                                           std::uint32_t vDegree, std::uint32_t reserved1, std::uint32_t reserved2,
                                           RkgSurface*& out);

namespace palvex::detail {

// A surface's whole definition as GetDefinition answers it, in one place.
struct BSplineSurfaceDefinition {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    RkgArray<std::uint32_t> uMultiplicities;
    RkgArray<std::uint32_t> vMultiplicities;
    std::uint32_t uDegree = 0;
    std::uint32_t vDegree = 0;
    std::uint32_t uCount = 0;
    std::uint32_t vCount = 0;

    std::int32_t Read(const RkgBSplineSurface& surface) {
        return surface.GetDefinition(points, weights, uKnots, vKnots, uMultiplicities, vMultiplicities, &uDegree,
                                     &vDegree, &uCount, &vCount);
    }
};

// Seeds for the nearest foot of point: the centres (caller parameters, within
// the domain) of the knot spans whose pole boxes could hold the nearest point,
// best first, at most capacity of them. The convex hull of a span's poles
// holds its patch, so a span whose box lies farther than a sampled point
// cannot hold the nearest one. Then two boundary seeds (edge midpoints or
// corners of such spans, nearest first), for a nearest point on the boundary.
// Each seed is already descended to a local minimum of the distance.
PALVEX_API void AppendSpanSeeds(const RkgBSplineSurface& surface, const Box2& domain, const Point3& point,
                                std::uint32_t capacity, RkgArray<Point2>& seeds);

}  // namespace palvex::detail
