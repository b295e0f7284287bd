// PRC entity forms of the curve kinds: lines, conics, polylines (and the
// degenerate curve as a one-point polyline), composites and B-splines.

#include <cmath>
#include <cstdint>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometryStream.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgProceduralCurve.h"

namespace palvex::detail {

namespace {

// False for zero, for negative values and for NaN, since a comparison with NaN fails.
bool Positive(double value) { return value > 0.0; }

// Bits of one stored point at least (two per Double).
std::uint32_t PointBits(bool is3d, bool rational) { return 2u * ((is3d ? 3u : 2u) + (rational ? 1u : 0u)); }

// The object the reader fills, made before its content so that the base
// information reaches it.
template <class T>
T* Adopt(RkgCountedPtr<RkgCurve>& out, T* made) {
    // The counted pointer takes its reference here; the raw pointer returned is only for filling
    // the object and does not own it.
    out = made;
    return made;
}

}  // namespace

// Writes the PRC type number with the head, then the kind's own values in exactly the order the
// readers below take them, so a change here needs the same change there. GetType picks the case
// and also justifies each static_cast.
bool GeometryStreamAccess::WriteCurveFields(RkgSerialization& stream, const RkgCurve& curve) {
    const bool is3d = curve.GetDimension() == 3;
    switch (curve.GetType()) {
    case RkgTypeLine:
        // A line is fully given by its head, so no values follow, and ReadAnalytic returns
        // straight after the head for type 22.
        WriteCurveHead(stream, curve, 22);
        return true;
    case RkgTypeCircle:
        WriteCurveHead(stream, curve, 14);
        // One radius is enough; ReadAnalytic copies it into both radii of the ellipse base.
        stream.WriteDouble(static_cast<const RkgCircle&>(curve).GetRadius());
        return true;
    case RkgTypeEllipse: {
        const auto& ellipse = static_cast<const RkgEllipse&>(curve);
        WriteCurveHead(stream, curve, 17);
        stream.WriteDouble(ellipse.GetRadiusX());
        stream.WriteDouble(ellipse.GetRadiusY());
        return true;
    }
    case RkgTypeParabola: {
        const auto& parabola = static_cast<const RkgParabola&>(curve);
        WriteCurveHead(stream, curve, 24);
        stream.WriteDouble(parabola.GetFocalLength());
        stream.WriteCharacter(parabola.GetParameterType());
        return true;
    }
    case RkgTypeHyperbola: {
        const auto& hyperbola = static_cast<const RkgHyperbola&>(curve);
        WriteCurveHead(stream, curve, 20);
        stream.WriteDouble(hyperbola.GetSemiAxis());
        stream.WriteDouble(hyperbola.GetSemiImageAxis());
        stream.WriteCharacter(hyperbola.GetParameterType());
        return true;
    }
    case RkgTypePolyline: {
        const RkgArray<Point3>& points = static_cast<const RkgPolyline&>(curve).GetPoints();
        WriteCurveHead(stream, curve, 25);
        // The full point count, unlike the B-spline case below, which stores last indices.
        stream.WriteUnsignedInteger(points.size);
        for (std::uint32_t i = 0; i < points.size; ++i) {
            WritePoint(stream, points.data[i], is3d);
        }
        return true;
    }
    case RkgTypeDegenerateCurve:
        // No entity of its own: its point once, over [0, 0].
        WriteCurveHead(stream, curve, 25);
        // A count of one is what marks the degenerate curve: ReadPolyline turns a one-point
        // polyline back into RkgDegenerateCurve.
        stream.WriteUnsignedInteger(1);
        WritePoint(stream, static_cast<const RkgDegenerateCurve&>(curve).GetPoint(), is3d);
        return true;
    case RkgTypeCompositeCurve: {
        const auto& composite = static_cast<const RkgCompositeCurve&>(curve);
        const RkgArray<RkgCountedPtr<RkgCurve>>& members = composite.GetDefinition();
        WriteCurveHead(stream, curve, 15);
        stream.WriteUnsignedInteger(members.size);
        for (std::uint32_t i = 0; i < members.size; ++i) {
            stream.SerializeCurve(members.data[i].GetPointer());
            // Each sense directly follows its member, and any nonzero sense is stored as 1. The
            // closed flag comes once, after the last pair.
            stream.WriteBoolean(composite.GetSenses().data[i] != 0 ? 1 : 0);
        }
        stream.WriteBoolean(composite.GetClosedFlag() ? 1 : 0);
        return true;
    }
    case RkgTypeBSplineCurve: {
        // No transformation and no map: the definition as it stands.
        const auto& bspline = static_cast<const RkgBSplineCurve&>(curve);
        const RkgArray<Point3>& points = bspline.GetControlPoints();
        const RkgArray<double>& knots = bspline.GetKnots();
        const bool rational = bspline.IsRational();
        WriteCurveContent(stream, curve, 13);
        stream.WriteBoolean(rational ? 1 : 0);
        stream.WriteUnsignedInteger(bspline.GetDegree());
        // The stream holds last indices, not counts: a cubic with 4 poles and 8 knots writes 3 and
        // 7. Both arrays must be non-empty, as the unsigned subtraction would wrap at size 0.
        stream.WriteUnsignedInteger(points.size - 1);
        stream.WriteUnsignedInteger(knots.size - 1);
        for (std::uint32_t i = 0; i < points.size; ++i) {
            // The weights array is indexed only for a rational curve, because a non-rational one
            // may have it empty; a weight of 1.0 is passed instead.
            WritePole(stream, points.data[i], rational ? bspline.weights.data[i] : 1.0, rational, is3d);
        }
        for (std::uint32_t i = 0; i < knots.size; ++i) {
            stream.WriteDouble(knots.data[i]);
        }
        stream.WriteUnsignedInteger(bspline.GetKnotType());
        stream.WriteUnsignedInteger(bspline.GetCurveForm());
        return true;
    }
    default:
        // Kinds without a case here are handed on, and the caller gets that function's result.
        return WriteBuiltCurveFields(stream, curve);
    }
}

namespace {

// Fills a temporary polyline first, because the point count, which decides between polyline and
// degenerate curve, comes only after the head. Hence out is set only on success, unlike in the
// other readers here.
bool ReadPolyline(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    RkgCountedPtr<RkgCurve> made = new RkgPolyline(RkgArray<Point3>(), 3);
    auto* polyline = static_cast<RkgPolyline*>(made.GetPointer());
    if (!GeometryStreamAccess::ReadCurveContent(stream, *polyline) ||
        !GeometryStreamAccess::ReadCurveHead(stream, *polyline, ParamKind::Plain)) {
        return false;
    }
    // Asked only after the content has been read, since the 3 passed to the constructor is a
    // starting value; the dimension decides how many coordinates each point has.
    const bool is3d = polyline->GetDimension() == 3;
    std::uint32_t count = 0;
    // The least size of an element goes with the count: 6 bits for a 3D point, 4 for a 2D one.
    if (!ReadCount(stream, PointBits(is3d, false), count)) {
        return false;
    }
    // Zero points would make neither a polyline nor a degenerate curve, so the stream counts as
    // damaged.
    if (count == 0) {
        return GeometryDamaged(stream, __LINE__);
    }
    RkgArray<Point3> points;
    points.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point3 p;
        if (!GeometryStreamAccess::ReadPoint(stream, is3d, p)) {
            return false;
        }
        points.Append(p);
    }
    if (count == 1) {
        // The degenerate curve's form: the kind comes back.
        auto* point = new RkgDegenerateCurve(points.data[0], polyline->GetDimension());
        RkgCountedPtr<RkgCurve> degenerate = point;
        // The head was read into the temporary polyline, so it has to be carried over to the new
        // object before the polyline is released on return.
        GeometryStreamAccess::CopyHead(*point, *polyline);
        Adopt(out, point);
        return true;
    }
    GeometryStreamAccess::SetPolylinePoints(*polyline, points);
    // The pointer made still holds the polyline here, so out gains its reference before the
    // temporary one goes.
    Adopt(out, polyline);
    return true;
}

bool ReadComposite(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    // The composite starts empty and is held by out from the start, so after a failed read out
    // still refers to an object without members.
    auto* composite =
        Adopt(out, new RkgCompositeCurve(RkgArray<RkgCountedPtr<RkgCurve>>(), false, nullptr, 3));
    if (!GeometryStreamAccess::ReadCurveContent(stream, *composite) ||
        !GeometryStreamAccess::ReadCurveHead(stream, *composite, ParamKind::Plain)) {
        return false;
    }
    std::uint32_t count = 0;
    // A member is at least a null pointer and its sense: three bits.
    if (!ReadCount(stream, 3, count)) {
        return false;
    }
    if (count == 0) {
        return GeometryDamaged(stream, __LINE__);
    }
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    RkgArray<std::uint8_t> senses;
    members.Reserve(count);
    senses.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCurve> member;
        std::uint32_t sense = 0;
        if (!GeometryStreamAccess::ReadCurvePointer(stream, member) || stream.ReadBoolean(sense) == 0) {
            return false;
        }
        // A null member can be stored but not used, and all members must share the composite's
        // dimension, so a 2D member in a 3D composite is damage.
        if (!member || member->GetDimension() != composite->GetDimension()) {
            return GeometryDamaged(stream, __LINE__);
        }
        members.Append(member);
        senses.Append(sense != 0 ? 1 : 0);
    }
    std::uint32_t closed = 0;
    if (stream.ReadBoolean(closed) == 0) {
        return false;
    }
    // The members go in together once the closed flag is read, so a failure midway never leaves a
    // partial list in the composite.
    GeometryStreamAccess::SetCompositeMembers(*composite, members, senses, closed != 0);
    return true;
}

