#include "RkEvaluators/RkKitFaceServices.h"

#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkFace.h"

namespace {

std::int32_t NotWrittenFor(const RkFace& face, std::uint32_t kind) {
    const RkgSurface* surface = face.Surface().GetPointer();
    return surface != nullptr && surface->IsOfType(kind) ? -1 : 200;
}

// The ends of a curve that is a straight 2D segment over the interval.
bool StraightEnds(const RkgCurve& curve, const Interval& range, Point3& a, Point3& b) {
    if (curve.GetDimension() != 2) {
        return false;
    }
    const bool line = curve.IsOfType(RkgTypeLine);
    if (!line) {
        return false;
    }
    return curve.EvaluatePoint(range.min, nullptr, 1, a) == 0 && curve.EvaluatePoint(range.max, nullptr, 1, b) == 0;
}

bool IsStraight2d(const RkgCurve& curve, const Interval& range, Point3& a, Point3& b) {
    if (StraightEnds(curve, range, a, b)) {
        return true;
    }
    // A degree-1 B-spline of two poles is straight too: its midpoint says so.
    if (curve.GetDimension() != 2 || !curve.IsOfType(RkgTypeBSplineCurve)) {
        return false;
    }
    Point3 middle;
    if (curve.EvaluatePoint(range.min, nullptr, 1, a) != 0 || curve.EvaluatePoint(range.max, nullptr, 1, b) != 0 ||
        curve.EvaluatePoint(0.5 * (range.min + range.max), nullptr, 1, middle) != 0) {
        return false;
    }
    Point3 quarter;
    if (curve.EvaluatePoint(0.25 * range.max + 0.75 * range.min, nullptr, 1, quarter) != 0) {
        return false;
    }
    const auto offLine = [&](const Point3& p, double s) {
        const double x = a.x + s * (b.x - a.x), y = a.y + s * (b.y - a.y);
        return std::hypot(p.x - x, p.y - y) > 1e-12 * (1.0 + std::hypot(b.x - a.x, b.y - a.y));
    };
    return !offLine(middle, 0.5) && !offLine(quarter, 0.25);
}

std::int32_t SolveLines(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                        const Interval& intervalB, const double* tolerance, std::uint32_t kind,
                        RkgArray<RkSolverSolution>& out) {
    out.Clear();
    Point3 a0, a1, b0, b1;
    if (!IsStraight2d(curveA, intervalA, a0, a1) || !IsStraight2d(curveB, intervalB, b0, b1)) {
        return -1;
    }
    const double dax = a1.x - a0.x, day = a1.y - a0.y, dbx = b1.x - b0.x, dby = b1.y - b0.y;
    const double det = dax * (-dby) - day * (-dbx);
    const double scale = std::hypot(dax, day) * std::hypot(dbx, dby);
    if (std::fabs(det) <= 1e-14 * scale || scale == 0.0) {
        // Parallel (or a point): no isolated solution.
        if (scale != 0.0 || std::hypot(dbx, dby) != 0.0 || std::hypot(dax, day) == 0.0) {
            return 0;
        }
        // B is a point: a solution where A passes through it.
        const double s = ((b0.x - a0.x) * dax + (b0.y - a0.y) * day) / (dax * dax + day * day);
        const double px = a0.x + s * dax - b0.x, py = a0.y + s * day - b0.y;
        const double tol = tolerance != nullptr ? *tolerance : 1e-9;
        if (s >= 0.0 && s <= 1.0 && std::hypot(px, py) <= tol) {
            RkSolverSolution solution;
            solution.kind = kind;
            solution.points[0].parameter = intervalA.min + s * (intervalA.max - intervalA.min);
            solution.points[1].parameter = intervalB.min;
            out.Append(solution);
        }
        return 0;
    }
    const double rx = b0.x - a0.x, ry = b0.y - a0.y;
    const double s = (rx * (-dby) - ry * (-dbx)) / det;
    const double r = (dax * ry - day * rx) / det;
    const double slack = 1e-12;
    if (s < -slack || s > 1.0 + slack || r < -slack || r > 1.0 + slack) {
        return 0;
    }
    RkSolverSolution solution;
    solution.kind = kind;
    solution.points[0].parameter = intervalA.min + std::fmin(std::fmax(s, 0.0), 1.0) * (intervalA.max - intervalA.min);
    solution.points[1].parameter = intervalB.min + std::fmin(std::fmax(r, 0.0), 1.0) * (intervalB.max - intervalB.min);
    out.Append(solution);
    return 0;
}

}  // namespace

std::int32_t ComputeFaceUVDomainOnKind15039(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeBlendSurface);
}

std::int32_t ComputeFaceUVDomainOnTorus(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeTorus);
}

std::int32_t ComputeFaceUVDomainOnOffsetSurface(RkTopoContext&, const RkFace& face, Box2&) {
    return NotWrittenFor(face, RkgTypeOffsetSurface);
}

std::int32_t KitPointProjectionCallback(const RkgSurface&, const Point3&, void*, Point2&) { return -1; }

std::int32_t IntersectCurvesOverIntervals(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                          const Interval& intervalB, const double* tolerance,
                                          RkgArray<RkSolverSolution>& out) {
    return SolveLines(curveA, intervalA, curveB, intervalB, tolerance, 3, out);
}

std::int32_t SolveCurveCurveOverIntervals(const RkgCurve& curveA, const Interval& intervalA, const RkgCurve& curveB,
                                          const Interval& intervalB, const double* tolerance, bool kindFlag,
                                          RkgArray<RkSolverSolution>& out, void*) {
    return SolveLines(curveA, intervalA, curveB, intervalB, tolerance, kindFlag ? 4 : 3, out);
}

std::int32_t ComputeUVCurvesOnSurface(const RkgSurface&, const RkgCurve&, const Interval&, const double*, double&,
                                      RkgArray<RkgCurve*>&, std::uint8_t) {
    return -1;
}

std::int32_t ComputeUVCurvesWithKit(RkBrepData&, std::uint8_t) { return -1; }
