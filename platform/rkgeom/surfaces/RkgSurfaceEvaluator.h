#pragma once
// A caller's own evaluator of one surface for the many evaluations of a
// tessellation. What the surface's Evaluate settles on every call (its exact
// kind, a homogeneous transformation, exchanged directions) is settled once
// here: planes, cylinders, spheres and tori answer inside their domain in
// closed form from copies of the surface's world frame and parameter maps,
// with the surface's own arithmetic, so the values are the surface's; plain
// B-spline nets keep their current pair of knot spans (parameters that come in
// order); everything else, and every parameter outside the domain, is
// evaluated by the surface. The surface stays const and shared; each thread
// keeps its own evaluator.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBSplineSurfaceEvaluator.h"

class PALVEX_API RkgSurfaceEvaluator {
public:
    // The surface must outlive the evaluator and stay unchanged while it is
    // used.
    explicit RkgSurfaceEvaluator(const RkgSurface& surface) noexcept;
    RkgSurfaceEvaluator(const RkgSurfaceEvaluator&) = delete;
    RkgSurfaceEvaluator& operator=(const RkgSurfaceEvaluator&) = delete;

    // As the surface's Evaluate with no tolerance: the same statuses and
    // values (B-spline nets within rounding, as RkgBSplineSurfaceEvaluator).
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, std::uint8_t extend, Point3* grid,
                          std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) {
        // Packed in a register: a struct of three bytes would be built in
        // memory and read back whole, a store-forwarding stall per call.
        const Flags flags = static_cast<Flags>(extend) | static_cast<Flags>(uLeftSide) << 8 |
                            static_cast<Flags>(vLeftSide) << 16;
        // A missing grid goes to the last entry, whose answer is the
        // surface's refusal; with the caller's own array the test folds away.
        const std::uint32_t slot = grid == nullptr || order >= kOrders ? kOrders : order;
        return entries[slot](*this, uv, order, grid, flags);
    }

private:
    // extend, uLeftSide and vLeftSide, a byte each from the lowest.
    using Flags = std::uint32_t;
    // One entry per kind and order, chosen at construction: one indirect
    // call per evaluation, every argument in a register, no test of the
    // order inside. Orders from kOrders share the last entry.
    using Entry = std::int32_t (*)(RkgSurfaceEvaluator&, const Point2&, std::uint32_t, Point3*, Flags);
    static constexpr std::uint32_t kOrders = 3;

    static std::int32_t BySurface(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order, Point3* grid,
                                  Flags flags);
    static std::int32_t BySpans(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order, Point3* grid,
                                Flags flags);
    enum class Kind { kPlane, kCylinder, kSphere, kTorus };
    template <Kind kind, std::uint32_t kOrder>
    static std::int32_t Closed(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order, Point3* grid,
                               Flags flags);
    template <Kind kind>
    void TakeClosedForm() noexcept;

    Entry entries[kOrders + 1];
    const RkgSurface& surface;
    // The closed forms' data: the world frame, the domain and each
    // direction's map a t + b, the kind's radii.
    palvex::detail::PlacedFrame frame;
    Box2 domain;
    Point2 coefficient;
    Point2 offset;
    double radius;
    double minorRadius;
    // A plane's grid after the point, constant: entries 1 to 3 of order 1
    // and 1 to 8 of order 2, coordinates in a row.
    double planeTail1[9];
    double planeTail2[24];
    RkgBSplineSurfaceEvaluator spans;
};
