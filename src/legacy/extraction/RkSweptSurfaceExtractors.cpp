// Recognisers of offset, swept, ruled, pipe, blend and fillet surfaces, which
// show the curves that define them, and of B-spline patches bounded like a
// cylinder or cone.

#include <cmath>

#include "geometry/RkBrepModel.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineBoundary.h"
#include "rkgeom/operations/RkgToleranceConversion.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

using palvex::detail::Along;
using palvex::detail::Length;
using palvex::detail::Unit;

// Shows the curves behind a surface. Each extractor reads the definition from Surface, brings the
// curves to a simple form or copies them, moves them where they are still in the surface's own
// frame, and hands them to the Create calls. The offset extractor runs a second extractor on its
// basis, which writes to the same Results. The B-spline extractor has no definition to read and
// works from the four boundaries instead. A status of 0 does not mean that something was shown:
// several unrecognised cases end with it too.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;
// Points and lengths on defining curves.
constexpr double kCurveTolerance = 5e-9;

// The defining curve within the tolerance, else a copy of it.
RkgCountedPtr<RkgCurve> Converted(const RkgCurve* curve, double tolerance) {
    RkgCountedPtr<RkgCurve> out;
    // A null curve gives a null result, so callers may pass an optional curve without testing it
    // first.
    if (curve == nullptr) {
        return out;
    }
    if (ConvertWithTolerance(*curve, tolerance, nullptr, out) != 0 || !out) {
        // Cleared before the copy and again if the copy fails, so the caller gets either a
        // finished curve or null.
        out = nullptr;
        if (curve->Copy(out) != 0) {
            out = nullptr;
        }
    }
    return out;
}

// Curves the surface keeps in its own frame, brought into the placed one.
// Every kind is moved: RKGEOM keeps B-spline defining curves in the
// surface's frame too.
void PlaceBySurface(const RkgSurface& surface, RkgCountedPtr<RkgCurve>& curve) {
    // Only a parametric surface can carry a transformation; without one the curve already lies
    // where it should.
    const RkgParamSurface* const param = dynamic_cast<const RkgParamSurface*>(&surface);
    if (!curve || param == nullptr || param->GetTransformationData() == nullptr) {
        return;
    }
    RkgAxis2Placement placement;
    Point3 scale;
    param->CopyTransformation(placement, scale);
    // The curve is changed in place, so callers pass what Converted gave them and not the
    // surface's own pointer. A failed move drops the curve, as it would otherwise be shown in the
    // wrong place.
    if (curve->Transform(placement, &scale) != 0) {
        curve = nullptr;
    }
}

Point3 StartPoint(const RkgCurve& curve, bool& found) {
    const double start = curve.GetInterval().min;
    Point3 p;
    // A point is returned even when the evaluation fails, so found has to be read first.
    found = curve.Evaluate(start, 0, &kCurveTolerance, 0, &p) == 0;
    return p;
}

}  // namespace

