// Plane sections of toolkit B-reps: edges in the plane handed out once per
// identifier, the other faces cut by a toolkit plane sized to each face, the
// cuts trimmed to the faces and cleared of pieces along edges already taken.

#include "brepservices/services/RkKitSections.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "iw/core/IwAttribute.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwPlaneDistance.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlanarSurfaceTest.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkLineConversion.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSectionTrim.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace {

constexpr std::uint32_t kEdgeIdentifierAttribute = 107;
constexpr std::uint32_t kKitSuccess = 1000;
constexpr double kUnboundedRange = 12345.0;
// Fractions of an edge's interval at which its curve is tested against the plane. The ends are
// left to the vertex test. On an interval from 2 to 6 the samples fall at 3.004 and 5.008.
constexpr double kFirstEdgeSample = 0.251;
constexpr double kSecondEdgeSample = 0.752;

// Toolkit objects are ended here through Destroy(1), not delete. unique_ptr does not call this for
// a null pointer, so the operator needs no test of its own.
struct KitDestroyer {
    void operator()(IwObject* object) const noexcept { object->Destroy(1); }
};
using OwnedPlane = std::unique_ptr<IwPlane, KitDestroyer>;

// The curves of a list, destroyed with the holder unless taken out.
struct OwnedCurves {
    // The holder destroys whatever is still listed when it goes out of scope. To pass the curves
    // on, copy the list and then empty it with RemoveAll, as IntersectSurfaceWithPlane does.
    // Copying the holder is forbidden because two holders would destroy the same curves.
    IwTA<IwCurve*> list;
    OwnedCurves() = default;
    OwnedCurves(const OwnedCurves&) = delete;
    OwnedCurves& operator=(const OwnedCurves&) = delete;
    ~OwnedCurves() { Clear(); }
    void Clear() noexcept {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i)
            if (list[i] != nullptr) list[i]->Destroy(1);
        list.RemoveAll();
    }
};

bool InPlane(const IwVector3d& p, double tolerance, const IwVector3d& point, const IwVector3d& normal) {
    double distance = 0.0;
    // A distance that cannot be computed counts as off the plane; a distance equal to the
    // tolerance counts as in it.
    return IwDistancePointToPlane(p, point, normal, distance) == kKitSuccess && distance <= tolerance;
}

// Every vertex of the edge within its own tolerance of the plane.
bool EdgeVerticesInPlane(const IwEdge& edge, const IwVector3d& point, const IwVector3d& normal) {
    const IwVertex* ends[2] = {edge.GetStartVertex(), edge.GetEndVertex()};
    for (const IwVertex* vertex : ends) {
        // An edge lacking a vertex is never taken to lie in the plane, so its face goes on to be
        // cut.
        if (vertex == nullptr || !InPlane(vertex->GetPoint(), vertex->GetTolerance(), point, normal)) return false;
    }
    return true;
}

// A plane, or a B-spline of its own kind that is flat.
bool SurfaceIsFlat(IwContext* context, const IwSurface& surface, double tolerance) {
    // This asks for flatness alone, not for which plane the surface lies in; the vertex and edge
    // curve tests answer that.
    if (surface.IsKindOf(IwTypeIds::Plane)) return true;
    if (surface.GetTypeId() != IwTypeIds::BSplineSurface) return false;
    bool planar = false;
    IwPlane* found = nullptr;
    const std::uint32_t status = IwTestPlanarSurface(context, static_cast<const IwBSplineSurface&>(surface),
                                                     tolerance, planar, &found);
    // Freed before the status is looked at, so a plane handed back along with a failure is not
    // leaked.
    if (found != nullptr) found->Destroy(1);
    return status == kKitSuccess && planar;
}

