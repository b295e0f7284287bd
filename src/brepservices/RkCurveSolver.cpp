/*
 * Answers point, intersection and distance queries by converting curves to temporary kit curves,
 * running a global solve and copying the solutions into output records. A point projection can
 * instead go to the curve's own routine, without conversion. A distance solve with a collapsed
 * interval becomes a point projection onto the other curve, through the same public method. Each
 * public method empties its output before anything else and holds counted references to its curves
 * while it works.
 */
#include "brepservices/RkCurveSolver.h"

#include "iw/core/IwSolution.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr const char* kSource = "RkCurveSolver";
constexpr std::int32_t kNoCurve = 200;

// A kit curve made for one call.
class KitCurve {
public:
    KitCurve() = default;
    // The destructor destroys the kit curve, so a copy would lead to the same curve being
    // destroyed twice.
    KitCurve(const KitCurve&) = delete;
    KitCurve& operator=(const KitCurve&) = delete;
    ~KitCurve() {
        if (curve != nullptr) {
            curve->Destroy(1);
        }
    }
    // Call this once per object: the destructor destroys only the curve the pointer holds last. A
    // null source gives 200 and leaves the pointer null.
    std::int32_t Convert(const RkgCountedPtr<RkgCurve>& source) {
        return source.IsNull() ? kNoCurve : ConvertRkgCurveToKit(source, true, &curve);
    }
    // Both operators need a Convert that returned 0, because neither checks for null.
    const IwCurve& operator*() const { return *curve; }
    const IwCurve* operator->() const { return curve; }

private:
    IwCurve* curve = nullptr;
};

double ToleranceOf(const double* tolerance) { return tolerance != nullptr ? *tolerance : IwCurve::kDefaultTolerance; }

RkSolverPoint PointRecord(double first, double second) {
    RkSolverPoint record;
    record.parameter = first;
    record.value = second;
    return record;
}

// Gives one record per solution, where ProjectPoint splits a range in two. A range with parameters
// (1, 4) and endParameters (3, 6) becomes a single record of kind 2, with points[0] = (1, 4) and
// points[1] = (3, 6).
void TransferSolutions(const IwSolutionArray& solutions, RkgArray<RkSolverSolution>& out) {
    out.Reserve(solutions.GetSize());
    for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
        const IwSolution& solution = solutions[i];
        RkSolverSolution record;
        record.value = solution.distance;
        record.kind = solution.kind == IW_SK_RANGE ? 2 : 1;
        record.points[0] = PointRecord(solution.parameters[0], solution.parameters[1]);
        // A record of kind 1 keeps the default second point, so readers must check the kind before
        // using it.
        if (record.kind == 2) {
            record.points[1] = PointRecord(solution.endParameters[0], solution.endParameters[1]);
        }
        out.Append(record);
    }
}

// An inverted interval counts as length 0, so 5 to 2 is collapsed just as 2 to 2 is. An interval
// from 0 to 1e-9 is short but still goes to the full solve.
bool Collapsed(const Interval& interval) {
    const double length = interval.max >= interval.min ? interval.max - interval.min : 0.0;
    return length <= 1e-12;
}

// The collapsed side's point projected onto the other curve; pointFirst
// says whether the point belongs to the first curve.
std::int32_t SolveFromPoint(const RkgCountedPtr<RkgCurve>& pointCurve, const Interval& pointInterval,
                            const RkgCountedPtr<RkgCurve>& curve, const Interval& interval, const double* tolerance,
                            bool allMinima, bool pointFirst, RkgArray<RkSolverSolution>& out) {
    if (pointCurve.IsNull() || curve.IsNull()) {
        return kNoCurve;
    }
    // The point is evaluated to half the tolerance that the projection then gets: with 0.01, the
    // point is asked for to 0.005.
    const double half = ToleranceOf(tolerance) * 0.5;
    Point3 point;
    std::int32_t status = pointCurve->EvaluatePoint(pointInterval.min, &half, 0, point);
    if (status != 0) {
        return status;
    }
    RkgArray<RkCurveSolution> feet;
    // allMinima is passed as the kit flag, so false sends the projection to the curve's own
    // routine and true to the kit's search for local minima.
    status = RkCurveSolver::ProjectPoint(curve, interval, point, tolerance, allMinima, feet);
    if (status != 0) {
        return status;
    }
    out.Reserve(2 * feet.size);
    for (std::uint32_t i = 0; i < feet.size; ++i) {
        // With the interval 2 to 2 and a foot at 7, this gives two equal records, (2, 7) when the
        // point belongs to the first curve and (7, 2) otherwise. Callers therefore have to expect
        // duplicates.
        for (const double end : {pointInterval.min, pointInterval.max}) {
            RkSolverSolution record;
            record.value = feet.data[i].distance;
            record.kind = 1;
            record.points[0] = pointFirst ? PointRecord(end, feet.data[i].parameter)
                                          : PointRecord(feet.data[i].parameter, end);
            out.Append(record);
        }
    }
    return 0;
}

}  // namespace

