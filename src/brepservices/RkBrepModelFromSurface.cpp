// One-face B-rep models made from a surface, bounded or not by given curves.

#include <vector>

#include "brepservices/RkCurveEndPoints.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::NonNull;
using CurveList = RkgArray<RkgCurve*>;
using CurvePtr = RkgCountedPtr<RkgCurve>;

constexpr std::uint32_t kUntrimmedSurfaceSource = 1000057;
constexpr std::uint32_t kTrimmedSurfaceSource = 1000058;
constexpr std::uint8_t kBSplineSurfaceBehaviour = 0;
constexpr std::uint8_t kOtherSurfaceBehaviour = 8;

bool IsComposite(const RkgCurve& curve) { return curve.IsOfType(RkgTypeCompositeCurve); }
bool IsBSpline(const RkgCurve& curve) { return curve.IsOfType(RkgTypeBSplineCurve); }

// A coedge on a new edge of its own, appended to the loop.
RkCoEdge& AddCoEdge(RkLoop& loop, RkgCurve* curve3d, std::uint8_t orientation) {
    const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
    const RkgCountedPtr<RkEdge> edge(new RkEdge);
    // The curve may be null: coedges made from parameter curves alone get an edge without 3D
    // curve.
    edge->SetCurve(curve3d);
    (void)loop.AddCoEdge(coedge);
    (void)coedge->SetEdge(edge);
    coedge->SetOrientationWithLoop(orientation);
    // The local counted pointer ends here; the reference stays good because the loop holds the
    // coedge.
    return *coedge;
}

// Every value other than 1 counts as reversed and gives 0.
std::uint8_t SenseOrientation(std::uint8_t sense) { return sense == 1 ? 1 : 0; }

// The rectangle of the face's domain, counter-clockwise, as 2D segments on
// edges without 3D curve.
std::int32_t BuildDomainLoop(const RkFace& face, RkLoop& loop) {
    Box2 domain;
    face.GetUVDomain(domain);
    // The first corner is repeated as the fifth, so four segments close the rectangle without
    // wrapping the index. A domain of 0 to 2 by 0 to 1 runs (0,0), (2,0), (2,1), (0,1) and back to
    // (0,0).
    const Point3 corners[5] = {Point3(domain.min.x, domain.min.y, 0), Point3(domain.max.x, domain.min.y, 0),
                               Point3(domain.max.x, domain.max.y, 0), Point3(domain.min.x, domain.max.y, 0),
                               Point3(domain.min.x, domain.min.y, 0)};
    for (std::uint32_t k = 0; k < 4; ++k) {
        CurvePtr side;
        const std::int32_t status = MakeLineSegment(corners[k], corners[k + 1], 2, side);
        if (status != 0) {
            return status;
        }
        (void)AddCoEdge(loop, nullptr, 1).SetCurveUVAndOrientation(side.GetPointer(), 1);
    }
    return 0;
}