// Both samples of every edge curve within the edge's tolerance of the plane.
bool EdgeCurvesInPlane(const IwTA<IwEdge*>& edges, const IwVector3d& point, const IwVector3d& normal) {
    // The vertices alone do not settle it: a half circle standing upright on the plane has both
    // ends in it and the rest outside. An edge without a curve is passed over and does not speak
    // against the face.
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        const IwEdge& edge = *edges[i];
        const IwCurve* curve = edge.GetCurve();
        if (curve == nullptr) continue;
        const IwExtent1d& range = edge.GetInterval();
        for (const double at : {kFirstEdgeSample, kSecondEdgeSample}) {
            IwVector3d p{};
            if (curve->EvaluatePoint(range.min + (range.max - range.min) * at, p) != kKitSuccess ||
                !InPlane(p, edge.GetTolerance(), point, normal))
                return false;
        }
    }
    return true;
}

bool Recorded(const RkMapPtrToPtr& identifiers, std::uint32_t identifier) {
    // The presence of the key is the whole answer; the value stored with it is not used.
    std::uintptr_t value = 0;
    return identifiers.Lookup(identifier, value);
}

// The library form of the toolkit curve appended to the output: 1000, or
// the conversion's status. Cuts of planes come out of the toolkit as lines.
std::uint32_t HandOut(const IwCurve& curve, RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    RkgCountedPtr<RkgCurve> converted;
    const std::int32_t status = curve.IsKindOf(IwTypeIds::Line) ? ConvertKitLineToRkg(&curve, converted)
                                                                 : ConvertIwCurveToCurve(&curve, converted);
    // Success without a curve becomes 1006, so callers need compare with 1000 alone. A negative
    // status survives the cast as a large number, -1 as 4294967295, and still reads as a failure.
    if (status != 0 || converted.IsNull()) return status != 0 ? static_cast<std::uint32_t>(status) : 1006U;
    out.Append(converted);
    return kKitSuccess;
}

// A unit vector perpendicular to the unit normal.
IwVector3d Perpendicular(const IwVector3d& n) {
    // The axis along which the normal has its smallest component is farthest from parallel to it,
    // so the cross product has a length of at least about 0.816 and can be unitized. For (0, 0, 1)
    // the X axis is taken and the result is (0, 1, 0).
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const IwVector3d least = ax <= ay && ax <= az ? IwVector3d{1, 0, 0}
                             : ay <= az           ? IwVector3d{0, 1, 0}
                                                  : IwVector3d{0, 0, 1};
    IwVector3d x = n.Cross(least);
    x.Unitize();
    return x;
}

// The face lies in the plane: every identified edge not handed out yet goes
// out. 1000 or a conversion's status.
std::uint32_t HandOutFaceEdges(const IwTA<IwEdge*>& edges, RkMapPtrToPtr& identifiers,
                               RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        const IwEdge& edge = *edges[i];
        std::uint32_t identifier = 0;
        // Without an identifier an edge does not go out on this path, as there would be no key to
        // tell whether it was handed out before.
        if (edge.GetCurve() == nullptr || !GetIwEdgeIdentifier(edge, identifier) || Recorded(identifiers, identifier))
            continue;
        const std::uint32_t status = HandOut(*edge.GetCurve(), out);
        if (status != kKitSuccess) return status;
        // Recorded after the conversion has succeeded, so an edge that failed is not taken for one
        // that went out.
        identifiers[identifier] = 1;
    }
    return kKitSuccess;
}

// The marked edges of a face that does not lie in the plane: those meeting
// the plane go out (once per identifier) and are kept for the removal of
// section pieces along them. 1000 or a conversion's status.
std::uint32_t HandOutMarkedEdges(const IwTA<IwEdge*>& edges, const std::vector<bool>& marked,
                                 const IwVector3d& point, const IwVector3d& normal, RkMapPtrToPtr& identifiers,
                                 RkKitSectionEdges& kept, RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        const IwEdge& edge = *edges[i];
        const IwCurve* curve = edge.GetCurve();
        if (!marked[i] || curve == nullptr) continue;
        std::uint32_t identifier = 0;
        const bool identified = GetIwEdgeIdentifier(edge, identifier);
        if (identified && Recorded(identifiers, identifier)) {
            // The edge went out earlier, perhaps with a neighbouring face that lies in the plane.
            // It is not handed out again, but it must still be kept, or this face's cut along it
            // would repeat the same curve.
            kept.Add(curve, edge.GetInterval(), edge.GetTolerance());
            continue;
        }
        // A mark proves only that the vertices are in the plane. The curve may bow away between
        // them, so it is asked for its pieces in the plane; with none, or a failed solve, the edge
        // is neither handed out nor kept.
        IwSolutionArray meets;
        if (curve->IntersectPlane(edge.GetInterval(), IwCurve::kPlaneInPlanePieces, point, normal,
                                  edge.GetTolerance(), meets) != kKitSuccess ||
            meets.GetSize() == 0)
            continue;
        const std::uint32_t status = HandOut(*curve, out);
        if (status != kKitSuccess) return status;
        if (identified) identifiers[identifier] = 1;
        kept.Add(curve, edge.GetInterval(), edge.GetTolerance());
    }
    return kKitSuccess;
}

