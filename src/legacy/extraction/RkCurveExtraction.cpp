// Extraction of curve items: end points and converted curve of curves that
// need converting, then the construction elements of the curve's kind.

#include <cmath>
#include <cstdint>

#include "base/RkString.h"
#include "base/output/RkMessageText.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/operations/RkgCurveRecognition.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "topology/RkTopoContext.h"

namespace {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Status of an extractor whose curve is of another kind, whose definition cannot be read or whose
// plane cannot be built.
constexpr std::uint32_t kMissingKind = 200;
// Used for evaluating the end points, whatever tolerance the caller passes for the conversion.
constexpr double kEvaluationTolerance = 5e-9;

// The B-spline converted within the tolerance over its own interval (a
// line or circle when it is one); no curve for other kinds or a tolerance
// that is not positive.
void ConvertWithTolerance(const RkgCurve& curve, double tolerance, RkgCountedPtr<RkgCurve>& result) {
    // Cleared first and the conversion's status is dropped, so callers learn the outcome from the
    // pointer alone: they must test it before use.
    result = nullptr;
    // Written as a negated comparison so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!(tolerance > 0.0) || !curve.IsOfType(RkgTypeBSplineCurve)) {
        return;
    }
    (void)curve.ConvertWithinTolerance(curve.GetInterval(), nullptr, &tolerance, result);
}

// Wraps the raw new item in a counted pointer at once, so that the output list holds it from here
// on.
void Append(RkRepresentationItem* item, Output& output) { output.Append(RkgCountedPtr<RkRepresentationItem>(item)); }

// Takes the point as it is: callers scale it beforehand. The status is 0 on every path; callers
// test it all the same, so a failing path could be added without touching them.
std::uint32_t CreatePointItem(const Point3& point, const RkWChar* name, RkCoordinateSystem* system, Output& output) {
    auto* item = new RkPoint(point);
    item->SetName(RkString(name));
    if (system != nullptr) {
        item->AssignCoordinateSystem(system);
    }
    Append(item, output);
    return 0;
}

// Expects a placement whose origin is already scaled. Nothing is appended when the plane cannot be
// made.
std::uint32_t CreatePlaneItem(const RkgAxis2Placement& placement, const RkWChar* name, RkCoordinateSystem* system,
                              Output& output) {
    RkgCountedPtr<RkgSurface> plane;
    if (MakePlane(placement, plane) != 0 || !plane) {
        return kMissingKind;
    }
    auto* item = new RkPlane(plane.GetPointer());
    item->SetName(RkString(name));
    if (system != nullptr) {
        item->AssignCoordinateSystem(system);
    }
    Append(item, output);
    return 0;
}

// A new context copied from the source's (a default one without source).
RkgCountedPtr<RkTopoContext> CopiedContext(RkTopoContext* source) {
    // The copy's status is not passed on. A caller that touches the context has to test the
    // pointer first, as ExtractComposite does.
    RkgCountedPtr<RkTopoContext> made;
    (void)RkTopoContext::CreateTopoContext(RkgCountedPtr<RkTopoContext>(source), made);
    return made;
}

// A null name leaves the item unnamed. The coordinate system is set even when it is null, whereas
// point and plane items skip that call.
void AppendCurve(RkgCurve* curve, const RkgCountedPtr<RkTopoContext>& context, RkCoordinateSystem* system,
                 const RkString* name, Output& output) {
    auto* item = new RkCurve(curve, context.GetPointer());
    item->SetCoordinateSystem(system);
    if (name != nullptr) {
        item->SetName(*name);
    }
    Append(item, output);
}

// Scales about the global origin, so the position moves as well: (1, 2, 3) with scale 10 becomes
// (10, 20, 30).
Point3 Scaled(const Point3& p, double scale) { return Point3(p.x * scale, p.y * scale, p.z * scale); }