bool ReadBSpline(RkgDeserialization& stream, RkgCountedPtr<RkgCurve>& out) {
    // The constructor needs some definition before the real one is known: a degree 1 segment with
    // 2 points and 2 + 1 + 1 = 4 knots. The last step replaces it.
    RkgArray<Point3> seedPoints;
    seedPoints.Append(Point3());
    seedPoints.Append(Point3(1, 0, 0));
    RkgArray<double> seedKnots;
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        seedKnots.Append(k);
    }
    auto* bspline = Adopt(out, new RkgBSplineCurve(seedPoints, RkgArray<double>(), seedKnots, 1, 3));
    if (!GeometryStreamAccess::ReadCurveContent(stream, *bspline)) {
        return false;
    }
    const bool is3d = bspline->GetDimension() == 3;
    std::uint32_t rational = 0;
    std::uint32_t degree = 0;
    std::uint32_t lastPoint = 0;
    std::uint32_t lastKnot = 0;
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots;
    std::uint8_t knotType = 0;
    std::uint8_t form = 0;
    // The order is that of the stream, and each step relies on those before it: the rational flag
    // sets the least pole size (8 bits for a rational 3D pole), and CheckDegree sees degree and
    // indices before any array is read. The pole count is widened to 64 bits before adding 1, so a
    // last index of 4294967295 does not wrap to 0.
    if (stream.ReadBoolean(rational) == 0 || stream.ReadUnsignedInteger(degree) == 0 ||
        !ReadCount(stream, PointBits(is3d, rational != 0), lastPoint) || !ReadCount(stream, 2, lastKnot) ||
        !GeometryStreamAccess::CheckDegree(stream, degree, lastPoint, lastKnot) ||
        !GeometryStreamAccess::ReadPoles(stream, is3d, rational != 0, std::uint64_t{lastPoint} + 1, points,
                                         weights) ||
        !GeometryStreamAccess::ReadKnots(stream, degree, lastPoint, lastKnot, knots) ||
        !GeometryStreamAccess::ReadKnotTypeAndForm(stream, knotType, form)) {
        return false;
    }
    // Reached only when every part was read, so until then the object keeps its seed definition.
    GeometryStreamAccess::SetBSplineDefinition(*bspline, points, weights, knots, degree, knotType, form);
    return true;
}

