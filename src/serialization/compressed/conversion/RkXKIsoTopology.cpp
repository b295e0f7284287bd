// The topology of a face coded as an iso face, made equal to what the
// reader rebuilds from its record: the coded sides' curves come from their
// compressed curves, the implied sides from the coded surface, vertices sit
// on the grid, and sides shared with earlier iso faces take the edge that
// face coded.

#include <cmath>
#include <cstdint>

#include "base/RkXKTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/curves/RkXKEdgeCurveAdjustment.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

using CoEdgeRef = RkgCountedPtr<RkCoEdge>;
using CurveRef = RkgCountedPtr<RkgCurve>;
using EdgeRef = RkgCountedPtr<RkEdge>;
using VertexRef = RkgCountedPtr<RkVertex>;

// An edge index with this value means the side has no coded edge yet: it is given its curve here
// and its edge is appended to `codedEdges`. Other values are positions in that list.
constexpr std::uint32_t kNewSide = 0xFFFFFFFFu;
// An absolute length: corners closer than this make a point curve, not a line.
constexpr double kCoincidentCorners = 1e-12;

// The caller's shared state, held by reference, so a const Shell still lets its list and maps
// change. The order of `codedEdges` is part of the coding, because records name shared edges by
// position: append each new edge once, in the order of the sides.
struct Shell {
    RkgArray<EdgeRef>& codedEdges;
    RkMapPtrToPtr& coedgeFaces;
    RkMapPtrToPtr& snapped;
};

Point3 PointOf(const VertexRef& vertex) {
    Point3 p;
    palvex::detail::NonNull(vertex.GetPointer()).Point(p);
    return p;
}

void Snap(const VertexRef& vertex, const Point3& point, RkMapPtrToPtr& snapped) {
    if (vertex.IsNull()) {
        return;
    }
    // The call takes a pointer to a counted pointer, so a local copy is handed over; replacing
    // that copy would not change the edge's own reference.
    VertexRef slot = vertex;
    SnapVertexToPoint(&slot, point, snapped);
}

// The edge takes the curve over its whole interval.
void SetEdgeCurve(RkEdge& edge, RkgCurve* curve) {
    edge.SetCurve(curve);
    // With a null curve the edge keeps the interval it had.
    if (curve != nullptr) {
        edge.SetInterval(curve->GetInterval());
    }
}

double Tolerance() { return *GetXKTolerance(); }

// The start and end of the edge snapped to (first, second) when the coedge
// runs along it, else the other way round.
void SnapEnds(const RkCoEdge& coedge, const Point3& first, const Point3& second, RkMapPtrToPtr& snapped) {
    const RkEdge& edge = *coedge.Edge();
    // For ends (A, B) and a coedge running against its edge, the edge's start goes to B and its
    // end to A.
    const bool along = coedge.GetOrientationWithLoop() != 0;
    Snap(edge.StartVertex(), along ? first : second, snapped);
    Snap(edge.EndVertex(), along ? second : first, snapped);
}

// A curve that starts nearer the edge's end than its start is turned, when
// `always` or the coedge runs along the edge. False when the evaluation or
// the turn fails.
bool OrientAlongEdge(const RkCoEdge& coedge, RkgCurve& curve, bool always) {
    const RkEdge& edge = *coedge.Edge();
    Point3 head;
    if (curve.EvaluatePoint(IntervalMinimum(curve.GetInterval()), GetXKFineTolerance(), 1, head) != 0) {
        return false;
    }
    // Without both vertices there is nothing to compare with, so the curve is accepted as it runs.
    if (edge.StartVertex().IsNull() || edge.EndVertex().IsNull()) {
        return true;
    }
    // The comparison is strict, so a tie, as on a closed edge with one vertex at both ends, leaves
    // the curve unturned. Vertices must already be snapped when this runs, or the choice rests on
    // their old positions.
    const bool fartherFromStart =
        Point3Distance(head, PointOf(edge.StartVertex())) > Point3Distance(head, PointOf(edge.EndVertex()));
    if (fartherFromStart && (always || coedge.GetOrientationWithLoop() == 1)) {
        return curve.Reverse() == 0;
    }
    return true;
}

// The neighbour of a shared side on a face the shell map knows.
bool NeighbourKnown(const RkCoEdge& side, const RkMapPtrToPtr& coedgeFaces) {
    // Only the presence of the key matters; the face that the lookup returns is not used. A
    // neighbour without a loop counts as unknown.
    const RkCoEdge* neighbour = side.GetNeighbour();
    std::uintptr_t face = 0;
    return neighbour != nullptr && neighbour->GetLoop() != nullptr &&
           coedgeFaces.Lookup(reinterpret_cast<std::uintptr_t>(neighbour), face);
}

