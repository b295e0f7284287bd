// Surface queries that need no iterative solver: iso-parametric curves,
// planarity, defining values and the revolution precheck.

#include <cmath>
#include <numbers>

#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Multiplied by the size of the coordinates at each use, so the tests keep their meaning for large
// models.
constexpr double kRelative = 1e-12;

// kOther means that no line or circle can be promised, and sends CreateIsoCurve to the curve on
// surface.
enum class IsoShape { kCircle, kLine, kOther };

// The shape of the iso-curve whose implicit first (alongFirst) or second
// parameter runs, for kinds whose implicit angle is the circle's angle and
// whose implicit length runs along a straight line.
IsoShape ShapeOf(const RkgSurface& surface, bool alongFirst) {
    switch (surface.GetType()) {
        case RkgTypePlane:
            return IsoShape::kLine;
        case RkgTypeCylinder:
        case RkgTypeCone:
            return alongFirst ? IsoShape::kCircle : IsoShape::kLine;
        case RkgTypeSphere:
        case RkgTypeTorus:
            return IsoShape::kCircle;
        case RkgTypeSurfOfRevolution:
            // Along the second parameter the curve is the profile, and the surface kind alone does
            // not tell its shape.
            return alongFirst ? IsoShape::kCircle : IsoShape::kOther;
        case RkgTypeSurfOfExtrusion:
        case RkgTypeRuledSurface:
            return alongFirst ? IsoShape::kOther : IsoShape::kLine;
        default:
            return IsoShape::kOther;
    }
}

// One iso-curve: value is the fixed parameter and range the interval of the running one. It only
// refers to the surface, so it must not outlive it.
struct IsoLine {
    const RkgSurface& surface;
    bool fixedU;
    double value;
    Interval range;

    Point2 UvAt(double t) const { return fixedU ? Point2(value, t) : Point2(t, value); }
};

// Only the two end points are evaluated, so the caller must already know that the iso-curve is
// straight and evenly run, as ShapeOf does for kLine.
std::int32_t MakeIsoLine(const IsoLine& iso, RkgCountedPtr<RkgCurve>& out) {
    Point3 p0;
    Point3 p1;
    std::int32_t status = iso.surface.Evaluate(iso.UvAt(iso.range.min), 0, nullptr, 1, &p0);
    if (status == RkgStatusSuccess) {
        status = iso.surface.Evaluate(iso.UvAt(iso.range.max), 0, nullptr, 1, &p1);
    }
    if (status == RkgStatusSuccess) {
        status = MakeLineSegment(p0, p1, 3, out);
    }
    if (status == RkgStatusSuccess) {
        // Makes the line answer to the surface's own parameter: for a range of 2 to 5, parameter 2
        // gives p0 and 5 gives p1.
        status = out->SetParameterInterval(iso.range);
    }
    return status;
}

