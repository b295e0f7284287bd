// Mirroring of B-rep data through its XY plane, merging of B-rep data, and
// the context tolerance its shortest edge allows.

#include <algorithm>

#include "brepservices/healer/RkBrepHealer.h"
#include "base/RkTypeIds.h"
#include "base/util/RkCountedArrayRemoval.h"
#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgDistinctGeometries.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopoItemIndexMap.h"
#include "topology/RkVertex.h"
#include "topology/swap/RkInMemoryStateGuard.h"

namespace {

// Mirrors a body in place, merges one body into another, and lowers a body's tolerance to suit its
// shortest edge. The mirror walks connexes, shells and faces and hands its work down from face to
// edge to vertex. One marks map travels along that path, so an edge or vertex reached again
// through another face is not transformed twice. Surfaces are gathered on the way and transformed
// after the walk. The steps return a status, 0 for success, and a failure leaves the changes made
// so far in place.
constexpr std::int32_t kTransformed = 1;

// Scales about the origin, axis by axis: (1, 2, 3) with (1, 1, -1) gives (1, 2, -3).
Point3 ScalePoint3(const Point3& point, const Point3& scale) {
    return Point3(point.x * scale.x, point.y * scale.y, point.z * scale.z);
}

// Only 0 and 1 swap; an unknown sense such as 2 comes back as it is.
std::uint8_t Inverted(std::uint8_t orientation) {
    return orientation == 1 ? 0 : orientation == 0 ? 1 : orientation;
}

}  // namespace

// Returns 20 when behaviour bit 3 is set and -1 unless data is the sole body of its context. Both
// tests come before any change, so a refusal leaves the body as it was.
std::int32_t RkBrepHealer::MirrorInXYPlane(RkBrepData& data) {
    // Raises without context.
    if (data.IsBehaviourBit3Set()) {
        return 20;
    }
    const RkgArray<RkBody*>& bodies = data.TopoContext()->Bodies();
    if (bodies.size != 1 || bodies.data[0] != &data) {
        return -1;
    }
    // Two faces that meet at an edge both reach it through their coedges, and a second reflection
    // would undo the first: z = 3 goes to -3 and back to 3. The map records edges and vertices,
    // not curves, which is why a curve must not serve two edges.
    RkTopoItemIndexMap marks;
    // No face may share its surface, nor edge its curve, with an earlier one.
    (void)data.UnshareGeometry(true, true);
    RkgAxis2Placement placement;
    Frame3InitDefault(placement);
    // The reflection lies in the scale alone; the factor of 1.0 keeps tolerances as they are.
    const Point3 scale(1.0, 1.0, -1.0);
    const double factor = 1.0;
    RkgArray<RkgCountedPtr<RkgSurface>> surfaces;

    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = palvex::detail::NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = palvex::detail::NonNull(shells.data[s].GetPointer());
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                // A counted copy keeps the face alive while SetFace writes to its slot.
                const RkgCountedPtr<RkFace> face = shell.Faces().data[f];
                // Once the face is transformed its sense in the shell is inverted, because a
                // reflection turns the cross product of the surface's u and v directions against
                // the mirrored normal.
                const std::int32_t status =
                    TransformFace(marks, palvex::detail::NonNull(face.GetPointer()), placement, &scale, &factor,
                                  surfaces);
                if (status != 0) {
                    return status;
                }
                (void)shell.SetFace(static_cast<std::int32_t>(f), face, Inverted(shell.FaceOrientations().data[f]));
            }
        }
    }

    // Repeats are dropped first, since reflecting a surface twice would put it back.
    RkgArray<RkgCountedPtr<RkgSurface>> distinct;
    (void)CollectDistinctGeometries(surfaces, distinct);
    for (std::uint32_t i = 0; i < distinct.size; ++i) {
        RkgSurface& surface = *distinct.data[i];
        if (const std::int32_t status = surface.Transform(placement, &scale); status != 0) {
            return status;
        }
        // A B-spline surface has its parameter range from its knots, which moving the control
        // points does not alter.
        if (surface.IsOfType(RkgTypeBSplineSurface)) {
            continue;
        }
        // Parameters that are lengths follow the factor.
        std::uint8_t u = 0;
        std::uint8_t v = 0;
        surface.GetScaledDirections(u, v);
        if (u == 0 && v == 0) {
            continue;
        }
        Box2 domain = surface.GetDomain();
        if (u != 0) {
            domain.min.x /= factor;
            domain.max.x /= factor;
        }
        if (v != 0) {
            domain.min.y /= factor;
            domain.max.y /= factor;
        }
        if (const std::int32_t status = surface.SetDomain(domain); status != 0) {
            return status;
        }
    }

    // Loops are updated last, when the surfaces and edge curves have their final shape.
    RkgArray<RkFace*> faces;
    (void)static_cast<const RkBrepData&>(data).GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        if (faces.data[f] != nullptr) {
            faces.data[f]->UpdateLoops();
        }
    }
    return 0;
}