std::uint32_t RkgOffsetSurfaceExtractor::Extract() {
    const RkgOffsetSurface& offset = *static_cast<const RkgOffsetSurface*>(Surface);
    const RkgSurface* basis = offset.GetBasisSurface();
    // A moved offset moves its basis with it: the nested run sees the basis
    // where the offset's points are.
    RkgCountedPtr<RkgSurface> placedBasis;
    if (basis != nullptr && offset.GetTransformationData() != nullptr) {
        RkgAxis2Placement placement;
        Point3 scale;
        offset.CopyTransformation(placement, scale);
        // The copy is moved, because the basis belongs to the offset surface and must keep its
        // position.
        if (basis->Copy(placedBasis) != 0 || !placedBasis || placedBasis->Transform(placement, &scale) != 0) {
            return kFailed;
        }
        // From here basis points into placedBasis, which is declared outside this block so that it
        // lives until the function ends.
        basis = placedBasis.GetPointer();
    }
    const RkgCountedPtr<RkSurfaceExtractor> nested(
        CreateSurfaceExtractor(basis, Tolerance, CoordinateSystem, Results, &Box));
    // This also has to stop a null basis, since the code below uses basis without a further test.
    if (!nested) {
        return kFailed;
    }
    const std::uint32_t before = Results != nullptr ? Results->size : 0;
    const std::uint32_t status = nested->Extract();
    const std::uint32_t after = Results != nullptr ? Results->size : 0;
    // Equal counts mean that the nested run added nothing, for example 4 results before and 4
    // after. The basis surface itself is then shown as a model. Without a Results list both counts
    // are 0, so the status alone decides.
    if (status == 0 && after == before) {
        RkgCountedPtr<RkgSurface> copy;
        RkBrepModel* model = nullptr;
        if (basis->Copy(copy) == 0 && copy && RkBrepModel::CreateFromSurface(copy.GetPointer(), model) == 0 &&
            model != nullptr) {
            Create(model, u"STEP:801", u"Basis surface");
        }
    }
    // The line joins the points that both surfaces have at the same parameters, the lower corner
    // of the offset's domain. For u from 0 to 2 and v from 1 to 5 that is (0, 1). A planar basis
    // gets no such line.
    if (!basis->IsPlanar()) {
        Box2 domain;
        offset.GetUVDomain(domain);
        const Point2 corner(domain.min.x, domain.min.y);
        Point3 onBasis;
        Point3 onOffset;
        if (basis->EvaluatePoint(corner, onBasis) == 0 && offset.EvaluatePoint(corner, onOffset) == 0) {
            RkgCountedPtr<RkgCurve> line;
            if (MakeLineFromPoints(onBasis, onOffset, 3, line) == 0 && line) {
                CreateCurve(line, nullptr, u"Offset at origin", true);
            }
        }
    }
    // The nested run's status is not passed on; its failure only keeps the basis model from being
    // made.
    return 0;
}

std::uint32_t RkgSurfOfRevolutionExtractor::Extract() {
    RkgCountedPtr<RkgCurve> generatrix;
    Point3 origin;
    Point3 direction;
    if (static_cast<const RkgSurfOfRevolution*>(Surface)->GetDefinition(generatrix, origin, direction) != 0 ||
        !generatrix) {
        return 0;
    }
    bool found = false;
    const Point3 start = StartPoint(*generatrix, found);
    // The generatrix's start brought onto the axis (the origin when it has
    // no start point).
    Point3 onAxis =
        found ? Along(origin, direction, Vector3Dot(Vector3Difference(start, origin), direction)) : origin;
    const Point3 unit = Unit(direction);
    // With a box, onAxis is replaced by a point 3.0 along from the origin, and the axis line is
    // cut to the box. Without one no line is made, and onAxis stays at the generatrix's start. The
    // mark below uses whichever value is left.
    if (Box != nullptr) {
        onAxis = Along(origin, direction, 3.0);
        Point3 near(0, 0, 0);
        Point3 far(0, 0, 0);
        ProjectBoxOnAxis(Box, onAxis, unit, near, far);
        CreateLine(near, far, u"STEP:811", u"Revolution direction");
    }
    if (AxisOption == 1) {
        const Point3 w(1.0, 0.3, 0.8);
        // Taking away the part of w along the axis leaves a vector square to it, as the circle's
        // frame needs. For the axis (0, 0, 1) the dot product is 0.8 and across is (1, 0.3, 0). It
        // vanishes only for an axis parallel to w.
        const Point3 across = Vector3Difference(w, Vector3Scale(unit, Vector3Dot(w, unit)));
        RkgAxis2Placement mark;
        RkgCountedPtr<RkgCurve> circle;
        if (mark.Initialize(Along(onAxis, unit, 0.5), across, unit, 1) == 0 && MakeCircle(mark, 1.0, circle) == 0) {
            CreateCurve(circle, nullptr, nullptr);
        }
    }
    CreateCurve(Converted(generatrix.GetPointer(), Tolerance), u"STEP:810", u"Revolution curve", true);
    return 0;
}

