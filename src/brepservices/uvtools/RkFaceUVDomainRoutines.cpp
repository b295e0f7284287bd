/*
 * Narrows the UV box of a face on an offset or blend surface from the geometry of its coedges, and
 * stretches a v range to the foot of a 3D point. The offset path runs from cheap to costly:
 * vertices, then existing curve boxes, then UV curves computed for the remaining edges, leaving as
 * soon as a stage shows that no refinement is due. The blend path narrows u first, then grows v
 * point by point, projecting onto a longer copy of the blend, and may finally enlarge the domain
 * of the shared surface itself. The offset path changes nothing but its out box.
 */
#include "brepservices/uvtools/RkFaceUVDomainRoutines.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "brepservices/RkKitFaceServices.h"
#include "brepservices/RkUVCurvesOnSurface.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

// The comparison is strict: a net of 200 x 200 = 40000 points is not large, one of 201 x 200 =
// 40200 is.
constexpr std::uint32_t kLargeNet = 40000;
constexpr double kSizeRatio = 100.0;
constexpr double kCurveToleranceRatio = 1000.0;
constexpr double kMargin = 0.01;
// Start of an inverted u range, +12345 for the minimum and -12345 for the maximum. A minimum still
// equal to it after the edges are read means that no u range was found.
constexpr double kUnsetU = 12345.0;
constexpr double kEvaluationTolerance = 5e-9;
constexpr double kProjectionTolerance = 2.5e-9;
constexpr double kMidpointMargin = 0.7;
constexpr double kVExtension = 0.1;
constexpr double kBoundarySeparation = 10.0;
// How far beyond its v range a blend is followed when looking for the feet
// of points that the face reaches past it.
constexpr double kProbeReach = 1.0;

// An invalid box, such as one no point was added to, counts as size 0 so that the ratio tests can
// use the result without a check of their own.
double Diagonal(const Box3& box) {
    if (!Box3IsValid(box)) {
        return 0.0;
    }
    const Point3 d = Box3Diagonal(box);
    return std::sqrt(Vector3Dot(d, d));
}

double Mid(const Interval& range) { return 0.5 * (range.min + range.max); }

// Releases the uncounted UV curves the kit entries hand out.
struct DroppedCurves {
    RkgArray<RkgCurve*> curves;
    // Wrapping a raw pointer in a counted one that dies at once gives up the curve. Doing it in a
    // destructor covers the early returns of AddComputedUVCurves.
    ~DroppedCurves() {
        for (std::uint32_t i = 0; i < curves.size; ++i) {
            RkgCountedPtr<RkgCurve> release(curves.data[i]);
        }
    }
};

// The UV curves of the 3D curve, added to U; kept nowhere.
std::int32_t AddComputedUVCurves(const RkgSurface& surface, const RkgCurve& curve, const Interval& range,
                                 double tolerance, Box3& uvBox) {
    DroppedCurves computed;
    double value = 0.0;
    std::int32_t status = ComputeUVCurvesOnSurface(surface, curve, range, &tolerance, value, computed.curves, 0);
    if (status != 0) {
        // A failed attempt may still have left curves behind. They are released here, and the list
        // is emptied so that the destructor does not release them a second time and the conversion
        // starts from an empty list.
        for (std::uint32_t i = 0; i < computed.curves.size; ++i) {
            RkgCountedPtr<RkgCurve> release(computed.curves.data[i]);
        }
        computed.curves.Clear();
        status = ComputeUVCurvesOnSurfaceByConversion(surface, curve, range, &tolerance, value, computed.curves);
        if (status != 0) {
            return status;
        }
    }
    // Success without curves is turned into a failure; otherwise the edge would silently be
    // missing from the box and the refined domain could cut it off.
    if (computed.curves.size == 0) {
        return -1;
    }
    for (std::uint32_t i = 0; i < computed.curves.size; ++i) {
        const RkgCurve& uv = palvex::detail::NonNull(computed.curves.data[i]);
        Box3 box;
        status = uv.ComputeBoundingBox(uv.GetInterval(), box);
        if (status != 0) {
            return status;
        }
        Box3Union(uvBox, box);
    }
    return 0;
}

