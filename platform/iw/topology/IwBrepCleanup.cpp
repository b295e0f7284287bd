// Vertex tolerances and UV gaps made consistent after the trim curves of a
// B-rep were created, so that an export to OpenCASCADE passes its check.

#include "iw/topology/IwBrepCleanup.h"

#include <algorithm>
#include <unordered_map>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"

namespace {

// Above this ratio of the partials the surface counts as stretched.
constexpr double kAnisotropy = 10.0;

// Calls f(face, uses of one loop) for every loop of every face, on the
// face-use of orientation 1.
template <typename F>
std::uint32_t ForEachLoop(const IwBrep& brep, F&& f) {
    for (std::uint32_t i = 0; i < brep.GetFaces().GetSize(); ++i) {
        IwFace* const face = brep.GetFaces()[i];
        for (std::uint32_t l = 0; l < face->GetLoops().GetSize(); ++l) {
            // Loop-use 0 stands for the whole loop: the mates of its edge-uses lie in the ring of
            // loop-use 1, so walking both would visit every pair twice.
            const IwLoopuse* const use = face->GetLoops()[l]->GetLoopuse(0);
            if (use == nullptr) continue;
            IwTA<IwEdgeuse*> uses;
            use->GetEdgeuses(uses);
            if (const std::uint32_t status = f(*face, uses); status != 1000) return status;
        }
    }
    return 1000;
}

}  // namespace

// Works in two passes: first the farthest curve end is gathered for each vertex, then the
// tolerances are set. A failed evaluation returns before the second pass, so no tolerance has
// changed by then, though largest may already hold a partial value.
std::uint32_t UpdateIwVertexTolerancesFromEdgeEnds(IwBrep* brep, std::uint32_t allowLower,
                                                   std::uint32_t trimCurves, double& largest, double& mean,
                                                   std::uint32_t& changed) {
    largest = 0.0;
    mean = 0.0;
    changed = 0;
    if (brep == nullptr) return 1006;
    std::unordered_map<IwVertex*, double> reach;
    double sum = 0.0;
    std::uint32_t count = 0;
    const auto meet = [&](IwVertex* vertex, const IwVector3d& point) {
        const double distance = (point - vertex->GetPoint()).Length();
        // A vertex met for the first time starts at 0. The mean is taken over the ends met, not
        // over the vertices: ends at 0.002 and 0.006 from one vertex give it a reach of 0.006 and
        // a mean of 0.004.
        double& far = reach[vertex];
        far = std::max(far, distance);
        largest = std::max(largest, distance);
        sum += distance;
        ++count;
    };
    for (std::uint32_t i = 0; i < brep->GetEdges().GetSize(); ++i) {
        IwEdge* const edge = brep->GetEdges()[i];
        // Such an edge has no ends to measure. A vertex that no measured end meets never enters
        // the map and keeps its tolerance, even when lowering is allowed.
        if (edge->GetCurve() == nullptr || edge->GetInterval().IsEmpty()) continue;
        for (const bool atEnd : {false, true}) {
            IwVertex* const vertex = atEnd ? edge->GetEndVertex() : edge->GetStartVertex();
            if (vertex == nullptr) continue;
            IwVector3d point{};
            const double t = atEnd ? edge->GetInterval().max : edge->GetInterval().min;
            if (const std::uint32_t status = edge->GetCurve()->EvaluatePoint(t, point); status != 1000) return status;
            meet(vertex, point);
        }
    }
    if (trimCurves != 0) {
        // The end of a trim curve is mapped through the surface to a 3D point, which may differ
        // from the end of the edge's 3D curve. Measuring both makes the vertex reach cover the
        // two.
        const std::uint32_t status = ForEachLoop(*brep, [&](const IwFace& face, const IwTA<IwEdgeuse*>& uses) {
            const IwSurface* const surface = face.GetSurface();
            // The U suffix matters: all returns of the lambda must deduce the same type as status.
            if (surface == nullptr) return 1000U;
            for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
                IwEdgeuse* const use = uses[k];
                if (use->GetTrimCurveOfPair() == nullptr) continue;
                for (const bool atEnd : {false, true}) {
                    IwVertex* const vertex = atEnd ? use->GetEndVertex() : use->GetStartVertex();
                    if (vertex == nullptr) continue;
                    IwVector3d uv{}, point{};
                    std::uint32_t status = use->EvaluateEndPoint(true, atEnd, uv);
                    if (status == 1000) status = surface->EvaluatePoint({uv.x, uv.y}, point);
                    if (status != 1000) return status;
                    meet(vertex, point);
                }
            }
            return 1000U;
        });
        if (status != 1000) return status;
    }
    for (const auto& [vertex, distance] : reach) {
        const double before = vertex->GetTolerance();
        // Lowered, a tolerance still stays at the B-rep's at least.
        vertex->SetTolerance(std::max(distance, brep->GetTolerance()), allowLower == 0);
        // The tolerance is read back, so a vertex that kept its old value is not counted as
        // changed.
        if (vertex->GetTolerance() != before) ++changed;
    }
    mean = count != 0 ? sum / static_cast<double>(count) : 0.0;
    return 1000;
}

