// B-spline faces that are planes, cylinders, spheres, tori or cones in
// disguise, found from their iso-curves and the derivative frames along one
// of them.

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/conversion/RkXKIsoParametricAnalysis.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

// Recognises simple shapes in a B-spline face and makes the matching compressed face.
// AnalyseIsoParametricFace finds the UV box in use, has SampleFamily classify eleven iso-curves in
// either direction, and lets SettleFamily decide whether a family's circles coincide. Sphere and
// plane are settled from these families; cylinder, cone and torus also need the frames
// SampleFrames takes along one round curve. The tests run in a fixed order, and a match stores its
// face in out and returns its code. The UV curves found on the way go to the face made, or into
// answer when the early tests find no shape.
double IsoZeroLength() noexcept { return 1e-12; }

double IsoPi() noexcept { return 3.141592653589793; }

// The guard also catches signed zeros, for which std::atan2 can return plus or minus pi: with a =
// 0.0 and b = -0.0 the result here is 0.
double SafeAtan2(const double& a, const double& b) noexcept {
    return a == 0.0 && b == 0.0 ? 0.0 : std::atan2(a, b);
}

Point3& Vector3ScaledCopy(Point3& out, double s, const Point3& v) noexcept { return out = Vector3Scale(v, s); }

Point2& Box2Minimum(const Box2& box, Point2& out) noexcept { return out = box.min; }

Point2& Box2Maximum(const Box2& box, Point2& out) noexcept { return out = box.max; }

// Growing appends zero points, shrinking just lowers the size: from 3 to 5 adds two zeros, from 5
// to 2 keeps the first two points.
void Point3ArrayResize(RkgArray<Point3>& array, std::uint32_t n) {
    array.Reserve(n);
    while (array.size < n) {
        array.Append(Point3(0, 0, 0));
    }
    array.size = n;
}