// The circle through the iso-curve: with sigma the implicit angle, affine in
// the running parameter, the point at sigma = 0 and its first two sigma
// derivatives give centre P + P'', radius |P'| and axes (P - C) / r, P' / r.
std::int32_t MakeIsoCircle(const IsoLine& iso, double sigma0, double sigma1, RkgCountedPtr<RkgCurve>& out) {
    const double t0 = iso.range.min;
    const double t1 = iso.range.max;
    // Angle gained per unit of the running parameter, negative when the mapping is reversed. The
    // angle is 0 at t0 - sigma0 / rate, which may lie outside the range: for t from 0 to 10 and
    // sigma from pi/2 to 3 pi/2, the rate is pi/10 and the point evaluated is t = -5.
    const double rate = (sigma1 - sigma0) / (t1 - t0);
    Point3 grid[9];
    const std::int32_t status = iso.surface.Evaluate(iso.UvAt(t0 - sigma0 / rate), 2, nullptr, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const Point3& p = grid[0];
    // The chain rule turns derivatives by t into derivatives by sigma, hence one division by the
    // rate here and two for d2. In this 3 x 3 grid the v derivatives are entries 1 and 2, the u
    // derivatives entries 3 and 6.
    const Point3 d1 = Vector3Scale(iso.fixedU ? grid[1] : grid[3], 1.0 / rate);
    const Point3 d2 = Vector3Scale(iso.fixedU ? grid[2] : grid[6], 1.0 / (rate * rate));
    const Point3 centre = Vector3Add(p, d2);
    const double radius = std::sqrt(Vector3Dot(d1, d1));
    // The circle shrinks to a point at a sphere's pole or a cone's apex and has no axes there.
    // Written as a negated comparison, the test also refuses a NaN radius.
    if (!(radius > kRelative * (1.0 + std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z)))) {
        return RkgStatusUndefined;
    }
    const Point3 x = Vector3Scale(Vector3Difference(p, centre), 1.0 / radius);
    const Point3 y = Vector3Scale(d1, 1.0 / radius);
    // On a circle run by its angle, P' and P'' are perpendicular and equally long. Anything else
    // means the centre and radius above do not describe the curve, so no circle is made.
    if (std::fabs(Vector3Dot(x, y)) > 1e-9 || std::fabs(Vector3Dot(x, x) - 1.0) > 1e-9) {
        return RkgStatusUndefined;
    }
    RkgAxis2Placement frame;
    // X points at sigma = 0 and Y towards growing sigma, so the angle on the new circle is sigma
    // itself and the interval below can be taken from sigma0 and sigma1.
    frame.SetFrame(centre, x, y, Vector3Cross(x, y));
    std::int32_t result = MakeCircle(frame, radius, out);
    const double degrees = 180.0 / std::numbers::pi;
    const double a0 = sigma0 * degrees;
    const double a1 = sigma1 * degrees;
    if (result == RkgStatusSuccess) {
        // The circle's interval is in degrees and must ascend. With sigma running from pi down to
        // 0 it becomes 0 to 180, and the reversal that follows puts the start back at sigma = pi.
        // The surface's range is set last, because it has to apply to the final interval and
        // sense.
        result = out->SetInterval(Interval(std::fmin(a0, a1), std::fmax(a0, a1)));
    }
    if (result == RkgStatusSuccess && a0 > a1) {
        result = out->Reverse();
    }
    if (result == RkgStatusSuccess) {
        result = out->SetParameterInterval(iso.range);
    }
    // A later step can fail after the circle exists, so the half-prepared curve is dropped.
    if (result != RkgStatusSuccess) {
        out = nullptr;
    }
    return result;
}

// Gives a line or circle where the surface's kind and placement allow one. The kinds are defined
// in implicit parameters, so both ends are mapped there first. Any status other than success makes
// CreateIsoCurve fall back to the curve on surface.
std::int32_t MakeNativeIsoCurve(const RkgParamSurface& surface, const IsoLine& iso, RkgCountedPtr<RkgCurve>& out) {
    const RkgParam2d& param = surface.GetParametrization();
    const Point2 s0 = param.Map(iso.UvAt(iso.range.min));
    const Point2 s1 = param.Map(iso.UvAt(iso.range.max));
    // The mapping may swap the parameters, so the running one is found by comparison and not from
    // fixedU. On a swapped cylinder, fixing u lets the first implicit parameter run, which gives a
    // circle.
    const bool alongFirst = s0.x != s1.x;
    IsoShape shape = ShapeOf(surface, alongFirst);
    const RkgTransformation* transformation = surface.GetTransformationData();
    // Without a similarity a circle can become an ellipse, while a straight line stays straight,
    // so only kCircle is withdrawn here.
    if (transformation != nullptr && shape == IsoShape::kCircle && !transformation->IsSimilarity()) {
        shape = IsoShape::kOther;
    }
    // Withdraws lines as well as circles.
    if (transformation != nullptr && transformation->IsHomogeneous()) {
        shape = IsoShape::kOther;
    }
    switch (shape) {
        case IsoShape::kLine:
            return MakeIsoLine(iso, out);
        case IsoShape::kCircle:
            return MakeIsoCircle(iso, alongFirst ? s0.x : s0.y, alongFirst ? s1.x : s1.y, out);
        case IsoShape::kOther:
            break;
    }
    return RkgStatusNotOffered;
}

