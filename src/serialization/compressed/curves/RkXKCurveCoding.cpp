/*
 * Turns a model curve into the compressed curve object that the body stream stores: a line, one of
 * three circle forms, a composite, a Hermite chain, or a reference to a curve already coded for
 * the edge. MakeXKCurve is the entry and picks the coder by the curve's type; whatever has no
 * direct form goes to MakeXKGeneralCurve, which tries line, circle and iso-face rules before it
 * fits. For a coedge, the edge's owner codes the curve and stores it on the compressed edge, so
 * owners and indices must be assigned beforehand. Points are rounded to the shared quantization
 * step, and the shared tolerance steers the shape tests and the fits.
 */
#include "serialization/compressed/curves/RkXKCurveCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "base/RkXKTypeIds.h"
#include "base/util/RkNumericHelpers.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKGeometryUtilities.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"
#include "serialization/compressed/curves/RkXKHermiteFit.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

constexpr double kEvaluationTolerance = 5e-9;
// The plane of the arc's ends and centre may tilt this far from the
// circle's before a third point is stored.
constexpr double kCirclePlaneDegrees = 10.0;
// Radius vectors within this angle (radians) of each other or of opposite
// directions leave the arc's plane to the circle.
constexpr double kParallelRadians = 0.5;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
// Layout versions of the Hermite coding.
constexpr std::uint32_t kRelaxedFitVersion = 3098;
constexpr std::uint32_t kExactCubicVersion = 5298;
constexpr std::uint32_t kLineSamples = 50;
constexpr std::uint32_t kCircleSamples = 30;
constexpr std::uint32_t kPolylineSamples = 100;

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

Point3 Quantized(const Point3& p) {
    Point3 out;
    QuantizePoint3(out, p, *GetXKQuantizationStep());
    return out;
}

// Takes a new compressed curve into the out pointer; false when the
// allocation failed.
bool Hand(RkXKCurve* made, RkXKCurvePtr& out) {
    out = made;
    return made != nullptr;
}

// The caller relies on a non-null result: an edge without an attached compressed edge, or a null
// edge, raises the strong assert.
RkXKEdge* XKEdgeOf(const RkEdge* edge) {
    auto* xk = dynamic_cast<RkXKEdge*>(GetXKObject(edge));
    if (xk == nullptr) {
        RaiseStrongAssert();
    }
    return xk;
}

// The circle's three definition values: the scales of its transformation
// along its axes (1 each without one; a uniform scale lives in the radius).
void CircleScales(const RkgCurve& circle, double scales[3]) {
    scales[0] = scales[1] = scales[2] = 1.0;
    const RkgTransformation* transformation = circle.GetTransformationData();
    if (transformation == nullptr) {
        return;
    }
    // The linear part is stored row by row, so elements 0, 3 and 6 form the first column. A
    // stretch by 2 along x alone gives the scales 2, 1 and 1.
    const double* m = transformation->GetLinearPart();
    for (int column = 0; column < 3; ++column) {
        scales[column] = std::sqrt(m[column] * m[column] + m[3 + column] * m[3 + column] + m[6 + column] * m[6 + column]);
    }
}

// The placement turned over (X negated, Y kept) for a reversed RKGEOM curve.
RkgAxis2Placement Unreversed(const RkgCurve& curve, const RkgAxis2Placement& placement) {
    // Negating X while keeping Y turns the plane's normal round, so the frame runs in the curve's
    // actual direction. If the turned frame cannot be built, the given one is used unchanged.
    if (!curve.IsReversed()) {
        return placement;
    }
    RkgAxis2Placement turned = placement;
    if (turned.Initialize(placement.GetOrigin(), Vector3Negate(placement.GetXDirection()), placement.GetYDirection(),
                          0) != 0) {
        return placement;
    }
    return turned;
}

bool EvaluateAt(const RkgCurve& curve, double t, Point3& point) {
    return curve.EvaluatePoint(t, &kEvaluationTolerance, 0, point) == 0;
}

// The kind choice of both modes.
bool CodeByKind(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse, std::uint8_t unused,
                RkgCurve& curve, const Point3& start, const Point3& end, RkXKCurvePtr& out, bool& refused) {
    // refused is set for a polyline alone. It lets MakeXKCurve tell a kind that is not coded at
    // all from a coder that failed.
    refused = false;
    switch (curve.GetType()) {
        case RkgTypeCircle: {
            RkgAxis2Placement placement;
            double radius = 0.0;
            if (static_cast<const RkgCircle&>(curve).GetDefinition(placement, radius) != 0) {
                return false;
            }
            placement = Unreversed(curve, placement);
            double scales[3];
            CircleScales(curve, scales);
            // Equal scales leave the shape a circle. With unequal ones it may be an ellipse, which
            // the circle records cannot describe, so the general coder takes it.
            if (AreDoublesEqual(scales[0], scales[1]) && AreDoublesEqual(scales[0], scales[2])) {
                return MakeXKCircle(start, end, 1, placement, reverse, curve, out);
            }
            return MakeXKGeneralCurve(face, coedge, reverse, unused, &curve, start, end, out);
        }
        case RkgTypeLine: return MakeXKLine(start, end, out);
        case RkgTypeCompositeCurve: return BuildXKCompositeCurve(coedge, reverse, unused, &curve, start, end, out);
        case RkgTypePolyline: refused = true; return false;
        default: return MakeXKGeneralCurve(face, coedge, reverse, unused, &curve, start, end, out);
    }
}

}  // namespace