// Lines and conics: the head, then their lengths (and a parameter type).
bool ReadAnalytic(RkgDeserialization& stream, std::uint32_t prcType, RkgCountedPtr<RkgCurve>& out) {
    // A placeholder frame, like the unit lengths below; the head and SetConicValues supply the
    // stored values.
    const RkgAxis2Placement world;
    RkgCurve* curve = nullptr;
    ParamKind kind = ParamKind::Plain;
    switch (prcType) {
    case 22:
        curve = new RkgLine();
        break;
    case 14:
        curve = new RkgCircle(world, 1.0);
        // Circles and ellipses have their head read as a periodic angle; lines, parabolas and
        // hyperbolas keep the plain kind.
        kind = ParamKind::PeriodicAngle;
        break;
    case 17:
        curve = new RkgEllipse(world, 1.0, 1.0);
        kind = ParamKind::PeriodicAngle;
        break;
    case 24:
        curve = new RkgParabola(world, 1.0);
        break;
    // Type 20, the only other number ReadCurveKind sends here. The second switch relies on the
    // same rule.
    default:
        curve = new RkgHyperbola(world, 1.0, 1.0);
        break;
    }
    Adopt(out, curve);
    if (!GeometryStreamAccess::ReadCurveContent(stream, *curve) ||
        !GeometryStreamAccess::ReadCurveHead(stream, *curve, kind)) {
        return false;
    }
    double first = 0.0;
    double second = 0.0;
    std::uint8_t type = 0;
    switch (prcType) {
    case 22:
        return true;
    case 14:
        if (!GeometryStreamAccess::ReadFinite(stream, first)) {
            return false;
        }
        // Both radii of the ellipse base must agree for a circle, so the single stored value
        // serves twice.
        second = first;
        break;
    case 24:
        if (!GeometryStreamAccess::ReadFinite(stream, first) || stream.ReadCharacter(type) == 0) {
            return false;
        }
        // A parabola has one length; the 1.0 only lets the shared check below pass, and
        // SetConicValues ignores it.
        second = 1.0;
        break;
    case 17:
        if (!GeometryStreamAccess::ReadFinite(stream, first) || !GeometryStreamAccess::ReadFinite(stream, second)) {
            return false;
        }
        break;
    default:
        if (!GeometryStreamAccess::ReadFinite(stream, first) || !GeometryStreamAccess::ReadFinite(stream, second) ||
            stream.ReadCharacter(type) == 0) {
            return false;
        }
        break;
    }
    // A circle of radius 0 is a point: other writers close a ruled disk with one.
    const bool point = prcType == 14 && first == 0.0;
    // A circle of radius 0 passes, while an ellipse with radii 0 and 2 or a circle of radius -1 is
    // damage. Types 0 and 1 are both accepted and kept; type stays 0 for circles and ellipses,
    // which store none.
    if ((!point && (!Positive(first) || !Positive(second))) || type > 1) {
        return GeometryDamaged(stream, __LINE__);
    }
    GeometryStreamAccess::SetConicValues(*curve, first, second, type);
    return true;
}

}  // namespace

