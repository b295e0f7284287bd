#include "rkgeom/surfaces/RkgElementarySurface.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <typeinfo>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgClosedFormGrid.h"

namespace {

constexpr double kPi = std::numbers::pi;

RkgParam1d Lengths() { return RkgParam1d(Interval(-RkgUnboundedValue, RkgUnboundedValue)); }

RkgParam1d Latitude() { return RkgParam1d(Interval(-90.0, 90.0), kPi / 180.0, 0.0); }

bool ValidRadius(double r) { return std::isfinite(r) && r > 0.0; }

template <class Made>
std::int32_t Hand(Made* made, RkgCountedPtr<RkgSurface>& out) {
    out = made;
    return made != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

}  // namespace

RkgElementarySurface::RkgElementarySurface(const RkgAxis2Placement& placement, const RkgParam2d& param) noexcept {
    MutableParam() = param;
    SetPlacement(&placement);
}

RkgElementarySurface::~RkgElementarySurface() = default;

// Plane ------------------------------------------------------------------------

RkgPlane::RkgPlane(const RkgAxis2Placement& placement) noexcept
    : RkgElementarySurface(placement, RkgParam2d(Lengths(), Lengths())) {}

RkgPlane::~RkgPlane() = default;

const RkgAxis2Placement* RkgPlane::GetPlacement() const {
    static const RkgAxis2Placement world;
    const RkgAxis2Placement* own = RkgParamSurface::GetPlacement();
    return own != nullptr ? own : &world;
}

bool RkgPlane::IsUntrimmed() const {
    Box2 domain;
    GetDomain(domain);
    return domain.min.x == -RkgUnboundedValue && domain.max.x == RkgUnboundedValue &&
           domain.min.y == -RkgUnboundedValue && domain.max.y == RkgUnboundedValue;
}

// On a cache line of its own start: the decided call's rate depends on where
// its branches and its order's stores fall in the fetched lines.
[[gnu::aligned(64)]] std::int32_t RkgPlane::Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance,
                                                    std::uint8_t extend, Point3* grid, std::uint8_t,
                                                    std::uint8_t) const {
    // The decided plane: the closed form on (u, v) itself, neither clamped
    // nor mapped, the coefficients of 1 folded away; the only tests are the
    // call's own ((u, v) inside the finite domain, or numbers when extended).
    // (u, v) is read once as a register pair, tested against the domain's
    // corners as the decision laid them out in one packed compare and one
    // mask read (false for NaN, as the scalar tests), and the order's grid
    // is written from it: the decided call is short enough that each
    // instruction of its guard shows in its rate.
    using palvex::detail::Lanes;
    const auto lanes = [](const double* pair) {
        Lanes out;
        std::memcpy(&out, pair, sizeof out);
        return out;
    };
    const Lanes at = lanes(&uv.x);
    // Each test on its own not-taken branch, the orders' bodies each ending
    // in their own return: taken branches cost this short call more than
    // the instructions they skip. Order 1 runs straight through; order 2,
    // longer, hides its one taken branch better.
    // The published corners are NaN until the form is decided ready, so
    // that their test alone also says it is; an extended call reads the
    // state itself.
    const double* corners = ClosedForm().Words();
    if (__builtin_expect(grid == nullptr, 0) ||
        __builtin_expect(!(extend != 0 ? ClosedForm().Published() && palvex::detail::BothFinite(at)
                                       : palvex::detail::BothInsideAligned(at, corners, corners + 2)),
                         0)) {
        return EvaluateGuarded(uv, order, tolerance, extend, grid);
    }
    const palvex::detail::PlaneWords words = palvex::detail::PlaneWordsAt(at, WorldFrame());
    if (order == 1) [[likely]] {
        palvex::detail::StorePlaneGrid1(words, grid);
        return RkgStatusSuccess;
    }
    if (__builtin_expect(order == 2, 1)) {
        palvex::detail::StorePlaneGrid2(words, grid);
        // An opaque copy of the status, so that this order keeps its own
        // return instead of a jump to the one the other orders share.
        std::int32_t done = RkgStatusSuccess;
        asm("" : "+r"(done));
        return done;
    }
    if (order == 0) {
        palvex::detail::StorePlaneGrid0(words, grid);
        return RkgStatusSuccess;
    }
    return EvaluateGuarded(uv, order, tolerance, extend, grid);
}