// Finds the bits for a signed multiple of step up to largest. For largest 2.5 and step 0.25, v is
// 11, the loop stops at b = 5 because 16 is the first power of two not below 11, and the width is
// 6. A largest of 0 gives the minimum, 2.
std::uint32_t XKHermiteFieldWidth(double largest, double step) noexcept {
    const double v = largest / step + 1.0;
    // This has to precede the cast, since converting a double outside the integer's range is
    // undefined. The negation sends NaN and infinity to 31 too.
    if (!(v < 2147483647.0)) {
        return 31;
    }
    const auto k = static_cast<std::uint32_t>(v);
    std::uint32_t b = 1;
    while (b < 32 && (std::uint64_t{1} << (b - 1)) < k) {
        ++b;
    }
    const std::uint32_t width = b + 1;
    // Results lie between 2 and 31: a width of 30 is kept, and anything above it becomes 31.
    return std::max<std::uint32_t>(width > 30 ? 31 : width, 2);
}

bool MakeXKLine(const Point3& start, const Point3& end, RkXKCurvePtr& out) {
    return Hand(new RkXKLine(Quantized(start), Quantized(end)), out);
}

// Chooses among three records. Coinciding ends need centre and axis; ends that fix the plane
// together with the centre need the centre and a major-arc flag; otherwise a third point on the
// arc is stored. The placement gives centre and axis, while the circle is evaluated for points on
// the arc, so its interval must cover just that arc.
bool MakeXKCircle(const Point3& start, const Point3& end, std::uint8_t standalone, const RkgAxis2Placement& placement,
                  std::uint8_t reverse, const RkgCurve& circle, RkXKCurvePtr& out) {
    out = nullptr;
    const Point3& o = placement.GetOrigin();
    const Point3& z = placement.GetZDirection();
    const Point3 a = Vector3Difference(start, o);
    const Point3 b = Vector3Difference(end, o);
    bool thirdPoint = false;
    // Nearly parallel radius vectors give no dependable normal. For a = (1,0,0) and b = (-1,0,0),
    // a half circle, the dot product is -1 and a third point is needed; when both point the same
    // way none is asked for.
    if (AreVectorsParallel(a, b, kParallelRadians) != 0) {
        thirdPoint = Vector3Dot(a, b) < 0.0;
    } else {
        Point3 n = Vector3Negate(Vector3Cross(a, b));
        Vector3Normalize(n);
        // The sign of the normal is of no interest here, so it is brought to the side of z before
        // the tilt is measured. Otherwise a normal opposite to z would count as a tilt of 180
        // degrees.
        if (Vector3Dot(n, z) < 0.0) {
            n = Vector3Negate(n);
        }
        double angle = 0.0;
        thirdPoint = Vector3Angle(n, z, angle) == 0 && angle * kDegrees > kCirclePlaneDegrees;
    }
    const Point3 qs = Quantized(start);
    const Point3 qe = Quantized(end);
    // This test comes before the third-point choice: with both ends in one place, neither the
    // centre form nor the three-point form could tell the plane. The axis carries the direction of
    // travel, hence its negation when reversed.
    if (Point3Distance(start, end) < *GetXKEpsilon()) {
        const Point3 axis = reverse != 0 ? Vector3Negate(z) : z;
        return Hand(new RkXKSameVerticesCircle(qs, qe, standalone, Quantized(o), Quantized(axis)), out);
    }
    // The middle of the parameter interval stands for the middle of the arc, both for the
    // major-arc test and as the first candidate for the third point.
    const Interval range = circle.GetInterval();
    Point3 m;
    if (!EvaluateAt(circle, (range.min + range.max) / 2.0, m)) {
        return false;
    }
    if (!thirdPoint) {
        // The sum a + b points towards the middle of the short arc. For a = (1,0,0) and b =
        // (0,1,0) the long arc's middle is about (-0.71,-0.71,0), the dot product is about -1.41,
        // and major is 1.
        const std::uint8_t major = Vector3Dot(Vector3Add(a, b), Vector3Difference(m, o)) < 0.0 ? 1 : 0;
        return Hand(new RkXKClassicalCircle(qs, qe, standalone, Quantized(o), major), out);
    }
    // The third point must keep a tenth of the chord away from both ends, because three points
    // close together fix a circle poorly. With a chord of 20 the distance is 2.
    const double d = Point3Distance(start, end) / 10.0;
    if (Point3Distance(m, start) < d || Point3Distance(m, end) < d) {
        bool found = false;
        // Tries the parameters at 0, 0.1 and so on up to 0.9 of the interval and takes the first
        // that is far enough from both ends, not the farthest.
        for (int i = 0; i < 10 && !found; ++i) {
            Point3 trial;
            if (!EvaluateAt(circle, range.min + (range.max - range.min) * i / 10.0, trial)) {
                return false;
            }
            if (Point3Distance(trial, start) > d && Point3Distance(trial, end) > d) {
                m = trial;
                found = true;
            }
        }
        if (!found) {
            m = Vector3Scale(Vector3Add(start, end), 0.5);
        }
    }
    return Hand(new RkXKLineUpPointsCircle(qs, qe, standalone, Quantized(m)), out);
}