bool PointOnCurve(const IwCurve& curve, const IwExtent1d& over, const IwVector3d& p, double tolerance) {
    IwSolutionArray found;
    // A failed solve reads as not on the curve. In RemoveCurvesOnEdges that errs towards leaving a
    // piece in the section.
    return curve.GlobalPointSolve(over, 0, p, tolerance, nullptr, 0, found) == kKitSuccess && found.GetSize() != 0;
}

double Distance(const IwVector3d& a, const IwVector3d& b) { return (a - b).Length(); }

}  // namespace

bool GetIwEdgeIdentifier(const IwEdge& edge, std::uint32_t& identifier) {
    // Two attribute forms are accepted: a generic one holding exactly one integer and nothing
    // else, or a long attribute. identifier is written only when the result is true. Negative
    // values wrap round, so -1 becomes 4294967295.
    const IwAttribute* attribute = edge.FindAttribute(kEdgeIdentifierAttribute);
    if (attribute == nullptr) return false;
    if (attribute->IsKindOf(IwGenericAttribute::kTypeId)) {
        const auto& generic = static_cast<const IwGenericAttribute&>(*attribute);
        if (generic.GetIntegerElements().GetSize() != 1 || generic.GetDoubleElements().GetSize() != 0 ||
            generic.GetCharacterElements().GetSize() != 0)
            return false;
        identifier = static_cast<std::uint32_t>(generic.GetIntegerElements()[0]);
        return true;
    }
    if (attribute->IsKindOf(IwLongAttribute::kTypeId)) {
        identifier = static_cast<std::uint32_t>(static_cast<const IwLongAttribute&>(*attribute).GetValue());
        return true;
    }
    return false;
}