std::int32_t RkgPlane::EvaluateGuarded(const Point2& uv, std::uint32_t order, const double* tolerance,
                                       std::uint8_t extend, Point3* grid) const {
    const RkgParam2d& param = GetParametrization();
    const RkgParam1d& uParam = param.GetUParametrization();
    const RkgParam1d& vParam = param.GetVParametrization();
    const palvex::detail::PlacedFrame& frame = WorldFrame();
    // A subclass may evaluate otherwise: only this class answers in closed form.
    const bool exact = &typeid(*this) == &typeid(RkgPlane);
    // One caller takes the decision and lays out the domain's corners before
    // publishing it; callers meanwhile answer below. The corners must be
    // ordered: the decided call's clamp-and-compare test admits only (u, v)
    // between them when the lower one is below the upper one.
    if (ClosedForm().TakeDecision()) {
        decidedCorners[0] = uParam.GetInterval().min;
        decidedCorners[1] = vParam.GetInterval().min;
        decidedCorners[2] = uParam.GetInterval().max;
        decidedCorners[3] = vParam.GetInterval().max;
        const Box2 domain = param.GetDomain();
        ClosedForm().Publish(exact && frame.affine && !param.IsUVSwapped() && !uParam.HasParameterMapping() &&
                             !vParam.HasParameterMapping() && std::isfinite(domain.min.x) &&
                             std::isfinite(domain.max.x) && std::isfinite(domain.min.y) &&
                             std::isfinite(domain.max.y) && domain.min.x <= domain.max.x &&
                             domain.min.y <= domain.max.y,
                             decidedCorners);
    }
    // The identity maps with (u, v) inside the domain (or extended), as the
    // decided path answers: (u, v) itself, neither clamped nor mapped.
    if (exact && grid != nullptr && order <= 2 && frame.affine && !param.IsUVSwapped() &&
        !uParam.HasParameterMapping() && !vParam.HasParameterMapping() &&
        (extend != 0 ? std::isfinite(uv.x) && std::isfinite(uv.y)
                     : uv.x >= uParam.GetInterval().min && uv.x <= uParam.GetInterval().max &&
                           uv.y >= vParam.GetInterval().min && uv.y <= vParam.GetInterval().max)) {
        palvex::detail::PlaneGrid(palvex::detail::ClosedFormFrame{uv, Point2(1.0, 1.0)}, frame, order, grid);
        return RkgStatusSuccess;
    }
    palvex::detail::ClosedFormFrame f;
    if (!exact || !palvex::detail::PrepareClosedForm(param, frame, uv, order, extend, grid, f)) [[unlikely]] {
        return palvex::detail::GeneralGrid(*this, uv, order, tolerance, extend, grid);
    }
    palvex::detail::PlaneGrid(f, frame, order, grid);
    return RkgStatusSuccess;
}

std::int32_t RkgPlane::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    const std::uint32_t n = order + 1;
    for (std::uint32_t k = 0; k < n * n; ++k) {
        grid[k] = Point3();
    }
    grid[0] = Point3(s.x, s.y, 0.0);
    if (order >= 1) {
        grid[1] = Point3(0, 1, 0);
        grid[n] = Point3(1, 0, 0);
    }
    return RkgStatusSuccess;
}

RkgSurface* RkgPlane::CreateCopy() const {
    return new RkgPlane(*this);
}

std::int32_t RkgPlane::FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const {
    feet[0] = Point2(localPoint.x, localPoint.y);
    count = 1;
    return RkgStatusSuccess;
}

std::int32_t RkgPlane::ComputeLocalBox(const Box2& b, Box3& out) const {
    out = Box3(Point3(b.min.x, b.min.y, 0.0), Point3(b.max.x, b.max.y, 0.0));
    return RkgStatusSuccess;
}

// Sphere -----------------------------------------------------------------------

RkgSphere::RkgSphere(const RkgAxis2Placement& placement, double r) noexcept
    : RkgElementarySurface(placement, RkgParam2d(RkgDegreeParam1d(), Latitude())), radius(r) {}

RkgSphere::~RkgSphere() = default;

std::int32_t RkgSphere::Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                                Point3* grid, std::uint8_t, std::uint8_t) const {
    palvex::detail::ClosedFormFrame f;
    if (&typeid(*this) != &typeid(RkgSphere) ||
        !palvex::detail::PrepareClosedForm(GetParametrization(), WorldFrame(), uv, order, extend, grid, f))
        [[unlikely]] {
        return palvex::detail::GeneralGrid(*this, uv, order, tolerance, extend, grid);
    }
    palvex::detail::SphereGrid(f, WorldFrame(), order, radius, grid);
    return RkgStatusSuccess;
}