bool MakeCurveFromUVCurve(const RkgCountedPtr<RkgCurve>& uvCurve, const RkgCountedPtr<RkgSurface>& surface,
                          RkgCountedPtr<RkgCurve>& out) {
    if (uvCurve.IsNull() || surface.IsNull()) {
        return false;
    }
    return MakeCurveOnSurface(surface, uvCurve, out) == 0 && !out.IsNull();
}

// Works in two modes. A given curve is coded by its kind with the ends passed in. Without one, the
// coedge supplies everything: its vertices replace start and end, and its edge decides whether a
// curve or a mere reference is made.
bool MakeXKCurve(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse, std::uint8_t unused,
                 RkgCurve* curve, const Point3& start, const Point3& end, RkXKCurvePtr& out) {
    if (curve != nullptr) {
        bool refused = false;
        return CodeByKind(face, coedge, reverse, unused, *curve, start, end, out, refused);
    }
    if (coedge == nullptr || coedge->IsNull()) {
        return false;
    }
    RkCoEdge& use = **coedge;
    const RkgCountedPtr<RkVertex> first = use.StartVertex();
    const RkgCountedPtr<RkVertex> last = use.EndVertex();
    if (first.IsNull() || last.IsNull()) {
        RaiseStrongAssert();
    }
    Point3 from;
    Point3 to;
    first->Point(from);
    last->Point(to);
    RkXKEdge* xkEdge = XKEdgeOf(use.Edge().GetPointer());
    // An edge is shared by several coedges but its curve is coded once, for the owner. Any other
    // coedge gets a plain object carrying the edge's index, which points to that curve.
    if (xkEdge->GetFirstCoEdge() != &use) {
        RkXKCurve* reference = new RkXKCurve();
        if (reference != nullptr) {
            reference->index = xkEdge->GetIndex();
        }
        return Hand(reference, out);
    }
    // The owner's curve may be coded once; a second call for the same coedge fails here instead of
    // replacing a curve already in use.
    if (!xkEdge->GetCurve().IsNull()) {
        return false;
    }
    RkgCountedPtr<RkgCurve> own = use.Curve3d();
    // Polylines skip the trimming because CodeByKind refuses them anyway.
    if (!own.IsNull() && !use.Edge()->IsIntervalUnset() && own->GetType() != RkgTypePolyline) {
        // An edge on part of its curve is coded over that part: the arc's
        // middle, the shape tests and the fits all see what the edge uses.
        Interval range;
        use.Edge()->GetInterval(range);
        RkgCountedPtr<RkgCurve> trimmed;
        // The interval is set on a clone, since the original belongs to the model and may be in
        // use elsewhere. If cloning or trimming fails, the untrimmed curve is coded.
        if (own->Clone(trimmed) == 0 && !trimmed.IsNull() && trimmed->SetInterval(range) == 0) {
            own = trimmed;
        }
    }
    // Without a 3D curve, one is made from the UV curve on the loop's surface. A missing loop
    // gives a null surface, and MakeCurveFromUVCurve then fails.
    if (own.IsNull()) {
        RkLoop* loop = use.GetLoop();
        const RkgCountedPtr<RkgSurface> surface(loop != nullptr ? loop->GetSurface() : nullptr);
        if (!MakeCurveFromUVCurve(use.CurveUV(), surface, own)) {
            return false;
        }
        // A UV curve that runs against the loop orientation yields a curve that runs backwards, so
        // it is turned before coding. Reverse is not called when the two orientations agree.
        if (use.GetOrientationUV() != use.GetOrientationWithLoop() && own->Reverse() != 0) {
            return false;
        }
    }
    bool refused = false;
    const bool coded = CodeByKind(face, coedge, reverse, unused, *own, from, to, out, refused);
    // A refused polyline returns before out is written, so storing out here could attach an
    // unrelated curve left by the caller.
    if (!refused) {
        xkEdge->SetCurve(out.GetPointer());
    }
    return coded;
}

