/*
 * Fills in the direction flags that B-rep data may carry as 2, for unknown, and leaves known ones
 * alone where it sets them itself. Coedges whose edge has no 3D curve are handled here by
 * geometry: first the sense of the UV curve against its coedge, then the sense of the coedge
 * against its edge, since the second is worked out from the first. Face orientations are left to
 * the data's own propagation, which needs vertices, so these are built beforehand when there are
 * none. SettleRefinementTopology runs the whole chain in that order, and all results are stored in
 * the data passed in.
 */
#include "triangulation/face/SettleFaceOrientations.h"

#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

// Stops at the first byte equal to 2; data without connexes, shells or faces answers false.
bool HasUnknownFaceOrientation(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkgArray<std::uint8_t>& bytes = shells[static_cast<std::int32_t>(s)].Get()->FaceOrientations();
            for (std::uint32_t f = 0; f < bytes.size; ++f) {
                if (bytes.data[f] == 2) {
                    return true;
                }
            }
        }
    }
    return false;
}

namespace {

// The edge is tested for null before its curve is asked for, so a coedge without an edge answers
// false.
bool HasUVCurveOnly(const RkCoEdge& coedge) {
    return !coedge.CurveUV().IsNull() && !coedge.Edge().IsNull() && coedge.Edge()->Curve().IsNull();
}

// The ends of a UV curve, at its interval's minimum and maximum.
bool UVCurveEnds(const RkCoEdge& coedge, Point2& atMin, Point2& atMax) {
    const RkgCurve& curve = *coedge.CurveUV();
    const Interval range = curve.GetInterval();
    Point3 a, b;
    // A nonzero status is a failure, and then neither output has been written.
    if (curve.EvaluatePoint(range.min, nullptr, 0, a) != 0 || curve.EvaluatePoint(range.max, nullptr, 0, b) != 0) {
        return false;
    }
    // A UV curve is evaluated as a 3D point whose x and y are the surface parameters; z is
    // dropped.
    atMin = Point2(a.x, a.y);
    atMax = Point2(b.x, b.y);
    return true;
}

double SquaredGap(const Point2& a, const Point2& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// The UV curve runs with its coedge when its maximum end meets the next
// coedge's UV curve (either end) at least as closely as its minimum end.
std::uint8_t UVSenseFromLoop(const RkLoop& loop, std::uint32_t k) {
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    const RkCoEdge& coedge = *coedges.data[k];
    // The last coedge is followed by the first, as the loop is closed.
    const RkCoEdge& next = *coedges.data[(k + 1) % coedges.size];
    Point2 ownMin, ownMax, nextMin, nextMax;
    // With nothing to compare against (a loop of one coedge, a next coedge without a UV curve, a
    // failed evaluation) the curve is taken to run with its coedge.
    if (&next == &coedge || next.CurveUV().IsNull() || !UVCurveEnds(coedge, ownMin, ownMax) ||
        !UVCurveEnds(next, nextMin, nextMax)) {
        return 1;
    }
    // For example, a curve from (0,0) to (1,0) followed by one from (1,0) to (1,1) has maxGap 0
    // and minGap 1, so the sense is 1. Were the first curve stored from (1,0) to (0,0), the gaps
    // would swap and the sense would be 0.
    const double maxGap = std::fmin(SquaredGap(ownMax, nextMin), SquaredGap(ownMax, nextMax));
    const double minGap = std::fmin(SquaredGap(ownMin, nextMin), SquaredGap(ownMin, nextMax));
    return maxGap <= minGap ? 1 : 0;
}

// The coedge's start and end in space: its UV curve's ends on its surface.
bool SpaceEnds(const RkCoEdge& coedge, Point3& start, Point3& end) {
    const RkLoop* loop = coedge.GetLoop();
    const RkgSurface* surface = loop != nullptr ? loop->GetSurface() : nullptr;
    // An unknown UV sense is refused because start and end could not be told apart. The null tests
    // come before the evaluations and guard them.
    return surface != nullptr && coedge.GetOrientationUV() != 2 && !coedge.CurveUV().IsNull() &&
           coedge.EvaluateStartPointOnSurface(*surface, start) == 0 &&
           coedge.EvaluateEndPointOnSurface(*surface, end) == 0;
}

// The ends of the coedge's edge in space: its vertices' points, else the
// ends of a coedge of its ring whose sense to the edge is known.
bool EdgeEnds(const RkCoEdge& coedge, Point3& start, Point3& end) {
    // The coedge must have an edge; the caller makes sure of it through HasUVCurveOnly.
    const RkEdge& edge = *coedge.Edge();
    if (!edge.StartVertex().IsNull() && !edge.EndVertex().IsNull()) {
        edge.StartVertex()->Point(start);
        edge.EndVertex()->Point(end);
        return true;
    }
    // The walk ends at a null neighbour or on coming back to this coedge, so both open and closed
    // rings finish.
    for (const RkCoEdge* other = coedge.GetNeighbour(); other != nullptr && other != &coedge;
         other = other->GetNeighbour()) {
        Point3 a, b;
        if (other->GetOrientationWithLoop() != 2 && SpaceEnds(*other, a, b)) {
            // A neighbour with sense 1 runs as the edge does and gives its ends in order;
            // otherwise they are swapped.
            start = other->GetOrientationWithLoop() == 1 ? a : b;
            end = other->GetOrientationWithLoop() == 1 ? b : a;
            return true;
        }
    }
    return false;
}

bool HasVertices(RkBrepData& data) {
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    data.GetVertices(vertices);
    return vertices.size != 0;
}

}  // namespace

std::int32_t SettleFaceOrientations(RkBrepData& data) {
    if (!HasUnknownFaceOrientation(data)) {
        return 0;
    }
    // The orientations propagate over coedges that meet at shared vertices;
    // a vertex that cannot be built does not stop the others.
    const std::int32_t built = HasVertices(data) ? 0 : data.BuildVertices();
    const std::int32_t settled = data.ComputeCoEdgeOrientations();
    // A failed propagation hides a failed vertex building, which is reported only when the
    // propagation succeeds.
    return settled != 0 ? settled : built;
}

void SettleUVCurveOnlyCoEdges(RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = static_cast<const RkBrepData&>(data).Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell::FaceList& faces = shells[static_cast<std::int32_t>(s)].Get()->Faces();
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                const RkFace::LoopList& loops = faces[static_cast<std::int32_t>(f)].Get()->Loops();
                for (std::uint32_t l = 0; l < loops.size; ++l) {
                    const RkLoop& loop = *loops[static_cast<std::int32_t>(l)].Get();
                    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
                    // UV senses first: a coedge's ends, and so its edge
                    // sense and its neighbour's, come from them.
                    for (std::uint32_t k = 0; k < coedges.size; ++k) {
                        RkCoEdge& coedge = *coedges.data[k];
                        if (HasUVCurveOnly(coedge) && coedge.GetOrientationUV() == 2) {
                            (void)coedge.SetCurveUVAndOrientation(coedge.CurveUV().GetPointer(),
                                                                  UVSenseFromLoop(loop, k));
                        }
                    }
                    // Each sense set here can serve coedges visited later. Without vertices, the
                    // first coedge of an edge gets 1 and so fixes the edge's direction; a
                    // neighbour running the other way then finds its ends swapped and gets 0.
                    for (std::uint32_t k = 0; k < coedges.size; ++k) {
                        RkCoEdge& coedge = *coedges.data[k];
                        if (!HasUVCurveOnly(coedge) || coedge.GetOrientationWithLoop() != 2) {
                            continue;
                        }
                        Point3 start, end, edgeStart, edgeEnd;
                        // Without ends in space the sense stays 2.
                        if (!SpaceEnds(coedge, start, end)) {
                            continue;
                        }
                        // Without vertices or a settled neighbour the edge
                        // runs the way this coedge does.
                        std::uint8_t sense = 1;
                        if (EdgeEnds(coedge, edgeStart, edgeEnd)) {
                            // The pairing with the smaller sum wins, and a tie gives 1. With the
                            // coedge from 0 to 5 on a line and the edge from 5 to 0, along is 25 +
                            // 25 = 50 and against is 0, so the sense is 0.
                            const double along =
                                Point3SquaredDistance(start, edgeStart) + Point3SquaredDistance(end, edgeEnd);
                            const double against =
                                Point3SquaredDistance(start, edgeEnd) + Point3SquaredDistance(end, edgeStart);
                            sense = along <= against ? 1 : 0;
                        }
                        coedge.SetOrientationWithLoop(sense);
                    }
                }
            }
        }
    }
}

std::int32_t SettleRefinementTopology(RkBrepData& data) {
    SettleUVCurveOnlyCoEdges(data);
    const std::int32_t built = HasVertices(data) ? 0 : data.BuildVertices();
    const std::int32_t settled = SettleFaceOrientations(data);
    // Here the earlier failure is the one reported, though the later step has still run.
    return built != 0 ? built : settled;
}