bool RkgSphere::DistanceInClosedForm(const Point3& point, double& distance) const {
    const palvex::detail::PlacedFrame& w = WorldFrame();
    const RkgParam2d& param = GetParametrization();
    if (&typeid(*this) != &typeid(RkgSphere) || !w.affine || param.IsUVSwapped() || !ValidRadius(radius)) {
        return false;
    }
    // One length k in three orthogonal directions: the image of a sphere of
    // radius r k about the origin, every point's nearest being its radial one.
    const double k2 = Vector3Dot(w.x, w.x);
    const double slack = 1e-12 * k2;
    if (!(k2 > 0.0) || std::fabs(Vector3Dot(w.y, w.y) - k2) > slack || std::fabs(Vector3Dot(w.z, w.z) - k2) > slack ||
        std::fabs(Vector3Dot(w.x, w.y)) > slack || std::fabs(Vector3Dot(w.y, w.z)) > slack ||
        std::fabs(Vector3Dot(w.x, w.z)) > slack) {
        return false;
    }
    const Point3 d = Vector3Difference(point, w.origin);
    const double lx = Vector3Dot(d, w.x);
    const double ly = Vector3Dot(d, w.y);
    const double lz = Vector3Dot(d, w.z);
    const double k = std::sqrt(k2);
    const double fromCentre = std::sqrt(lx * lx + ly * ly + lz * lz) / k;
    if (!std::isfinite(fromCentre) || !(fromCentre > 0.0)) {
        return false;
    }
    // The domain in the implicit angles.
    const RkgParam1d& uParam = param.GetUParametrization();
    const RkgParam1d& vParam = param.GetVParametrization();
    const double u0 = uParam.MapParameter(uParam.GetInterval().min);
    const double u1 = uParam.MapParameter(uParam.GetInterval().max);
    const double v0 = vParam.MapParameter(vParam.GetInterval().min);
    const double v1 = vParam.MapParameter(vParam.GetInterval().max);
    const double uLo = std::fmin(u0, u1);
    const double uHi = std::fmax(u0, u1);
    const double vLo = std::fmin(v0, v1);
    const double vHi = std::fmax(v0, v1);
    // The degree maps' whole turn may land an ulp short of 2 pi.
    constexpr double kAngleSlack = 1e-12;
    if (!(uHi - uLo >= 2.0 * kPi - kAngleSlack && vLo <= -kPi / 2.0 + kAngleSlack &&
          vHi >= kPi / 2.0 - kAngleSlack)) {
        // Part of the sphere: the foot's angles must lie in it, u up to
        // whole turns.
        const double s1 = std::atan2(ly, lx);
        const double s2 = std::atan2(lz, std::hypot(lx, ly));
        if (!(s2 >= vLo && s2 <= vHi)) {
            return false;
        }
        const double turns = std::ceil((uLo - s1) / (2.0 * kPi));
        const double shifted = s1 + turns * 2.0 * kPi;
        if (!(shifted >= uLo && shifted <= uHi) && !(std::fabs(lx) + std::fabs(ly) == 0.0)) {
            return false;
        }
    }
    distance = std::fabs(fromCentre - radius) * k;
    return std::isfinite(distance);
}

std::int32_t RkgSphere::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    double cs = 0.0;
    double ss = 0.0;
    palvex::detail::SinCos(s.y, ss, cs);
    palvex::detail::FillRevolvedGrid(s, order, grid, [&](std::uint32_t j, double& rho, double& height) {
        double cv = 0.0;
        double sv = 0.0;
        palvex::detail::QuarterTurnOf(cs, ss, j, cv, sv);
        rho = radius * cv;
        height = radius * sv;
    });
    return RkgStatusSuccess;
}

RkgSurface* RkgSphere::CreateCopy() const {
    return new RkgSphere(*this);
}

std::int32_t RkgSphere::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // The point's direction and its antipode; the centre answers (0, 0) first.
    const double u = std::atan2(p.y, p.x);
    const double v = std::atan2(p.z, std::hypot(p.x, p.y));
    feet[0] = Point2(u, v);
    feet[1] = Point2(u + kPi, -v);
    count = 2;
    return RkgStatusSuccess;
}

std::int32_t RkgSphere::ComputeLocalBox(const Box2&, Box3& out) const {
    out = Box3(Point3(-radius, -radius, -radius), Point3(radius, radius, radius));
    return RkgStatusSuccess;
}