// Centre and plane of a conic placed by placement, its origin scaled.
std::uint32_t CentreAndPlane(RkgAxis2Placement placement, double scale, const RkWChar* centreName,
                             const RkWChar* planeName, RkCoordinateSystem* system, Output& output) {
    // The placement is a by-value copy, so the caller's stays unscaled. Its axes are saved before
    // Initialize overwrites it; they are directions and must not be scaled, only the origin is.
    if (scale != 1.0) {
        const Point3 x = placement.GetXDirection();
        const Point3 y = placement.GetYDirection();
        if (placement.Initialize(Scaled(placement.GetOrigin(), scale), x, y, 0) != 0) {
            return kMissingKind;
        }
    }
    // The centre goes in before the plane. If the plane then fails, the centre is already in the
    // output and stays there.
    const std::uint32_t status = CreatePointItem(placement.GetOrigin(), centreName, system, output);
    if (status != 0) {
        return status;
    }
    return CreatePlaneItem(placement, planeName, system, output);
}

// The four conic extractors share one pattern: check the type before the cast, read the
// definition, then leave the items to CentreAndPlane. The radius is read because GetDefinition
// delivers it with the placement; no item here depends on it.
std::uint32_t ExtractCircle(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system, Output& output) {
    if (!curve.IsOfType(RkgTypeCircle)) {
        return kMissingKind;
    }
    RkgAxis2Placement placement;
    double radius = 0.0;
    if (static_cast<const RkgCircle&>(curve).GetDefinition(placement, radius) != 0) {
        return kMissingKind;
    }
    return CentreAndPlane(placement, scale, GetMsgText(u"STEP:836", u"Circle center"),
                          GetMsgText(u"STEP:837", u"Circle plane"), system, output);
}

std::uint32_t ExtractEllipse(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system, Output& output) {
    if (!curve.IsOfType(RkgTypeEllipse)) {
        return kMissingKind;
    }
    RkgAxis2Placement placement;
    double radiusX = 0.0;
    double radiusY = 0.0;
    if (static_cast<const RkgEllipse&>(curve).GetDefinition(placement, radiusX, radiusY) != 0) {
        return kMissingKind;
    }
    return CentreAndPlane(placement, scale, GetMsgText(u"STEP:839", u"Ellipse center"),
                          GetMsgText(u"STEP:840", u"Ellipse plane"), system, output);
}

std::uint32_t ExtractParabola(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system,
                              Output& output) {
    if (!curve.IsOfType(RkgTypeParabola)) {
        return kMissingKind;
    }
    RkgAxis2Placement placement;
    double focalLength = 0.0;
    if (static_cast<const RkgParabola&>(curve).GetDefinition(placement, focalLength) != 0) {
        return kMissingKind;
    }
    return CentreAndPlane(placement, scale, GetMsgText(u"STEP:842", u"Parabola center"),
                          GetMsgText(u"STEP:843", u"Parabola plane"), system, output);
}

std::uint32_t ExtractHyperbola(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system,
                               Output& output) {
    if (!curve.IsOfType(RkgTypeHyperbola)) {
        return kMissingKind;
    }
    RkgAxis2Placement placement;
    double a = 0.0;
    double b = 0.0;
    if (static_cast<const RkgHyperbola&>(curve).GetDefinition(placement, a, b) != 0) {
        return kMissingKind;
    }
    // The focus lies on the local X axis at sqrt(a² + b²) from the centre: a = 3 and b = 4 put it
    // at local (5, 0, 0). It is taken to global coordinates first and scaled afterwards, so the
    // distance from the centre scales along with the position. The focus on the negative side gets
    // no item.
    const Point3 focus = placement.ToGlobal(Point3(std::sqrt(a * a + b * b), 0.0, 0.0));
    const std::uint32_t status =
        CreatePointItem(Scaled(focus, scale), GetMsgText(u"STEP:3000", u"Hyperbola focus"), system, output);
    // The focus precedes the centre and plane in the output, unlike the other conics, which start
    // with the centre.
    if (status != 0) {
        return status;
    }
    return CentreAndPlane(placement, scale, GetMsgText(u"STEP:845", u"Hyperbola center"),
                          GetMsgText(u"STEP:846", u"Hyperbola plane"), system, output);
}

