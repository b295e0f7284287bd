// The pieces of plane section curves that lie on a face: each curve is split
// where it passes a face vertex on the plane and where a face edge crosses
// the plane, the pieces are classified against the face, and copies of
// those inside it or on its boundary are handed back.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwCurveClass.h"
#include "iw/topology/IwTopology.h"
#include "iw/topology/IwSurfaceOwnerScope.h"

namespace {

constexpr std::uint32_t kInPlanePieces = 16;
// Points are evaluated to a tenth of the tolerance they are measured against, so a tolerance of
// 0.01 asks for 0.001.
constexpr double kEvaluationDivisor = 10.0;
constexpr double kCrossingCap = 100.0;
constexpr double kSecondCheck = 2.0;
constexpr std::uint32_t kChords = 3;
constexpr std::uint32_t kSegmentCapacity = 20;

// A place where a face edge meets the plane: the point on the edge's curve, the edge itself, which
// is not owned here, and the parameter t on that edge's curve, not on any section curve.
struct Crossing {
    IwVector3d point;
    IwEdge* edge;
    double t;
};

struct CurveDestroyer {
    void operator()(IwCurve* curve) const noexcept { curve->Destroy(1); }
};
using OwnedCurve = std::unique_ptr<IwCurve, CurveDestroyer>;

}  // namespace

