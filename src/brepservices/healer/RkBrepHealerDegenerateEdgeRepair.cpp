// Zero-length edges whose UV curves do not end exactly at the surface
// parameters of their vertices: the end control points are moved there.

#include <unordered_set>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

constexpr double kCurveAccuracy = 5e-9;
// Stands in the x of the second candidate when there is no twin; it is compared exactly, so it
// must not be rounded or computed.
constexpr double kNoCandidate = -12345.0;

// Of the projection and its twin across a seam, the one nearer the control
// point it replaces (the first on a tie).
Point3 NearerCandidate(const Point2& first, const Point2& second, const Point3& current) {
    const Point3 a(first.x, first.y, 0.0);
    if (second.x == kNoCandidate) {
        return a;
    }
    const Point3 b(second.x, second.y, 0.0);
    // With the current point at (6.2, 1) and candidates (0, 1) and (6.28, 1), the second wins at
    // 0.08 against 6.2. This keeps the curve's end on its own side of the seam.
    return Point3Distance(b, current) < Point3Distance(a, current) ? b : a;
}

// Close end points are not enough, since a nearly closed circle has them too. Its middle, however,
// lies about a diameter away from p1, so the middle must also be within the sum. An edge without a
// curve is not counted as degenerate.
bool IsDegenerate(const RkEdge& edge, const Point3& p1, const Point3& p2, double sum) {
    if (Point3Distance(p1, p2) >= sum || !edge.Curve()) {
        return false;
    }
    Interval range;
    edge.GetInterval(range);
    Point3 middle;
    if (edge.Curve()->EvaluatePoint((1.0 - 0.5) * range.min + 0.5 * range.max, &kCurveAccuracy, 0, middle) != 0) {
        return false;
    }
    return Point3Distance(middle, p1) < sum;
}

}  // namespace

std::int32_t RkBrepHealer::RepairDegenerateEdges(RkBrepData& data) {
    const RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContext(data, context); status != 0) {
        return status;
    }
    const double contextTolerance = context->GetTolerance();
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    (void)data.GetCoEdges(coedges);
    // Several coedges can lead to one edge. The first one met deals with the whole ring, so the
    // edge is skipped afterwards.
    std::unordered_set<const RkEdge*> examined;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        const RkEdge* const edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
        if (edge == nullptr || !examined.insert(edge).second) {
            continue;
        }
        const RkVertex* const v1 = edge->StartVertex().GetPointer();
        const RkVertex* const v2 = edge->EndVertex().GetPointer();
        // With one vertex at both ends there are no two positions to tell apart.
        if (v1 == nullptr || v2 == nullptr || v1 == v2) {
            continue;
        }
        Point3 p1;
        Point3 p2;
        v1->Point(p1);
        v2->Point(p2);
        // Each vertex counts with at least the context's tolerance: with 0.001 there, vertices of
        // 0.01 and 0.0005 give a sum of 0.011.
        const double t1 = v1->Tolerance() > contextTolerance ? v1->Tolerance() : contextTolerance;
        const double t2 = v2->Tolerance() > contextTolerance ? v2->Tolerance() : contextTolerance;
        if (!IsDegenerate(*edge, p1, p2, t1 + t2)) {
            continue;
        }
        RkgArray<RkgCountedPtr<RkCoEdge>> ring;
        (void)coedge->GetNeighbours(ring);
        // The coedge itself is added to its neighbours so that its own UV curve is mended along
        // with theirs.
        ring.Append(coedges.data[i]);
        for (std::uint32_t r = 0; r < ring.size; ++r) {
            RkCoEdge& k = *ring.data[r];
            // Tells whether the UV curve runs from the start vertex to the end vertex. Running
            // against the loop turns the answer round: a UV orientation of 1 with a loop
            // orientation of 0 gives false, so the curve's first point belongs to p2.
            bool along = k.GetOrientationUV() == 1;
            if (k.GetOrientationWithLoop() == 0) {
                along = !along;
            }
            const Point3& first = along ? p1 : p2;
            const Point3& last = along ? p2 : p1;
            if (!k.CurveUV()) {
                continue;
            }
            // Looked up for each coedge, because the members of the ring can lie on different
            // surfaces and a UV point means something only on its own. Without a surface the rest
            // of the ring is left alone.
            const RkLoop* const loop = k.GetLoop();
            const RkgSurface* const surface = loop != nullptr ? loop->GetSurface() : nullptr;
            if (surface == nullptr) {
                break;
            }
            Point2 firstUV, firstTwin, lastUV, lastTwin;
            if (surface->ProjectPointWithAlternative(first, firstUV, nullptr, 0, nullptr, firstTwin) != 0 ||
                surface->ProjectPointWithAlternative(last, lastUV, nullptr, 0, nullptr, lastTwin) != 0) {
                break;
            }
            const RkgCurve& uv = *k.CurveUV();
            // The exact type is required because the cast below relies on it.
            if (uv.GetType() != RkgTypeBSplineCurve) {
                return RkgStatusNotOffered;
            }
            RkgArray<Point3> points;
            RkgArray<double> weights;
            RkgArray<double> knots;
            RkgArray<std::uint32_t> multiplicities;
            std::uint32_t degree = 0;
            std::uint32_t dimension = 0;
            std::uint8_t flag = 0;
            const std::int32_t status = static_cast<const RkgBSplineCurve&>(uv).GetDefinition(
                points, weights, knots, multiplicities, &degree, &dimension, &flag);
            if (status != 0) {
                return status;
            }
            // Must come before the writes below: with no points, size - 1 would wrap round.
            if (points.size == 0) {
                return RkgStatusBadBSpline;
            }
            // Only the two end control points move. A curve with clamped knots starts and ends
            // exactly on them, and the inner points, weights and knots stay as read.
            points.data[0] = NearerCandidate(firstUV, firstTwin, points.data[0]);
            points.data[points.size - 1] = NearerCandidate(lastUV, lastTwin, points.data[points.size - 1]);
            RkgCountedPtr<RkgCurve> rebuilt;
            if (MakeBSplineCurve(points, weights.size != 0 ? &weights : nullptr, knots, multiplicities, degree,
                                 dimension, 0, rebuilt) == 0 &&
                rebuilt) {
                // Reached only with a complete new curve; otherwise the coedge keeps its old one.
                k.SetCurveUV(rebuilt.GetPointer());
            }
        }
    }
    (void)RebuildVertices(data, 1);
    return 0;
}