// Picks the text by the kind of the resulting curve. The converted flag matters just for kinds
// without a text of their own, where it decides between the analytic and the plain wording.
RkString PieceName(std::uint32_t kind, bool converted, std::uint32_t number) {
    RkString name;
    const auto n = static_cast<std::int32_t>(number);
    switch (kind) {
        case RkgTypeCircle: name.Format(GetMsgFormat(u"STEP:833", u"Sub-curve (arc) %i"), n); break;
        case RkgTypeLine: name.Format(GetMsgFormat(u"STEP:832", u"Sub-curve (line) %i"), n); break;
        case RkgTypePolyline: name.Format(GetMsgFormat(u"STEP:832", u"Sub-curve (polyline) %i"), n); break;
        default:
            if (converted) {
                name.Format(GetMsgFormat(u"STEP:834", u"Sub-curve (analytic) %i"), n);
            } else {
                name.Format(GetMsgFormat(u"STEP:831", u"Sub-curve %i"), n);
            }
            break;
    }
    return name;
}

std::uint32_t ExtractComposite(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system,
                               Output& output, const double& tolerance, RkTopoContext* source) {
    (void)scale;
    // Guards the cast below: the definition may be read as a list of pieces for this type alone.
    if (!curve.IsOfType(RkgTypeCompositeCurve)) {
        return kMissingKind;
    }
    const auto& pieces = static_cast<const RkgCompositeCurve&>(curve).GetDefinition();
    for (std::uint32_t i = 0; i < pieces.size; ++i) {
        const RkgCurve* piece = pieces.data[i].GetPointer();
        // An empty slot is skipped but still uses up its number: with the second of three pieces
        // empty, the names carry 1 and 3.
        if (piece == nullptr) {
            continue;
        }
        RkgCountedPtr<RkgCurve> result;
        // Starts as true because a piece that is no B-spline needs no conversion. It turns false
        // just for a B-spline that ConvertWithTolerance could not convert.
        bool converted = true;
        if (piece->IsOfType(RkgTypeBSplineCurve)) {
            ConvertWithTolerance(*piece, tolerance, result);
            converted = static_cast<bool>(result);
        }
        // Pieces without a converted curve are cloned, so the new item does not share geometry
        // with the composite. A piece that cannot be cloned is left out and the loop goes on.
        if (!result && (piece->Clone(result) != 0 || !result)) {
            continue;
        }
        // The kind comes from the result, not from the piece: a B-spline recognised as a circle is
        // named as an arc.
        const RkString name = PieceName(result->GetType(), converted, i + 1);
        RkgCountedPtr<RkTopoContext> context = CopiedContext(source);
        // The copied context can be null, in which case the flag is not recorded and the curve is
        // still appended.
        if (context) {
            context->SetBehaviourBit3(converted);
        }
        AppendCurve(result.GetPointer(), context, system, &name, output);
    }
    return 0;
}

std::uint32_t ExtractPolyline(const RkgCurve& curve, const double& scale, RkCoordinateSystem* system,
                              Output& output, RkTopoContext* source) {
    if (!curve.IsOfType(RkgTypePolyline)) {
        return kMissingKind;
    }
    const RkgArray<Point3>& given = static_cast<const RkgPolyline&>(curve).GetDefinition();
    // Fewer than two points make no segment; that counts as success with nothing added.
    if (given.size < 2) {
        return 0;
    }
    // Written as i + 1 < size, not i < size - 1, which would wrap for an unsigned size of 0. Four
    // points give three segments.
    for (std::uint32_t i = 0; i + 1 < given.size; ++i) {
        const Point3 first = scale != 1.0 ? Scaled(given.data[i], scale) : given.data[i];
        const Point3 second = scale != 1.0 ? Scaled(given.data[i + 1], scale) : given.data[i + 1];
        RkgCountedPtr<RkgCurve> line;
        // A segment whose line cannot be made is skipped without ending the loop, and its number
        // is not given to the next one.
        if (MakeLineFromPoints(first, second, 3, line) != 0 || !line) {
            continue;
        }
        // The interval runs from 0 to the distance between the two scaled points, which limits the
        // line to the segment: (0, 0, 0) to (3, 4, 0) gives 0 to 5. It has to use the scaled
        // points, since the line was built from them.
        const double dx = second.x - first.x;
        const double dy = second.y - first.y;
        const double dz = second.z - first.z;
        (void)line->SetInterval(Interval(0.0, std::sqrt(dx * dx + dy * dy + dz * dz)));
        RkString name;
        name.Format(GetMsgFormat(u"STEP:832", u"Sub-curve (line) %i"), static_cast<std::int32_t>(i + 1));
        AppendCurve(line.GetPointer(), CopiedContext(source), system, &name, output);
    }
    return 0;
}

}  // namespace