std::uint32_t RemoveCurvesOnEdges(const RkKitSectionEdges& edges, IwTA<IwCurve*>& sectionCurves,
                                  double minimumTolerance) {
    // The points are evaluated once, before edges and curves are compared pair by pair. valid is
    // false when an evaluation failed, and such an entry takes no part: an edge then removes
    // nothing, a curve is left in the list.
    struct Ends {
        IwVector3d at[2];
        IwVector3d middle;
        bool valid;
    };
    std::vector<Ends> edgeEnds(edges.GetSize());
    for (std::uint32_t e = 0; e < edges.GetSize(); ++e) {
        const IwExtent1d& range = edges.intervals[e];
        Ends& ends = edgeEnds[e];
        // middle stays unset for edges; the comparison reads it for section curves only.
        ends.valid = edges.curves[e]->EvaluatePoint(range.min, ends.at[0]) == kKitSuccess &&
                     edges.curves[e]->EvaluatePoint(range.max, ends.at[1]) == kKitSuccess;
    }
    std::vector<Ends> curveEnds(sectionCurves.GetSize());
    for (std::uint32_t k = 0; k < sectionCurves.GetSize(); ++k) {
        const IwCurve* curve = sectionCurves[k];
        Ends& ends = curveEnds[k];
        ends.valid = false;
        if (curve == nullptr) continue;
        const IwExtent1d& range = curve->GetInterval();
        ends.valid = curve->EvaluatePoint(range.min, ends.at[0]) == kKitSuccess &&
                     curve->EvaluatePoint(range.max, ends.at[1]) == kKitSuccess &&
                     curve->EvaluatePoint(range.GetMid(), ends.middle) == kKitSuccess;
    }
    bool removed = false;
    for (std::uint32_t e = 0; e < edges.GetSize(); ++e) {
        if (!edgeEnds[e].valid) continue;
        const IwCurve& edge = *edges.curves[e];
        const IwExtent1d& over = edges.intervals[e];
        // The wider of the two tolerances counts: an edge tolerance of 0.001 with a minimum of
        // 0.01 is compared at 0.01.
        const double tolerance = std::max(edges.tolerances[e], minimumTolerance);
        for (std::uint32_t k = 0; k < sectionCurves.GetSize(); ++k) {
            // Null also marks a curve destroyed for an earlier edge, which must not be touched
            // again.
            if (sectionCurves[k] == nullptr || !curveEnds[k].valid) continue;
            const Ends& ce = curveEnds[k];
            const Ends& ee = edgeEnds[e];
            // (start, start), (start, end), (end, start), (end, end).
            for (int pair = 0; pair < 4; ++pair) {
                // a picks the edge's end and b the curve's. Pair 2 gives a = 1, b = 0: the edge's
                // end against the curve's start, which leaves the edge's start and the curve's end
                // for the last test.
                const int a = pair / 2, b = pair % 2;
                if (!(Distance(ee.at[a], ce.at[b]) < tolerance)) continue;
                // Shared ends are not enough, since an arc and its chord have both in common; the
                // curve's middle must lie on the edge as well.
                if (!PointOnCurve(edge, over, ce.middle, tolerance)) continue;
                // The far end may meet the edge's other end or merely lie on the edge, so a
                // shorter piece goes too. For an edge from 0 to 10 and a piece from 0 to 4, the
                // starts agree, the middle 2 is on the edge, 4 is not near 10 but lies on the
                // edge, and the piece is removed.
                if (Distance(ce.at[1 - b], ee.at[1 - a]) < tolerance ||
                    PointOnCurve(edge, over, ce.at[1 - b], tolerance)) {
                    sectionCurves[k]->Destroy(1);
                    sectionCurves[k] = nullptr;
                    removed = true;
                    break;
                }
            }
        }
    }
    if (removed) {
        // The gaps are closed so that the caller can dereference what is left; SectionIwBrepFaces
        // does so without a null test.
        IwTA<IwCurve*> packed;
        for (std::uint32_t k = 0; k < sectionCurves.GetSize(); ++k)
            if (sectionCurves[k] != nullptr) packed.Add(sectionCurves[k]);
        sectionCurves = packed;
    }
    return kKitSuccess;
}