// The exact curve on a copy of the surface along the UV segment.
std::int32_t MakeIsoCurveOnSurface(const IsoLine& iso, RkgCountedPtr<RkgCurve>& out) {
    // iso holds just a const reference, while the new curve needs a counted surface to hold, hence
    // the clone.
    RkgCountedPtr<RkgSurface> copy;
    std::int32_t status = iso.surface.Clone(copy);
    const Point2 a = iso.UvAt(iso.range.min);
    const Point2 b = iso.UvAt(iso.range.max);
    RkgCountedPtr<RkgCurve> uvCurve;
    if (status == RkgStatusSuccess) {
        // The segment lives in the parameter plane, with z left at 0. For u fixed at 3 and v from
        // 0 to 2 it runs from (3, 0) to (3, 2), and the interval set next makes parameter t stand
        // for the point (3, t).
        status = MakeLineSegment(Point3(a.x, a.y, 0.0), Point3(b.x, b.y, 0.0), 2, uvCurve);
    }
    if (status == RkgStatusSuccess) {
        status = uvCurve->SetParameterInterval(iso.range);
    }
    if (status == RkgStatusSuccess) {
        status = MakeCurveOnSurface(copy, uvCurve, out);
    }
    return status;
}

// Whether every point lies within the relative tolerance of one plane.
bool ArePointsCoplanar(const RkgArray<Point3>& points) {
    // Three points or fewer always share a plane.
    if (points.size < 4) {
        return true;
    }
    const Point3& origin = points.data[0];
    // Starting at 1 keeps the tolerance from vanishing for nets close to the origin.
    double size = 1.0;
    std::uint32_t far = 0;
    double farthest = 0.0;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3& p = points.data[i];
        size = std::fmax(size, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        const double d = Point3Distance(p, origin);
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    // The first point and the one farthest from it give a long base line. The point that spans the
    // largest cross product with it then fixes the normal, which keeps rounding in nearly
    // coincident points from steering the plane.
    const Point3 axis = Vector3Difference(points.data[far], origin);
    Point3 normal;
    double widest = 0.0;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3 n = Vector3Cross(axis, Vector3Difference(points.data[i], origin));
        const double length = std::sqrt(Vector3Dot(n, n));
        if (length > widest) {
            widest = length;
            normal = n;
        }
    }
    // A cross product grows with the square of the lengths, so the bound uses size twice.
    if (!(widest > kRelative * size * size)) {
        // Collinear or coincident: every plane through the line holds them.
        return true;
    }
    normal = Vector3Scale(normal, 1.0 / widest);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        // The normal has unit length, so this is the distance from the plane. With coordinates
        // summing to 1000 the limit is 1e-9.
        if (std::fabs(Vector3Dot(normal, Vector3Difference(points.data[i], origin))) > kRelative * size) {
            return false;
        }
    }
    return true;
}

// Scale from the surface's defining lengths to lengths in space. It is 1 without a transformation,
// and also for one that is no similarity, since no single factor describes that.
double LengthFactor(const RkgSurface& surface) {
    const RkgParamSurface* param = dynamic_cast<const RkgParamSurface*>(&surface);
    const RkgTransformation* transformation = param != nullptr ? param->GetTransformationData() : nullptr;
    return transformation != nullptr && transformation->IsSimilarity() ? transformation->GetLengthFactor() : 1.0;
}

}  // namespace

// A nonzero direction fixes u at the value and runs v over the domain, zero the reverse. Either
// way the result's parameter is the running surface parameter. A missing or non-finite value is
// refused, and out is null on the early refusals.
std::int32_t RkgSurface::CreateIsoCurve(const double* value, const double*, std::uint8_t direction,
                                        RkgCountedPtr<RkgCurve>& out) const {
    out = nullptr;
    if (value == nullptr || !std::isfinite(*value)) {
        return RkgStatusBadArgument;
    }
    const Box2 domain = GetDomain();
    const bool fixedU = direction != 0;
    const IsoLine iso{*this, fixedU, *value,
                      fixedU ? Interval(domain.min.y, domain.max.y) : Interval(domain.min.x, domain.max.x)};
    if (!(iso.range.min < iso.range.max)) {
        return RkgStatusEmptyInterval;
    }
    const RkgParamSurface* param = dynamic_cast<const RkgParamSurface*>(this);
    if (param != nullptr && MakeNativeIsoCurve(*param, iso, out) == RkgStatusSuccess) {
        return RkgStatusSuccess;
    }
    // The line maker can fail after it has filled out, so out is cleared again before the second
    // attempt.
    out = nullptr;
    return MakeIsoCurveOnSurface(iso, out);
}