std::uint32_t RkgSurfOfExtrusionExtractor::Extract() {
    const RkgSurfOfExtrusion& extrusion = *static_cast<const RkgSurfOfExtrusion*>(Surface);
    RkgCountedPtr<RkgCurve> profile;
    Point3 unused;
    if (extrusion.GetDefinition(profile, unused) != 0 || !profile) {
        return 0;
    }
    // The profile is shown before its start and length are computed, so a failure there costs only
    // the direction line.
    CreateCurve(Converted(profile.GetPointer(), Tolerance), u"STEP:812", u"Extrusion curve", true);
    bool found = false;
    const Point3 start = StartPoint(*profile, found);
    double length = 0.0;
    // The direction line is given the length of the profile, not the extent of the surface: a
    // profile 12 long asks for 12 along the extrusion direction.
    if (found && profile->GetLength(profile->GetInterval(), &kCurveTolerance, length) == 0) {
        CreateLine(start, Along(start, extrusion.GetExtrusionDirection(), length), u"STEP:813",
                   u"Extrusion direction");
    }
    return 0;
}

std::uint32_t RkgRuledSurfaceExtractor::Extract() {
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
    if (static_cast<const RkgRuledSurface*>(Surface)->GetDefinition(first, second) != 0) {
        return 0;
    }
    // The conversion comes before the move because it yields the separate curve that the move may
    // change. A null curve passes through both steps and reaches CreateCurve as null, so one
    // missing curve does not hold back the other.
    RkgCountedPtr<RkgCurve> shownFirst = Converted(first.GetPointer(), Tolerance);
    PlaceBySurface(*Surface, shownFirst);
    CreateCurve(shownFirst, u"STEP:865", u"First curve", true);
    RkgCountedPtr<RkgCurve> shownSecond = Converted(second.GetPointer(), Tolerance);
    PlaceBySurface(*Surface, shownSecond);
    CreateCurve(shownSecond, u"STEP:866", u"Second curve", true);
    return 0;
}

std::uint32_t RkgPipeExtractor::Extract() {
    const RkgPipeSurface& pipe = *static_cast<const RkgPipeSurface*>(Surface);
    if (pipe.GetSpineCurve() == nullptr) {
        return kFailed;
    }
    RkgCountedPtr<RkgCurve> spine = Converted(pipe.GetSpineCurve(), Tolerance);
    PlaceBySurface(pipe, spine);
    CreateCurve(spine, u"STEP:814", u"Spine curve", true);
    if (pipe.GetRailCurve() == nullptr) {
        // A missing rail is reported as failure although the spine has been handed on already, so
        // results can exist beside a failed status.
        return kFailed;
    }
    RkgCountedPtr<RkgCurve> rail = Converted(pipe.GetRailCurve(), Tolerance);
    PlaceBySurface(pipe, rail);
    CreateCurve(rail, u"STEP:856", u"Rail curve", true);
    return 0;
}

std::uint32_t RkgBlendXtExtractor::Extract() {
    const RkgBlendSurface& blend = *static_cast<const RkgBlendSurface*>(Surface);
    // Unlike for the pipe, a missing spine is no failure here; nothing is shown and the status is
    // 0.
    if (blend.GetSpineCurve() != nullptr) {
        RkgCountedPtr<RkgCurve> spine = Converted(blend.GetSpineCurve(), Tolerance);
        PlaceBySurface(blend, spine);
        CreateCurve(spine, u"STEP:814", u"Spine curve", true);
    }
    return 0;
}