// Picks the reader by PRC type number. The known flag separates two failures: false with known set
// means a recognised kind could not be read, false with known cleared means the number has no
// reader here.
bool GeometryStreamAccess::ReadCurveKind(RkgDeserialization& stream, std::uint32_t prcType,
                                         RkgCountedPtr<RkgCurve>& out, bool& known) {
    known = true;
    switch (prcType) {
    case 14:
    case 17:
    case 20:
    case 22:
    case 24:
        return ReadAnalytic(stream, prcType, out);
    case 25:
        return ReadPolyline(stream, out);
    case 15:
        return ReadComposite(stream, out);
    case 13:
        return ReadBSpline(stream, out);
    case 23:
    case 16:
    case 21:
    case 12:
        return ReadBuiltCurve(stream, prcType, out);
    case 18:
    case 19:
    case 26:
        return ReadFunctionCurve(stream, prcType, out);
    default:
        // Neither the stream nor out has been touched at this point.
        known = false;
        return false;
    }
}

// Replaces the points alone, so the interval and placement taken from the head stay as read.
void GeometryStreamAccess::SetPolylinePoints(RkgPolyline& polyline, const RkgArray<Point3>& points) {
    polyline.points = points;
}

// The two arrays are parallel: senses entry i belongs to curve i. They must be equally long,
// because WriteCurveFields indexes the senses by the member count.
void GeometryStreamAccess::SetCompositeMembers(RkgCompositeCurve& composite,
                                               const RkgArray<RkgCountedPtr<RkgCurve>>& members,
                                               const RkgArray<std::uint8_t>& senses, bool closed) {
    composite.curves = members;
    composite.senses = senses;
    composite.closed = closed;
}

// The arrays come by non-const reference and are handed to TakeArray, so callers should not rely
// on their contents afterwards.
void GeometryStreamAccess::SetBSplineDefinition(RkgBSplineCurve& bspline, RkgArray<Point3>& points,
                                                RkgArray<double>& weights, RkgArray<double>& knots,
                                                std::uint32_t degree, std::uint8_t knotType, std::uint8_t form) {
    TakeArray(bspline.points, points);
    TakeArray(bspline.weights, weights);
    TakeArray(bspline.knots, knots);
    bspline.degree = degree;
    bspline.knotType = knotType;
    bspline.curveForm = form;
    // Must come last, once the new degree and knots are in place; earlier it would work from the
    // definition being replaced.
    bspline.ResetParam();
}

// The meaning of the two values depends on the kind: radii for circle and ellipse, focal length
// and nothing for a parabola, semi-axes a and b for a hyperbola. The values are stored unchecked,
// so ReadAnalytic tests them first.
void GeometryStreamAccess::SetConicValues(RkgCurve& curve, double first, double second, std::uint8_t type) {
    switch (curve.GetType()) {
    case RkgTypeCircle:
    case RkgTypeEllipse: {
        // A circle derives from the ellipse and keeps its radius in radiusX, so one cast covers
        // both; the caller passes equal values for a circle.
        auto& ellipse = static_cast<RkgEllipse&>(curve);
        ellipse.radiusX = first;
        ellipse.radiusY = second;
        break;
    }
    case RkgTypeParabola: {
        auto& parabola = static_cast<RkgParabola&>(curve);
        parabola.focalLength = first;
        parabola.parameterType = type;
        break;
    }
    case RkgTypeHyperbola: {
        auto& hyperbola = static_cast<RkgHyperbola&>(curve);
        hyperbola.semiAxis = first;
        hyperbola.semiImageAxis = second;
        hyperbola.parameterType = type;
        break;
    }
    default:
        break;
    }
}

}  // namespace palvex::detail