// a becomes the intersection of a and b, axis by axis, when both are valid.
void Box2IntersectInPlace(Box2& a, const Box2& b) {
    // Disjoint inputs would leave an inverted box, as the result is not tested. In the offset
    // routine they overlap, because the domain was found to contain the curve box before that was
    // widened.
    if (a.min.x > a.max.x || a.min.y > a.max.y || b.min.x > b.max.x || b.min.y > b.max.y) {
        return;
    }
    a.min.x = std::max(a.min.x, b.min.x);
    a.min.y = std::max(a.min.y, b.min.y);
    a.max.x = std::min(a.max.x, b.max.x);
    a.max.y = std::min(a.max.y, b.max.y);
}

// Moves both ends outwards by 1 % of the original length: 0..2 becomes -0.02..2.02. The margin is
// taken before either end moves, so both get the same amount. An inverted range is left alone and
// one of zero length stays as it is.
void WidenAxis(double& lo, double& hi) {
    if (lo > hi) {
        return;
    }
    const double margin = kMargin * (hi - lo);
    lo -= margin;
    hi += margin;
}

}  // namespace

std::int32_t ComputeOffsetSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || !surface->IsOfType(RkgTypeOffsetSurface)) {
        return 200;
    }
    const RkgSurface* basis = static_cast<const RkgOffsetSurface&>(*surface).GetBasisSurface();
    // The cast below relies on this exact type test; the basis has to be a B-spline surface
    // itself.
    if (basis == nullptr || basis->GetType() != RkgTypeBSplineSurface) {
        return -1;
    }
    const auto& net = static_cast<const RkgBSplineSurface&>(*basis);
    // The cast precedes the multiplication so that the product is formed in 64 bits: 70000 x 70000
    // = 4.9e9 would not fit in 32.
    const bool large = static_cast<std::uint64_t>(net.GetControlPointCount(1)) * net.GetControlPointCount(0) > kLargeNet;
    // Here out serves as working storage for the surface's whole domain, and still holds it when a
    // later test answers 0.
    surface->GetDomain(out);
    Box3 surfaceBox;
    std::int32_t status = surface->ComputeBoundingBox(out, surfaceBox);
    if (status != 0) {
        return status;
    }
    const double diagS = Diagonal(surfaceBox);

    // A first look from the vertices alone, which costs no curve box.
    Box3 edgeBox;
    // Counts coedges, including those without vertices.
    std::uint32_t count = 0;
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    status = face.GetCoEdges(coedges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        for (const RkgCountedPtr<RkVertex>& vertex : {coedge.StartVertex(), coedge.EndVertex()}) {
            if (vertex) {
                Point3 p;
                Box3AddPoint(edgeBox, vertex->Point(p), true);
            }
        }
        ++count;
    }
    // One or two coedges say too little through their vertices: a face bounded by one closed edge
    // has a single corner and a box of size 0. With three or more, a surface diagonal of 500 and a
    // vertex diagonal of 6 give 500 < 600, and the face is left to the general computation.
    if (count > 2 && !large && diagS < kSizeRatio * Diagonal(edgeBox)) {
        return 0;
    }

    // Second look: existing UV curves fill uvBox, while the 3D curves enlarge the edge box begun
    // with the vertices, since a curve can bulge well past its ends.
    Box3 uvBox;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i].GetPointer();
        Box3 box;
        if (const RkgCurve* uv = coedge.CurveUV().GetPointer()) {
            status = uv->ComputeBoundingBox(uv->GetInterval(), box);
            if (status != 0) {
                return status;
            }
            Box3Union(uvBox, box);
        }
        const RkEdge* edge = coedge.Edge().GetPointer();
        if (edge != nullptr && edge->Curve()) {
            Interval range;
            status = edge->Curve()->ComputeBoundingBox(edge->GetInterval(range), box);
            if (status != 0) {
                return status;
            }
            Box3Union(edgeBox, box);
        }
    }
    // The same ratio, now with the curves included. With a surface diagonal of 500, an edge
    // diagonal of 4 goes on (400 <= 500) and one of 6 stops, unless the net is large.
    if (!(Diagonal(edgeBox) * kSizeRatio <= diagS || large)) {
        return 0;
    }
    // The curves serve just for a box, so their precision follows the face's size: an edge
    // diagonal of 50 gives 0.05, with the context's tolerance as the lower limit.
    const double tolerance = std::max(Diagonal(edgeBox) / kCurveToleranceRatio, context.GetTolerance());
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i].GetPointer();
        const RkEdge* edge = coedge.Edge().GetPointer();
        // Coedges with a UV curve are already in uvBox; those without an edge or a 3D curve have
        // nothing to compute from.
        if (coedge.CurveUV() || edge == nullptr || !edge->Curve()) {
            continue;
        }
        Interval range;
        status = AddComputedUVCurves(*surface, *edge->Curve(), edge->GetInterval(range), tolerance, uvBox);
        if (status != 0) {
            return status;
        }
    }
    if (!Box3IsValid(uvBox)) {
        return 0;
    }
    Box2 domain;
    face.GetUVDomain(domain);
    Box2 refined(Point2(uvBox.min.x, uvBox.min.y), Point2(uvBox.max.x, uvBox.max.y));
    // Tested before the widening, because the margin may push a box that fits past the domain's
    // border. The clipping afterwards removes just that excess.
    if (!Box2Contains(domain, refined, false)) {
        return -1;
    }
    WidenAxis(refined.min.x, refined.max.x);
    WidenAxis(refined.min.y, refined.max.y);
    Box2IntersectInPlace(refined, domain);
    // Containment both ways means the two boxes agree, so there is no refinement to report.
    if (Box2Contains(refined, domain, false) && Box2Contains(domain, refined, false)) {
        return 0;
    }
    out = refined;
    return 7;
}