// Queues the surface for the caller instead of transforming it here, and transforms the edges not
// yet in marks. A null scale means a plain placement; a scale without a factor is refused with 20
// before anything is touched.
std::int32_t RkBrepHealer::TransformFace(RkTopoItemIndexMap& marks, RkFace& face, const RkgAxis2Placement& placement,
                                         const Point3* scale, const double* factor,
                                         RkgArray<RkgCountedPtr<RkgSurface>>& surfaces) {
    if (scale != nullptr && factor == nullptr) {
        return 20;
    }
    if (scale != nullptr) {
        face.SetTolerance(face.GetTolerance() * *factor);
    }
    surfaces.Append(face.Surface());
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop* const loop = loops.data[l].GetPointer();
        for (std::uint32_t c = 0; loop != nullptr && c < loop->CoEdges().size; ++c) {
            const RkCoEdge* const coedge = loop->CoEdges().data[c].GetPointer();
            RkEdge* const edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
            if (edge == nullptr || marks.Contains(edge)) {
                continue;
            }
            if (const std::int32_t status = TransformEdge(marks, *edge, placement, scale, factor); status != 0) {
                return status;
            }
            // Marked only after success, so an edge whose transform failed is not recorded as
            // done.
            marks.Add(edge, kTransformed);
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::TransformEdge(RkTopoItemIndexMap& marks, RkEdge& edge, const RkgAxis2Placement& placement,
                                         const Point3* scale, const double* factor) {
    // The face step refuses this pair first; called alone the edge refuses it
    // too rather than read a missing factor.
    if (scale != nullptr && factor == nullptr) {
        return 20;
    }
    // On a closed edge both ends can be the same vertex: the first pass marks it and the second
    // skips it.
    for (RkVertex* const vertex : {edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer()}) {
        if (vertex == nullptr || marks.Contains(vertex)) {
            continue;
        }
        if (const std::int32_t status = TransformVertex(*vertex, placement, scale, factor); status != 0) {
            return status;
        }
        marks.Add(vertex, kTransformed);
    }
    if (scale != nullptr) {
        edge.SetTolerance(edge.GetTolerance() * *factor);
    }
    RkgCurve* const curve = edge.Curve().GetPointer();
    // An edge without a curve is complete once its vertices and tolerance are done.
    if (curve == nullptr) {
        return 0;
    }
    if (const std::int32_t status = curve->Transform(placement, scale); status != 0) {
        return status;
    }
    // scale is tested first because factor may be null when there is no scale.
    if (scale == nullptr || *factor == 1.0) {
        return 0;
    }
    // A line's parameter is a length: its range follows the factor.
    if (!curve->IsOfType(RkgTypeLine)) {
        return 0;
    }
    Interval range = curve->GetInterval();
    range.min /= *factor;
    range.max /= *factor;
    return curve->Reparametrize(range);
}

// Handles a vertex with one point and a vertex with several; another type gives -1, which the
// callers pass up and so end the walk.
std::int32_t RkBrepHealer::TransformVertex(RkVertex& vertex, const RkgAxis2Placement& placement, const Point3* scale,
                                           const double* factor) {
    if (scale != nullptr && factor == nullptr) {
        return 20;
    }
    if (vertex.IsOfType(kRkUniqueVertexType)) {
        auto& unique = static_cast<RkUniqueVertex&>(vertex);
        Point3 point;
        unique.Point(point);
        if (scale != nullptr) {
            // The scale acts along the coordinate axes, so it has to come before the placement;
            // after a rotation it would act on other directions of the body.
            point = ScalePoint3(point, *scale);
            unique.SetTolerance(unique.Tolerance() * *factor);
        }
        TransformPointByPlacement(placement, point, point);
        unique.SetPoint(point);
        return 0;
    }
    if (vertex.IsOfType(kRkMultipleVertexType)) {
        RkgArray<Point3>& points = static_cast<RkMultipleVertex&>(vertex).ModifiablePoints();
        for (std::uint32_t i = 0; i < points.size; ++i) {
            Point3 point = scale != nullptr ? ScalePoint3(points.data[i], *scale) : points.data[i];
            TransformPointByPlacement(placement, point, point);
            points.data[i] = point;
        }
        return 0;
    }
    return -1;
}

// Moves the connexes out of source into target. If merging the context parameters fails, no connex
// has moved; if adding a connex fails, the earlier ones stay in target and the failing one and the
// rest stay in source.
std::int32_t RkBrepHealer::MergeBrepData(RkBrepData& target, RkBrepData& source) {
    RkTopoContext* const targetContext = target.TopoContext().GetPointer();
    RkTopoContext* const sourceContext = source.TopoContext().GetPointer();
    if (targetContext != sourceContext) {
        const std::int32_t status =
            palvex::detail::NonNull(targetContext).MergeParameters(palvex::detail::NonNull(sourceContext));
        if (status != 0) {
            return status;
        }
    }
    // Without this exit a body merged into itself would add to and remove from the very list being
    // walked.
    if (&target == &source) {
        return 0;
    }
    if (target.IsBoundingBoxSet() && source.IsBoundingBoxSet()) {
        Box3 targetBox;
        Box3 sourceBox;
        std::uint32_t targetState = 0;
        std::uint32_t sourceState = 0;
        if (target.ObtainBoundingBox(targetBox, 0, &targetState) == 0 &&
            source.ObtainBoundingBox(sourceBox, 0, &sourceState) == 0) {
            // Both boxes are read before the stored one is dropped. The union goes in under the
            // larger state, so states 1 and 2 give 2.
            Box3Union(targetBox, sourceBox);
            // The stored box would refuse its successor and leave one that
            // misses the connexes moving in.
            target.UnsetBoundingBox();
            (void)target.SetBoundingBox(std::max(targetState, sourceState), targetBox);
        }
    }
    // Lives until the function returns and so spans the whole move out of source's list.
    const palvex::detail::ReadingScope swappedIn(sourceContext);
    RkBrepData::ConnexList& connexes = source.Connexes();
    const std::uint32_t count = connexes.size;
    // Index 0 is used each time because a removal shifts the rest forward. The count taken
    // beforehand limits the passes, and the size test ends them early if the list runs empty. Null
    // entries are removed without being added.
    for (std::uint32_t i = 0; i < count && connexes.size != 0; ++i) {
        if (!connexes.data[0].IsNull()) {
            if (const std::int32_t status = target.AddConnex(connexes.data[0]); status != 0) {
                return status;
            }
        }
        palvex::detail::RemoveCountedPtrAt(connexes, 0);
    }
    return 0;
}

std::int32_t RkBrepHealer::UpdateTolerance(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    (void)static_cast<const RkBrepData&>(data).GetFaces(faces, nullptr);
    const double tolerance = data.GetTolerance();
    double lowest = tolerance;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        if (faces.data[f] == nullptr) {
            continue;
        }
        const RkFace::LoopList& loops = faces.data[f]->Loops();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            const RkLoop* const loop = loops.data[l].GetPointer();
            if (loop == nullptr || loop->IsSingular()) {
                continue;
            }
            for (std::uint32_t c = 0; c < loop->CoEdges().size; ++c) {
                const RkCoEdge* const coedge = loop->CoEdges().data[c].GetPointer();
                const RkEdge* const edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
                if (edge == nullptr) {
                    continue;
                }
                const RkVertex* const start = edge->StartVertex().GetPointer();
                const RkVertex* const end = edge->EndVertex().GetPointer();
                // An edge that starts and ends at one vertex has no distance between its ends and
                // would pull the tolerance down to 0.
                if (start == nullptr || end == nullptr || start == end) {
                    continue;
                }
                Point3 from;
                Point3 to;
                start->Point(from);
                end->Point(to);
                // Spheres of this radius around the two ends just touch; with a larger one they
                // would overlap.
                lowest = std::min(lowest, 0.5 * Point3Distance(to, from));
            }
        }
    }
    // A body whose edges are long enough keeps its tolerance. Otherwise the 5 percent taken off
    // holds the spheres around the closest ends apart.
    if (lowest < tolerance) {
        (void)data.SetTolerance(lowest * 0.95);
    }
    return 0;
}