// Codes each member as a curve of its own and joins them into one composite, or fails as a whole
// if a single member fails. Members are first put in travel order with their senses, then coded
// one by one. The source composite is not modified.
bool BuildXKCompositeCurve(RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse, std::uint8_t unused,
                           RkgCurve* curve, const Point3& start, const Point3& end, RkXKCurvePtr& out) {
    // The caller's curve is not counted here: it may be nobody's yet.
    RkgCountedPtr<RkgCurve> own;
    if (curve == nullptr && coedge != nullptr && !coedge->IsNull()) {
        own = (*coedge)->Curve3d();
        curve = own.GetPointer();
    }
    if (curve == nullptr || curve->GetType() != RkgTypeCompositeCurve) {
        return false;
    }
    const auto& composite = static_cast<const RkgCompositeCurve&>(*curve);
    const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetDefinition();
    const RkgArray<std::uint8_t>& senses = composite.GetSenses();
    const std::uint32_t n = members.size;
    RkgArray<RkgCountedPtr<RkgCurve>> ordered;
    RkgArray<std::uint8_t> orderedSenses;
    ordered.Reserve(n);
    orderedSenses.Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Travelling backwards reverses the order and flips each sense. Three members with senses
        // 1, 1, 0 are taken as 2, 1, 0 and get the senses 1, 0, 0.
        const std::uint32_t k = reverse != 0 ? n - 1 - i : i;
        // A member without an entry in the sense list counts as running forwards.
        const std::uint8_t sense = k < senses.size ? senses.data[k] : 1;
        ordered.Append(members.data[k]);
        orderedSenses.Append(reverse != 0 ? (sense == 0 ? 1 : 0) : sense);
    }
    RkgArray<RkXKCurve*> parts;
    RkgArray<RkgCountedPtr<RkgCurve>> used;
    parts.Reserve(n);
    used.Reserve(n);
    // The coded parts are raw pointers that no counted pointer holds any more, so each failing
    // return has to delete them through this.
    const auto discard = [&parts]() {
        for (std::uint32_t i = 0; i < parts.size; ++i) {
            delete parts.data[i];
        }
        parts.Clear();
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        RkgCountedPtr<RkgCurve> member = ordered.data[i];
        if (member.IsNull()) {
            discard();
            return false;
        }
        if (orderedSenses.data[i] == 0) {
            // The model's composite keeps its member: a copy is turned.
            RkgCountedPtr<RkgCurve> copy;
            if (member->Clone(copy) != 0 || copy.IsNull() || copy->Reverse() != 0) {
                discard();
                return false;
            }
            member = copy;
        }
        const Interval range = member->GetInterval();
        Point3 from;
        Point3 to;
        if (!EvaluateAt(*member, range.min, from) || !EvaluateAt(*member, range.max, to)) {
            discard();
            return false;
        }
        // The null coedge keeps a member from being treated as an edge's curve, and reverse is 0
        // because its direction has been settled above. A polyline member is refused, which ends
        // the whole composite; a composite member recurses into this method.
        RkgCountedPtr<RkCoEdge> none;
        RkXKCurvePtr coded;
        if (!MakeXKCurve(nullptr, &none, 0, unused, member.GetPointer(), from, to, coded) || coded.IsNull()) {
            discard();
            return false;
        }
        // A member travels as a stand-alone record with its own ends.
        coded->startPoint = Quantized(from);
        coded->endPoint = Quantized(to);
        // Detach gives up the counted pointer's hold, so from here until the composite is made the
        // part belongs to this method.
        parts.Append(coded.Detach());
        used.Append(member);
    }
    auto* made = new RkXKCompositeCurve(start, end, composite.GetDimension(), composite.GetClosedFlag() ? 1 : 0,
                                        parts, used);
    if (made == nullptr) {
        discard();
        out = nullptr;
        return false;
    }
    out = made;
    if (coedge != nullptr && !coedge->IsNull()) {
        const RkEdge* edge = (*coedge)->Edge().GetPointer();
        // An edge without a compressed edge is tolerated here and simply not given the curve,
        // unlike in XKEdgeOf, which raises.
        if (auto* xkEdge = dynamic_cast<RkXKEdge*>(GetXKObject(edge))) {
            xkEdge->SetCurve(made);
        }
    }
    return true;
}

// ---------------------------------------------------------------- general coder

