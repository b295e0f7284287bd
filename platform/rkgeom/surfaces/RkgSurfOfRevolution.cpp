/*
 * Turns a profile curve about an axis: s.x is the angle in radians and s.y runs along the profile.
 * The general surface evaluates its profile and rotates the result, while the cylinder and cone
 * compute from radius and slope about the local Z axis and leave position and orientation to the
 * surface placement. They still keep a line as profile, which has to be rebuilt whenever radius or
 * angle changes. In the direction queries, 0 means the profile (s.y) and other values mean the
 * angle.
 */
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/RkgClosedFormGrid.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Most derivatives the profile-based evaluation takes (stack buffer).
constexpr std::uint32_t kMaxOrder = 31;

// A null profile gets 0 to 1, so the constructor can finish; evaluation then reports undefined.
RkgParam1d ProfileRange(const RkgCurve* profile) {
    return RkgParam1d(profile != nullptr ? profile->GetInterval() : Interval(0.0, 1.0));
}

RkgLine* GeneratingLine(double radius, double slope) {
    // v is the height: the slanted line's distance runs faster by 1 / cos.
    RkgLine* line = new RkgLine(Point3(radius, 0, 0), Point3(slope, 0, 1));
    if (line != nullptr) {
        // For slope 0.75 the stretch is 1.25, so height 4 lies 5 along the line.
        const double stretch = std::sqrt(1.0 + slope * slope);
        line->SetParametrization(
            RkgParam1d(Interval(-RkgUnboundedValue, RkgUnboundedValue), stretch, 0.0));
    }
    return line;
}

// Cylinder (slope 0) and cone: radius + s2 slope at height s2.
std::int32_t LinearRevolvedGrid(const Point2& s, std::uint32_t order, double radius, double slope, Point3* grid) {
    palvex::detail::FillRevolvedGrid(s, order, grid, [&](std::uint32_t j, double& rho, double& height) {
        // Radius and height are linear in s.y, so derivatives beyond the first are zero. With
        // radius 2, slope 0.5 and s.y = 3, rho is 3.5 and its first derivative 0.5. Past the apex
        // rho turns negative, which places the point on the opposite side of the axis.
        rho = j == 0 ? radius + s.y * slope : (j == 1 ? slope : 0.0);
        height = j == 0 ? s.y : (j == 1 ? 1.0 : 0.0);
    });
    return RkgStatusSuccess;
}

// Candidate angles where a coordinate of rho (cos s, sin s) under m is extreme.
template <class Visit>
void VisitAngles(double lo, double hi, Visit visit) {
    // The ends are visited even when no quarter turn falls between them. For -1 to 2 the visits
    // are -1, 2, 0 and about 1.571.
    visit(lo);
    visit(hi);
    for (double base = 0.0; base < 2.0 * kPi; base += kPi / 2.0) {
        // Rounding up gives the first angle at or after lo that equals base up to whole turns: for
        // lo = 7 and base 0 it is 2 turns, about 12.566. Ranges longer than a turn repeat
        // directions, which does no harm to a box.
        for (double s = base + 2.0 * kPi * std::ceil((lo - base) / (2.0 * kPi)); s < hi; s += 2.0 * kPi) {
            visit(s);
        }
    }
}

}  // namespace

// Revolution -------------------------------------------------------------------

RkgSurfOfRevolution::RkgSurfOfRevolution(const RkgAxis2Placement& frame, RkgCurve* curve)
    : profile(curve), axis(frame), tolerance(1e-6) {
    // Callers give the angle through a degree mapping, while the implicit s.x used by the methods
    // below is in radians.
    MutableParam() = RkgParam2d(RkgDegreeParam1d(), ProfileRange(curve));
}

RkgSurfOfRevolution::RkgSurfOfRevolution(const RkgSurfOfRevolution& other)
    : RkgParamSurface(other), profile(), axis(other.axis), tolerance(other.tolerance) {
    // A failed clone leaves profile empty, and CreateCopy checks for that.
    if (other.profile) {
        other.profile->Clone(profile);
    }
}

RkgSurfOfRevolution::~RkgSurfOfRevolution() = default;

RKG_DEFINE_KIND_TEST(RkgSurfOfRevolution, RkgTypeSurfOfRevolution)