void Flip(RkCoEdge& coedge) { coedge.SetOrientationWithLoop(coedge.GetOrientationWithLoop() == 1 ? 0 : 1); }

// Start and end as the loop passes them: the coedge's own two vertices, swapped unless its
// orientation byte is exactly 1.
void LoopEnds(const RkCoEdge& coedge, VertexRef& start, VertexRef& end) {
    const bool forward = coedge.GetOrientationWithLoop() == 1;
    start = forward ? coedge.StartVertex() : coedge.EndVertex();
    end = forward ? coedge.EndVertex() : coedge.StartVertex();
}

// The path p0 to p1 along side 0, then q to p2 along side 1. When the chain closes, p1 and q are
// the same vertex; they are stored apart because the attempts can run out first.
struct Corners {
    VertexRef p0, p1, q, p2;
    // The watched side's byte was seen other than 1.
    bool watchedTurned = false;
};

// Sides 0 and 1 chained (side 0's loop end is side 1's loop start) in at
// most three attempts: side 0 flipped, then side 0 back and side 1 flipped.
// The orientations stay as the last attempt left them.
Corners ChainSides(RkCoEdge& side0, RkCoEdge& side1, const RkCoEdge& watched) {
    Corners c;
    // From orientations (1, 1) the attempts test (1, 1), (0, 1) and (1, 0). The flips act on the
    // face's own coedges, so a second call starts from what the first one left.
    for (int attempt = 0; attempt < 3; ++attempt) {
        LoopEnds(side0, c.p0, c.p1);
        LoopEnds(side1, c.q, c.p2);
        // Sticky across attempts: a watched side seen turned once stays marked, even if a later
        // attempt flips it back.
        if (watched.GetOrientationWithLoop() != 1) {
            c.watchedTurned = true;
        }
        // Vertices are compared by identity, so two separate vertices at the same position do not
        // chain.
        if (!c.p1.IsNull() && c.p1.GetPointer() == c.q.GetPointer()) {
            break;
        }
        if (attempt == 0) {
            Flip(side0);
        } else if (attempt == 1) {
            Flip(side0);
            Flip(side1);
        }
    }
    return c;
}

// A new side 2 or 3: the opposite side's curve carried across the face.
bool BuildImpliedSide(RkCoEdge& side, const RkCoEdge& source, bool sourceTurned, const RkgSurface& surface,
                      const Point3& shift, const Point3 (&torus)[3], const Point3 (&cone)[2], const Point3& start,
                      const Point3& end, RkMapPtrToPtr& snapped) {
    const CurveRef original = source.Curve3d();
    if (original.IsNull()) {
        return false;
    }
    // The copy is moved and turned below, so the source side's own curve must not be used
    // directly.
    CurveRef curve;
    if (original->Clone(curve) != 0 || curve.IsNull()) {
        return false;
    }
    const bool isCone = surface.IsOfType(RkgTypeCone);
    // A circle on the torus and the curve on the cone are made from corner points, since a shifted
    // copy of the opposite side need not fit there. On other surfaces the copy is translated by
    // `shift` with the axes unchanged.
    if (surface.IsOfType(RkgTypeTorus)) {
        if (!BuildTorusSideCircle(surface, torus[0], torus[1], torus[2], curve)) {
            return false;
        }
    } else if (isCone) {
        if (!BuildConeSideCurve(cone[0], cone[1], curve)) {
            return false;
        }
    } else {
        RkgAxis2Placement translation;
        if (translation.Initialize(shift, Point3(1, 0, 0), Point3(0, 1, 0), 0) != 0 ||
            curve->Transform(translation, nullptr) != 0) {
            return false;
        }
    }
    // Opposite sides run in opposite directions round the loop, so the carried curve is reversed
    // unless the source was already seen turned. The cone's curve is reversed in either case.
    if (curve.IsNull() || ((!sourceTurned || isCone) && curve->Reverse() != 0)) {
        return false;
    }
    RkEdge& edge = palvex::detail::NonNull(side.Edge().GetPointer());
    SetEdgeCurve(edge, curve.GetPointer());
    // The ends are snapped before the final orientation test, which measures against these
    // vertices.
    SnapEnds(side, start, end, snapped);
    edge.SetTolerance(Tolerance());
    return OrientAlongEdge(side, *curve, false);
}

