// Plane sections of the surface adapter: the native surface cuts what it
// can per native box; the seeds it leaves are traced by the toolkit's
// marching intersector on the adapter seen in native terms.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkAnalyticSurface.h"
#include "iw/rk/IwRkCstPtr.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkSurface.h"
#include "iw/solvers/IwAdvSurfaceIntersector.h"

namespace {

// The length of the scale vector (1, 1, 1). Dividing the length of a uniform scale vector by it
// gives the scale factor: (2, 2, 2) has length 2 * kSqrt3, hence 2.
constexpr double kSqrt3 = 1.7320508075688772;

// The curves made so far, destroyed unless handed out.
struct CurveLists {
    // Entries at one index belong together: onA and onB hold the parameter curves of the curve at
    // the same index, and stay empty when nobody asked for them.
    IwTA<IwCurve*> curves, onA, onB;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;

    // Null entries are skipped, so code that hands a curve out sets its slot to null and thereby
    // gives up ownership.
    ~CurveLists() {
        for (IwTA<IwCurve*>* list : {&curves, &onA, &onB})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    }
    // Every list one entry per curve.
    void Align(double tolerance) {
        while (types.GetSize() < curves.GetSize()) types.Add(IW_TCT_UNKNOWN);
        while (tolerances.GetSize() < curves.GetSize()) tolerances.Add(tolerance);
    }
    // Reads types and tolerances at each curve's index, so the lists must have one entry per curve
    // before the call. The parameter curves are not moved and stay with this object.
    void MoveInto(CurveLists& to) {
        for (std::uint32_t i = 0; i < curves.GetSize(); ++i) {
            to.curves.Add(curves[i]);
            to.types.Add(types[i]);
            to.tolerances.Add(tolerances[i]);
        }
        // Emptied without destroying anything, since the curves now belong to the other object and
        // would otherwise be destroyed twice.
        curves.RemoveAll();
        types.RemoveAll();
        tolerances.RemoveAll();
    }
    // Removes slots only and destroys no curve, so the caller must have dealt with the last curves
    // first. At least one curve has to be present, because the size is unsigned and 0 - 1 would
    // wrap round.
    void DropLast() {
        curves.RemoveAt(curves.GetSize() - 1);
        if (onA.GetSize() > 0) onA.RemoveAt(onA.GetSize() - 1);
        if (onB.GetSize() > 0) onB.RemoveAt(onB.GetSize() - 1);
        types.RemoveAt(types.GetSize() - 1);
        tolerances.RemoveAt(tolerances.GetSize() - 1);
    }
};

// Compares with an absolute distance of 1e-12 in parameter units. Only nearness to one of the four
// bounding values is tested, which suffices for points that ClampInto has already brought into the
// domain.
bool OnEdge(const IwExtent2d& d, const IwVector2d& p) {
    return std::fabs(p.x - d.u.min) < 1e-12 || std::fabs(p.y - d.v.min) < 1e-12 || std::fabs(p.x - d.u.max) < 1e-12 ||
           std::fabs(p.y - d.v.max) < 1e-12;
}

// Pulls a solution that lies slightly outside the domain back onto its edge, where OnEdge then
// recognises it. The domain must be ordered, as std::clamp requires.
IwVector2d ClampInto(const IwExtent2d& d, const double* parameters) {
    return {std::clamp(parameters[0], d.u.min, d.u.max), std::clamp(parameters[1], d.v.min, d.v.max)};
}

// Strict comparisons, so boxes that merely touch are not disjoint.
bool Disjoint(const IwExtent3d& a, const IwExtent3d& b) {
    return a.x.min > b.x.max || b.x.min > a.x.max || a.y.min > b.y.max || b.y.min > a.y.max || a.z.min > b.z.max ||
           b.z.min > a.z.max;
}

void Grow(IwExtent3d& box, double by) {
    for (IwExtent1d* e : {&box.x, &box.y, &box.z}) {
        e->min -= by;
        e->max += by;
    }
}

// Joins the last two curves end to end when two consecutive boundary
// seeds traced pieces of one meeting.
void JoinLastTwo(CurveLists& lists, double gap) {
    // The caller guarantees two curves; with fewer, n - 2 would wrap round.
    const std::uint32_t n = lists.curves.GetSize();
    IwCurve* const c1 = lists.curves[n - 2];
    IwCurve* const c2 = lists.curves[n - 1];
    if (c1 == nullptr || c2 == nullptr || !c1->IsKindOf(IwBSplineCurve::kTypeId) ||
        !c2->IsKindOf(IwBSplineCurve::kTypeId))
        return;
    // The two ends of a closed curve coincide, so it has no free end to which another piece could
    // be attached.
    if (c1->IsClosedOnInterval(c1->GetNaturalInterval(), gap) || c2->IsClosedOnInterval(c2->GetNaturalInterval(), gap))
        return;
    IwVector3d s1{}, e1{}, s2{}, e2{};
    if (c1->GetEndPoints(s1, e1) != 1000 || c2->GetEndPoints(s2, e2) != 1000) return;
    // The four ways two open curves can meet, where end 0 is the start and 1 the end. For example,
    // {e1, s2, 1, 0} attaches the start of the second curve to the end of the first.
    const struct {
        const IwVector3d &p, &q;
        std::uint32_t end1, end2;
    } pairs[] = {{s1, s2, 0, 0}, {s1, e2, 0, 1}, {e1, s2, 1, 0}, {e1, e2, 1, 1}};
    for (const auto& pair : pairs) {
        if (!((pair.p - pair.q).Length() < gap)) continue;
        if (IwCurve::JoinBSplineCurves(static_cast<IwBSplineCurve&>(*c1), pair.end1,
                                       static_cast<const IwBSplineCurve&>(*c2), pair.end2, gap) != 1000)
            continue;
        // The join has put the result into c1, so c2 is no longer needed. Its slot is set to null
        // and dropped below, and c1 remains as the last curve.
        c2->Destroy(1);
        // The parameter curves no longer describe the joined curve.
        for (IwTA<IwCurve*>* list : {&lists.onA, &lists.onB})
            for (std::uint32_t i : {n - 2, n - 1})
                if (i < list->GetSize() && (*list)[i] != nullptr) {
                    (*list)[i]->Destroy(1);
                    (*list)[i] = nullptr;
                }
        lists.curves[n - 1] = nullptr;
        lists.DropLast();
        return;
    }
}

}  // namespace