bool RkgSurface::IsUntrimmed() const { return false; }

bool RkgSurface::IsPlanar() const {
    switch (GetType()) {
        case RkgTypePlane:
            return true;
        case RkgTypeSurfOfExtrusion: {
            const RkgCurve* base = static_cast<const RkgSurfOfExtrusion*>(this)->GetBaseCurve();
            // A line swept along a direction stays in one plane.
            return base != nullptr && base->GetType() == RkgTypeLine;
        }
        case RkgTypeBSplineSurface: {
            palvex::detail::BSplineSurfaceDefinition definition;
            const std::int32_t status = definition.Read(*static_cast<const RkgBSplineSurface*>(this));
            // Positive weights keep every point in the hull of the net.
            return status == RkgStatusSuccess && ArePointsCoplanar(definition.points);
        }
        // A false answer here means only that the kind is not examined, not that the shape was
        // measured.
        default:
            return false;
    }
}

// Index 0 is the radius, major radius or distance, and index 1 a cone's angle, a torus' minor
// radius or a blend's second radius. Any other index, or a kind not listed, gives 0.
double RkgSurface::GetDefiningValue(std::uint32_t index) const {
    double length = 0.0;
    switch (GetType()) {
        case RkgTypeCylinder:
            length = index == 0 ? static_cast<const RkgCylinder*>(this)->GetRadius() : 0.0;
            break;
        case RkgTypeCone: {
            double radius = 0.0;
            double angle = 0.0;
            static_cast<const RkgCone*>(this)->GetDefinition(radius, angle);
            // Returned directly, because a similarity changes lengths but not angles and the
            // factor at the end must not touch it.
            if (index == 1) {
                return angle;
            }
            length = index == 0 ? radius : 0.0;
            break;
        }
        case RkgTypeSphere:
            length = index == 0 ? static_cast<const RkgSphere*>(this)->GetRadius() : 0.0;
            break;
        case RkgTypeTorus: {
            const RkgTorus* torus = static_cast<const RkgTorus*>(this);
            length = index == 0 ? torus->GetMajorRadius() : index == 1 ? torus->GetMinorRadius() : 0.0;
            break;
        }
        case RkgTypeBlendSurface:
            length = index < 2 ? static_cast<const RkgBlendSurface*>(this)->GetRadius(index) : 0.0;
            break;
        case RkgTypePipeSurface: {
            RkgCountedPtr<RkgCurve> centre;
            RkgCountedPtr<RkgCurve> origin;
            double radius = 0.0;
            static_cast<const RkgPipeSurface*>(this)->GetDefinition(centre, origin, radius);
            length = index == 0 ? radius : 0.0;
            break;
        }
        case RkgTypeOffsetSurface:
            length = index == 0 ? static_cast<const RkgOffsetSurface*>(this)->GetDistance() : 0.0;
            break;
        default:
            return 0.0;
    }
    // A cylinder defined with radius 5 under a length factor of 2 answers 10.
    return length * LengthFactor(*this);
}

bool RkgSurface::PassesRevolutionPrecheck() const {
    if (!IsOfType(RkgTypeSurfOfRevolution)) {
        return false;
    }
    const RkgSurfOfRevolution* revolution = static_cast<const RkgSurfOfRevolution*>(this);
    const RkgCurve* profile = revolution->GetProfileCurve();
    const RkgTransformation* transformation = revolution->GetTransformationData();
    // A similarity keeps the circles of revolution circular, which other transformations need not
    // do.
    return profile != nullptr && profile->GetDimension() == 3 &&
           (transformation == nullptr || transformation->IsSimilarity());
}

std::int32_t RkgSurface::SetReversed(bool reversed) {
    RkgParamSurface* param = dynamic_cast<RkgParamSurface*>(this);
    if (param == nullptr) {
        return RkgStatusNotOffered;
    }
    // Reverse toggles the sense, so it is called only when the present state differs. Asking twice
    // for the same state therefore changes nothing the second time.
    return param->IsVReversed() == reversed ? RkgStatusSuccess : param->Reverse(0);
}

