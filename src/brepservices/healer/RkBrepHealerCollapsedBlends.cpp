// Blends whose spine shrank to a point: the arcs about that point sweep a
// piece of the sphere through the rail, and the face gets that sphere.

#include <algorithm>
#include <cmath>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr double kEvalTolerance = 5e-9;
constexpr int kStraySamples = 11;

double Middle(const Interval& range) { return 0.5 * range.min + 0.5 * range.max; }

// The point the spine collapsed onto, false when it did not collapse (or
// is of a kind whose collapse cannot be read).
bool CollapsedCentre(const RkgCurve& spine, double tolerance, Point3& centre) {
    if (spine.IsDegenerate()) {
        const double evalTolerance = tolerance / 100.0;
        return spine.Evaluate(Middle(spine.GetInterval()), 0, &evalTolerance, 1, &centre) == 0;
    }
    if (spine.GetType() != RkgTypeBSplineCurve) {
        return false;
    }
    const RkgArray<Point3>& points = static_cast<const RkgBSplineCurve&>(spine).GetControlPoints();
    if (points.size == 0) {
        return false;
    }
    double spread = 0.0;
    for (std::uint32_t i = 1; i < points.size; ++i) {
        spread = std::max(spread, Point3Distance(points.data[0], points.data[i]));
    }
    if (spread >= tolerance) {
        return false;
    }
    centre = points.data[0];
    return true;
}

// Whether the curve keeps within `limit` of the sphere over its interval: a
// collapsed spine alone makes no sphere when the arcs' radius changes
// along the blend.
bool StaysOnSphere(const RkgCurve& curve, const Point3& centre, double radius, double limit) {
    const Interval range = curve.GetInterval();
    for (int i = 0; i < kStraySamples; ++i) {
        const double t = range.min + (range.max - range.min) * i / (kStraySamples - 1);
        Point3 p;
        if (curve.Evaluate(t, 0, &kEvalTolerance, 1, &p) != 0 ||
            !(std::fabs(Point3Distance(p, centre) - radius) <= limit)) {
            return false;
        }
    }
    return true;
}

// The union of the face's edge curves over their edges' intervals; false
// when no edge has a curve to give one.
bool EdgeBox(const RkFace& face, Box3& out) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    face.GetCoEdges(coedges);
    out = Box3();
    bool any = false;
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[k].GetPointer());
        const RkEdge& edge = palvex::detail::NonNull(coedge.Edge().GetPointer());
        const RkgCurve* curve = edge.Curve().GetPointer();
        if (curve == nullptr) {
            continue;
        }
        Interval range;
        Box3 extent;
        if (curve->GetExtent(edge.GetInterval(range), extent) != 0) {
            continue;
        }
        any = Box3Union(out, extent) == 0 || any;
    }
    return any;
}

// Origin at the centre, X from the face's middle towards the centre so the
// seam and poles fall on the far side; the world axes when the face's
// middle is within the tolerance of the centre (a band about the equator),
// where that direction is noise.
RkgAxis2Placement SphereFrame(const Point3& centre, const RkFace& face, double tolerance) {
    RkgAxis2Placement frame;
    frame.SetFrame(centre, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    Box3 box;
    if (!EdgeBox(face, box)) {
        return frame;
    }
    const Point3 middle((box.min.x + box.max.x) * 0.5, (box.min.y + box.max.y) * 0.5,
                        (box.min.z + box.max.z) * 0.5);
    const Point3 towards = Vector3Difference(centre, middle);
    if (!(Point3Distance(centre, middle) > tolerance)) {
        return frame;
    }
    RkgAxis2Placement around;
    if (Axis2PlacementFromAxis(around, centre, towards) != 0) {
        return frame;
    }
    (void)frame.Initialize(centre, towards, around.GetXDirection(), 0);
    return frame;
}

using palvex::detail::DropUVCurves;

// The face on a collapsed blend gets its sphere; any other face is left.
void ReplaceBlend(RkFace& face, const RkgBlend01Surface& blend, RkTopoContext& context) {
    // The curves as placed by the blend's own transformation: the sphere
    // lives where the face is.
    RkgCountedPtr<RkgCurve> rail;
    RkgCountedPtr<RkgCurve> spine;
    RkgCountedPtr<RkgCurve> tangent;
    if (blend.GetPlacedDefinition(rail, spine, tangent) != 0 || spine.IsNull() || rail.IsNull()) {
        return;
    }
    const double tolerance = context.GetTolerance();
    Point3 centre;
    if (!CollapsedCentre(*spine, tolerance, centre)) {
        return;
    }
    if (face.ComputeUVCurves(context) != 0) {
        return;
    }
    Point3 railMiddle;
    if (rail->Evaluate(Middle(rail->GetInterval()), 0, &kEvalTolerance, 1, &railMiddle) != 0) {
        return;
    }
    const double radius = Point3Distance(centre, railMiddle);
    // The spine within the tolerance of the centre and the arcs on it put
    // every point within twice the tolerance of the sphere.
    const double limit = 2.0 * tolerance;
    if (!StaysOnSphere(*rail, centre, radius, limit) ||
        (!tangent.IsNull() && !StaysOnSphere(*tangent, centre, radius, limit))) {
        return;
    }
    RkgCountedPtr<RkgSurface> sphere;
    if (MakeSphere(SphereFrame(centre, face, tolerance), radius, sphere) != 0 || sphere.IsNull()) {
        return;
    }
    const Box2 domain = sphere->GetDomain();
    face.SetSurface(sphere);
    (void)face.SetUVDomain(domain);
    DropUVCurves(face);
}

}  // namespace

std::int32_t RkBrepHealer::ReplaceCollapsedBlendsBySpheres(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContextOwningGeometry(data, context); status != 0) {
        return status;
    }
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f];
        RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || surface->GetType() != RkgTypeBlend01Surface) {
            continue;
        }
        // Hold the blend: the face lets it go when it takes the sphere.
        const RkgCountedPtr<RkgSurface> held(surface);
        ReplaceBlend(*face, static_cast<const RkgBlend01Surface&>(*surface), *context);
    }
    return 0;
}