// Takes the listed edge for a shared side; -1 for a bad index or a side
// whose neighbour the shell does not know.
std::int32_t TakeSharedEdge(RkCoEdge& side, std::uint32_t index, const Shell& shell) {
    if (index >= shell.codedEdges.size || shell.codedEdges.data[index].IsNull()) {
        return -1;
    }
    if (side.GetNeighbour() == nullptr) {
        RaiseStrongAssert();
    }
    if (!NeighbourKnown(side, shell.coedgeFaces)) {
        return -1;
    }
    // The side now refers to the very edge object in the list. Its orientation byte is not
    // touched, and the caller reads the far corner through it.
    side.SetEdge(shell.codedEdges.data[index]);
    return 0;
}

// Sides 0 and 1 carry coded curves, and sides 2 and 3 follow from them and the surface. The order
// is fixed: coded curves first, then the surface rebuilt from them, then the implied sides. A
// return of -1 can come after edges were changed or appended, and nothing is rolled back here.
std::int32_t RewriteAnalyticIso(RkFace& face, RkXKFace& xk, const RkgArray<CoEdgeRef>& sides, const Shell& shell) {
    const XKIsoFaceData* data = xk.isoFaceData.get();
    if (data == nullptr) {
        return -1;
    }
    // The coded sides get their curves from the compressed curves.
    const RkXKCurve* coded[2] = {data->curve0.GetPointer(), data->curve1.GetPointer()};
    for (int k = 0; k < 2; ++k) {
        RkXKCurve* curve = const_cast<RkXKCurve*>(coded[k]);
        if (curve == nullptr) {
            return -1;
        }
        // A side with a listed index shares an edge coded earlier; its curve and vertices stay as
        // that face left them.
        if (curve->index != kNewSide) {
            continue;
        }
        RkgCurve* made = nullptr;
        if (!curve->ComputeCurveGeometry(curve->startPoint, curve->endPoint, made) || made == nullptr) {
            return -1;
        }
        // Holds a count on the raw result for the rest of this pass.
        const CurveRef held(made);
        RkEdge& edge = palvex::detail::NonNull(sides.data[k]->Edge().GetPointer());
        SetEdgeCurve(edge, made);
        Snap(edge.StartVertex(), curve->startPoint, shell.snapped);
        Snap(edge.EndVertex(), curve->endPoint, shell.snapped);
        shell.codedEdges.Append(sides.data[k]->Edge());
        edge.SetTolerance(Tolerance());
    }

    // The exact surface the reader rebuilds, on a scratch face that shares
    // the first loop; the loops go back to the face's own surface after.
    RkgCountedPtr<RkgSurface> rebuilt;
    {
        // `rebuilt` keeps the surface alive after the scratch face is gone. Both ways out call
        // UpdateLoops on the real face, because the loop was added to another face meanwhile; an
        // added early return must do so too. The real face keeps its own surface.
        RkgCountedPtr<RkFace> scratch(new RkFace());
        scratch->AddLoop(face.Loops().data[0]);
        const bool made = xk.RebuildSurface(*scratch);
        rebuilt = scratch->Surface();
        if (!made || rebuilt.IsNull()) {
            face.UpdateLoops();
            return -1;
        }
    }
    face.UpdateLoops();
    const RkgSurface& surface = *rebuilt;

    RkCoEdge& side0 = *sides.data[0];
    RkCoEdge& side1 = *sides.data[1];
    RkCoEdge& side2 = *sides.data[2];
    RkCoEdge& side3 = *sides.data[3];
    const std::uint32_t index2 = data->edgeIndex2;
    const std::uint32_t index3 = data->edgeIndex3;
    // New implied edges join the list before their curves exist, side 2 ahead of side 3. The list
    // holds the same edge objects that are filled in below.
    if (index2 == kNewSide) {
        shell.codedEdges.Append(side2.Edge());
    }
    if (index3 == kNewSide) {
        shell.codedEdges.Append(side3.Edge());
    }
    // The corner where side 2 ends and side 3 starts in loop order. It is read from a shared side,
    // if there is one, and a corner point in the record overrides that.
    VertexRef p3;
    if (index2 != kNewSide) {
        if (TakeSharedEdge(side2, index2, shell) != 0) {
            return -1;
        }
        p3 = side2.GetOrientationWithLoop() != 0 ? side2.Edge()->EndVertex() : side2.Edge()->StartVertex();
    }
    if (index3 != kNewSide) {
        if (TakeSharedEdge(side3, index3, shell) != 0) {
            return -1;
        }
        p3 = side3.GetOrientationWithLoop() != 0 ? side3.Edge()->StartVertex() : side3.Edge()->EndVertex();
    }
    if (data->GetCornerPoint() != nullptr) {
        // This vertex only carries the point to PointOf; it is not attached to an edge.
        p3 = VertexRef(new RkUniqueVertex(*data->GetCornerPoint(), 0.0));
    }
    if ((index2 == kNewSide || index3 == kNewSide) && p3.IsNull()) {
        return -1;
    }
    // Side 2 is side 0 carried along side 1. On a plane with p0 (0,0,0), p1 (4,0,0) and p2
    // (4,3,0), the shift is (0,3,0): a line from p0 to p1 becomes (0,3,0) to (4,3,0), and its
    // reversal runs from p2 to the corner (0,3,0).
    if (index2 == kNewSide) {
        const Corners c = ChainSides(side0, side1, side0);
        if (c.p0.IsNull() || c.p2.IsNull() || c.q.IsNull()) {
            return -1;
        }
        const Point3 p0 = PointOf(c.p0);
        const Point3 p2 = PointOf(c.p2);
        const Point3 corner = PointOf(p3);
        const Point3 torus[3] = {p0, p2, corner};
        const Point3 cone[2] = {corner, p2};
        if (!BuildImpliedSide(side2, side0, c.watchedTurned, surface, Vector3Difference(p2, PointOf(c.q)), torus,
                              cone, p2, corner, shell.snapped)) {
            return -1;
        }
    }
    // Side 3 is side 1 carried back along side 0, by p0 - p1, and runs from the corner to p0. The
    // chain is made again because here side 1 is the one watched.
    if (index3 == kNewSide) {
        const Corners c = ChainSides(side0, side1, side1);
        if (c.p0.IsNull() || c.p1.IsNull() || c.p2.IsNull()) {
            return -1;
        }
        const Point3 p0 = PointOf(c.p0);
        const Point3 p1 = PointOf(c.p1);
        const Point3 p2 = PointOf(c.p2);
        const Point3 corner = PointOf(p3);
        const Point3 torus[3] = {p2, p0, corner};
        const Point3 cone[2] = {p0, corner};
        if (!BuildImpliedSide(side3, side1, c.watchedTurned, surface, Vector3Difference(p0, p1), torus, cone,
                              corner, p0, shell.snapped)) {
            return -1;
        }
    }
    return 0;
}