// Compares the UV start of each edge-use with the UV end of the one before it in the loop and has
// the use close any gap. A failed evaluation stops the walk at once, while a gap that cannot be
// closed is only remembered.
std::uint32_t CloseIwBrepUVGaps(IwBrep* brep) {
    if (brep == nullptr) return 1006;
    std::uint32_t failed = 1000;
    const std::uint32_t walked = ForEachLoop(*brep, [&failed](const IwFace& face, const IwTA<IwEdgeuse*>& uses) {
        const IwSurface* const surface = face.GetSurface();
        if (surface == nullptr) return 1000U;
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            IwEdgeuse* const use = uses[k];
            IwEdgeuse* const previous = use->GetPrevious();
            IwVertex* const vertex = use->GetStartVertex();
            // A corner is compared only when both neighbours have a trim curve, and the vertex is
            // needed as the 3D point handed to CloseUVGap.
            if (previous == nullptr || vertex == nullptr || use->GetTrimCurveOfPair() == nullptr ||
                previous->GetTrimCurveOfPair() == nullptr)
                continue;
            IwVector3d p{}, q{};
            std::uint32_t status = use->EvaluateEndPoint(true, false, p);
            if (status == 1000) status = previous->EvaluateEndPoint(true, true, q);
            if (status != 1000) return status;
            // For p = (1.0, 0.5) and q = (0.97, 0.54) the gap is 0.05. It is measured in parameter
            // units, not in model length.
            const double gap = IwVector2d{p.x - q.x, p.y - q.y}.Length();
            if (gap == 0.0) continue;
            IwTA<IwVector3d> d;
            status = surface->Evaluate({p.x, p.y}, 1, 1, false, false, d);
            if (status != 1000) return status;
            // Layout (nu + 1) · (nv + 1): entry 1 is Dv, entry 2 Du.
            const double du = d[2].Length(), dv = d[1].Length();
            // With du = 50 and dv = 2 the surface counts as stretched, since 50 > 20; with du = 15
            // it does not. Multiplying instead of dividing also handles a partial that vanishes: 0
            // against 3 is stretched, and 0 against 0 is not.
            const bool anisotropic = du > kAnisotropy * dv || dv > kAnisotropy * du;
            // A gap that cannot be closed here leaves the others to close.
            status = use->CloseUVGap(previous, vertex->GetPoint(), gap, face.GetUVDomain(), anisotropic);
            if (status != 1000 && failed == 1000) failed = status;
        }
        return 1000U;
    });
    // A failure that stopped the walk takes precedence; otherwise the first gap that stayed open
    // gives the status, and 1000 means that none did.
    return walked != 1000 ? walked : failed;
}