std::int32_t RkgSurfOfRevolution::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    if (!profile || order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    Point3 c[kMaxOrder + 1];
    const std::int32_t status = profile->Evaluate(s.y, order, nullptr, 1, c);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const std::uint32_t n = order + 1;
    double cs = 0.0;
    double ss = 0.0;
    palvex::detail::SinCos(s.x, ss, cs);
    for (std::uint32_t j = 0; j < n; ++j) {
        // Profile derivative in the axis frame.
        const Point3 q = j == 0 ? axis.ToLocal(c[0]) : axis.ToLocalVector(c[j]);
        // Each derivative in the angle turns the radial part a further quarter turn. At s.x = 0
        // with q = (2, 0, 5), i = 0 gives (2, 0, 5) and i = 1 gives (0, 2, 0).
        for (std::uint32_t i = 0; i < n; ++i) {
            double cu = 0.0;
            double su = 0.0;
            palvex::detail::QuarterTurnOf(cs, ss, i, cu, su);
            // Height along the axis does not depend on the angle, so it drops out once i exceeds
            // 0.
            const Point3 turned(q.x * cu - q.y * su, q.x * su + q.y * cu, i == 0 ? q.z : 0.0);
            // Only the position takes the axis origin; derivatives are directions and must not be
            // shifted.
            grid[i * n + j] = i == 0 && j == 0 ? axis.ToGlobal(turned) : axis.ToGlobalVector(turned);
        }
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgSurfOfRevolution::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgSurfOfRevolution& copy) { return bool(copy.profile); });
}

void RkgSurfOfRevolution::ScaleKind(double factor) {
    palvex::detail::ScaleReferencedCurve(profile, factor);
    // The axis has to move with the profile or the radius would change by the wrong factor. A
    // profile point at x = 3 and an axis at x = 1 give radius 2; scaled by 2 they stand at 6 and
    // 2, giving 4. The directions are unaffected by uniform scale.
    axis.SetFrame(Vector3Scale(axis.GetOrigin(), factor), axis.GetXDirection(), axis.GetYDirection(),
                  axis.GetZDirection());
}

// The angle is not a length, and the profile parameter counts as one only when the profile is a
// line.
bool RkgSurfOfRevolution::IsLengthParameter(std::uint8_t implicitDirection) const {
    return implicitDirection == 0 && profile && profile->GetType() == RkgTypeLine;
}

bool RkgSurfOfRevolution::IsExtendable(std::uint8_t implicitDirection) const {
    return implicitDirection != 0 || (profile && profile->IsExtendable());
}

Interval RkgSurfOfRevolution::GetNaturalRange(std::uint8_t implicitDirection) const {
    if (implicitDirection != 0 || !profile) {
        return Interval(-1e300, 1e300);
    }
    return profile->GetInterval();
}

std::int32_t RkgSurfOfRevolution::ComputeLocalBox(const Box2& b, Box3& out) const {
    // The profile's box turned about the axis fits in the cylinder of its
    // largest distance from the axis.
    out = Box3();
    if (!profile) {
        return RkgStatusUndefined;
    }
    Box3 box;
    const std::int32_t status = profile->ComputeBoundingBox(Interval(b.min.y, b.max.y), box);
    if (status != RkgStatusSuccess) {
        return status;
    }
    double reach = 0.0;
    double zLow = 1e300;
    double zHigh = -1e300;
    // Distance from the axis is convex and height is linear, so both reach their extremes over the
    // profile's box at corners. A box with x from 1 to 3 and y from -4 to 4 about the Z axis has
    // reach hypot(3, 4) = 5.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                       (corner & 4) ? box.max.z : box.min.z);
        const Point3 q = axis.ToLocal(p);
        reach = std::fmax(reach, std::hypot(q.x, q.y));
        zLow = std::fmin(zLow, q.z);
        zHigh = std::fmax(zHigh, q.z);
    }
    // The cylinder is enclosed for a full turn whatever angles b asks for, so a narrow patch gets
    // a larger box than it fills. The corners are taken in the axis frame and carried back.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 q((corner & 1) ? reach : -reach, (corner & 2) ? reach : -reach, (corner & 4) ? zHigh : zLow);
        Box3AddPoint(out, axis.ToGlobal(q), corner != 0);
    }
    return RkgStatusSuccess;
}

// Cylinder ---------------------------------------------------------------------