namespace {

// The foot the widening reads: the first of the projection's answers.
struct Foot {
    // Stays false when the projection fails or finds nothing; the other values then mean nothing
    // and ExtendToFoot leaves the domain alone.
    bool found = false;
    double u = 0.0;
    double v = 0.0;
    double distance = 0.0;
};

Foot FootOn(const RkgSurface& surface, const Point3& point) {
    RkgArray<SurfaceProjectionResult> feet;
    const double projection = kProjectionTolerance;
    Foot foot;
    if (surface.ProjectPoint(point, 1, nullptr, &projection, 1, feet) == 0 && feet.size != 0) {
        foot = Foot{true, feet.data[0].uv.x, feet.data[0].uv.y, feet.data[0].distance};
    }
    return foot;
}

// Compares the point with the two v boundaries at the foot's own u, and moves the boundary on the
// foot's side out to the foot's v. A foot already within the range, ends included, changes
// nothing.
void ExtendToFoot(const RkgSurface& surface, const Point3& point, const Foot& foot, double tolerance, Box2& domain) {
    if (!foot.found || (domain.min.y <= foot.v && foot.v <= domain.max.y)) {
        return;
    }
    const double projection = kProjectionTolerance;
    Point3 low, high;
    // Boundary points that nearly coincide, as on a surface closed in v or very narrow there,
    // cannot tell on which side the point lies. The negated comparison also turns away a distance
    // that is not a number.
    if (surface.Evaluate(Point2(foot.u, domain.min.y), 0, &projection, 1, &low) != 0 ||
        surface.Evaluate(Point2(foot.u, domain.max.y), 0, &projection, 1, &high) != 0 ||
        !(Point3Distance(low, high) > kBoundarySeparation * tolerance)) {
        return;
    }
    // The point's own distance from the surface is allowed for. With tolerance 0.01 and foot
    // distance 0.02, a boundary point 0.025 away is close enough and the range stays; one 0.5 away
    // moves the boundary.
    if (foot.v < domain.min.y && Point3Distance(low, point) > tolerance + foot.distance) {
        domain.min.y = foot.v;
    }
    if (foot.v > domain.max.y && Point3Distance(high, point) > tolerance + foot.distance) {
        domain.max.y = foot.v;
    }
}

}  // namespace

// Finds the foot afresh for a single point; the blend routine calls ExtendToFoot directly because
// it keeps its feet.
void ExtendUVDomainToPoint(const RkgSurface& surface, const Point3& point, double tolerance, Box2& domain) {
    ExtendToFoot(surface, point, FootOn(surface, point), tolerance, domain);
}