// One coedge for a plain curve (on a clone of it), one per segment for a
// composite curve (sharing the segments).
std::int32_t BuildLoop3d(const RkgCurve& curve, RkLoop& loop) {
    // The clone keeps a plain curve of the caller apart from the new edge, which may later change
    // its own.
    if (!IsComposite(curve)) {
        CurvePtr clone;
        const std::int32_t status = curve.Clone(clone);
        if (status != 0) {
            return status;
        }
        (void)AddCoEdge(loop, clone.GetPointer(), 1);
        return 0;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(curve);
    const RkgArray<CurvePtr>& segments = composite.GetSegments();
    const RkgArray<std::uint8_t>& senses = composite.GetSenses();
    // Segment k goes with sense k, so the two arrays must run in step. The coedges follow the
    // order of the segments, and BuildJunctionVertices relies on that order when it joins
    // neighbours.
    for (std::uint32_t k = 0; k < segments.size; ++k) {
        (void)AddCoEdge(loop, segments[static_cast<std::int32_t>(k)].GetPointer(),
                        SenseOrientation(senses[static_cast<std::int32_t>(k)]));
    }
    return 0;
}

// The UV curve laid on coedges that already have their 3D curves: only when
// both are plain (the first coedge) or both composite with one segment per
// coedge; parameter curves other than B-splines are left out.
std::int32_t PairUVCurve(const RkgCurve& curve3d, const RkgCurve& curveUV, RkLoop& loop) {
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    // A UV curve that does not suit the 3D curve is no error: the answer is 0 and the loop keeps
    // its 3D curves alone. Only a failing clone gives another status.
    if (!IsComposite(curve3d) && !IsComposite(curveUV)) {
        if (IsBSpline(curveUV)) {
            CurvePtr clone;
            const std::int32_t status = curveUV.Clone(clone);
            if (status != 0) {
                return status;
            }
            (void)NonNull(coedges[0].GetPointer()).SetCurveUVAndOrientation(clone.GetPointer(), 1);
        }
        return 0;
    }
    if (!IsComposite(curve3d) || !IsComposite(curveUV)) {
        return 0;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(curveUV);
    const RkgArray<CurvePtr>& segments = composite.GetSegments();
    // Segments are matched to coedges by position, so the counts must agree. Three segments
    // against four coedges leave the whole UV curve out.
    if (segments.size != coedges.size) {
        return 0;
    }
    for (std::uint32_t k = 0; k < segments.size; ++k) {
        RkgCurve* const segment = segments[static_cast<std::int32_t>(k)].GetPointer();
        // A null segment or one that is no B-spline leaves out its own coedge only; the others
        // still get their UV curves.
        if (segment != nullptr && IsBSpline(*segment)) {
            (void)NonNull(coedges[static_cast<std::int32_t>(k)].GetPointer())
                .SetCurveUVAndOrientation(segment, SenseOrientation(composite.GetSenses()[static_cast<std::int32_t>(k)]));
        }
    }
    return 0;
}

// A loop from a parameter curve alone: every piece must be a B-spline (-1).
std::int32_t BuildLoopUV(const RkgCurve& curveUV, RkLoop& loop) {
    // Here the parameter curve is the coedge's whole geometry, so an unsuitable piece is refused,
    // where PairUVCurve would just leave it out.
    if (!IsComposite(curveUV)) {
        if (!IsBSpline(curveUV)) {
            return -1;
        }
        CurvePtr clone;
        const std::int32_t status = curveUV.Clone(clone);
        if (status != 0) {
            return status;
        }
        (void)AddCoEdge(loop, nullptr, 1).SetCurveUVAndOrientation(clone.GetPointer(), 1);
        return 0;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(curveUV);
    const RkgArray<CurvePtr>& segments = composite.GetSegments();
    for (std::uint32_t k = 0; k < segments.size; ++k) {
        RkgCurve* const segment = segments[static_cast<std::int32_t>(k)].GetPointer();
        // Coedges of the pieces before this one are already in the loop. The caller must not go on
        // with the loop after -1, and CreateFromBoundaries drops the whole body.
        if (segment == nullptr || !IsBSpline(*segment)) {
            return -1;
        }
        (void)AddCoEdge(loop, nullptr, 1)
            .SetCurveUVAndOrientation(segment, SenseOrientation(composite.GetSenses()[static_cast<std::int32_t>(k)]));
    }
    return 0;
}

// The surface point at one end of a parameter curve taken in its orientation.
Point3 ImageOfUVEnd(const RkgCurve& curveUV, std::uint8_t orientationUV, bool atEnd, const RkgSurface& surface) {
    // The end is taken along the curve's orientation: with a flag of 0 the evaluators are asked
    // for the reversed direction. The parameter point comes back in x and y of a 3D point and is
    // then carried onto the surface.
    const std::uint8_t direction = orientationUV == 1 ? 1 : 0;
    Point3 uv;
    if (atEnd) {
        (void)EvaluateEndPoint(curveUV, direction, uv, nullptr);
    } else {
        (void)EvaluateStartPoint(curveUV, direction, uv, nullptr);
    }
    Point3 point;
    (void)surface.EvaluatePoint(Point2(uv.x, uv.y), point);
    return point;
}

// The 3D point where the coedge ends (or starts): on its 3D curve when it has
// one, else on the surface at its parameter curve's end. Beside an open 3D
// curve, a parameter curve that runs the other way has its orientation
// turned: its far end lies strictly nearer to the point than its own end.
Point3 JunctionPoint(RkCoEdge& coedge, bool atEnd, const RkgSurface& surface, double tolerance) {
    const CurvePtr curve3d = coedge.Curve3d();
    RkgCurve* const curveUV = coedge.CurveUV().GetPointer();
    // Without a 3D curve the coedge must have a UV curve, as those of BuildDomainLoop and
    // BuildLoopUV do.
    if (!curve3d) {
        return ImageOfUVEnd(NonNull(curveUV), coedge.GetOrientationUV(), atEnd, surface);
    }
    const std::uint8_t direction = coedge.GetOrientationWithLoop() == 1 ? 1 : 0;
    Point3 point;
    if (atEnd) {
        (void)EvaluateEndPoint(*curve3d, direction, point, nullptr);
    } else {
        (void)EvaluateStartPoint(*curve3d, direction, point, nullptr);
    }
    // On a closed curve start and end coincide, so the distances would tell nothing about the
    // direction and the UV orientation stays as given.
    if (curveUV != nullptr && !curve3d->IsClosed(&tolerance)) {
        const std::uint8_t orientationUV = coedge.GetOrientationUV();
        const Point3 own = ImageOfUVEnd(*curveUV, orientationUV, atEnd, surface);
        const Point3 far = ImageOfUVEnd(*curveUV, orientationUV, !atEnd, surface);
        // If the 3D end is (1,0,0), the UV curve's own end maps to (0,0,0) and its far end to
        // (1,0,0), then 0 < 1 turns the flag. At equal distances nothing changes. The point
        // returned is that of the 3D curve either way.
        if (Point3Distance(far, point) < Point3Distance(own, point)) {
            (void)coedge.SetCurveUVAndOrientation(curveUV, orientationUV == 1 ? 0 : 1);
        }
    }
    return point;
}

// One multiple vertex per junction of consecutive coedges, holding the end
// of the one before and the start of the one after; never shared.
void BuildJunctionVertices(const RkLoop& loop, const RkgSurface& surface, double tolerance) {
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t j = 0; j < coedges.size; ++j) {
        RkCoEdge& current = NonNull(coedges.data[j].GetPointer());
        // The first coedge follows the last, which closes the ring. In a loop of a single coedge,
        // previous and current are the same, and its edge gets one vertex at both ends.
        RkCoEdge& previous = NonNull(coedges.data[j == 0 ? coedges.size - 1 : j - 1].GetPointer());
        // These calls may also turn a UV orientation. Each coedge is asked twice, once for its end
        // and once for its start, so both of its ends are compared.
        const Point3 end = JunctionPoint(previous, true, surface, tolerance);
        const Point3 start = JunctionPoint(current, false, surface, tolerance);
        auto* const junction = new RkMultipleVertex;
        // The counted pointer takes charge of the new vertex; junction is the same object under
        // its own type, needed to fill in the points.
        const RkgCountedPtr<RkVertex> vertex(junction);
        junction->ModifiablePoints().Append(end);
        junction->ModifiablePoints().Append(start);
        // The setters go by the edge's direction, not the loop's. A coedge that runs against its
        // edge ends where the edge starts, so the end and start setters change places.
        if (previous.GetOrientationWithLoop() == 1) {
            previous.SetEndVertex(vertex);
        } else {
            previous.SetStartVertex(vertex);
        }
        if (current.GetOrientationWithLoop() == 1) {
            current.SetStartVertex(vertex);
        } else {
            current.SetEndVertex(vertex);
        }
    }
}

// A missing list is allowed and has no null entry. The check lets BuildBoundaryLoops dereference
// the list entries without testing them.
bool HasNullEntry(const CurveList* curves) {
    if (curves == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < curves->size; ++i) {
        if (curves->data[i] == nullptr) {
            return true;
        }
    }
    return false;
}

// Every loop of the face, boundaries and domain rectangle, built in place.
std::int32_t BuildBoundaryLoops(RkFace& face, const CurveList* curves3d, const CurveList* curvesUV,
                                bool withDomain) {
    // With the domain, loop 0 is the rectangle and boundary i goes into loop i + 1; without it the
    // boundaries start at loop 0.
    const std::uint32_t first = withDomain ? 1 : 0;
    // A 3D list, even an empty one, sets the count; the UV list does so only when no 3D list is
    // given, and with neither there are no boundaries.
    const std::uint32_t count = curves3d != nullptr ? curves3d->size : curvesUV != nullptr ? curvesUV->size : 0;
    face.SetLoopCount(count + first);
    std::vector<RkgCountedPtr<RkLoop>> loops;
    for (std::uint32_t i = 0; i < count + first; ++i) {
        loops.emplace_back(new RkLoop);
        face.SetLoop(i, loops.back());
    }
    std::int32_t status = withDomain ? BuildDomainLoop(face, *loops[0]) : 0;
    // The status in the condition stops the walk at the first failure, a failed domain rectangle
    // included; loops after that stay empty.
    for (std::uint32_t i = 0; status == 0 && i < count; ++i) {
        RkLoop& loop = *loops[first + i];
        if (curves3d == nullptr) {
            status = BuildLoopUV(*curvesUV->data[i], loop);
            continue;
        }
        status = BuildLoop3d(*curves3d->data[i], loop);
        // A UV list whose length differs from the 3D list is ignored as a whole, because its
        // entries could not be matched by index.
        if (status == 0 && curvesUV != nullptr && curvesUV->size == curves3d->size) {
            status = PairUVCurve(*curves3d->data[i], *curvesUV->data[i], loop);
        }
    }
    return status;
}

}  // namespace

// Makes the one-face data for a surface without boundary curves and wraps it in a model. out is
// cleared first, so it is null when the data cannot be made.
std::uint32_t RkBrepModel::CreateFromSurface(RkgSurface* surface, RkBrepModel*& out) {
    out = nullptr;
    // A null surface is not tested apart: it takes the other behaviour and goes on to
    // RkBrepData::CreateFromSurface.
    const std::uint8_t behaviour = surface != nullptr && surface->IsOfType(RkgTypeBSplineSurface)
                                       ? kBSplineSurfaceBehaviour
                                       : kOtherSurfaceBehaviour;
    RkBrepData* made = nullptr;
    const std::int32_t status = RkBrepData::CreateFromSurface(surface, nullptr, behaviour, made);
    // The counted pointer takes the data before the status is looked at, so the early return
    // releases it as well.
    const RkgCountedPtr<RkBrepData> data(made);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    return CreateFromBrepData(data.GetPointer(), kUntrimmedSurfaceSource, out);
}

// Builds in a fixed order: the one-face data, all loops with their curves, the junction vertices,
// the choice of the outer loop, and last the model. A null entry in either list gives 200 before
// anything is made. A failing step returns its status, and the counted pointer drops the
// unfinished data.
std::uint32_t RkBrepModel::CreateFromBoundaries(RkgSurface* surface, const RkgArray<RkgCurve*>* curves3d,
                                                const RkgArray<RkgCurve*>* curvesUV, bool withDomain,
                                                std::uint8_t behaviour, RkBrepModel*& out) {
    out = nullptr;
    if (HasNullEntry(curves3d) || HasNullEntry(curvesUV)) {
        return 200;
    }
    RkBrepData* made = nullptr;
    std::int32_t status = RkBrepData::CreateFromSurface(surface, nullptr, behaviour, made);
    const RkgCountedPtr<RkBrepData> data(made);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    RkFace& face = NonNull(data->GetFace(0));
    const RkgSurface& onSurface = NonNull(face.Surface().GetPointer());
    status = BuildBoundaryLoops(face, curves3d, curvesUV, withDomain);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    const double tolerance = data->GetTolerance();
    // The vertices wait until all loops are filled, since each junction needs the curves of both
    // coedges that meet there.
    for (std::uint32_t i = 0; i < face.Loops().size; ++i) {
        BuildJunctionVertices(NonNull(face.Loops().data[i].GetPointer()), onSurface, tolerance);
    }
    // The outer loop is loop 0 when bit 0 of behaviour is set or there is just one loop. With
    // withDomain and at least one boundary there are two or more loops, so without the bit
    // ComputeLoopOrientations is called, and it needs the curves and vertices made above.
    if ((behaviour & 0x01) != 0 || face.Loops().size == 1) {
        face.SetOuterLoopIndex(0);
    } else {
        bool changed = false;
        (void)face.ComputeLoopOrientations(NonNull(data->TopoContext().GetPointer()), changed, 0, nullptr);
    }
    return CreateFromBrepData(data.GetPointer(), kTrimmedSurfaceSource, out);
}
