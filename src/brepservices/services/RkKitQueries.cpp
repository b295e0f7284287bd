/*
 * Runs point, curve, line and B-rep queries against toolkit B-reps and turns the solver's answers
 * into library points. A query converts its input to toolkit vectors, calls IwTopologySolver, and
 * reads the solutions through GetSolutionPoint, which evaluates the geometry that a solution
 * names. The line query builds on the curve query: it clips the line to a box, makes a toolkit
 * segment and filters the point pairs that come back. Toolkit objects made on the way sit in
 * KitOwned holders until they are handed out. The toolkit's success value is 1000, the functions'
 * own is 0.
 */
#include "brepservices/services/RkKitQueries.h"

#include <cmath>
#include <memory>

#include "geometry/RkTransformation3d.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkReport.h"
#include "iw/solvers/IwTopologySolver.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr double kBound = 1e20;
// Below this squared length a direction has none (the toolkit's own limit).
constexpr double kSmallestSquaredLength = 1e-24;

// Ends held toolkit objects through the same DeleteIwObject that callers use for what they are
// given, so both go the same way.
struct ObjectDeleter {
    void operator()(IwRootObject* object) const noexcept { DeleteIwObject(object); }
};
template <class T>
using KitOwned = std::unique_ptr<T, ObjectDeleter>;

double SquaredDistance(const Point3& a, const Point3& b) noexcept {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Point3 ToPoint(const IwVector3d& v) {
    Point3 p;
    return IwVector3dToPoint(p, v);
}

IwVector3d ToKit(const Point3& p) {
    IwVector3d v{0, 0, 0};
    PointToIwVector3d(p, v);
    return v;
}

// Two points per solution: objects 0 and 1.
void AppendPairs(const IwSolutionArray& solutions, RkgArray<Point3>& points) {
    // Both points are appended even when one cannot be evaluated and comes back as (0, 0, 0). The
    // array therefore stays in step: from an even start, even places belong to object 0 and odd
    // places to object 1.
    for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
        points.Append(GetSolutionPoint(solutions[i], 0));
        points.Append(GetSolutionPoint(solutions[i], 1));
    }
}

}  // namespace

Point3 GetSolutionPoint(const IwSolution& solution, std::uint32_t index) {
    // k is the place of the current object's first parameter. The parameters lie packed in object
    // order, so the objects before the wanted one must be walked to find it.
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < solution.objects.GetSize(); ++i) {
        const IwObject* const object = solution.objects[i];
        const bool isVertex = object != nullptr && object->IsKindOf(IwVertex::kTypeId);
        const bool isEdge = object != nullptr && object->IsKindOf(IwEdge::kTypeId);
        const bool isCurve = object != nullptr && object->IsKindOf(IwCurve::kTypeId);
        const bool isFace = object != nullptr && object->IsKindOf(IwFace::kTypeId);
        if (i == index) {
            // A face takes two parameters, an edge or curve one, a vertex none. For a face
            // followed by an edge, index 1 arrives here with k = 2 and needs 1, so the solution
            // must hold at least 3 parameters. The second test keeps the read inside the fixed
            // array, whatever count the solution states.
            const std::uint32_t needed = isFace ? 2 : isEdge || isCurve ? 1 : 0;
            if (k + needed > solution.parameterCount || k + needed > IwSolution::kMaxParameters) return Point3();
            IwVector3d point{0, 0, 0};
            // Starts as a failure, so an edge without a curve or a face without a surface ends in
            // (0, 0, 0) with no evaluation.
            std::uint32_t status = 1001;
            if (isVertex) {
                point = static_cast<const IwVertex*>(object)->GetPoint();
                status = 1000;
            } else if (isEdge) {
                const IwCurve* const curve = static_cast<const IwEdge*>(object)->GetCurve();
                if (curve != nullptr) status = curve->EvaluatePoint(solution.parameters[k], point);
            } else if (isCurve) {
                status = static_cast<const IwCurve*>(object)->EvaluatePoint(solution.parameters[k], point);
            } else if (isFace) {
                const IwSurface* const surface = static_cast<const IwFace*>(object)->GetSurface();
                if (surface != nullptr)
                    status = surface->EvaluatePoint({solution.parameters[k], solution.parameters[k + 1]}, point);
            }
            return status == 1000 ? ToPoint(point) : Point3();
        }
        k += isFace ? 2 : isEdge || isCurve ? 1 : 0;
    }
    return Point3();
}