// Finds the seeds on both surfaces, turns each matching pair of parameter points into a start
// point, and traces the starts one after another. Results are gathered locally and appended to the
// caller's arrays only at the end, so an error return adds nothing to them.
std::uint32_t IwRkSurface::MarchIntersectionFromSeeds(IwContext* context, const IwSurface& a, const IwSurface& b,
                                                      const IwTA<IwVector3d>& seeds, const IwTA<bool>& seedFlags,
                                                      const double* tolerance, const double* angleTolerance,
                                                      IwTA<IwCurve*>* curves, IwTA<IwCurve*>* onA,
                                                      IwTA<IwCurve*>* onB, IwTA<IwTsectCurveType>* curveTypes,
                                                      IwTA<double>* curveTolerances) {
    // Without a tolerance, 1e-12 decides how near a seed must be to each surface, while the
    // intersector is still given the null pointer.
    const double t = tolerance != nullptr ? *tolerance : 1e-12;
    const IwExtent2d da = a.GetUVDomain(), db = b.GetUVDomain();
    IwAdvSurfaceIntersector intersector(a, da, b, db);
    if (const std::uint32_t s = intersector.SetTolerances(tolerance, angleTolerance); s != 1000) return s;
    intersector.SetContext(context);

    std::vector<IwTsectPnt*> starts;
    std::unordered_map<const IwTsectPnt*, bool> marks;
    for (std::uint32_t i = 0; i < seeds.GetSize(); ++i) {
        IwSolutionArray onSurfaceA, onSurfaceB;
        if (const std::uint32_t s = a.GlobalPointSolve(da, 3, seeds[i], t, nullptr, 0, onSurfaceA); s != 1000)
            return s;
        if (const std::uint32_t s = b.GlobalPointSolve(db, 3, seeds[i], t, nullptr, 0, onSurfaceB); s != 1000)
            return s;
        // A seed without a nearest point on one surface is skipped; the
        // other seeds are still traced.
        for (std::uint32_t ia = 0; ia < onSurfaceA.GetSize(); ++ia) {
            if (!(onSurfaceA[ia].distance <= t)) continue;
            // A seed can have several points on a surface, and each pair within tolerance becomes
            // a start of its own: two points on a and one on b give two starts.
            for (std::uint32_t ib = 0; ib < onSurfaceB.GetSize(); ++ib) {
                if (!(onSurfaceB[ib].distance <= t)) continue;
                const IwVector2d pa = ClampInto(da, onSurfaceA[ia].parameters);
                const IwVector2d pb = ClampInto(db, onSurfaceB[ib].parameters);
                IwTsectPnt* const start = intersector.NewStartPoint();
                if (start == nullptr) return 1006;
                if (const std::uint32_t s = intersector.SetStartPoint(*start, pa, pb); s != 1000) return s;
                // A mark means that the branch is taken to begin here, so it is traced one way
                // only. It comes from the caller's flag or from a point on the edge of either
                // domain; a missing flag counts as false.
                const bool mark = (i < seedFlags.GetSize() && seedFlags[i]) || OnEdge(da, pa) || OnEdge(db, pb);
                marks[start] = mark;
                // Marked starts go to the front, so they are queued ahead of the unmarked ones.
                // Starts A (marked), B (unmarked) and C (marked) are queued as C, A, B.
                if (mark)
                    starts.insert(starts.begin(), start);
                else
                    starts.push_back(start);
            }
        }
    }
    for (IwTsectPnt* start : starts) intersector.Queue(start);

    CurveLists lists;
    bool previousMark = false;
    while (intersector.GetQueueSize() > 0) {
        IwTsectPnt* const head = intersector.GetQueueHead();
        if (head == nullptr) return 1006;
        // A point that is not in the map gets false here and is handled like an interior start.
        const bool mark = marks[head];
        intersector.RemoveQueueHead();
        if (const std::uint32_t s = intersector.SetMarchingDirection(1); s != 1000) return s;
        // An interior start on a branch already traced would only produce the same curve again.
        // Marked starts are not tested, and a skipped start leaves previousMark unchanged.
        if (!mark && intersector.IsOnTracedBranch(*head)) continue;
        if (const std::uint32_t s = intersector.Trace(*head); s != 1000) return s;
        // An interior start lies within its branch, so one trace covers only one side of it. The
        // branch is reversed, traced the other way from the same point, and reversed back, which
        // makes one branch running through the start. This is skipped when the first trace found a
        // single point.
        if (!mark && !intersector.GetSinglePoint()) {
            std::uint32_t s = intersector.ReverseBranch();
            if (s == 1000) s = intersector.SetMarchingDirection(-1);
            if (s == 1000) s = intersector.Trace(*head);
            if (s == 1000) s = intersector.SetMarchingDirection(1);
            if (s == 1000) s = intersector.ReverseBranch();
            if (s != 1000) return s;
        }
        // Remembered to tell whether this pass added a curve; without a new one, the last two
        // curves would both come from earlier passes and must not be joined here.
        const std::uint32_t before = lists.curves.GetSize();
        if (const std::uint32_t s = intersector.ExtractCurves(lists.curves, onA != nullptr ? &lists.onA : nullptr,
                                                               onB != nullptr ? &lists.onB : nullptr, &lists.types,
                                                               &lists.tolerances);
            s != 1000)
            return s;
        lists.Align(t);
        // Joining is tried only when this start and the previously traced one were both marked.
        // The gap is a tenth of the tolerance: 1e-4 for a tolerance of 1e-3.
        if (previousMark && mark && lists.curves.GetSize() > before && lists.curves.GetSize() >= 2)
            JoinLastTwo(lists, t / 10.0);
        previousMark = mark;
    }

    // Every pointer handed over is set to null in the local lists. Curves the caller gave no array
    // for stay there and are destroyed on return.
    for (std::uint32_t i = 0; i < lists.curves.GetSize(); ++i) {
        if (curves != nullptr) {
            curves->Add(lists.curves[i]);
            lists.curves[i] = nullptr;
        }
        if (onA != nullptr && i < lists.onA.GetSize()) {
            onA->Add(lists.onA[i]);
            lists.onA[i] = nullptr;
        }
        if (onB != nullptr && i < lists.onB.GetSize()) {
            onB->Add(lists.onB[i]);
            lists.onB[i] = nullptr;
        }
        if (curveTypes != nullptr) curveTypes->Add(lists.types[i]);
        if (curveTolerances != nullptr) curveTolerances->Add(lists.tolerances[i]);
    }
    return 1000;
}