std::int32_t RkgSurface::MakeOffset(double distance, RkgCountedPtr<RkgSurface>& out) const {
    out = nullptr;
    if (!std::isfinite(distance)) {
        return RkgStatusBadArgument;
    }
    RkgCountedPtr<RkgSurface> basis;
    // The offset is built on a clone, so this const surface is not handed out as its basis.
    const std::int32_t status = Clone(basis);
    return status != RkgStatusSuccess ? status : MakeOffsetSurface(basis.Get(), distance, out);
}

// Offers a copy whose parameters need no scale factor. Success with a null out and rescale 0 means
// there is nothing to replace, so the caller must look at rescale and not only at the status.
std::int32_t RkgSurface::GetReplacement(RkgCountedPtr<RkgSurface>& out, std::uint8_t& rescale, double& uFactor,
                                        double& vFactor) const {
    out = nullptr;
    rescale = 0;
    uFactor = 1.0;
    vFactor = 1.0;
    const RkgParamSurface* param = dynamic_cast<const RkgParamSurface*>(this);
    if (param == nullptr || param->IsUVSwapped()) {
        return RkgStatusSuccess;
    }
    const RkgParam1d& u = param->GetUParametrization();
    const RkgParam1d& v = param->GetVParametrization();
    const double a = u.GetCoefficient();
    const double b = v.GetCoefficient();
    // Offsets or a reversed direction would need more than a product.
    const bool pureScale = u.GetOffset() == 0.0 && v.GetOffset() == 0.0 && a > 0.0 && b > 0.0;
    if (!pureScale || (a == 1.0 && b == 1.0)) {
        return RkgStatusSuccess;
    }
    RkgCountedPtr<RkgSurface> copy;
    std::int32_t status = Clone(copy);
    if (status == RkgStatusSuccess) {
        // s = a u: the new domain is the implicit one.
        const Box2 domain = GetDomain();
        // With a = 2, b = 1 and u from 0 to 3, the copy runs from 0 to 6, and the point at (u, v)
        // here is found at (2u, v) there.
        status = copy->SetParameterDomain(
            Box2(Point2(a * domain.min.x, b * domain.min.y), Point2(a * domain.max.x, b * domain.max.y)));
    }
    // The outputs still hold their neutral values here, because they are filled only after the
    // domain was set.
    if (status != RkgStatusSuccess) {
        return status;
    }
    out = copy;
    rescale = 1;
    uFactor = a;
    vFactor = b;
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::ProjectPointWithAlternative(const Point3& point, Point2& out, const double* tolerance,
                                                     std::uint8_t flag, const Point2* guess, Point2& second) const {
    // This pair stays in place when there is no second foot, and it is how the caller tells that
    // case.
    second = Point2(-RkgUnboundedValue, -RkgUnboundedValue);
    RkgArray<SurfaceProjectionResult> feet;
    const std::int32_t status = ProjectPoint(point, 0, guess, tolerance, flag, feet);
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (feet.size == 0) {
        return RkgStatusUndefined;
    }
    // The first foot reported is the answer; the rest of the function only looks for its twin
    // across a seam.
    out = feet.data[0].uv;
    const Box2 domain = GetDomain();
    // Direction 1 is u, 0 is v.
    for (const std::uint8_t direction : {std::uint8_t{1}, std::uint8_t{0}}) {
        // u is tried before v and the first twin ends the search, so a foot on both seams reports
        // just the one in u.
        if (!IsPeriodic(direction)) {
            continue;
        }
        const double period = GetPeriod(direction);
        const double value = direction != 0 ? out.x : out.y;
        const double lo = direction != 0 ? domain.min.x : domain.min.y;
        const double hi = direction != 0 ? domain.max.x : domain.max.y;
        const double slack = 1e-9 * period;
        double twin = value;
        // The twin counts only if it lies in the domain too. With period 360 and a domain of 0 to
        // 360, a foot at 0 gets the twin 360; over 0 to 180 it gets none. The slack forgives
        // rounding of a foot that should lie on the bound.
        if (std::fabs(value - lo) <= slack && lo + period <= hi + slack) {
            twin = value + period;
        } else if (std::fabs(value - hi) <= slack && hi - period >= lo - slack) {
            twin = value - period;
        }
        if (twin != value) {
            second = direction != 0 ? Point2(twin, out.y) : Point2(out.x, twin);
            return RkgStatusSuccess;
        }
    }
    return RkgStatusSuccess;
}