std::uint32_t IntersectSurfaceWithPlane(const IwSurface& surface, IwContext* context, const IwExtent2d& domain,
                                        const IwVector3d& point, const IwVector3d& normal, double sectionTolerance,
                                        double intersectionTolerance, IwTA<IwCurve*>& curves, IwPlane*& plane) {
    // Both outputs are reset first. A plane that misses the surface returns 1000 with plane still
    // null, which is how the caller tells a miss from a cut that found no curves. On success
    // curves and plane belong to the caller.
    curves.RemoveAll();
    plane = nullptr;
    IwExtent3d box;
    std::uint32_t status = surface.ComputeBoundingBox(domain, &box, nullptr);
    if (status != kKitSuccess || box.IsEmpty()) {
        // The box could not be had over the given domain, so it is tried again over the part
        // inside the surface's natural domain: u from -1 to 5 with a natural range of 0 to 4
        // becomes 0 to 4.
        const IwExtent2d natural = surface.GetNaturalUVDomain();
        const IwExtent2d within{{std::max(domain.u.min, natural.u.min), std::min(domain.u.max, natural.u.max)},
                                {std::max(domain.v.min, natural.v.min), std::min(domain.v.max, natural.v.max)}};
        box = IwExtent3d();
        status = surface.ComputeBoundingBox(within, &box, nullptr);
        if (status != kKitSuccess) return status;
        if (box.IsEmpty()) return 1001;
    }
    // The box is enclosed in a sphere and its centre dropped onto the plane. A box of 2 by 2 by 1
    // has radius 1.5; with its centre 8 above the plane, the foot is 8 away and the surface cannot
    // be met, so the costly intersection is skipped. The foot is right only for a unit normal.
    const IwVector3d centre{box.x.GetMid(), box.y.GetMid(), box.z.GetMid()};
    const double radius = 0.5 * IwVector3d{box.x.GetLength(), box.y.GetLength(), box.z.GetLength()}.Length();
    const IwVector3d foot = centre - normal * (centre - point).Dot(normal);
    if ((foot - centre).Length() > radius) return kKitSuccess;

    IwAxis2Placement frame;
    // With x perpendicular to the normal and normal × x as the second axis, the frame is
    // right-handed and its third axis is the given normal.
    const IwVector3d x = Perpendicular(normal);
    if ((status = frame.Set(foot, x, normal.Cross(x))) != kKitSuccess) return status;
    IwPlane* made = nullptr;
    if ((status = IwPlane::CreatePlane(context, frame, made)) != kKitSuccess || made == nullptr)
        return status != kKitSuccess ? status : 1006U;
    OwnedPlane cutter(made);
    // The foot is at most one radius from the sphere's centre and the box reaches at most one
    // radius beyond that, so a square of twice the radius to each side of the foot covers the
    // whole box.
    double reach = 2.0 * radius;
    // The toolkit's parameters stop at its unbounded range: a larger face is
    // cut by a plane whose parameters run slower.
    if (reach > kUnboundedRange) {
        // A reach of 24690 is twice the range, so k = 3 and the parameters run to 8230, which at 3
        // units each is 24690 again. The factor 1.5 leaves the parameters at two thirds of the
        // range.
        const double k = (reach / kUnboundedRange) * 1.5;
        if ((status = cutter->SetParameterScale(k, k)) != kKitSuccess) return status;
        reach /= k;
    }
    if ((status = cutter->RestrictDomain({{-reach, reach}, {-reach, reach}})) != kKitSuccess) return status;

    // The holders free all three lists on a failure. On success the space curves alone are handed
    // over, and the curves on the surface and on the plane are destroyed on return.
    OwnedCurves made3d, onSurface, onPlane;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    status = surface.IntersectSurface(context, domain, *cutter, cutter->GetUVDomain(), 1, sectionTolerance,
                                      intersectionTolerance, made3d.list, onSurface.list, onPlane.list, types,
                                      tolerances);
    if (status != kKitSuccess) return status;
    curves = made3d.list;
    // The pointers now stand in curves; unless this list is emptied, its holder would destroy them
    // on return.
    made3d.list.RemoveAll();
    plane = cutter.release();
    return kKitSuccess;
}