namespace {

// A copy of the blend followed past its v range, the same parameters
// addressing the same points: feet beyond the face's current range show up
// there instead of being clamped onto its boundary.
RkgCountedPtr<RkgSurface> BlendProbe(const RkgSurface& blend) {
    // Works on a clone so that the face's surface keeps its domain. A null result, from a failed
    // clone or a refused domain, makes the caller project onto the blend itself.
    RkgCountedPtr<RkgSurface> probe;
    if (blend.Clone(probe) != 0 || probe.IsNull()) {
        return RkgCountedPtr<RkgSurface>();
    }
    Box2 reach = probe->GetDomain();
    // A v range of 0..1 is followed over -1..2.
    reach.min.y -= kProbeReach;
    reach.max.y += kProbeReach;
    if (probe->SetDomain(reach) != 0) {
        return RkgCountedPtr<RkgSurface>();
    }
    return probe;
}

// The u range of the edges; false on the first edge that cannot tell.
bool BlendURange(const RkgSurface& surface, const RkgArray<RkgCountedPtr<RkCoEdge>>& coedges, double& umin,
                 double& umax) {
    const double tolerance = kEvaluationTolerance;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        Box3 box;
        if (const RkgCurve* uv = coedge.CurveUV().GetPointer()) {
            if (uv->ComputeBoundingBox(uv->GetInterval(), box) != 0 || !Box3IsValid(box)) {
                return false;
            }
            umin = std::min(umin, box.min.x);
            umax = std::max(umax, box.max.x);
            continue;
        }
        const RkEdge* edge = coedge.Edge().GetPointer();
        if (edge == nullptr || !edge->Curve() || !edge->Curve()->IsOfType(RkgTypeSpineCurve)) {
            return false;
        }
        const RkgCurve& curve = *edge->Curve();
        Interval range;
        edge->GetInterval(range);
        Point3 middle;
        RkgArray<SurfaceProjectionResult> feet;
        if (curve.ComputeBoundingBox(range, box) != 0 || curve.EvaluatePoint(Mid(range), &tolerance, 0, middle) != 0 ||
            surface.ProjectPoint(middle, 1, nullptr, &tolerance, 0, feet) != 0 || feet.size == 0) {
            return false;
        }
        // A 3D length added straight to u on both sides of the foot. With distance 0.1, defining
        // value 2 and a box diagonal of 10, m is 0.1 + 2 + 7 = 9.1, so a foot at u = 5 gives
        // -4.1..14.1.
        const double m = feet.data[0].distance + std::fabs(surface.GetDefiningValue(0)) + kMidpointMargin * Diagonal(box);
        umin = std::min(umin, feet.data[0].uv.x - m);
        umax = std::max(umax, feet.data[0].uv.x + m);
    }
    return true;
}

}  // namespace