std::int32_t RkCurveSolver::ProjectPoint(const RkgCountedPtr<RkgCurve>& curve, const Interval& interval,
                                         const Point3& point, const double* tolerance, bool useKit,
                                         RkgArray<RkCurveSolution>& out) {
    out.size = 0;
    if (curve.IsNull()) {
        return kNoCurve;
    }
    // The copy keeps the curve alive through the call even if the caller's pointer is reset
    // meanwhile.
    const RkgCountedPtr<RkgCurve> held(curve);
    if (!useKit) {
        const std::int32_t status = held->ProjectPoint(interval, point, 1, nullptr, tolerance, 0, out);
        // Feet appended before a failure are dropped, so a failing call leaves no partial answer.
        if (status != 0) {
            out.size = 0;
        }
        return status;
    }
    KitCurve kit;
    const std::int32_t converted = kit.Convert(held);
    if (converted != 0) {
        return converted;
    }
    IwExtent1d over;
    IwVector3d target;
    IwSolutionArray solutions;
    // Mode 4 asks for every local minimum; SolveCurveDistance passes the same value when allMinima
    // is set.
    const std::uint32_t status = kit->GlobalPointSolve(KitExtent1dFromInterval(over, interval), 4,
                                                       KitVector3dFromPoint3(target, point), ToleranceOf(tolerance),
                                                       nullptr, 1, solutions);
    if (status != 1000) {
        palvex::ReportKitStatus(status, kSource, 136, nullptr);
        return -1;
    }
    for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
        RkCurveSolution record;
        record.distance = solutions[i].distance;
        record.parameter = solutions[i].parameters[0];
        out.Append(record);
        // The record is reused with only its parameter changed. A range from 1 to 3 at distance
        // 0.5 therefore gives parameters 1 and 3, both with distance 0.5.
        if (solutions[i].kind == IW_SK_RANGE) {
            record.parameter = solutions[i].endParameters[0];
            out.Append(record);
        }
    }
    return 0;
}

std::int32_t RkCurveSolver::IntersectCurves(const RkgCountedPtr<RkgCurve>& first, const Interval& firstInterval,
                                            const RkgCountedPtr<RkgCurve>& second, const Interval& secondInterval,
                                            const double* tolerance, RkgArray<RkSolverSolution>& out) {
    out.size = 0;
    const RkgCountedPtr<RkgCurve> heldFirst(first), heldSecond(second);
    KitCurve kitFirst, kitSecond;
    std::int32_t converted = kitFirst.Convert(heldFirst);
    // The second curve is converted only after the first succeeded, so the code returned is that
    // of the first failure. A kit curve already made is destroyed when the function returns.
    if (converted == 0) {
        converted = kitSecond.Convert(heldSecond);
    }
    if (converted != 0) {
        return converted;
    }
    IwExtent1d overFirst, overSecond;
    IwSolutionArray solutions;
    const std::uint32_t status =
        kitFirst->GlobalCurveIntersect(KitExtent1dFromInterval(overFirst, firstInterval), *kitSecond,
                                       KitExtent1dFromInterval(overSecond, secondInterval), ToleranceOf(tolerance),
                                       solutions);
    if (status != 1000) {
        palvex::ReportKitStatus(status, kSource, 173, nullptr);
        return -1;
    }
    TransferSolutions(solutions, out);
    return 0;
}

std::int32_t RkCurveSolver::SolveCurveDistance(const RkgCountedPtr<RkgCurve>& first, const Interval& firstInterval,
                                               const RkgCountedPtr<RkgCurve>& second, const Interval& secondInterval,
                                               const double* tolerance, bool allMinima,
                                               RkgArray<RkSolverSolution>& out, void*) {
    out.size = 0;
    const RkgCountedPtr<RkgCurve> heldFirst(first), heldSecond(second);
    std::int32_t status = 0;
    // The first interval is tested first. If both have collapsed, the first curve supplies the
    // point and the second is still searched over its own collapsed interval.
    if (Collapsed(firstInterval)) {
        status = SolveFromPoint(heldFirst, firstInterval, heldSecond, secondInterval, tolerance, allMinima, true, out);
    } else if (Collapsed(secondInterval)) {
        // The curves swap roles here, and passing false for pointFirst puts the parameters back in
        // first, second order.
        status = SolveFromPoint(heldSecond, secondInterval, heldFirst, firstInterval, tolerance, allMinima, false, out);
    } else {
        KitCurve kitFirst, kitSecond;
        status = kitFirst.Convert(heldFirst);
        if (status == 0) {
            status = kitSecond.Convert(heldSecond);
        }
        // Returning directly is enough here, since nothing has been appended to the output yet.
        if (status != 0) {
            return status;
        }
        IwExtent1d overFirst, overSecond;
        IwSolutionArray solutions;
        const std::uint32_t solved =
            kitFirst->GlobalCurveSolve(KitExtent1dFromInterval(overFirst, firstInterval), *kitSecond,
                                       KitExtent1dFromInterval(overSecond, secondInterval), allMinima ? 4 : 3,
                                       ToleranceOf(tolerance), nullptr, 1, solutions);
        if (solved != 1000) {
            palvex::ReportKitStatus(solved, kSource, 280, nullptr);
            return -1;
        }
        TransferSolutions(solutions, out);
    }
    // Only the two collapsed cases can arrive here with a failing status, because the kit branch
    // has already returned on its own failures.
    if (status != 0) {
        out.size = 0;
    }
    return status;
}