namespace {

// The UV curve of the coedge on its face: the face object's loop curve where
// the face lists the curve, else the curve's own UV curve on a surface, else
// the coedge's.
const RkgCurve* SideUVCurve(const RkFace& face, const RkXKFace& xkFace, const RkCoEdge& use, const RkgCurve& curve) {
    const RkgCurve* uv = use.CurveUV().GetPointer();
    if (curve.IsOfType(RkgTypeCurveOnSurface)) {
        uv = static_cast<const RkgCurveOnSurface&>(curve).GetUVCurve();
    }
    const auto& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (loops.data[i].IsNull()) {
            continue;
        }
        const auto& coedges = loops.data[i]->CoEdges();
        for (std::uint32_t j = 0; j < coedges.size; ++j) {
            // The coedge itself also matches: its edge's curve may have come
            // as a copy over the edge's part of it.
            if (coedges.data[j].IsNull() ||
                (coedges.data[j].GetPointer() != &use && coedges.data[j]->Curve3d().GetPointer() != &curve)) {
                continue;
            }
            // The compressed face's loop lists are read with the same loop and coedge positions as
            // the face's. A missing or null entry leaves the fallback chosen above, and the search
            // still ends at this first match.
            if (i < xkFace.loops.size && j < xkFace.loops.data[i].size && !xkFace.loops.data[i].data[j].IsNull()) {
                uv = xkFace.loops.data[i].data[j].GetPointer();
            }
            return uv;
        }
    }
    return uv;
}

// The iso-curve rules of stage 1 step 2: true when they coded the curve.
bool CodeAlongIsoCurve(const RkgSurface& surface, const RkgCurve& uv, RkgCurve& curve, const Point3& start,
                       const Point3& end, std::uint8_t reverse, double t, RkXKCurvePtr& out, bool& coded) {
    // The two results are separate. coded false means that no rule applied and the caller goes on;
    // coded true makes the return value final, even when it is false.
    coded = false;
    const Interval range = uv.GetInterval();
    Point3 uv0;
    Point3 uv1;
    if (!EvaluateAt(uv, range.min, uv0) || !EvaluateAt(uv, range.max, uv1)) {
        return false;
    }
    // The parameter that changes more is the running one, and the other is held at the mean of its
    // end values. From (0.5,0) to (0.5,2) the curve runs along v with u fixed at c = 0.5.
    const bool alongV = std::fabs(uv1.y - uv0.y) > std::fabs(uv1.x - uv0.x);
    const double c = alongV ? (uv0.x + uv1.x) / 2.0 : (uv0.y + uv1.y) / 2.0;
    if (!surface.IsOfType(RkgTypePlane) && !surface.IsOfType(RkgTypeSurfOfRevolution)) {
        return false;
    }
    RkgCountedPtr<RkgCurve> iso;
    // Along v: u is constant (direction 1).
    if (surface.GetIsoCurve(&c, &t, alongV, iso) != 0 || iso.IsNull()) {
        return false;
    }
    if (iso->GetType() == RkgTypeEllipse || iso->GetType() == RkgTypeCircle) {
        const auto& ellipse = static_cast<const RkgEllipse&>(*iso);
        bool round = false;
        if (iso->GetType() == RkgTypeEllipse) {
            RkgAxis2Placement frame;
            double radiusX = 0.0;
            double radiusY = 0.0;
            // An ellipse passes as a circle when its radii differ by less than the tolerance: 5
            // and 5.0004 do at t = 0.001, 5 and 5.002 do not.
            round = ellipse.GetDefinition(frame, radiusX, radiusY) == 0 && std::fabs(radiusX - radiusY) < t;
        } else {
            double scales[3];
            CircleScales(*iso, scales);
            round = AreDoublesEqual(scales[0], scales[1]) && AreDoublesEqual(scales[0], scales[2]);
        }
        if (!round) {
            return false;
        }
        const RkgAxis2Placement* frame = iso->GetPlacement();
        const RkgAxis2Placement placement = Unreversed(*iso, frame != nullptr ? *frame : RkgAxis2Placement());
        coded = true;
        // The iso-curve contributes the centre and axis alone. The arc's middle is evaluated on
        // the edge's own curve, whose interval covers the part in use.
        return MakeXKCircle(start, end, 1, placement, reverse, curve, out);
    }
    if (iso->GetType() == RkgTypeLine) {
        bool straight = false;
        Point3 origin;
        Point3 direction;
        // A straight iso-curve is not enough, since the mean parameter may hide a bend. The curve
        // itself must pass the straightness test, else the later stages decide.
        if (IsCurveStraight(curve, t, kLineSamples, straight, origin, direction) && straight) {
            coded = true;
            return MakeXKLine(start, end, out);
        }
    }
    return false;
}