// Once the coedges are read, every path answers 7, even if the box was not narrowed: a failed u
// search keeps the surface's u range, and points that cannot be evaluated or projected are passed
// over.
std::int32_t ComputeBlendSurfaceFaceUVDomain(RkTopoContext& context, const RkFace& face, Box2& out) {
    RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || !surface->IsOfType(RkgTypeBlendSurface)) {
        return 200;
    }
    Box2InitEmpty(out);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    std::int32_t status = face.GetCoEdges(coedges);
    if (status != 0) {
        return status;
    }
    double umin = kUnsetU, umax = -kUnsetU;
    // The periodicity test comes first and spares a periodic blend the projections.
    const bool ok = !surface->IsPeriodic(1) && BlendURange(*surface, coedges, umin, umax);
    Box2 domain = surface->GetDomain();
    if (ok && umin != kUnsetU) {
        // The margins may overshoot, so the edges' range is clipped to the surface's own and can
        // only narrow u here.
        domain.min.x = std::max(umin, domain.min.x);
        domain.max.x = std::min(umax, domain.max.x);
    }

    const double contextTolerance = context.GetTolerance();
    const double tolerance = kEvaluationTolerance;
    // Made once for all points. It must outlive onto, which may refer to it.
    const RkgCountedPtr<RkgSurface> probe = BlendProbe(*surface);
    const RkgSurface& onto = probe ? *probe : *surface;
    // Grows with the points while domain keeps the starting box for the comparison at the end.
    // Later points are measured against the boundaries as already moved.
    Box2 reached = domain;
    // A loop meets each corner as a vertex and as two edge ends: the feet,
    // the costly part on a blend, are found once per point.
    std::vector<std::pair<Point3, Foot>> feet;
    // Points match on exactly equal coordinates, and failed projections are remembered too. Only
    // the foot is kept, not the verdict: the same corner is tested again with each caller's
    // tolerance and against the current box. The pointer into the vector is used before a later
    // emplace_back could move the elements.
    const auto extend = [&](const Point3& point, double pointTolerance) {
        const Foot* foot = nullptr;
        for (const auto& [seen, known] : feet) {
            if (seen.x == point.x && seen.y == point.y && seen.z == point.z) {
                foot = &known;
                break;
            }
        }
        if (foot == nullptr) {
            feet.emplace_back(point, FootOn(onto, point));
            foot = &feet.back().second;
        }
        ExtendToFoot(onto, point, *foot, pointTolerance, reached);
    };
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = *coedges.data[i].GetPointer();
        const RkEdge* edge = coedge.Edge().GetPointer();
        if (edge == nullptr) {
            continue;
        }
        // The vertex where the coedge starts in loop direction: the edge's start when the
        // orientation is not zero, otherwise its end. Taking one vertex per coedge covers the
        // corners of a closed loop.
        const RkgCountedPtr<RkVertex>& start =
            coedge.GetOrientationWithLoop() != 0 ? edge->StartVertex() : edge->EndVertex();
        if (!start) {
            continue;
        }
        const double vertexTolerance = std::max(start->Tolerance(), contextTolerance);
        Point3 p;
        extend(start->Point(p), vertexTolerance);
        const RkgCurve* curve = edge->Curve().GetPointer();
        // Without a UV curve the ends of the 3D curve are tried as well, since they may lie off
        // the vertices by up to the edge's tolerance.
        if (!coedge.CurveUV() && curve != nullptr) {
            Interval range;
            edge->GetInterval(range);
            const double edgeTolerance = std::max(edge->GetTolerance(), contextTolerance);
            for (const double t : {range.min, range.max}) {
                if (curve->EvaluatePoint(t, &tolerance, 0, p) == 0) {
                    extend(p, edgeTolerance);
                }
            }
        }
        // UV ends are already parameters of this surface and join the box without projection or
        // distance test, so they can also widen u again.
        if (coedge.CurveUV()) {
            Point2 uv;
            if (coedge.EvaluateStartPoint(uv) == 0) {
                Box2AddPoint(reached, uv, true);
            }
            if (coedge.EvaluateEndPoint(uv) == 0) {
                Box2AddPoint(reached, uv, true);
            }
        }
        // The ends can miss a stretch that reaches farther in v between them, so a middle point is
        // tried too. It is the middle of the curve's own interval, not of the edge's.
        if (curve != nullptr && curve->IsOfType(RkgTypeSpineCurve) &&
            curve->EvaluatePoint(Mid(curve->GetInterval()), &tolerance, 0, p) == 0) {
            extend(p, vertexTolerance);
        }
    }
    // Only a face reaching past the current domain widens it: one already
    // widened for an earlier face would otherwise grow by a tenth on every
    // call.
    const bool above = reached.max.y > 1.0 && reached.max.y > domain.max.y;
    const bool below = reached.min.y < 0.0 && reached.min.y < domain.min.y;
    if (above || below) {
        // With a domain of 0..1 and a reached range of -0.2..1, dv is 1.2: vmin becomes -0.2 -
        // 0.12 = -0.32 and vmax stays 1. The extra tenth goes to the surface alone; out keeps
        // -0.2..1.
        const double dv = reached.max.y - reached.min.y;
        const double vmax = above ? reached.max.y + kVExtension * dv : domain.max.y;
        const double vmin = below ? reached.min.y - kVExtension * dv : domain.min.y;
        // The blend's domain only grows, so faces already on it keep theirs.
        surface->SetParametrizationDomain(Box2(Point2(reached.min.x, vmin), Point2(reached.max.x, vmax)));
    }
    out = reached;
    return 7;
}
