#pragma once
// The foot search of a surface for callers that test a distance bound.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgSurface;
struct Box2;

// RkgSurface::ProjectPointFootFrom that may stop short of the foot (enough
// <= 0: never, and then bit for bit the same), at an iterate inside the
// domain answered as the foot: the first whose surface point lies nearer
// than enough, or one whose distance exceeds the foot's by less than a 1e-6
// part. The distance answered is that surface point's, so never below the
// surface's least distance from the point.
PALVEX_API std::int32_t RkgProjectPointFootWithin(const RkgSurface& surface, const Box2& domain, const Point3& point,
                                                  const Point2& guess, const double* tolerance, double enough,
                                                  std::uint8_t& found, Point2& uv, double& distance);

// While one lives, the foot solves on its surface from this thread take the
// order-2 grid of the last point they evaluated when they evaluate that very
// point again (the same parameter bits and tolerance): a caller projecting a
// run of points, each from the last one's foot, saves one evaluation a point
// and gets the same bits. The surface must stay alive and unchanged while it
// lives; the innermost of nested ones answers, for its surface only.
class PALVEX_API RkgFootEvaluationCarry {
public:
    explicit RkgFootEvaluationCarry(const RkgSurface& surface) noexcept;
    ~RkgFootEvaluationCarry();
    RkgFootEvaluationCarry(const RkgFootEvaluationCarry&) = delete;
    RkgFootEvaluationCarry& operator=(const RkgFootEvaluationCarry&) = delete;

    // The grid at uv with the tolerance, from the carry or evaluated into it.
    std::int32_t Evaluate(const Point2& uv, const double* tolerance, const Point3*& grid);
    const RkgSurface& Surface() const noexcept { return *surface; }
    // The innermost living carry of this thread, or null.
    static RkgFootEvaluationCarry* Active() noexcept;

private:
    const RkgSurface* surface;
    RkgFootEvaluationCarry* outer;
    bool valid = false;
    bool hasTolerance = false;
    double tolerance = 0.0;
    Point2 uv;
    Point3 grid[9];
};