// Works in two stages: a curve that needs conversion first yields its end points and converted
// curve, then the switch adds the construction elements of whatever geometry is now at hand.
std::uint32_t RkCurve::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    // Emptied before the mode is looked at, so a request that is turned away returns 0 with no
    // items left over from an earlier call.
    output.size = 0;
    if (parameters.Mode != 1 && parameters.Mode != 3) {
        return 0;
    }
    const RkCurveParameterization parameterization(*this);
    if (parameterization.curve == nullptr || parameterization.context == nullptr) {
        return 0;
    }
    const double scale = parameterization.Scale();
    RkTopoContext* const source = parameterization.context;
    RkCoordinateSystem* const system = GetCoordinateSystem();
    // Holds a reference to the geometry while it is examined, and is later redirected to the
    // converted curve.
    RkgCountedPtr<RkgCurve> geometry(parameterization.curve);

    // Curves that need no conversion get no end points and no curve item; they go straight to the
    // switch.
    if (!geometry->NeedsNoConversion()) {
        Point3 start;
        Point3 end;
        (void)geometry->Evaluate(parameterization.interval.min, 0, &kEvaluationTolerance, 0, &start);
        (void)geometry->Evaluate(parameterization.interval.max, 0, &kEvaluationTolerance, 0, &end);
        if (scale != 1.0) {
            start = Scaled(start, scale);
            end = Scaled(end, scale);
        }
        (void)CreatePointItem(start, GetMsgText(u"STEP:848", u"Curve start point"), system, output);
        (void)CreatePointItem(end, GetMsgText(u"STEP:849", u"Curve end point"), system, output);
        // Stays null for a non-positive tolerance or a curve that is no B-spline. The two end
        // points are then the whole answer, still with status 0.
        RkgCountedPtr<RkgCurve> converted;
        ConvertWithTolerance(*geometry, tolerance, converted);
        if (!converted) {
            return 0;
        }
        AppendCurve(converted.GetPointer(), CopiedContext(source), system, nullptr, output);
        // From here the switch sees the converted curve, so a B-spline recognised as a circle also
        // yields its centre and plane.
        geometry = converted;
    }

    // Kinds not listed, lines among them, have no construction elements and end with status 0.
    switch (geometry->GetType()) {
        case RkgTypeEllipse: return ExtractEllipse(*geometry, scale, system, output);
        case RkgTypeCircle: return ExtractCircle(*geometry, scale, system, output);
        case RkgTypeParabola: return ExtractParabola(*geometry, scale, system, output);
        case RkgTypeHyperbola: return ExtractHyperbola(*geometry, scale, system, output);
        case RkgTypeCompositeCurve: return ExtractComposite(*geometry, scale, system, output, tolerance, source);
        case RkgTypePolyline: return ExtractPolyline(*geometry, scale, system, output, source);
        default: return 0;
    }
}

std::uint32_t RkOldPolyLine::Extract(RkExtractParameters parameters, double tolerance, Output& output) {
    // Mode 2 gives the same empty answer that RkCurve::Extract would give; the other modes are
    // passed on unchanged.
    if (parameters.Mode == 2) {
        output.size = 0;
        return 0;
    }
    return RkCurve::Extract(RkExtractParameters(parameters), tolerance, output);
}