Point3 GetSolutionParameterPoint(const IwSolution& solution, std::uint32_t index) {
    // Index 1 needs 6 parameters. Testing the index first also keeps 3 * (index + 1) from wrapping
    // round for a huge index.
    if (index > 1 || solution.parameterCount < 3 * (index + 1)) return Point3();
    const double* const p = solution.parameters + 3 * index;
    return Point3(p[0], p[1], p[2]);
}

std::int32_t CreateTransformedIwBrep(IwBrep* source, const RkCartesianTransformation3d& transformation, double,
                                     IwBrep** out) {
    if (source == nullptr || out == nullptr) return -1;
    // The work is done on a copy, so the source keeps its place. The holder deletes the copy on
    // each early return, and *out is written once nothing can fail any more.
    KitOwned<IwBrep> copy(IwBrep::Create(IwRkGetKitContext(), *source));
    if (copy == nullptr) return -1;
    IwAxis2Placement placement;
    KitAxis2PlacementFromRkg(placement, *transformation.AxisPlacement());
    const double* const factors = transformation.Scale();
    const IwVector3d scale{factors[0], factors[1], factors[2]};
    // A transformation the toolkit refuses leaves a half-placed copy: it is
    // deleted, never handed out.
    if (copy->Transform(placement, transformation.IsScaled() ? &scale : nullptr) != 1000) return -1;
    if (transformation.IsMirrored()) return -1;
    *out = copy.release();
    return 0;
}

std::int32_t FindPointsOnIwBrep(const Point3& point, IwBrep* brep, double tolerance, RkgArray<Point3>& points) {
    if (brep == nullptr) return -1;
    IwSolutionArray solutions;
    if (IwTopologySolver::SolvePoint(ToKit(point), *brep, IwTopologySolver::kNearest, IwTopologySolver::kEvery,
                                     tolerance, kBound, nullptr, solutions) != 1000)
        return -1;
    for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) points.Append(GetSolutionPoint(solutions[i], 0));
    return 0;
}

std::int32_t ProjectPointOnIwBrep(const Point3& point, const Point3& direction, IwBrep* brep, double tolerance,
                                  Point3& out) {
    if (brep == nullptr) return -1;
    // The list given to the solver holds the direction first and the point second. The direction
    // is brought to unit length in place, so start[0] must be unitized before the solve.
    IwTA<IwVector3d> start{ToKit(direction), ToKit(point)};
    const IwVector3d& d = start[0];
    // A squared length below 1e-24 has no direction (the toolkit's refusal,
    // 1007); Unitize leaves lengths within 1e-12 of 1 as they are.
    const std::uint32_t status =
        d.x * d.x + d.y * d.y + d.z * d.z >= kSmallestSquaredLength ? start[0].Unitize() : 1007;
    if (status != 1000) {
        palvex::ReportKitStatus(status, "__FILE__", 1106, nullptr);
        return -1;
    }
    IwSolutionArray solutions;
    if (IwTopologySolver::SolvePoint(ToKit(point), *brep, IwTopologySolver::kAlongDirection,
                                     IwTopologySolver::kEvery, tolerance, kBound, &start, solutions) != 1000)
        return -1;
    // Only the first solution is used, and its object 0 gives the point. Without a solution the
    // result is still 0, so a caller who must tell a miss from a hit has to preset out.
    if (solutions.GetSize() != 0) out = GetSolutionPoint(solutions[0], 0);
    return 0;
}

std::int32_t IntersectIwCurveWithIwBrep(IwCurve* curve, double start, double end, IwBrep* brep, double tolerance,
                                        RkgArray<Point3>& points) {
    if (curve == nullptr || brep == nullptr) return -1;
    IwExtent1d interval;
    // The default interval is the empty one and stays so when end is below start or either is not
    // a number, since the comparison is then false.
    if (end >= start) interval = IwExtent1d{start, end};
    IwSolutionArray solutions;
    if (IwTopologySolver::SolveCurve(*curve, interval, *brep, IwTopologySolver::kNearest, IwTopologySolver::kEvery,
                                     tolerance, kBound, nullptr, solutions) != 1000)
        return -1;
    AppendPairs(solutions, points);
    return 0;
}