std::uint32_t SectionIwBrepFaces(IwBrep& brep, IwContext* context, const IwVector3d& point, const IwVector3d& normal,
                                 double sectionTolerance, double intersectionTolerance, RkMapPtrToPtr& identifiers,
                                 RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    // Faces are handled one after another: a face lying in the plane gives its edges, any other
    // gives its marked edges and then its trimmed cuts. A failure stops the whole run, leaving in
    // out the curves appended so far and in identifiers the edges recorded so far.
    out.Clear();
    // Edges taken over the whole call: later faces drop their pieces along
    // them too.
    RkKitSectionEdges kept;
    const double removalTolerance = std::max(brep.GetTolerance(), sectionTolerance);
    const IwTA<IwFace*>& faces = brep.GetFaces();
    for (std::uint32_t f = 0; f < faces.GetSize(); ++f) {
        IwFace* face = faces[f];
        const IwSurface* surface = face->GetSurface();
        if (surface == nullptr) return 1001;
        const IwExtent2d domain = face->GetUVDomain();
        IwTA<IwEdge*> edges;
        face->GetEdges(edges);
        std::vector<bool> marked(edges.GetSize());
        std::uint32_t markedCount = 0;
        for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
            marked[i] = EdgeVerticesInPlane(*edges[i], point, normal);
            markedCount += marked[i] ? 1 : 0;
        }
        // The count must not be zero, or a flat face without edges would pass with 0 == 0. The
        // marks are compared first because they are already known, while flatness and curve
        // samples need toolkit calls.
        if (markedCount != 0 && markedCount == edges.GetSize() &&
            SurfaceIsFlat(context, *surface, sectionTolerance) && EdgeCurvesInPlane(edges, point, normal)) {
            const std::uint32_t status = HandOutFaceEdges(edges, identifiers, out);
            if (status != kKitSuccess) return status;
            // A face in the plane is not cut, as its surface and the cutting plane would coincide
            // instead of crossing in curves.
            continue;
        }
        if (markedCount != 0) {
            // This must come before the cut pieces are cleared below, since it adds this face's
            // own edges to kept.
            const std::uint32_t status = HandOutMarkedEdges(edges, marked, point, normal, identifiers, kept, out);
            if (status != kKitSuccess) return status;
        }
        OwnedCurves cuts;
        IwPlane* cutter = nullptr;
        std::uint32_t status = IntersectSurfaceWithPlane(*surface, context, domain, point, normal, sectionTolerance,
                                                         intersectionTolerance, cuts.list, cutter);
        // Takes over the plane before the status is tested, so each way out of this round frees
        // it. It has to live through the trimming, which uses it.
        const OwnedPlane heldCutter(cutter);
        if (status != kKitSuccess) return status;
        if (cutter == nullptr) continue;  // the plane misses the face
        OwnedCurves pieces;
        status = TrimSectionCurvesToFace(face, context, *cutter, nullptr, cuts.list, pieces.list);
        if (status != kKitSuccess) return status;
        // The trimmed pieces are compared with the edges kept so far, before any of them is
        // converted. The return value is not read because RemoveCurvesOnEdges returns 1000 on
        // every path.
        if (kept.GetSize() != 0) RemoveCurvesOnEdges(kept, pieces.list, removalTolerance);
        for (std::uint32_t i = 0; i < pieces.list.GetSize(); ++i) {
            // What goes out is the converted curve; the pieces themselves are destroyed when this
            // round ends.
            if ((status = HandOut(*pieces.list[i], out)) != kKitSuccess) return status;
        }
    }
    return kKitSuccess;
}

std::int32_t SectionIwBrepByPlane(IwBrep* brep, const Point3& point, const Point3& normal, double factor,
                                  double intersectionTolerance, RkMapPtrToPtr& identifiers,
                                  RkgArray<RkgCountedPtr<RkgCurve>>& out) {
    // identifiers is read and extended but not cleared, so a caller who passes the same map to
    // several calls gets an identified edge once over all of them, and an empty map starts afresh.
    out.Clear();
    if (brep == nullptr) return -1;
    // The toolkit's distances take a unit normal only: a longer one would
    // leave every vertex off the plane.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return -1;
    IwVector3d unit{normal.x, normal.y, normal.z};
    if (!std::isfinite(unit.x) || !std::isfinite(unit.y) || !std::isfinite(unit.z) || unit.Unitize() != kKitSuccess)
        return -1;
    // The factor scales the B-rep's own tolerance: 0.5 with a tolerance of 0.01 gives 0.005. The
    // test that follows is written so that a product that is not a number is refused along with
    // zero and negative ones.
    const double sectionTolerance = factor * brep->GetTolerance();
    if (!(sectionTolerance > 0.0) || !std::isfinite(sectionTolerance)) return -1;
    // New toolkit objects are made in the B-rep's own context; the current one stands in when the
    // B-rep has none.
    IwContext* context = brep->GetContext() != nullptr ? brep->GetContext() : CurrentKitContext();
    const std::uint32_t status = SectionIwBrepFaces(*brep, context, IwVector3d{point.x, point.y, point.z}, unit,
                                                    sectionTolerance, intersectionTolerance, identifiers, out);
    // Only failures of the sectioning itself are reported; refused arguments return -1 above
    // without a report.
    if (status != kKitSuccess) {
        palvex::ReportKitStatus(status, __FILE__, __LINE__, nullptr);
        return -1;
    }
    return 0;
}