std::uint32_t RkgBlendProeNeuExtractor::Extract() {
    RkgCountedPtr<RkgCurve> rail;
    RkgCountedPtr<RkgCurve> spine;
    RkgCountedPtr<RkgCurve> third;
    if (static_cast<const RkgBlend01Surface*>(Surface)->GetPlacedDefinition(rail, spine, third) != 0) {
        return kFailed;
    }
    // The new curves are shown as they come; the third is released here.
    CreateCurve(rail, u"STEP:856", u"Rail curve");
    CreateCurve(spine, u"STEP:814", u"Spine curve");
    return 0;
}

std::uint32_t RkgGenericFilletCatiaExtractor::Extract() {
    const RkgFilletSurface& fillet = *static_cast<const RkgFilletSurface*>(Surface);
    const auto show = [this](const RkgCountedPtr<RkgCurve>& curve, const char16_t* key, const char16_t* text) {
        RkgCountedPtr<RkgCurve> copy;
        // A curve that is null or cannot be copied is passed over silently, so the remaining
        // curves are still shown.
        if (curve && curve->Copy(copy) == 0 && copy) {
            CreateCurve(copy, key, text);
        }
    };
    RkgCountedPtr<RkgCurve> spine;
    if (fillet.GetSpineCurve(spine) == 0) {
        show(spine, u"STEP:814", u"Spine curve");
    }
    // Both rails get the same key and text, and a failure on one does not stop the other.
    for (std::uint32_t index = 0; index < 2; ++index) {
        RkgCountedPtr<RkgCurve> rail;
        if (fillet.GetRailCurve(index, rail) == 0) {
            show(rail, u"STEP:856", u"Rail curve");
        }
    }
    return 0;
}

namespace {

// The boundary on the side (0 v = vmin, 1 u = umax, 2 v = vmax, 3 u =
// umin): the net's exact row where it has one, else the iso-curve, brought
// to a B-spline within the tolerance so that the conversion can read it.
RkgCountedPtr<RkgCurve> Boundary(const RkgBSplineSurface& surface, std::uint32_t side, double tolerance) {
    RkgCountedPtr<RkgCurve> curve;
    if (MakeBSplineBoundaryCurve(surface, side, curve) == 0 && curve) {
        return curve;
    }
    curve = nullptr;
    Box2 domain;
    surface.GetUVDomain(domain);
    // On sides 1 and 3 u is held fixed, on 0 and 2 v is. For u from 0 to 2 and v from 1 to 5, side
    // 1 asks for the curve at u = 2 and side 2 for the one at v = 5.
    const bool fixedU = side == 1 || side == 3;
    const double value =
        side == 0 ? domain.min.y : side == 1 ? domain.max.x : side == 2 ? domain.max.y : domain.min.x;
    RkgCountedPtr<RkgCurve> iso;
    if (surface.GetIsoCurve(&value, &tolerance, fixedU, iso) != 0 || !iso) {
        return curve;
    }
    if (iso->IsOfType(RkgTypeBSplineCurve)) {
        return iso;
    }
    // With a tolerance of zero or less no conversion is tried, so the result is null and the
    // caller skips this side.
    if (tolerance > 0.0 && iso->ConvertWithinTolerance(iso->GetInterval(), nullptr, &tolerance, curve) != 0) {
        curve = nullptr;
    }
    return curve;
}

}  // namespace