RkgCylinder::RkgCylinder(const RkgAxis2Placement& placement, double r)
    : RkgSurfOfRevolution(RkgAxis2Placement(), GeneratingLine(r, 0.0)), radius(r) {
    MutableParam() = RkgParam2d(RkgDegreeParam1d(), RkgParam1d(Interval(-RkgUnboundedValue, RkgUnboundedValue)));
    // The base class was given a default axis, so the position comes from the surface placement
    // alone. That is why the methods below can treat the local Z axis as the cylinder's axis.
    SetPlacement(&placement);
}

RkgCylinder::~RkgCylinder() = default;

// Takes the direct route from caller parameters to placed points when PrepareClosedForm accepts
// the request, and otherwise hands it to the general evaluation. The tolerance matters only to the
// latter.
std::int32_t RkgCylinder::Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                                  Point3* grid, std::uint8_t, std::uint8_t) const {
    palvex::detail::ClosedFormFrame f;
    // A subclass may evaluate otherwise: only this class answers here.
    if (&typeid(*this) != &typeid(RkgCylinder) ||
        !palvex::detail::PrepareClosedForm(GetParametrization(), WorldFrame(), uv, order, extend, grid, f))
        [[unlikely]] {
        return palvex::detail::GeneralGrid(*this, uv, order, tolerance, extend, grid);
    }
    palvex::detail::CylinderGrid(f, WorldFrame(), order, radius, grid);
    return RkgStatusSuccess;
}

std::int32_t RkgCylinder::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    return LinearRevolvedGrid(s, order, radius, 0.0, grid);
}

RkgSurface* RkgCylinder::CreateCopy() const {
    return new RkgCylinder(*this);
}

void RkgCylinder::ScaleKind(double factor) {
    radius *= factor;
    // A new line replaces the old one, so the profile agrees with the new radius and a holder of
    // the previous line sees no change.
    profile = GeneratingLine(radius, 0.0);
}

std::int32_t RkgCylinder::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // The near foot faces the point and the second lies half a turn away; both are at the point's
    // own height. For (3, 4, 7) they are at about 0.927 and 4.069 radians with v = 7. On the axis
    // the direction is arbitrary, and atan2 still returns a defined angle.
    const double u = std::atan2(p.y, p.x);
    feet[0] = Point2(u, p.z);
    feet[1] = Point2(u + kPi, p.z);
    count = 2;
    return RkgStatusSuccess;
}

std::int32_t RkgCylinder::ComputeLocalBox(const Box2& b, Box3& out) const {
    out = Box3();
    bool first = true;
    // For radius 2 and angles 0 to pi, the quarter turn at pi / 2 supplies y = 2, which the two
    // ends alone would miss.
    VisitAngles(b.min.x, b.max.x, [&](double u) {
        for (double v : {b.min.y, b.max.y}) {
            Box3AddPoint(out, Point3(radius * std::cos(u), radius * std::sin(u), v), !first);
            first = false;
        }
    });
    return RkgStatusSuccess;
}

// Cone -------------------------------------------------------------------------

RkgCone::RkgCone(const RkgAxis2Placement& placement, double r, double angle)
    : RkgSurfOfRevolution(RkgAxis2Placement(), GeneratingLine(r, std::tan(angle))), radius(r), semiAngle(angle) {
    // The radius is measured at v = 0, and v is the height along the axis rather than the distance
    // along the slanted line.
    MutableParam() = RkgParam2d(RkgDegreeParam1d(), RkgParam1d(Interval(-RkgUnboundedValue, RkgUnboundedValue)));
    SetPlacement(&placement);
}

RkgCone::~RkgCone() = default;

// The angle comes back in radians, whereas MakeCone takes degrees.
std::int32_t RkgCone::GetDefinition(double& radiusOut, double& semiAngleOut) const {
    radiusOut = radius;
    semiAngleOut = semiAngle;
    return RkgStatusSuccess;
}