// Largest distance of ten samples of the test curve from the line and from
// the circle; a sample without foot on the circle is off it.
void SideDistances(const RkgCurve& test, const Point3& origin, const Point3& direction,
                   const RkgAxis2Placement& placement, double radius, bool haveCircle, double& toLine,
                   double& toCircle) {
    toLine = 0.0;
    // Infinity marks a circle that is absent or unusable, so the line wins any comparison with it.
    toCircle = haveCircle ? 0.0 : std::numeric_limits<double>::infinity();
    RkgCountedPtr<RkgCurve> circle;
    if (haveCircle && (MakeCircle(placement, radius, circle) != 0 || circle.IsNull())) {
        toCircle = std::numeric_limits<double>::infinity();
    }
    const Interval range = test.GetInterval();
    const double fine = 1e-8;
    RkgArray<CurveProjectionResult> feet;
    for (int i = 0; i <= 9; ++i) {
        Point3 p;
        // Samples that cannot be evaluated are left out and do not count against either shape.
        if (test.EvaluatePoint(range.min + (range.max - range.min) * i / 9.0, &fine, 0, p) != 0) {
            continue;
        }
        const Point3 d = Vector3Difference(p, origin);
        // Subtracting the part along the line leaves the perpendicular part, which requires a unit
        // direction. For d = (3,4,0) and direction (1,0,0) the rest is (0,4,0), a distance of 4.
        toLine = std::max(toLine, Length(Vector3Difference(d, Vector3Scale(direction, Vector3Dot(d, direction)))));
        if (circle.IsNull()) {
            continue;
        }
        if (circle->InvertPoint(circle->GetInterval(), p, &fine, feet) != 0 || feet.size == 0) {
            toCircle = std::numeric_limits<double>::infinity();
            continue;
        }
        toCircle = std::max(toCircle, feet.data[0].distance);
    }
}