std::int32_t IntersectIwBreps(IwBrep* first, IwBrep* second, double tolerance, RkgArray<Point3>& points) {
    if (first == nullptr || second == nullptr) return -1;
    IwSolutionArray solutions;
    if (IwTopologySolver::SolveBreps(*first, *second, IwTopologySolver::kNearest, IwTopologySolver::kEvery,
                                     tolerance, kBound, nullptr, solutions) != 1000)
        return -1;
    AppendPairs(solutions, points);
    return 0;
}

std::int32_t IntersectLineWithIwBrep(const Point3& start, const Point3& direction, IwBrep* brep, const Box3& box,
                                     double tolerance, RkgArray<Point3>& points) {
    if (brep == nullptr) return -1;
    // The library line would take the X axis for a direction of no length.
    if (!(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z >= kSmallestSquaredLength))
        return -1;
    // From here the line is cut to the box, made into a toolkit segment and searched into a
    // separate array, so a failure up to that point leaves the caller's points as they were.
    const RkgLine line(start, direction);
    double low = 0.0, high = 0.0;
    if (RkgLine::ProjectPoint(box, line, low, high) != 0) return -1;
    // The segment's ends from the line itself: its parameter is the distance
    // along the unit direction, whatever the given direction's length.
    Point3 from, to;
    if (line.LocatePoint(low, from) != 0 || line.LocatePoint(high, to) != 0) return -1;
    IwLine* made = nullptr;
    const IwVector3d a = ToKit(from);
    // The direction is the whole vector between the two ends, so parameters 0 to 1 cover exactly
    // the clipped part of the line.
    if (IwLine::CreateLine(IwRkGetKitContext(), 3, a, ToKit(to) - a, IwExtent1d{0.0, 1.0}, made) != 1000) return -1;
    const KitOwned<IwLine> segment(made);
    const IwExtent1d natural = segment->GetNaturalInterval();
    RkgArray<Point3> work;
    if (IntersectIwCurveWithIwBrep(segment.get(), natural.min, natural.max, brep, tolerance, work) != 0 ||
        work.size < 2)
        return -1;
    const double near = tolerance * tolerance;
    // Room for the hits on top of what the caller holds: never fewer slots.
    points.Reserve(points.size + work.size / 2);
    // work holds pairs: the segment's point at i, the B-rep's at i + 1. A pair counts as a hit
    // when the two lie closer than the tolerance, compared as squares to save the roots.
    for (std::uint32_t i = 0; i + 1 < work.size; i += 2) {
        const Point3 hit = work[static_cast<std::int32_t>(i)];
        if (!(SquaredDistance(hit, work[static_cast<std::int32_t>(i + 1)]) < near)) continue;
        bool placed = false;
        // The first point of the array that settles the matter ends the search. With start at 0, a
        // tolerance of 0.01 and a point at 5 in the array, a hit at 2 goes before it (4 < 9), a
        // hit at 4 goes behind it (16 is not below 1), and a hit at 5.001 is dropped as already
        // there.
        for (std::uint32_t k = 0; k < points.size && !placed; ++k) {
            const Point3 q = points[static_cast<std::int32_t>(k)];
            const double toQ = SquaredDistance(hit, q);
            if (toQ < near) {
                placed = true;
            } else if (SquaredDistance(start, hit) < toQ) {
                points.InsertAt(k, hit);
                placed = true;
            }
        }
        if (!placed) points.Append(hit);
    }
    return 0;
}

std::int32_t ConvertCurveToIwCurve(const RkgCurve* curve, IwCurve** out) {
    if (curve == nullptr || out == nullptr) return -1;
    RkgCountedPtr<RkgCurve> copy;
    // The conversion works on a clone, so the toolkit curve does not depend on the caller's curve
    // staying alive or unchanged.
    if (curve->Clone(copy) != 0 || copy.IsNull()) return -1;
    IwCurve* converted = nullptr;
    const std::int32_t status = ConvertCurveToIw(copy, true, &converted);
    copy.Release();
    if (status != 0 || converted == nullptr) {
        // A curve that came with a failing status is deleted here, because the caller is told -1
        // and gets no pointer to it.
        if (converted != nullptr) DeleteIwObject(converted);
        return -1;
    }
    *out = converted;
    return 0;
}

std::int32_t DeleteIwObject(IwObject* object) {
    // The cast selects the other overload; without it this function would call itself without end.
    return DeleteIwObject(static_cast<IwRootObject*>(object));
}

std::int32_t DeleteIwObject(IwRootObject* object) {
    delete object;
    return 0;
}