namespace {

// Counts the steps, not the samples: loops run from 0 to 10 inclusive, and arrays need kSamples +
// 1 places.
constexpr std::uint32_t kSamples = 10;
constexpr double kSampleDivisor = 10.0;
constexpr double kIsoCurveTolerance = 1e-8;
constexpr double kNormalTolerance = 5e-9;
constexpr double kComponentCut = 1e-6;
constexpr double kPlaneAngleDegrees = 1.0;
constexpr double kCylinderAngleDegrees = 10.0;
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

enum Result : std::uint32_t { kNone = 0, kPlane = 1, kCylinder = 2, kSphere = 3, kTorus = 4, kCone = 5 };

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

// v made unit when it is longer than the zero length.
bool Unit(Point3& v) {
    const double length = Length(v);
    // Written so that a NaN length fails too. On failure v keeps its old value.
    if (!(length > IsoZeroLength())) {
        return false;
    }
    v = Vector3Scale(v, 1.0 / length);
    return true;
}

// For vectors that may rightly vanish: a short one stays as it is, neither unit nor zeroed.
void UnitIfLong(Point3& v) { Unit(v); }

// Turns rounding noise into exact zeros, which the torus test relies on when it compares a
// component with 0.0. The vector is not made unit again: (1e-7, 0, 1) becomes (0, 0, 1).
Point3 Cut(Point3 v) {
    for (double* c : {&v.x, &v.y, &v.z}) {
        if (std::fabs(*c) < kComponentCut) {
            *c = 0.0;
        }
    }
    return v;
}

// What one direction's 11 iso-curves are.
struct Family {
    // 3 for lines, 4 for circles, 0 for neither, as ClassifyIsoCurve returns them; taken from the
    // first curve and reset to 0 when a later one does not fit.
    std::int32_t kind = 0;
    // Changes meaning on the way. While sampling, false means that the curves are neither of one
    // kind nor moved copies of the first; after SettleFamily, true means that the circles share
    // one centre and one radius.
    bool flag = true;
    RkgArray<Point3> centres;
    RkgArray<Point3> axes;
    RkgArray<double> radii;
    RkgArray<Point3> linePoints;
    RkgArray<Point3> lineDirections;
    Point3 centreSum = Point3(0, 0, 0);
    double radiusSum = 0.0;
    // Sum of the steps between successive radii, so that radii 5, 4, 5 give 2 although the ends
    // agree.
    double radiusVariation = 0.0;
    Point3 meanCentre = Point3(0, 0, 0);
    double meanRadius = 0.0;
};

// direction 1: curves at fixed u; 0: at fixed v.
bool SampleFamily(const RkgSurface& surface, const Box2& box, std::uint8_t direction, Family& family) {
    const double low = direction != 0 ? box.min.x : box.min.y;
    const double high = direction != 0 ? box.max.x : box.max.y;
    RkgCountedPtr<RkgCurve> first;
    for (std::uint32_t i = 0; i <= kSamples; ++i) {
        // high - low is a double, so the division is not an integer one. For a range from 2 to 4,
        // i = 5 gives 3, and i = 10 gives the upper bound.
        const double value = low + i * (high - low) / kSamples;
        RkgCountedPtr<RkgCurve> curve;
        if (surface.CreateIsoCurve(&value, &kIsoCurveTolerance, direction, curve) != 0 || curve.IsNull()) {
            return false;
        }
        Point3 point;
        Point3 axis;
        double radius = 0.0;
        const std::int32_t kind = ClassifyIsoCurve(*curve, point, axis, radius);
        if (i == 0) {
            family.kind = kind;
            first = curve;
        } else if ((kind != family.kind || kind == 0) && (family.kind != 0 || family.flag) &&
                   !IsTranslatedCurve(*first, *curve)) {
            // A family already found neither one kind nor moved copies has
            // nothing left for the test to change.
            family.kind = 0;
            family.flag = false;
        }
        // Circles and lines are collected whatever has become of the family's kind. A family reset
        // to 0 can thus still offer its circles to the sphere test.
        if (kind == 4) {
            if (family.radii.size != 0) {
                // Must run before the Append below, while the last stored radius is still that of
                // the previous circle.
                family.radiusVariation += std::fabs(radius - family.radii.data[family.radii.size - 1]);
            }
            family.centres.Append(point);
            family.axes.Append(axis);
            family.radii.Append(radius);
            family.centreSum = Vector3Add(family.centreSum, point);
            family.radiusSum += radius;
        } else if (kind == 3) {
            family.linePoints.Append(point);
            family.lineDirections.Append(axis);
        }
    }
    return true;
}

// Circles that differ in centre or radius clear the flag.
void SettleFamily(Family& family, double t) {
    if (family.radii.size == 0) {
        family.flag = false;
        return;
    }
    // The divisor is 11 even when fewer curves were circles. Ten circles of radius 11 then give a
    // mean of 10, and the difference of 1 clears the flag unless t is as large; a flag that
    // survives thus stands in practice for a full set.
    family.meanCentre = Vector3Scale(family.centreSum, 1.0 / (kSamples + 1));
    family.meanRadius = family.radiusSum / (kSamples + 1);
    for (std::uint32_t k = 0; family.flag && k < family.radii.size; ++k) {
        if (Point3Distance(family.centres.data[k], family.meanCentre) +
                std::fabs(family.radii.data[k] - family.meanRadius) >
            t) {
            family.flag = false;
        }
    }
}

// The derivative frames along one iso-curve.
struct Frames {
    Point3 p0;
    Point3 t[kSamples + 1];
    Point3 n[kSamples + 1];
    Point3 b[kSamples + 1];
    Point3 tCross[kSamples + 1];
    Point3 nCross[kSamples + 1];
    Point3 q[kSamples + 1];
    Point3 r[kSamples + 1];
    Point3 s[kSamples + 1];
};

bool SampleFrames(const RkgSurface& surface, const Box2& box, bool swap, Frames& f) {
    // The nine derivatives are laid out with v running fastest: 1 and 2 are the first and second
    // in v, 3 and 6 those in u. a and b follow the curve being walked, c and d the direction
    // across it.
    const std::uint32_t a = swap ? 3 : 1;
    const std::uint32_t b = swap ? 6 : 2;
    const std::uint32_t c = swap ? 1 : 3;
    const std::uint32_t d = swap ? 2 : 6;
    for (std::uint32_t i = 0; i <= kSamples; ++i) {
        // Walks along u at the lowest v when swap is set, otherwise along v at the lowest u.
        const Point2 uv = swap ? Point2(box.min.x + i * (box.max.x - box.min.x) / kSampleDivisor, box.min.y)
                               : Point2(box.min.x, box.min.y + i * (box.max.y - box.min.y) / kSampleDivisor);
        Point3 D[9];
        if (surface.Evaluate(uv, 2, &kIsoCurveTolerance, 1, D) != 0) {
            return false;
        }
        if (i == 0) {
            f.p0 = D[0];
        }
        Point3 t = D[a];
        // This double product leaves the part of the second derivative square to the tangent. With
        // D[a] = (1, 0, 0) and D[b] = (3, 2, 0) it gives (0, 2, 0). On a straight walked curve it
        // vanishes and the sampling fails, which is why the caller picks swap so that the round
        // curve is walked.
        Point3 n = Vector3Cross(Vector3Cross(D[a], D[b]), D[a]);
        if (!Unit(t) || !Unit(n)) {
            return false;
        }
        Point3 bin = Vector3Cross(t, n);
        if (!Unit(bin)) {
            return false;
        }
        Point3 tCross = D[c];
        // Vectors of the cross curve may be short here without failing, because a ruling has no
        // principal normal.
        UnitIfLong(tCross);
        Point3 nCross = Vector3Cross(Vector3Cross(D[c], D[d]), D[c]);
        UnitIfLong(nCross);
        Point3 bCross = Vector3Cross(tCross, nCross);
        UnitIfLong(bCross);
        Point3 cross = D[c];
        if (!Unit(cross)) {
            return false;
        }
        // The cross direction seen in the walked curve's own frame: (0, 0, 1) or (0, 0, -1) means
        // it runs square to the circle's plane, as the rulings of a cylinder do.
        Point3 q(Vector3Dot(cross, t), Vector3Dot(cross, n), Vector3Dot(cross, bin));
        if (!Unit(q)) {
            return false;
        }
        Point3 r(0, 0, 0);
        Point3 second = D[d];
        if (Unit(second)) {
            r = Point3(Vector3Dot(second, t), Vector3Dot(second, n), Vector3Dot(second, bin));
            if (!Unit(r)) {
                return false;
            }
        }
        // Zero where the cross curve has no frame (a ruling): only the torus
        // reads it, and a zero s is no torus.
        Point3 s(Vector3Dot(t, tCross), Vector3Dot(t, nCross), Vector3Dot(t, bCross));
        UnitIfLong(s);
        f.t[i] = t;
        f.n[i] = n;
        f.b[i] = bin;
        f.tCross[i] = tCross;
        f.nCross[i] = nCross;
        f.q[i] = Cut(q);
        f.r[i] = Cut(r);
        f.s[i] = Cut(s);
    }
    return true;
}

// The face made so far, dropped on a later failure.
struct Slot {
    // A reference to the caller's pointer, so that Drop leaves it null rather than pointing at a
    // deleted face.
    RkXKFace*& out;
    std::uint32_t Drop() {
        delete out;
        out = nullptr;
        return kNone;
    }
};

bool AngleDegrees(const Point3& a, const Point3& b, double& degrees) {
    double angle = 0.0;
    if (Vector3Angle(a, b, angle) != 0) {
        return false;
    }
    degrees = std::fabs(angle) * kDegreesPerRadian;
    return true;
}

// Largest | angle(n, d) - 90 | in degrees over the directions; false when
// an angle cannot be measured.
bool LargestPlaneDeviation(const Point3& normal, const RkgArray<Point3>& directions, double& largest) {
    largest = 0.0;
    for (std::uint32_t k = 0; k < directions.size; ++k) {
        double degrees = 0.0;
        if (!AngleDegrees(normal, directions.data[k], degrees)) {
            return false;
        }
        largest = std::fmax(largest, std::fabs(degrees - 90.0));
    }
    return true;
}

Point3 SumOf(const RkgArray<Point3>& vectors) {
    Point3 sum(0, 0, 0);
    for (std::uint32_t k = 0; k < vectors.size; ++k) {
        sum = Vector3Add(sum, vectors.data[k]);
    }
    return sum;
}

}  // namespace