// Collects split candidates from the face once, then splits, classifies and copies curve by curve.
// The result is emptied first and filled only at the very end, so any failing status leaves it
// empty; the caller then owns the curves in it. An empty curve list returns 1000 even for a null
// face, while a null curve in the list ends the call with 1006. Edge tolerances raised on the way
// stay raised, also when the call fails later.
std::uint32_t IwFace::TrimPlaneSectionCurves(IwFace* face, IwContext* context, const IwPlane& plane,
                                             const double* tolerance, const IwTA<IwCurve*>& curves,
                                             IwTA<IwCurve*>& result) {
    result.RemoveAll();
    if (curves.GetSize() == 0) return 1000;
    if (face == nullptr) return 1006;
    // The tolerance passed in can only widen the face's own: 0.001 on a face of 0.01 still works
    // with 0.01.
    const double tol0 = tolerance != nullptr ? std::max(face->GetTolerance(), *tolerance) : face->GetTolerance();
    IwAxis2Placement placement;
    std::uint32_t status = plane.GetPlacement(placement);
    if (status != 1000) return status;
    const IwVector3d origin = placement.GetOrigin();
    const IwVector3d normal = placement.GetZAxis();

    IwTA<IwVertex*> vertices;
    face->GetVertices(vertices);
    std::vector<IwVertex*> onPlane;
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) {
        IwVertex* const v = vertices[i];
        // Height above the plane, measured along the placement's Z axis. The test is strict, so a
        // vertex exactly at its tolerance does not count as on the plane.
        if (std::fabs((v->GetPoint() - origin).Dot(normal)) < std::max(v->GetTolerance(), tol0)) onPlane.push_back(v);
    }

    IwSurface* const surface = face->GetSurface();
    if (surface == nullptr) return 1006;
    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    std::vector<Crossing> crossings;
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        IwEdge* const edge = edges[i];
        const IwCurve* const curve = edge->GetCurve();
        if (curve == nullptr) return 1006;
        const double tolE = std::max(edge->GetTolerance(), tol0);
        IwSolutionArray solutions;
        // An adapter curve evaluates library geometry: the plane intersects
        // it as a surface does.
        if (curve->IsKindOf(IwTypeIds::RkCurve))
            status = plane.GlobalCurveIntersect(plane.GetUVDomain(), *curve, edge->GetInterval(), tolE, solutions);
        else
            status = curve->IntersectPlane(edge->GetInterval(), kInPlanePieces, origin, normal, tolE, solutions);
        if (status != 1000) return status;
        for (std::uint32_t k = 0; k < solutions.GetSize(); ++k) {
            const IwSolution& s = solutions[k];
            std::vector<double> at{s.parameters[0]};
            // An edge stretch lying in the plane comes back as a range; both of its ends become
            // crossings, so that a section curve is split where the overlap begins and where it
            // stops.
            if (s.kind == IW_SK_RANGE) at.push_back(s.endParameters[0]);
            for (double t : at) {
                IwVector3d x{};
                status = curve->EvaluatePointExtended(t, tolE / kEvaluationDivisor, 1, x);
                if (status != 1000) return status;
                crossings.push_back({x, edge, t});
            }
        }
    }

    // Pieces belong to this list until the whole operation succeeds.
    std::vector<OwnedCurve> pieces;
    for (std::uint32_t c = 0; c < curves.GetSize(); ++c) {
        const IwCurve* const w = curves[c];
        if (w == nullptr) return 1006;
        const IwExtent1d range = w->GetNaturalInterval();
        IwCurveClass classification(w, range, nullptr, tol0, kSegmentCapacity);
        double maxDistance = tol0;
        bool dropped = false;

        for (IwVertex* v : onPlane) {
            const double tolV = std::max(v->GetTolerance(), tol0);
            IwSolutionArray solutions;
            status = w->GlobalPointSolve(range, 3, v->GetPoint(), tolV, nullptr, 1, solutions);
            if (status != 1000) return status;
            // The foot of the vertex on the plane. A section curve can miss the vertex itself only
            // because the vertex floats: with tolV 0.01, a vertex 0.008 above the plane and a
            // curve 0.009 beside the foot, the distance is about 0.012, yet the curve is within
            // 0.009 of the foot and the split is kept.
            const IwVector3d projected = v->GetPoint() - normal * (v->GetPoint() - origin).Dot(normal);
            for (std::uint32_t k = 0; k < solutions.GetSize(); ++k) {
                const IwSolution& s = solutions[k];
                if (s.distance > tolV) {
                    IwVector3d p{};
                    status = w->EvaluatePointExtended(s.parameters[0], tolV / kEvaluationDivisor, 1, p);
                    if (status != 1000) return status;
                    // Too far from the foot as well: this solution and the remaining ones of this
                    // vertex are given up, without failing the curve.
                    if ((p - projected).Length() > tolV) break;
                }
                bool added = false;
                // The vertex entry has no edge parameter, hence the 0.0; a crossing passes x.t
                // there. A split point that is not added ends the whole call with 1001.
                status = classification.AddSplitPoint({IW_CC_VERTEX, v, s.distance, 0.0}, s.parameters[0], added);
                if (status != 1000) return status;
                if (!added) return 1001;
            }
        }

        for (const Crossing& x : crossings) {
            double tolE = std::max(x.edge->GetTolerance(), tol0);
            const double cap = kCrossingCap * tolE;
            IwSolutionArray solutions;
            status = w->GlobalPointSolve(range, 3, x.point, tolE, &cap, 1, solutions);
            if (status != 1000) return status;
            for (std::uint32_t k = 0; k < solutions.GetSize(); ++k) {
                const IwSolution& s = solutions[k];
                if (s.distance > tolE) {
                    // Both surface solves in this block run with the owner link removed; it is
                    // restored when the block is left, early returns and breaks included.
                    IwSurfaceOwnerScope unowned(*surface);
                    IwSolutionArray onSurface;
                    status = surface->GlobalPointSolveExtended(surface->GetUVDomain(), 3, x.point, tolE, nullptr, 1,
                                                               true, onSurface);
                    if (status != 1000) return status;
                    if (onSurface.GetSize() == 0) {
                        dropped = true;
                    } else {
                        // The crossing lies off the surface by more than the
                        // edge says: the edge's tolerance covers it from now.
                        tolE = std::max(tolE, onSurface[0].distance);
                        // The raise goes through IwEdge::SetTolerance, which hands the tolerance
                        // on to the edge's vertices too. The larger tolE also applies to the
                        // remaining solutions of this crossing.
                        if (x.edge->GetTolerance() < tolE) x.edge->SetTolerance(tolE);
                    }
                    // A large gap needs the curve's own point to lie on the surface too. With tolE
                    // raised from 0.01 to 0.02, a distance of 0.05 exceeds 0.04 and is checked,
                    // while 0.03 is accepted as it is.
                    if (!dropped && s.distance > kSecondCheck * tolE) {
                        IwVector3d p{};
                        status = w->EvaluatePointExtended(s.parameters[0], tol0 / kEvaluationDivisor, 1, p);
                        if (status != 1000) return status;
                        IwSolutionArray near;
                        status = surface->GlobalPointSolve(surface->GetUVDomain(), 3, p, tolE, nullptr, 1, near);
                        if (status != 1000) return status;
                        if (near.GetSize() == 0) dropped = true;
                    }
                }
                if (dropped) break;
                bool added = false;
                status = classification.AddSplitPoint({IW_CC_EDGE, x.edge, s.distance, x.t}, s.parameters[0], added);
                if (status != 1000) return status;
                if (!added) return 1001;
                maxDistance = std::max(maxDistance, s.distance);
            }
            if (dropped) break;
        }
        // A curve off the face's surface is no failure: it contributes
        // nothing.
        if (dropped) continue;

        // The classification has to tolerate the widest crossing gap accepted above, so its
        // tolerance is raised before any segment is classified. Vertex distances do not enter
        // maxDistance.
        classification.SetTolerance(std::max(classification.GetTolerance(), maxDistance));
        const std::uint32_t count = classification.GetSegmentCount();
        std::vector<double> lengths(count, 0.0);
        for (std::uint32_t i = 0; i < count; ++i) {
            // All lengths are measured before the classifying loop, because the force test below
            // looks at the following segment as well as the preceding one.
            status = w->ChordLength(classification.GetSegment(i).interval, kChords, lengths[i]);
            if (status != 1000) return status;
        }
        const bool degenerate = w->IsDegenerate(tol0);
        for (std::uint32_t i = 0; i < count; ++i) {
            IwCurveClassSegment& segment = classification.GetSegment(i);
            // A curve degenerate within tol0 has no distinct middle or end, so the start's class
            // stands for all three. If the start is a vertex, the middle is no longer unknown:
            // nothing is classified and no piece results.
            if (degenerate) {
                segment.middle = segment.start;
                segment.end = segment.start;
            }
            if (segment.middle.kind == IW_CC_UNKNOWN) {
                // A piece next to one shorter than tol0, or one running from
                // a vertex into the unknown, is classified even when short.
                const bool force = (i > 0 && lengths[i - 1] < tol0) || (i + 1 < count && lengths[i + 1] < tol0) ||
                                   (segment.start.kind == IW_CC_VERTEX && segment.end.kind == IW_CC_UNKNOWN) ||
                                   (segment.start.kind == IW_CC_UNKNOWN && segment.end.kind == IW_CC_VERTEX);
                // With tol0 0.001 and lengths 5, 0.0005 and 3, the first and third segments are
                // forced by their short neighbour. Status 1020 does not stop the call; the segment
                // is then judged by whatever middle class it has.
                status = classification.ClassifySegment(i, 1, force, face, nullptr);
                if (status != 1000 && status != 1020) return status;
            }
            const IwCurveClassSegment& classified = classification.GetSegment(i);
            // The middle decides alone: a segment whose ends touch the boundary but whose middle
            // is neither on the face nor on an edge is left out.
            if (classified.middle.kind == IW_CC_FACE || classified.middle.kind == IW_CC_EDGE) {
                IwCurve* copy = nullptr;
                status = w->Copy(context, copy);
                if (status != 1000) {
                    // A failed copy may still have handed back an object; nothing owns it yet, so
                    // it is destroyed here.
                    if (copy != nullptr) copy->Destroy(1);
                    return status;
                }
                if (copy == nullptr) return 1006;
                OwnedCurve piece(copy);
                status = piece->TrimWithInterval(classified.interval);
                if (status != 1000) return status;
                pieces.push_back(std::move(piece));
            }
        }
    }
    // Nothing can return a failure from here on, so ownership passes from the list to the caller.
    for (OwnedCurve& piece : pieces) result.Add(piece.release());
    return 1000;
}