std::int32_t RkgCone::GetApexParameter(double& v, std::uint8_t& flag) const {
    flag = 0;
    const double slope = std::tan(semiAngle);
    // Without slope there is no apex: flag stays 0 and v is left untouched.
    if (slope == 0.0) {
        return RkgStatusUndefined;
    }
    // Implicit v of the apex, back to the caller's (u, v) through the map.
    const Point2 implicitApex(0.0, -radius / slope);
    // The radius reaches zero at -radius / slope, so radius 2 and slope 0.5 put the apex at height
    // -4. The angle of 0 is arbitrary, as the rulings meet there.
    const Point2 uv = GetParametrization().Unmap(implicitApex);
    // With u and v swapped, the height is the first of the caller's parameters.
    v = GetParametrization().IsUVSwapped() ? uv.x : uv.y;
    flag = 1;
    return RkgStatusSuccess;
}

std::int32_t RkgCone::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    return LinearRevolvedGrid(s, order, radius, std::tan(semiAngle), grid);
}

RkgSurface* RkgCone::CreateCopy() const {
    return new RkgCone(*this);
}

void RkgCone::ScaleKind(double factor) {
    radius *= factor;
    // Uniform scale keeps the semi-angle, so only the radius enters the new line differently.
    profile = GeneratingLine(radius, std::tan(semiAngle));
}

std::int32_t RkgCone::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // In each meridian half-plane, the foot on the line rho = r + v tan a.
    const double u = std::atan2(p.y, p.x);
    const double rho = std::hypot(p.x, p.y);
    const double slope = std::tan(semiAngle);
    count = 0;
    for (int half = 0; half < 2; ++half) {
        // Seen from the opposite half-plane, the point lies at a negative distance from the axis.
        const double radial = half == 0 ? rho : -rho;
        // This is the perpendicular foot on the line. For radius 2, slope 0.5 and point (4, 0, 3),
        // the near side gives (2 * 0.5 + 3) / 1.25 = 3.2 and the far side (-6 * 0.5 + 3) / 1.25 =
        // 0.
        const double v = ((radial - radius) * slope + p.z) / (1.0 + slope * slope);
        feet[count++] = Point2(u + half * kPi, v);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCone::ComputeLocalBox(const Box2& b, Box3& out) const {
    out = Box3();
    bool first = true;
    const double slope = std::tan(semiAngle);
    VisitAngles(b.min.x, b.max.x, [&](double u) {
        for (double v : {b.min.y, b.max.y}) {
            // At a fixed angle the point is linear in v, so the two end heights suffice, even when
            // rho changes sign between them.
            const double rho = radius + v * slope;
            Box3AddPoint(out, Point3(rho * std::cos(u), rho * std::sin(u), v), !first);
            first = false;
        }
    });
    return RkgStatusSuccess;
}

// Makers -----------------------------------------------------------------------

std::int32_t MakeCylinder(const RkgAxis2Placement& placement, double radius, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (!std::isfinite(radius) || !(radius > 0.0)) {
        return RkgStatusBadArgument;
    }
    RkgCylinder* made = new RkgCylinder(placement, radius);
    out = made;
    // The generating line is allocated separately, so its absence is reported as out of memory
    // too.
    return made != nullptr && made->GetProfileCurve() != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeCone(const RkgAxis2Placement& placement, double radius, double semiAngleDegrees,
                      RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    // Radius 0 is allowed and puts the apex at v = 0. A negative angle narrows the cone upwards;
    // 90 degrees is excluded because the tangent has no finite value there.
    if (!std::isfinite(radius) || radius < 0.0 || !std::isfinite(semiAngleDegrees) ||
        std::fabs(semiAngleDegrees) >= 90.0) {
        return RkgStatusBadArgument;
    }
    // The class works in radians: 45 degrees becomes about 0.785, a slope of 1.
    RkgCone* made = new RkgCone(placement, radius, semiAngleDegrees * kPi / 180.0);
    out = made;
    return made != nullptr && made->GetProfileCurve() != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeCylinder(const RkgAxis2Placement& placement, double radius, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeCylinder(placement, radius, held); });
}

std::int32_t MakeCone(const RkgAxis2Placement& placement, double radius, double semiAngleDegrees, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeCone(placement, radius, semiAngleDegrees, held); });
}

// The angle is in radians here, as it goes straight to std::tan. Both values are stored before the
// line is rebuilt from them.
std::int32_t RkgCone::SetDefinition(double radiusValue, double semiAngleValue) {
    radius = radiusValue;
    semiAngle = semiAngleValue;
    profile = GeneratingLine(radius, std::tan(semiAngle));
    // The closed forms read the values: undecided again.
    EditParametrization();
    return RkgStatusSuccess;
}