std::uint32_t AnalyseIsoParametricFace(RkXKBrepDataWriter* writer, const RkgCountedPtr<RkFace>& face,
                                       RkXKFace*& out, XKFaceUVBoxAnswer* answer) {
    out = nullptr;
    Slot slot{out};
    const RkFace& brepFace = palvex::detail::NonNull(face.GetPointer());
    const RkgSurface* own = brepFace.Surface().GetPointer();
    if (own == nullptr || !own->IsOfType(RkgTypeBSplineSurface)) {
        return kNone;
    }
    // RestrictToBox works on this copy, and the face's own surface keeps its full domain.
    RkgCountedPtr<RkgSurface> copy;
    if (own->Clone(copy) != 0 || copy.IsNull()) {
        return kNone;
    }
    const double t = *GetXKTolerance();

    Box2 box;
    XKUVCurveSet curves;
    const RkgSurface* surface = own;
    // Without a writer or a body there is no context; the UV box step is then skipped and the
    // whole domain is analysed.
    RkTopoContext* context =
        writer != nullptr && !writer->body.IsNull() ? writer->body->TopoContext().GetPointer() : nullptr;
    std::uint32_t boxed = 0;
    Box2 computed;
    if (context != nullptr) {
        boxed = ComputeFaceUVBoxAndCurves(*context, face, box, curves, nullptr);
        // Kept apart because box is replaced by the domain when the computation failed, while
        // answer must carry what the computation left.
        computed = box;
    }
    if (context != nullptr && boxed == 0) {
        // If the restriction fails, the own surface is sampled instead, still within box.
        if (copy->RestrictToBox(box) == 0) {
            surface = copy.GetPointer();
        }
    } else {
        box = own->GetDomain();
    }
    // None of the shapes, the face and its UV curves as the computation left
    // them: the B-spline kinds take the answer on.
    const auto none = [&]() {
        // Without a context nothing was computed, and answer stays as it was. A failed computation
        // is reported as well, with its status.
        if (answer != nullptr && context != nullptr) {
            answer->known = true;
            answer->status = boxed;
            answer->box = computed;
            answer->curves = curves;
        }
        return kNone;
    };

    Family u;
    Family v;
    if (!SampleFamily(*surface, box, 1, u)) {
        return none();
    }
    SettleFamily(u, t);
    // A u family of no kind, unflagged, with at most three circles serves
    // no sphere and makes the face none of the shapes, whatever the v
    // family is.
    if (u.kind == 0 && !u.flag && u.radii.size <= 3) {
        return none();
    }
    if (!SampleFamily(*surface, box, 0, v)) {
        return none();
    }
    SettleFamily(v, t);

    // Sphere: one family of equal circles about one centre, the other of at
    // least four circles whose centres lie on a line.
    if ((u.kind == 4 && u.flag) || (v.kind == 4 && v.flag)) {
        const Family* fitted = nullptr;
        const Family* centred = nullptr;
        // The fitted family need not be of kind 4, since parallels near a pole may not classify as
        // circles. The counts must nearly match: against 11 circles about the common centre, 10
        // pass and 9 do not.
        if (u.flag && v.radii.size > 3 && v.radii.size + 2 > u.radii.size) {
            fitted = &v;
            centred = &u;
        } else if (v.flag && u.radii.size > 3 && u.radii.size + 2 > v.radii.size) {
            fitted = &u;
            centred = &v;
        }
        if (fitted != nullptr) {
            Point3 origin;
            Point3 direction;
            double distance = 0.0;
            // On a sphere the centres of parallel circles lie on the axis, so the distance from
            // the fitted line must stay below t.
            FitLineToPoints(fitted->centres, origin, direction, &distance);
            if (distance < t) {
                const Point3 centre = centred->meanCentre;
                MakeXKAnaSphere(writer, face, centre, out);
                Point3 D[4];
                if (own->Evaluate(Box2PointAt(own->GetDomain(), 0.5, 0.5), 1, &kIsoCurveTolerance, 1, D) != 0) {
                    return slot.Drop();
                }
                // A first-order evaluation gives a two by two layout, so D[2] is the u derivative
                // here and D[1] the v derivative.
                const Point3 normal = Vector3Cross(D[2], D[1]);
                // With the centre at the origin, D[0] at (5, 0, 0) and the normal along (-1, 0,
                // 0), the product is negative: the surface normal points inwards and the face is
                // marked reversed.
                if (Vector3Dot(normal, Vector3Difference(D[0], centre)) < 0.0) {
                    out->SetReversed(1);
                }
                return kSphere;
            }
        }
    }

    // The remaining shapes need lines or circles in both directions.
    if (u.kind == 0 || v.kind == 0) {
        return none();
    }

    // Plane: two families of lines, all square to one normal.
    if (u.kind == 3 && v.kind == 3) {
        Point3 uSum = SumOf(u.lineDirections);
        Point3 vSum = SumOf(v.lineDirections);
        Point3 normal(0, 0, 0);
        double uDeviation = 0.0;
        double vDeviation = 0.0;
        if (Unit(uSum) && Unit(vSum)) {
            normal = Vector3Cross(uSum, vSum);
        }
        // Two families of lines are not enough, as a saddle has them too. On z = xy with x and y
        // from -1 to 1, the lines at fixed y sum to the x direction and the normal is z, but the
        // line at y = 1 runs along (1, 0, 1), 45 degrees off, and the limit of 1 degree rejects
        // it.
        if (Unit(normal) && LargestPlaneDeviation(normal, u.lineDirections, uDeviation) &&
            LargestPlaneDeviation(normal, v.lineDirections, vDeviation) && uDeviation < kPlaneAngleDegrees &&
            vDeviation < kPlaneAngleDegrees) {
            Point3 surfaceNormal;
            const bool oriented = own->EvaluateNormal(Box2PointAt(own->GetDomain(), 0.5, 0.5), &kNormalTolerance, 1,
                                                      surfaceNormal) == 0;
            // The normal from the sums has an arbitrary sign and is turned to agree with the
            // surface. If the surface normal cannot be evaluated, null is passed on instead of a
            // guessed side.
            if (oriented && Vector3Dot(normal, surfaceNormal) < 0.0) {
                normal = Vector3Scale(normal, -1.0);
            }
            BuildXKPlaneFace(writer, face, out, curves, oriented ? &normal : nullptr);
            return kPlane;
        }
    }

    // Chooses the curve to walk. With lines at fixed u, it is the circle at fixed v. With circles
    // both ways, it is one from the family whose radii vary more; equal variation keeps fixed u.
    const bool swap = u.kind == 3 || (u.kind == 4 && v.kind == 4 && v.radiusVariation > u.radiusVariation);
    const bool ruledAndRound = (u.kind == 3 && v.kind == 4) || (u.kind == 4 && v.kind == 3);
    const bool bothRound = u.kind == 4 && v.kind == 4;
    if (!ruledAndRound && !bothRound) {
        return none();
    }
    auto frames = std::make_unique<Frames>();
    if (!SampleFrames(*surface, box, swap, *frames)) {
        return none();
    }
    const Frames& f = *frames;

    if (ruledAndRound) {
        const Family& round = u.kind == 3 ? v : u;
        const Family& sampled = swap ? v : u;
        // Cylinder: rulings along the circles' axis, circles of one radius.
        const double span = Point3Distance(round.centres.data[0], round.centres.data[round.centres.size - 1]);
        bool cylinder = true;
        for (std::uint32_t i = 0; cylinder && i <= kSamples; ++i) {
            double alpha = 0.0;
            // Fewer circles than samples means that a radius is missing for this step, and no
            // cylinder is claimed.
            if (Vector3Angle(f.q[i], Point3(0, 0, 1), alpha) != 0 || i >= sampled.radii.size) {
                cylinder = false;
                break;
            }
            alpha = std::fabs(alpha);
            // Folds the angle into 0 to 90 degrees, since rulings may run either way along the
            // axis: 179 degrees becomes 1.
            if (alpha > IsoPi() / 2) {
                alpha = IsoPi() - alpha;
            }
            // Sideways drift of a ruling over the height: a tilt of 0.001 radians over a span of
            // 100 gives about 0.1, which is compared with t.
            const double lateral = std::tan(alpha) * span;
            const double dR = sampled.meanRadius - sampled.radii.data[i];
            // The angle limit matters when the span is tiny. A flat ring with concentric circles
            // has span 0 and thus no drift, but its rulings lie at 90 degrees to the circle axis.
            cylinder = !(std::fabs(dR) > t || lateral > t || alpha * kDegreesPerRadian > kCylinderAngleDegrees);
        }
        // True when the cross product of the u and v derivatives points towards the axis. Walking
        // u with the ruling along the binormal gives an outward normal and no flip; walking v
        // exchanges the two factors, so the same sign of z then means inward. The cone uses this
        // value too.
        const bool flip = (f.q[kSamples].z < 0.0) != !swap;
        if (cylinder) {
            if (TestIsoFaceSides(nullptr, face, curves, nullptr, nullptr)) {
                MakeXKIsoCylinder(writer, face, out);
            } else {
                Point3 origin;
                Point3 direction;
                FitLineToPoints(round.centres, origin, direction, nullptr);
                // Centres that coincide give no axis direction. out then stays null, and the check
                // below returns kNone.
                if (Unit(direction)) {
                    MakeXKAnaCylinder(writer, face, origin, direction, out);
                }
            }
            if (out == nullptr) {
                return kNone;
            }
            out->SetLoopCurves(curves);
            out->SetReversed(flip ? 1 : 0);
            return kCylinder;
        }

        // Cone: the cross direction keeps its angle to the frame.
        for (std::uint32_t i = 1; i <= kSamples; ++i) {
            // Unlike on a cylinder, the rulings may lean towards the normal, but by the same
            // amount at each sample. Comparing with sample 0 catches slow drift that neighbouring
            // samples would hide.
            if (!(std::fabs(f.q[i].z - f.q[0].z) < t && std::fabs(f.q[i].y - f.q[0].y) < t)) {
                return kNone;
            }
        }
        const Family& circles = u.kind == 3 ? v : u;
        std::uint8_t plane = 0;
        Point3 axis;
        Point3 apex;
        // A zero return means that no axis was found. A nonzero plane flag sends the face to the
        // analytic plane below, whatever the cone measures are.
        if (AnalyseConeAxis(circles.centres, circles.axes, circles.radii, plane, axis, apex) == 0) {
            return kNone;
        }
        bool iso = false;
        double deviations[4] = {-1.0, -1.0, -1.0, -1.0};
        if (plane == 0 && TestIsoFaceSides(nullptr, face, curves, nullptr, deviations)) {
            // Unset measures keep the analytic cone.
            double ruling = std::nan("");
            double arc = std::nan("");
            std::uint8_t firstIsArc = 0;
            MeasureConeSides(face, curves, v.kind == 3 ? 1 : 0, -1.0, plane, ruling, arc, firstIsArc, &axis);
            // Scales the deviation by the ruling length over half the arc. With w = 0.001, ruling
            // = 10 and arc = 4 the product is 0.005, and the iso cone is taken if t is larger.
            const double w = deviations[firstIsArc != 0 ? 0 : 1];
            iso = std::isfinite(ruling) && std::isfinite(arc) && arc > 0.0 && t > w * ruling / (arc / 2.0);
        }
        if (plane != 0) {
            MakeXKAnaPlane(writer, face, out);
            return kPlane;
        }
        if (iso) {
            MakeXKIsoCone(writer, face, out);
        } else {
            Point3 far;
            if (!FindFarAxisPoint(face, apex, axis, far)) {
                return kNone;
            }
            const Family& largest = v.kind == 4 ? v : u;
            double rMax = -1.0;
            for (std::uint32_t k = 0; k < largest.radii.size; ++k) {
                rMax = std::fmax(rMax, largest.radii.data[k]);
            }
            // The apex is coded on the grid: its error, seen from the far
            // point, must not move the widest circle by more than t.
            const double angle = std::atan(*GetXKQuantizationStep() / Point3Distance(apex, far));
            // With a step of 0.001 and the apex 10 away, the angle is about 0.0001; a widest
            // circle of radius 50 then shifts by 0.005, and the cone is refused if that exceeds t.
            if (std::sin(angle) * rMax > t) {
                return kNone;
            }
            MakeXKAnaCone(writer, face, far, apex, out);
        }
        out->SetReversed(flip ? 1 : 0);
        out->SetLoopCurves(curves);
        return kCone;
    }

    // Torus: the circles along one curve keep a unit cross binormal and one
    // binormal.
    for (std::uint32_t i = 1; i <= kSamples; ++i) {
        // A z of 1 or -1 in s means that the walked circle crosses the other one square to its
        // plane. A constant binormal keeps the walked circle in one plane.
        if (f.s[i].z == 0.0 || !(std::fabs(std::fabs(f.s[i].z) - 1.0) < t / 10) ||
            !(Point3Distance(f.b[i], f.b[0]) < t / 10)) {
            return kNone;
        }
    }
    // Circles round the axis change radius over the tube, whereas tube circles keep theirs, so the
    // larger variation marks the major family. It is the same choice as swap, and the frames were
    // therefore taken along a major circle.
    const bool vMajor = v.radiusVariation > u.radiusVariation;
    const Family& major = vMajor ? v : u;
    const Family& minor = vMajor ? u : v;
    for (std::uint32_t k = 1; k < major.centres.size; ++k) {
        const Point3 d = Vector3Difference(major.centres.data[k], major.centres.data[0]);
        // Removes the part along the axis, as major circles may differ in height but not sideways:
        // with the axis along z, an offset of (0.002, 0, 3) leaves 0.002 to compare with t.
        const Point3 lateral = Vector3Difference(d, Vector3Scale(f.b[0], Vector3Dot(d, f.b[0])));
        if (Length(lateral) > t) {
            return kNone;
        }
    }
    Point3 a = f.b[0];
    if (!Unit(a)) {
        return kNone;
    }
    const Point3 o1 = major.centres.data[0];
    const Point3 o2 = minor.centres.data[0];
    // Slides the major circle's centre along the axis to the height of the tube centre: with a
    // along z, o1 = (0, 0, 2) and o2 = (5, 0, 0), the centre is (0, 0, 0) and the major radius 5.
    const Point3 centre = Vector3Difference(o1, Vector3Scale(a, Vector3Dot(Vector3Difference(o1, o2), a)));
    std::int32_t sides[4] = {-1, -1, -1, -1};
    std::int32_t firstBoundary = -1;
    if (TestIsoFaceSides(nullptr, face, curves, sides, nullptr)) {
        for (std::int32_t k = 0; k < 4; ++k) {
            if (sides[k] == 0) {
                firstBoundary = k;
            }
        }
    }
    if (firstBoundary >= 0) {
        // Sides 1 and 3 lie at constant v. The flag passed on is 1 when the first boundary runs
        // along a major circle, and 0 when it runs along a tube circle.
        const bool onConstantV = firstBoundary == 1 || firstBoundary == 3;
        MakeXKIsoTorus(writer, face, onConstantV == vMajor ? 1 : 0, out);
    } else {
        // Without a boundary for the first side the iso record could not
        // place it: the analytic torus serves.
        const double majorRadius = Point3Distance(centre, o2);
        Point3 middle(0, 0, 0);
        surface->Evaluate(Box2PointAt(surface->GetDomain(), 0.5, 0.5), 0, &kIsoCurveTolerance, 1, &middle);
        // Drops the middle of the used part into the plane through the centre square to the axis.
        // For a centre at the origin, a along z and a middle of (5, 0, 1), the foot is (5, 0, 0)
        // and towards points along (-1, 0, 0). A foot on the centre gives no direction and ends
        // the attempt.
        const Point3 foot =
            Vector3Difference(middle, Vector3Scale(a, Vector3Dot(Vector3Difference(middle, centre), a)));
        Point3 towards = Vector3Difference(centre, foot);
        RkgAxis2Placement placement;
        if (!Unit(towards) || placement.Initialize(centre, towards, a, 1) != 0) {
            return kNone;
        }
        Point3 x = placement.GetXDirection();
        Point3 y = Vector3Cross(a, x);
        if (!Unit(x) || !Unit(y)) {
            return kNone;
        }
        // The lengths of the two vectors carry the radii: the first is the major radius, the
        // second the mean radius of the tube circles.
        if (MakeXKAnaTorus(writer, face, centre, Vector3Scale(x, majorRadius), Vector3Scale(y, minor.meanRadius),
                           out) != 0) {
            return kNone;
        }
    }
    out->SetLoopCurves(curves);
    // The surface normal at the first sample up to sign: u cross v when the walk runs along u, the
    // opposite when it runs along v. The face already exists here, so a failure has to drop it.
    Point3 n = Vector3Cross(f.t[0], f.tCross[0]);
    if (!Unit(n)) {
        return slot.Drop();
    }
    const double side = Vector3Dot(n, f.nCross[0]);
    // The cross normal points to the tube centre. A surface normal on the same side looks into the
    // tube, and the sign to test depends on the walked direction.
    bool reversed = (side > 0.0 && vMajor) || (side < 0.0 && !vMajor);
    const Point3 mirrored = Vector3Difference(Vector3Scale(centre, 2.0), o2);
    // Matters when the tube radius exceeds the major radius. With the centre at 0, o2 at x = 1 and
    // a tube radius of 3, a point at x = -2 is 3 from o2 but 1 from the mirrored centre at x = -1,
    // so the side turns over. With radii 5 and 2, the point is at most 2 from o2 and at least 8
    // from the mirror.
    if (Point3Distance(f.p0, o2) > Point3Distance(f.p0, mirrored)) {
        reversed = !reversed;
    }
    out->SetReversed(reversed ? 1 : 0);
    return kTorus;
}