// Torus ------------------------------------------------------------------------

RkgTorus::RkgTorus(const RkgAxis2Placement& placement, double major, double minor) noexcept
    : RkgElementarySurface(placement, RkgParam2d(RkgDegreeParam1d(), RkgDegreeParam1d())), majorRadius(major),
      minorRadius(minor) {}

RkgTorus::~RkgTorus() = default;

bool RkgTorus::IsOnInnerPart(const Point2& uv) const {
    return std::cos(GetParametrization().Map(uv).y) < 0.0;
}

std::int32_t RkgTorus::Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                               Point3* grid, std::uint8_t, std::uint8_t) const {
    palvex::detail::ClosedFormFrame f;
    if (&typeid(*this) != &typeid(RkgTorus) ||
        !palvex::detail::PrepareClosedForm(GetParametrization(), WorldFrame(), uv, order, extend, grid, f))
        [[unlikely]] {
        return palvex::detail::GeneralGrid(*this, uv, order, tolerance, extend, grid);
    }
    palvex::detail::TorusGrid(f, WorldFrame(), order, majorRadius, minorRadius, grid);
    return RkgStatusSuccess;
}

std::int32_t RkgTorus::EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const {
    double cs = 0.0;
    double ss = 0.0;
    palvex::detail::SinCos(s.y, ss, cs);
    palvex::detail::FillRevolvedGrid(s, order, grid, [&](std::uint32_t j, double& rho, double& height) {
        double cv = 0.0;
        double sv = 0.0;
        palvex::detail::QuarterTurnOf(cs, ss, j, cv, sv);
        rho = (j == 0 ? majorRadius : 0.0) + minorRadius * cv;
        height = minorRadius * sv;
    });
    return RkgStatusSuccess;
}

RkgSurface* RkgTorus::CreateCopy() const {
    return new RkgTorus(*this);
}

std::int32_t RkgTorus::FindFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    // In the meridian half-planes u and u + pi, the nearest and farthest
    // points of the tube's circle.
    const double u = std::atan2(p.y, p.x);
    const double rho = std::hypot(p.x, p.y);
    count = 0;
    for (int half = 0; half < 2; ++half) {
        const double radial = (half == 0 ? rho : -rho) - majorRadius;
        const double v = std::atan2(p.z, radial);
        feet[count++] = Point2(u + half * kPi, v);
        feet[count++] = Point2(u + half * kPi, v + kPi);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgTorus::ComputeLocalBox(const Box2&, Box3& out) const {
    const double outer = majorRadius + minorRadius;
    out = Box3(Point3(-outer, -outer, -minorRadius), Point3(outer, outer, minorRadius));
    return RkgStatusSuccess;
}

// Makers -----------------------------------------------------------------------

std::int32_t MakePlane(const RkgAxis2Placement& placement, RkgSurface*& out) {
    out = new RkgPlane(placement);
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakePlane(const RkgAxis2Placement& placement, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    return Hand(new RkgPlane(placement), out);
}

std::int32_t MakeSphere(const RkgAxis2Placement& placement, double radius, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (!ValidRadius(radius)) {
        return RkgStatusBadArgument;
    }
    return Hand(new RkgSphere(placement, radius), out);
}

std::int32_t MakeTorus(const RkgAxis2Placement& placement, double majorRadius, double minorRadius,
                       RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (!ValidRadius(majorRadius) || !ValidRadius(minorRadius)) {
        return RkgStatusBadArgument;
    }
    return Hand(new RkgTorus(placement, majorRadius, minorRadius), out);
}

std::int32_t MakeSphere(const RkgAxis2Placement& placement, double radius, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeSphere(placement, radius, held); });
}

std::int32_t MakeTorus(const RkgAxis2Placement& placement, double majorRadius, double minorRadius, RkgSurface*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgSurface>& held) { return MakeTorus(placement, majorRadius, minorRadius, held); });
}

std::int32_t RkgTorus::SetRadii(double major, double minor) noexcept {
    majorRadius = major;
    minorRadius = minor;
    EditParametrization();
    return RkgStatusSuccess;
}

bool RkgTorus::FormTest() const noexcept {
    return majorRadius != 0.0 && std::fabs(minorRadius) > std::fabs(majorRadius);
}

bool RkgTorus::PointSideTest(const Point2& uv) const {
    const double rho = majorRadius + minorRadius * std::cos(GetParametrization().Map(uv).y);
    return rho * majorRadius < 0.0;
}