// Cuts this surface with a plane by working in native space: the plane and the tolerance are
// brought there, each native box is cut separately, and the curves are carried back through the
// placement. The outputs are filled only at the very end, so after an error they are empty.
std::uint32_t IwRkSurface::IntersectPlane(IwContext*, const IwExtent2d& domain, const IwSurface& plane,
                                          const IwExtent2d& planeDomain, std::uint32_t, double tolerance,
                                          double angleTolerance, std::uint32_t& fallback, IwTA<IwCurve*>& curves,
                                          IwTA<IwCurve*>& uvCurvesOnPlane, IwTA<IwCurve*>& uvCurvesOnThis,
                                          IwTA<IwTsectCurveType>& curveTypes, IwTA<double>& curveTolerances) const {
    fallback = 0;
    curves.RemoveAll();
    uvCurvesOnPlane.RemoveAll();
    uvCurvesOnThis.RemoveAll();
    curveTypes.RemoveAll();
    curveTolerances.RemoveAll();

    IwExtent3d own, other;
    if (const std::uint32_t s = ComputeBoundingBox(domain, &own, nullptr); s != 1000) return s;
    if (const std::uint32_t s = plane.ComputeBoundingBox(planeDomain, &other, nullptr); s != 1000) return s;
    // A tolerance that is not a positive number stands for none.
    const bool given = std::isfinite(tolerance) && tolerance > 0.0;
    // Without a placement this is kSqrt3, which makes the factors below equal to 1.
    const double scale = m_pPlacement != nullptr ? m_pPlacement->GetScale().Length() : kSqrt3;
    const double t = given ? tolerance : 1e-24;
    // The native surface is measured before the placement scales it, so the tolerance is divided
    // by the scale factor. With scale (2, 2, 2) and t = 0.01, tn is 0.005.
    const double tn = given ? t * kSqrt3 / scale : 1e-24;
    const double* const nativeTolerance = given ? &tn : nullptr;
    const double* const angle = std::isfinite(angleTolerance) && angleTolerance > 0.0 ? &angleTolerance : nullptr;
    // Widening one box by the tolerance keeps a plane that passes just outside the surface from
    // being dismissed. Boxes still apart mean success with no curves.
    Grow(other, t);
    if (Disjoint(own, other)) return 1000;

    IwSurface* copy = nullptr;
    if (const std::uint32_t s = ToNativePlane(plane, copy); s != 1000) return s;
    IwRkOwned<IwSurface> local(copy);
    if (!local) return 1001;
    (void)local->ExtendDomain({{kUnboundedMin, kUnboundedMax}, {kUnboundedMin, kUnboundedMax}}, nullptr);

    IwTA<IwExtent2d> boxes;
    if (const std::uint32_t s = KitBoxToNativeBoxes(domain, boxes, true, nullptr, false); s != 1000) return s;
    // No native box, nothing intersected: not a success.
    if (boxes.GetSize() == 0) return 1001;

    CurveLists running;
    bool anySucceeded = false;
    // There is at least one box at this point, so when none succeeds this holds the status of the
    // last one.
    std::uint32_t lastFailure = 1001;
    for (std::uint32_t i = 0; i < boxes.GetSize(); ++i) {
        // Fresh for each box, so the curves of a box that fails are destroyed without touching
        // those in running.
        CurveLists box;
        IwTA<IwVector3d> seeds;
        IwTA<bool> seedFlags;
        bool nativeFallback = false, second = false;
        const std::uint32_t status =
            IntersectPlaneNative(boxes[i], *local, nativeTolerance, angle, nativeFallback, second, box.curves, seeds,
                                 seedFlags, &box.types, &box.tolerances);
        // The whole result is given up, including the curves of earlier boxes. The status may be
        // any value here, even 1000, so a caller has to look at fallback as well.
        if (nativeFallback || status == 1008) {
            fallback = 1;
            return status;
        }
        if (status != 1000) {
            // Curves of the boxes that succeeded are kept.
            lastFailure = status;
            continue;
        }
        // Must happen before marching, which appends one type and one tolerance per curve. If the
        // native cut left a type out, the appended ones would otherwise land at the wrong index.
        box.Align(tn);
        if (seeds.GetSize() > 0) {
            // Declared before analytic and therefore released after it, since locals are destroyed
            // in reverse order.
            const IwRkHold hold(*this);
            IwRkAnalyticSurface* made = nullptr;
            if (const std::uint32_t s = IwRkAnalyticSurface::CreateAnalyticSurface(
                    GetContext(), IwRkCstPtr<IwRkSurface>(const_cast<IwRkSurface*>(this)), made);
                s != 1000)
                return s;
            IwRkOwned<IwRkAnalyticSurface> analytic(made);
            // Marching takes its domain from the surface it is given. Restricting it to this box
            // makes the box's edges the ones that mark starts.
            if (const std::uint32_t s = analytic->RestrictDomain(boxes[i]); s != 1000) return s;
            // A failure here ends the whole call, unlike a failed native cut, which only loses its
            // own box.
            if (const std::uint32_t s =
                    MarchIntersectionFromSeeds(GetContext(), *analytic, *local, seeds, seedFlags, nativeTolerance,
                                               angle, &box.curves, nullptr, nullptr, &box.types, &box.tolerances);
                s != 1000)
                return s;
        }
        box.MoveInto(running);
        anySucceeded = true;
    }
    if (!anySucceeded) return lastFailure;

    // Runs from the back so that a removal does not shift entries still to be visited. All three
    // lists lose the same index and stay aligned.
    for (std::uint32_t i = running.curves.GetSize(); i-- > 0;)
        if (running.curves[i] == nullptr) {
            running.curves.RemoveAt(i);
            running.types.RemoveAt(i);
            running.tolerances.RemoveAt(i);
        }
    double q = 1.0;
    if (m_pPlacement != nullptr) {
        // Undoes the division made for tn: with scale (2, 2, 2), a native tolerance of 0.005 is
        // handed out as 0.01.
        q = scale / kSqrt3;
        for (std::uint32_t i = 0; i < running.curves.GetSize(); ++i)
            if (const std::uint32_t s =
                    running.curves[i]->Transform(m_pPlacement->GetPlacement(), &m_pPlacement->GetScale());
                s != 1000)
                return s;
    }
    for (std::uint32_t i = 0; i < running.curves.GetSize(); ++i) {
        curves.Add(running.curves[i]);
        running.curves[i] = nullptr;
        // No parameter curves are made here; the null entries keep these lists as long as curves.
        uvCurvesOnPlane.Add(nullptr);
        uvCurvesOnThis.Add(nullptr);
        curveTypes.Add(running.types[i]);
        curveTolerances.Add(running.tolerances[i] * q);
    }
    return 1000;
}