// A straight side, or a point where the corners meet.
bool StraightSide(const Point3& from, const Point3& to, CurveRef& out) {
    const Point3 d = Vector3Difference(to, from);
    const double length = std::sqrt(Vector3Dot(d, d));
    // Also keeps the division by `length` below away from zero.
    if (length < kCoincidentCorners) {
        return MakeDegenerateCurve(from, 3, out) == 0 && !out.IsNull();
    }
    if (MakeLine(from, Vector3Scale(d, 1.0 / length), out) != 0 || out.IsNull()) {
        return false;
    }
    // The direction has unit length, so the parameter is distance: from (0,0,0) to (3,4,0) the
    // direction is (0.6,0.8,0) and the interval [0,5] ends exactly at the second corner.
    return out->SetInterval(Interval(0.0, length)) == 0;
}

std::int32_t RewriteIsoBSpline(RkFace& face, RkXKIsoBSplineSurface& xk, const RkgArray<CoEdgeRef>& sides,
                               const Shell& shell) {
    // All four sides are registered before any neighbour test, so sides of this face that
    // neighbour each other are found as well.
    for (std::uint32_t k = 0; k < 4; ++k) {
        shell.coedgeFaces[reinterpret_cast<std::uintptr_t>(sides.data[k].GetPointer())] =
            reinterpret_cast<std::uintptr_t>(&face);
    }
    RkgCountedPtr<RkgSurface> surface;
    // Success is 1 here, unlike the zero status of the geometry calls around it.
    if (BuildIsoBSplineSurface(xk, surface) != 1 || surface.IsNull()) {
        return -1;
    }
    face.SetSurface(surface);
    const Box2 domain = surface->GetDomain();

    // Side k runs from corner k to corner (k + 1) % 4. Shared sides replace the record's corners
    // with their edge's vertex points, and this pass must finish before new sides are built
    // between those corners. Where two shared sides meet, the later one's point stays.
    Point3 corners[4] = {xk.cornerPoints[0], xk.cornerPoints[1], xk.cornerPoints[2], xk.cornerPoints[3]};
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (xk.sideEdgeIndices[k] == kNewSide) {
            continue;
        }
        const RkCoEdge& side = *sides.data[k];
        if (!NeighbourKnown(side, shell.coedgeFaces)) {
            return -1;
        }
        const RkEdge& edge = palvex::detail::NonNull(side.Edge().GetPointer());
        const bool along = side.GetOrientationWithLoop() != 0;
        corners[k] = PointOf(along ? edge.StartVertex() : edge.EndVertex());
        corners[(k + 1) % 4] = PointOf(along ? edge.EndVertex() : edge.StartVertex());
    }

    // Boundaries are numbered 0 to 3 as smallest u, smallest v, largest u, largest v. Adding 3
    // modulo 4 steps backwards: starting at 2, ascending gives 2, 3, 0, 1 and descending 2, 1, 0,
    // 3. The step sits in the loop header so that skipped shared sides still advance it.
    std::int32_t boundary = xk.firstBoundaryLowBit + 2 * xk.firstBoundaryHighBit;
    for (std::uint32_t k = 0; k < 4; ++k, boundary = (boundary + (xk.ascendingBoundaries == 1 ? 1 : 3)) % 4) {
        if (xk.sideEdgeIndices[k] != kNewSide) {
            continue;
        }
        const std::uint32_t next = (k + 1) % 4;
        const double values[4] = {domain.min.x, domain.min.y, domain.max.x, domain.max.y};
        if (boundary < 0 || boundary > 3) {
            return -1;
        }
        // Even boundaries hold a u value and odd ones a v value, so the flag must follow the same
        // parity as `values`.
        const std::uint8_t direction = boundary % 2 == 0 ? 1 : 0;
        CurveRef curve;
        if (surface->CreateIsoCurve(&values[boundary], GetXKFineTolerance(), direction, curve) != 0 ||
            curve.IsNull()) {
            return -1;
        }
        RkCoEdge& side = *sides.data[k];
        RkEdge& edge = palvex::detail::NonNull(side.Edge().GetPointer());
        SnapEnds(side, corners[k], corners[next], shell.snapped);
        SetEdgeCurve(edge, curve.GetPointer());
        shell.codedEdges.Append(side.Edge());
        // Kind 0 replaces the iso curve with a straight side and kind 2 with a circle through the
        // corners; other kinds keep the iso curve.
        if (xk.sideKinds[k] == 0) {
            CurveRef straight;
            if (!StraightSide(corners[k], corners[next], straight)) {
                return -1;
            }
            SetEdgeCurve(edge, straight.GetPointer());
        } else if (xk.sideKinds[k] == 2) {
            RkgCurve* made = nullptr;
            if (xk.sideCircles[k].IsNull() ||
                !xk.sideCircles[k]->ComputeCurveGeometry(corners[k], corners[next], made) || made == nullptr) {
                return -1;
            }
            const CurveRef held(made);
            SetEdgeCurve(edge, made);
        }
        // The replacement curves run from corner k to the next one, which is backwards on an edge
        // that its coedge runs against. Hence the turn is allowed whichever way the coedge runs.
        if (!OrientAlongEdge(side, *edge.Curve(), true)) {
            return -1;
        }
    }
    return 0;
}

}  // namespace