// Stage 5.1: the poles Q(3k) of a cubic whose inner knots all have
// multiplicity 3 (ends 4), with the pole differences as tangents, as long
// as the record can hold them.
bool ExactCubicNodes(const RkgCurve& curve, std::uint8_t reverse, RkgArray<Point3>& points,
                     RkgArray<Point3>& tangents, bool& taken) {
    // Leaving taken false with a true result means that the curve does not qualify and the fits
    // should try. A false result is returned when its definition cannot be read.
    taken = false;
    if (curve.GetType() != RkgTypeBSplineCurve) {
        return true;
    }
    const auto& spline = static_cast<const RkgBSplineCurve&>(curve);
    if (spline.IsRational() || spline.GetDegree() != 3) {
        return true;
    }
    RkgArray<Point3> q;
    RkgArray<double> weights;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    if (spline.GetDefinition(q, weights, knots, multiplicities, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    const std::uint32_t m = q.size;
    if (m < 4 || multiplicities.size < 2 || multiplicities.data[0] != 4 ||
        multiplicities.data[multiplicities.size - 1] != 4) {
        return true;
    }
    // With multiplicity 3 at each inner knot a cubic passes through every third pole, so those
    // poles are the nodes. A lower multiplicity would break that.
    for (std::uint32_t i = 1; i + 1 < multiplicities.size; ++i) {
        if (multiplicities.data[i] != 3) {
            return true;
        }
    }
    // Seven poles give three nodes: the poles 0, 3 and 6. Their tangents are the differences 1 -
    // 0, 4 - 3 and, for the last, 6 - 5.
    const std::uint32_t count = (m + 2) / 3;
    if (count > kXKHermiteNodeLimit) {
        // More nodes than the record holds: the fits, which stop at its
        // limit, take the curve instead.
        return true;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        points.Append(q.data[3 * k]);
        tangents.Append(k + 1 < count ? Vector3Difference(q.data[3 * k + 1], q.data[3 * k])
                                      : Vector3Difference(q.data[3 * k], q.data[3 * k - 1]));
    }
    // Turning the chain round reverses the node order and also the travel direction, so each
    // tangent changes sign after being moved with its node.
    if (reverse != 0) {
        ReversePointRange(points, 0, points.size);
        ReversePointRange(tangents, 0, tangents.size);
        for (std::uint32_t i = 0; i < tangents.size; ++i) {
            tangents.data[i] = Vector3Negate(tangents.data[i]);
        }
    }
    taken = true;
    return true;
}

// Stage 5.4: samples farther than t apart, with zero tangents.
bool PolylineNodes(const RkgCurve& curve, double t, RkgArray<Point3>& points, RkgArray<Point3>& tangents) {
    const Interval range = curve.GetInterval();
    // An inverted interval collapses to its lower parameter instead of being sampled backwards.
    const double span = range.max < range.min ? 0.0 : range.max - range.min;
    const double evaluation = t / 200.0;
    bool retained = false;
    Point3 last;
    for (std::uint32_t i = 0; i <= kPolylineSamples; ++i) {
        Point3 p;
        if (curve.EvaluatePoint(range.min + span * i / kPolylineSamples, &evaluation, 0, p) != 0) {
            continue;
        }
        // The distance is measured from the last kept sample, not the previous one, so slow
        // progress adds up until it exceeds t. The curve's end may be dropped this way;
        // MakeXKHermiteCurve puts the coded ends on the first and last node afterwards.
        if (!retained || Point3Distance(p, last) > t) {
            points.Append(p);
            tangents.Append(Point3(0, 0, 0));
            last = p;
            retained = true;
        }
    }
    return retained;
}

}  // namespace

// Turns nodes and tangents into the record's two lists of quantized vectors, node differences and
// tangent handles, with a field width for each. The lists must have equal length. The outer nodes
// are replaced by the coded ends, so the input positions of these two have no effect.
bool MakeXKHermiteCurve(const Point3& start, const Point3& end, std::uint8_t reverse, const RkgArray<Point3>& points,
                        const RkgArray<Point3>& tangents, RkXKCurvePtr& out) {
    out = nullptr;
    const std::uint32_t n = points.size;
    if (n == 0 || tangents.size != n) {
        return false;
    }
    if (n == 1) {
        // The reader has no one-node Hermite curve.
        return MakeXKLine(start, end, out);
    }
    // One step serves differences, handles and both field widths. It must stay the step the reader
    // uses, or the stored multiples would decode to other lengths.
    const double h = *GetXKTolerance() * kXKHermiteStepFraction;
    RkgArray<Point3> p(points);
    RkgArray<Point3> differences(n);
    RkgArray<Point3> scaled(n);
    p.data[0] = Quantized(reverse != 0 ? end : start);
    p.data[n - 1] = Quantized(reverse != 0 ? start : end);
    double maxD = 0.0;
    // Each difference is taken from the already rounded previous node, and the node is then moved
    // to its rounded place. Rounding errors therefore do not add up along the chain. The last node
    // gets no difference, as the coded end fixes it.
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        const Point3 raw = Vector3Difference(p.data[i], p.data[i - 1]);
        const Point3 d(QuantizeValue(raw.x, h), QuantizeValue(raw.y, h), QuantizeValue(raw.z, h));
        differences.data[i] = d;
        p.data[i] = Vector3Add(p.data[i - 1], d);
        maxD = std::max({maxD, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
    }
    double maxT = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double after = i + 1 < n ? Point3Distance(p.data[i + 1], p.data[i]) : 0.0;
        const double before = i > 0 ? Point3Distance(p.data[i], p.data[i - 1]) : 0.0;
        // An inner node uses the longer of its two chords and an end node its single one. Chords
        // of 3 and 6 give s = 6 and a handle of length 2. Since the rounded nodes are measured,
        // this loop must follow the one above.
        const double s = i == 0 ? after : (i + 1 == n ? before : std::max(after, before));
        // The input tangent contributes its direction alone; its length is replaced by the chord
        // rule.
        Point3 u = tangents.data[i];
        Vector3Normalize(u);
        const Point3 v = Vector3Scale(u, s / 3.0);
        const Point3 q(QuantizeValue(v.x, h), QuantizeValue(v.y, h), QuantizeValue(v.z, h));
        scaled.data[i] = q;
        maxT = std::max({maxT, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
    }
    return Hand(new RkXKBSplineHermiteCurve(differences, scaled, XKHermiteFieldWidth(maxD, h),
                                            XKHermiteFieldWidth(maxT, h)),
                out);
}

// Codes a curve that has no direct record, in stages that each run when the earlier ones did not
// settle it: iso-curve rules, straightness, circle fit, forced shapes for iso faces, then a
// Hermite chain. The shape tests may look at a curve rebuilt on the face's surface, but the
// circle's middle and the fitted nodes come from the given curve.
bool MakeXKGeneralCurve(RkFace* face, RkgCountedPtr<RkCoEdge>* coedge, std::uint8_t reverse, std::uint8_t unused,
                        RkgCurve* curve, const Point3& start, const Point3& end, RkXKCurvePtr& out) {
    (void)unused;
    if (curve == nullptr) {
        return false;
    }
    const double t = *GetXKTolerance();
    // The curve of the shape tests: the given one, not counted here (it may
    // be nobody's yet), or the side's curve made on the face's surface.
    const RkgCurve* test = curve;
    RkgCountedPtr<RkgCurve> onSurface;
    const RkCoEdge* use = coedge != nullptr ? coedge->GetPointer() : nullptr;
    const RkXKFace* isoFace = nullptr;
    if (use != nullptr && face != nullptr) {
        auto* xkFace = dynamic_cast<RkXKFace*>(GetXKObject(face));
        // A face passed together with a coedge must already have its compressed face attached.
        if (xkFace == nullptr) {
            RaiseStrongAssert();
        }
        if (xkFace->IsIsoFace()) {
            isoFace = xkFace;
            const RkgCurve* uv = SideUVCurve(*face, *xkFace, *use, *curve);
            if (uv != nullptr) {
                const RkgSurface* surface = face->Surface().GetPointer();
                bool coded = false;
                if (surface != nullptr) {
                    const bool made = CodeAlongIsoCurve(*surface, *uv, *curve, start, end, reverse, t, out, coded);
                    // Once a rule has claimed the curve its result stands, including a failure; no
                    // later stage is tried.
                    if (coded) {
                        return made;
                    }
                }
                // For iso faces other than the B-spline kind the tests see the side as it lies on
                // the surface, which may differ slightly from the edge's curve. If that curve
                // cannot be made, test remains the given curve.
                if (!xkFace->IsOfType(kRkXKIsoBSplineSurfaceType) && !curve->IsOfType(RkgTypeCurveOnSurface) &&
                    !face->Surface().IsNull()) {
                    if (MakeCurveFromUVCurve(RkgCountedPtr<RkgCurve>(const_cast<RkgCurve*>(uv)), face->Surface(),
                                             onSurface)) {
                        test = onSurface.GetPointer();
                    }
                }
            }
        }
    }
    // Stage 2.
    bool straight = false;
    Point3 origin;
    Point3 direction;
    // origin and direction are kept for stage 4, which measures distances from this line when the
    // curve is not straight.
    IsCurveStraight(*test, t, kLineSamples, straight, origin, direction);
    if (straight) {
        return MakeXKLine(start, end, out);
    }
    // Stage 3.
    RkgAxis2Placement placement;
    double radius = 0.0;
    const palvex::detail::XKCircleFit fit =
        palvex::detail::FitXKCircle(*test, t, kCircleSamples, placement, radius, nullptr, 1);
    // A fit that exists but does not follow the curve is not accepted here; stage 4 may still use
    // it.
    if (fit == palvex::detail::XKCircleFit::Follows) {
        return MakeXKCircle(start, end, 1, placement, reverse, *curve, out);
    }
    // Stage 4: the iso-face rule.
    if (isoFace != nullptr) {
        const bool fitted = fit != palvex::detail::XKCircleFit::None;
        // Without any fit these two kinds fail outright rather than fall through to a Hermite
        // chain.
        if (isoFace->IsOfType(kRkXKIsoTorusType) || isoFace->IsOfType(kRkXKIsoSphereType)) {
            // Their rebuild needs circles.
            return fitted && MakeXKCircle(start, end, 1, placement, reverse, *curve, out);
        }
        if (isoFace->IsOfType(kRkXKIsoPlaneType)) {
            return MakeXKLine(start, end, out);
        }
        if (isoFace->IsOfType(kRkXKIsoCylinderType) || isoFace->IsOfType(kRkXKIsoConeType)) {
            double toLine = 0.0;
            double toCircle = 0.0;
            SideDistances(*test, origin, direction, placement, radius, fitted, toLine, toCircle);
            // The closer shape wins, and a tie goes to the line. Distances of 0.3 to the line and
            // 0.1 to the circle give a circle; without a fit the result is a line.
            if (fitted && toLine > toCircle) {
                return MakeXKCircle(start, end, 1, placement, reverse, *curve, out);
            }
            return MakeXKLine(start, end, out);
        }
    }
    // Stage 5.
    RkgArray<Point3> points;
    RkgArray<Point3> tangents;
    bool taken = false;
    // When the exact nodes are taken, the fits below are skipped and the cubic's own poles are
    // used. The condition also keeps streams of earlier layout versions free of this form.
    if (IsXKExactMode() != 0 && GetXKWriteVersion() >= kExactCubicVersion &&
        !ExactCubicNodes(*curve, reverse, points, tangents, taken)) {
        return false;
    }
    // Earlier layouts get a single attempt at half the tolerance over the curve's whole interval.
    // Its failure is final, with no relaxed attempts and no sampled chain.
    if (!taken && GetXKWriteVersion() < kRelaxedFitVersion) {
        const double accept = t / 2.0;
        const double evaluation = t / 200.0;
        if (FitHermitePoints(*curve, reverse, &accept, &evaluation, points, tangents, nullptr) != 0) {
            return false;
        }
        taken = true;
    }
    if (!taken) {
        Interval range = curve->GetInterval();
        // The fit is limited to the part of the curve that the edge uses; without an edge curve
        // the curve's own interval applies.
        if (use != nullptr && !use->Edge().IsNull() && !use->Edge()->Curve().IsNull()) {
            use->Edge()->GetInterval(range);
        }
        // Each attempt loosens the fit tenfold. For t = 0.001 the accepted deviations are 0.0005,
        // 0.005, 0.05 and 0.5, each with an evaluation tolerance a hundredth as large. The first
        // success wins, so the tightest workable fit is kept.
        for (const double factor : {1.0, 10.0, 100.0, 1000.0}) {
            // A failed attempt may have left nodes behind, which must not mix with those of the
            // next one.
            points.Clear();
            tangents.Clear();
            const double accept = factor * t / 2.0;
            const double evaluation = factor * t / 200.0;
            if (FitHermitePoints(*curve, reverse, &accept, &evaluation, points, tangents, &range) == 0) {
                taken = true;
                break;
            }
        }
    }
    // Last resort: sampled nodes with zero tangents. It fails when no sample at all can be
    // evaluated.
    if (!taken) {
        points.Clear();
        tangents.Clear();
        if (!PolylineNodes(*curve, t, points, tangents)) {
            return false;
        }
        // The chain runs from the coded start: against the curve when reversed.
        if (reverse != 0) {
            // The tangents need no reversal here, because PolylineNodes makes them all zero.
            ReversePointRange(points, 0, points.size);
        }
    }
    // Stage 6.
    return MakeXKHermiteCurve(start, end, reverse, points, tangents, out);
}