std::uint32_t RkgBSplineSurfaceExtractor::Extract() {
    // The exact type is checked before the cast below, which does no checking of its own.
    if (Surface == nullptr || Surface->GetType() != RkgTypeBSplineSurface) {
        return kFailed;
    }
    const RkgBSplineSurface& surface = *static_cast<const RkgBSplineSurface*>(Surface);
    RkgCountedPtr<RkgCurve> converted[4];
    std::uint32_t convertedCount = 0;
    for (std::uint32_t side = 0; side < 4; ++side) {
        const RkgCountedPtr<RkgCurve> boundary = Boundary(surface, side, Tolerance);
        // A side that has shrunk to a point has no curve to recognise and is left out.
        if (!boundary || boundary->IsDegenerate()) {
            continue;
        }
        RkgCountedPtr<RkgCurve> recognised;
        if (ConvertWithTolerance(*boundary, Tolerance, nullptr, recognised) == 0 && recognised) {
            converted[convertedCount++] = recognised;
        }
    }
    // This is only an early exit. Two circles and two lines are needed further down, so in the end
    // all four sides must have been converted.
    if (convertedCount < 3) {
        return 0;
    }
    // These are plain pointers into converted, which keeps the curves alive until the function
    // returns.
    const RkgCircle* circles[2] = {nullptr, nullptr};
    const RkgCurve* circleCurves[2] = {nullptr, nullptr};
    const RkgLine* lines[2] = {nullptr, nullptr};
    std::uint32_t circleCount = 0;
    std::uint32_t lineCount = 0;
    for (std::uint32_t i = 0; i < convertedCount && (circleCount < 2 || lineCount < 2); ++i) {
        const RkgCurve* curve = converted[i].GetPointer();
        if (circleCount < 2 && curve->GetType() == RkgTypeCircle) {
            circleCurves[circleCount] = curve;
            circles[circleCount++] = static_cast<const RkgCircle*>(curve);
        } else if (lineCount < 2 && curve->GetType() == RkgTypeLine) {
            lines[lineCount++] = static_cast<const RkgLine*>(curve);
        }
    }
    // Three circles and one line, for instance, end here, because the third circle is not taken
    // and the line count stays at 1.
    if (circleCount != 2 || lineCount != 2) {
        return 0;
    }
    Point3 centres[2];
    Point3 normals[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkgAxis2Placement placement;
        double radius = 0.0;
        if (circles[i]->GetDefinition(placement, radius) != 0) {
            return 0;
        }
        centres[i] = placement.GetOrigin();
        normals[i] = Unit(placement.GetZDirection());
    }
    // The absolute value accepts normals that point opposite ways, as when the two circles run in
    // opposite senses. With a tolerance of 0.001 the product must lie between 0.999 and 1.001,
    // which allows a tilt of about 2.5 degrees.
    const double planes = std::fabs(Vector3Dot(normals[0], normals[1]));
    if (planes > 1.0 + Tolerance || planes < 1.0 - Tolerance) {
        return 0;
    }
    // Concentric circles bound a flat ring, not a cylinder or cone: there is
    // no centre line to show.
    const Point3 centreLine = Vector3Difference(centres[1], centres[0]);
    // This has to come before the centre line is normalised, which needs a length. The negated
    // form also turns away a NaN.
    if (!(Length(centreLine) > Tolerance)) {
        return 0;
    }
    const Point3 a = Unit(centreLine);
    Point3 directions[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        Point3 point;
        if (lines[i]->GetDefinition(point, directions[i]) != 0) {
            return 0;
        }
    }
    // These are the cosines of the angles between the side lines and the centre line. A cylinder
    // gives 1 for both, a cone with a half angle of 30 degrees about 0.866 for both. Sides of
    // different slant are rejected, with a fixed margin of 1e-5 instead of Tolerance.
    const double c1 = std::fabs(Vector3Dot(Unit(directions[0]), a));
    const double c2 = std::fabs(Vector3Dot(Unit(directions[1]), a));
    if (c1 > c2 + 1e-5 || c1 < c2 - 1e-5) {
        return 0;
    }
    RkgCountedPtr<RkgCurve> circle;
    // Only the first circle found is shown, as a copy; the second serves for the checks and the
    // axis.
    if (circleCurves[0]->Copy(circle) != 0 || !circle) {
        return 0;
    }
    CreateCurve(circle, nullptr, nullptr);
    RkgCountedPtr<RkgCurve> axis;
    // The axis runs from the second circle's centre to the first's. A failure is reported after
    // the circle has been handed on.
    if (MakeLineFromPoints(centres[1], centres[0], 3, axis) != 0 || !axis) {
        return kFailed;
    }
    CreateCurve(axis, nullptr, nullptr);
    return 0;
}