std::int32_t RewriteXKIsoFaceTopology(RkXKBrepDataWriter& writer, RkgCountedPtr<RkFace>* slot, std::uint8_t sense,
                                      RkXKFace& xk, RkShell& /*shell*/, RkgArray<RkgCountedPtr<RkEdge>>& codedEdges,
                                      RkMapPtrToPtr& coedgeFaces, RkMapPtrToPtr& snapped) {
    RkFace& face = palvex::detail::NonNull(palvex::detail::NonNull(slot).GetPointer());
    // Edge indices count on the writer and this list being in step, so the check comes before this
    // face's edges are created.
    if (writer.xkEdgeCount != codedEdges.size) {
        return -1;
    }
    CreateXKEdgesOfIsoFace(writer, slot, coedgeFaces);
    if (!xk.PrepareFace(&face, sense)) {
        return -1;
    }
    RkgArray<CoEdgeRef> coedges;
    face.GetCoEdges(coedges);
    if (coedges.size < 4) {
        RaiseStrongAssert();
    }
    // Only the first four coedges are treated as sides. Their UV curves, and those of their
    // neighbours, are dropped because the edge curves they belonged to may be replaced below.
    for (std::uint32_t k = 0; k < 4; ++k) {
        RkCoEdge& side = palvex::detail::NonNull(coedges.data[k].GetPointer());
        side.SetCurveUV(nullptr);
        if (side.GetNeighbour() != nullptr) {
            side.GetNeighbour()->SetCurveUV(nullptr);
        }
    }
    const Shell state{codedEdges, coedgeFaces, snapped};
    if (xk.IsOfType(kRkXKIsoBSplineSurfaceType)) {
        return RewriteIsoBSpline(face, static_cast<RkXKIsoBSplineSurface&>(xk), coedges, state);
    }
    return RewriteAnalyticIso(face, xk, coedges, state);
}
