// Edges too short to keep, measured on the surfaces of their faces, taken
// out of their loops.

#include <unordered_set>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;

// An accuracy in the surface's parameter space, used for the middle point of a UV curve; the
// points on the surface itself get an accuracy derived from the tolerance.
constexpr double kCurveAccuracy = 5e-9;
// An edge at least this many tolerances long stays.
constexpr double kShortFactor = 2.1;

using palvex::detail::ServesOthers;

// The coedge's UV curve on its face's surface: the length of the two chords
// through the curve's middle, or false when an evaluation fails.
bool MeasuredLength(const RkCoEdge& coedge, double tolerance, double& length) {
    // The UV curve is dereferenced untested, so callers must first skip coedges without one, as
    // RemoveDegenerateEdges does.
    const RkgCurve& uv = *coedge.CurveUV();
    Point3 start;
    Point3 end;
    if (uv.GetEndPoints(start, end) != 0) {
        return false;
    }
    const Interval range = uv.GetInterval();
    Point3 middle;
    if (uv.EvaluatePoint((1.0 - 0.5) * range.min + 0.5 * range.max, &kCurveAccuracy, 0, middle) != 0) {
        return false;
    }
    const RkLoop* const loop = coedge.GetLoop();
    const RkgSurface* const surface = loop != nullptr ? loop->GetSurface() : nullptr;
    if (surface == nullptr) {
        return false;
    }
    // A tolerance of 0.01 gives 0.0001 here, small against the 0.021 that later decides between
    // short and long.
    const double accuracy = tolerance / 100.0;
    Point3 at[3];
    const Point3 uvs[3] = {start, end, middle};
    for (int k = 0; k < 3; ++k) {
        if (surface->EvaluateWithTolerance(Point2(uvs[k].x, uvs[k].y), 0, &accuracy, 1, &at[k], 1, 1) != 0) {
            return false;
        }
    }
    // Index 2 is the middle, so the sum runs start, middle, end. On a closed curve start and end
    // coincide and their direct distance is 0, but a middle point 5 away still gives a length of
    // 10.
    length = Point3Distance(at[0], at[2]) + Point3Distance(at[2], at[1]);
    return true;
}

}  // namespace

// Closes the UV gap that a removed edge leaves: each coedge around the vertex has one end of its
// curve moved to the point recorded for its loop. Entry k of points belongs to entry k of loops,
// and flags run parallel to coedges. A coedge that cannot be adjusted is passed over, so the
// result is 0 in every case.
std::int32_t RkBrepHealer::SnapUVCurveEnds(const RkgArray<Point3>& points, const RkgArray<RkLoop*>& loops,
                                           const RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                                           const RkgArray<std::uint8_t>& flags, const RkEdge* removed) {
    for (std::uint32_t i = 0; i < coedges.size && i < flags.size; ++i) {
        RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        if (coedge.Edge().GetPointer() == removed || !coedge.CurveUV()) {
            continue;
        }
        std::uint32_t slot = 0;
        // The first entry for the loop wins when several ring members lie in the same loop.
        while (slot < loops.size && loops.data[slot] != coedge.GetLoop()) {
            ++slot;
        }
        if (slot == loops.size || slot >= points.size) {
            continue;
        }
        const RkgCurve& uv = *coedge.CurveUV();
        // Only this type may be cast to RkgBSplineCurve below; curves of other types keep their
        // ends as they are.
        if (uv.GetType() != RkgTypeBSplineCurve) {
            continue;
        }
        RkgArray<Point3> controlPoints;
        RkgArray<double> weights;
        RkgArray<double> knots;
        RkgArray<std::uint32_t> multiplicities;
        std::uint32_t degree = 0;
        std::uint32_t dimension = 0;
        std::uint8_t rational = 0;
        // An empty control point array is turned away too, because size - 1 would wrap around on
        // an unsigned zero.
        if (static_cast<const RkgBSplineCurve&>(uv).GetDefinition(controlPoints, weights, knots, multiplicities,
                                                                  &degree, &dimension, &rational) != 0 ||
            controlPoints.size == 0) {
            continue;
        }
        // The curve's end at the vertex, in the curve's own direction.
        const bool atLoopEnd = flags.data[i] != 0;
        // A UV orientation of 0 means that the curve runs against the loop. The loop end (flag 1)
        // is then the curve's start, so atCurveEnd is false and control point 0 moves; with a
        // nonzero orientation the last one moves.
        const bool atCurveEnd = coedge.GetOrientationUV() == 0 ? !atLoopEnd : atLoopEnd;
        controlPoints.data[atCurveEnd ? controlPoints.size - 1 : 0] = points.data[slot];
        RkgCountedPtr<RkgCurve> moved;
        // The coedge keeps its old curve unless the new one was really built. Absent weights are
        // passed as null, not as an empty array.
        if (MakeBSplineCurve(controlPoints, weights.size != 0 ? &weights : nullptr, knots, multiplicities, degree,
                             dimension, 0, moved) == 0 &&
            moved) {
            coedge.SetCurveUV(moved.GetPointer());
        }
    }
    return 0;
}

// Visits each edge once, through the first of its coedges met. The whole ring of coedges is
// measured, the UV curves next to a short edge are joined up if its surroundings allow it, and
// then every ring member leaves its loop. An edge goes only if at least one member could be
// measured and no measured member was long.
std::int32_t RkBrepHealer::RemoveDegenerateEdges(RkBrepData& data) {
    if (data.GetNoSwapFlag() != 0) {
        return 0;
    }
    if (ServesOthers(data)) {
        return -1;
    }
    // The list is taken once and holds counted references, so coedges can leave their loops during
    // the walk without disturbing it.
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    (void)data.GetCoEdges(coedges);
    std::unordered_set<const RkEdge*> handled;
    const RkgCountedPtr<RkVertex> none;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge& coedge = NonNull(coedges.data[i].GetPointer());
        const RkgCountedPtr<RkEdge> edge = coedge.Edge();
        if (!edge || handled.count(edge.GetPointer()) != 0) {
            continue;
        }
        // A point loop is its vertex.
        if (!coedge.Curve3d() && !coedge.CurveUV() && coedge.GetLoop() != nullptr && coedge.GetLoop()->IsSingular()) {
            continue;
        }
        handled.insert(edge.GetPointer());
        // This comes before measuring, so an edge that turns out long loses its vertices as well;
        // nothing further down sets them again.
        edge->SetStartVertex(none);
        edge->SetEndVertex(none);

        RkgArray<RkgCountedPtr<RkCoEdge>> ring;
        (void)coedge.GetNeighbours(ring);
        // Adding the coedge itself means that an edge without neighbours is measured and removed
        // like any other.
        ring.Append(coedges.data[i]);
        bool measured = false;
        bool isLong = false;
        bool snap = false;
        for (std::uint32_t r = 0; r < ring.size; ++r) {
            RkCoEdge& member = NonNull(ring.data[r].GetPointer());
            if (!member.CurveUV()) {
                continue;
            }
            const double tolerance = data.GetTolerance();
            double length = 0.0;
            // Only an edge some evaluation measured can be found short.
            if (!MeasuredLength(member, tolerance, length)) {
                continue;
            }
            measured = true;
            // With a tolerance of 0.01 the limit is 0.021. One long reading keeps the edge for all
            // its faces, even if other members measured short.
            if (length >= kShortFactor * tolerance) {
                isLong = true;
                break;
            }
            if (!snap && member.GetLoop() != nullptr) {
                RkgCountedPtr<RkCoEdge> previous;
                (void)GetAdjacentCoEdge(member, false, previous);
                const RkCoEdge* const a = member.GetNeighbour();
                const RkCoEdge* const b = previous->GetNeighbour();
                // Snapping needs the short coedge and the one before it to agree: both without a
                // neighbour, or both with neighbours lying in one and the same loop.
                snap = (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && a->GetLoop() == b->GetLoop());
            }
        }
        if (isLong || !measured) {
            continue;
        }
        if (snap) {
            // Points and surrounding coedges are collected while the ring is still in its loops,
            // because the removal below breaks those connections.
            RkgArray<Point3> points;
            RkgArray<RkLoop*> loops;
            const double tolerance = data.GetTolerance();
            for (std::uint32_t r = 0; r < ring.size; ++r) {
                const RkCoEdge& member = *ring.data[r];
                loops.Append(member.GetLoop());
                Point3 at;
                if (member.CurveUV()) {
                    const Interval range = member.CurveUV()->GetInterval();
                    // This picks the end in loop direction: the curve's maximum when it runs with
                    // the loop, its minimum when it runs against it.
                    const double t = member.GetOrientationUV() != 0 ? range.max : range.min;
                    if (const std::int32_t status = member.CurveUV()->EvaluatePoint(t, &tolerance, 0, at);
                        status != 0) {
                        // An evaluation failure stops the whole walk; edges removed before this
                        // one stay removed.
                        return status;
                    }
                }
                points.Append(at);
            }
            RkgArray<RkgCountedPtr<RkCoEdge>> around;
            RkgArray<std::uint8_t> flags;
            (void)GetCoEdgesAroundVertex(coedge, true, around, flags);
            (void)SnapUVCurveEnds(points, loops, around, flags, edge.GetPointer());
        }
        for (std::uint32_t r = 0; r < ring.size; ++r) {
            if (RkLoop* const loop = ring.data[r]->GetLoop()) {
                (void)loop->RemoveCoEdge(ring.data[r].GetPointer());
            }
        }
    }
    return 0;
}
