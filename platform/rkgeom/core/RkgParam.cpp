/*
 * Carries a linear map from a caller's parameter to an implicit one, with its range and period in
 * caller units, and pairs two such maps. MapOnto changes the range without moving implicit values
 * by rewriting coefficient, offset and period together, whereas SetRange replaces the interval
 * alone. The pair applies its swap flag on the implicit side, so ranges and periods stay in caller
 * order.
 */
#include "rkgeom/core/RkgParam.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "rkgeom/core/RkgGeometryCodes.h"

RkgParam1d::RkgParam1d(const Interval& range, double a, double b) noexcept
    : RkgParam1d(RkgTypeParam1d, range, a, b, 0.0) {}

RkgParam1d::RkgParam1d(std::uint32_t type, const Interval& range, double a, double b, double periodLength) noexcept
    : interval(range), coefficient(a), offset(b), period(periodLength), typeId(type) {}

RkgParam1d::~RkgParam1d() = default;

std::uint32_t RkgParam1d::GetType() const {
    return typeId;
}

// Answers from the stored id, not the C++ class, so a copy held as the base still reports its
// kind. Every kind but the plain one counts as periodic; the degree kind does not count as an
// angle.
bool RkgParam1d::IsOfType(std::uint32_t type) const {
    if (type == typeId || type == RkgTypeParam1d) {
        return true;
    }
    if (type == RkgTypePeriodicParam1d) {
        return typeId != RkgTypeParam1d;
    }
    if (type == RkgTypeAngleParam1d) {
        return typeId == RkgTypeRadianParam1d;
    }
    return false;
}

void RkgParam1d::SetCoefficients(double a, double b) noexcept {
    coefficient = a;
    offset = b;
}

std::int32_t RkgParam1d::MapOnto(const Interval& target) noexcept {
    // Written as negated comparisons so that NaN ends are refused too. Both lengths must be
    // positive, because k divides by one and the period is divided by k.
    if (!(target.min < target.max) || !(interval.min < interval.max)) {
        return RkgStatusEmptyInterval;
    }
    // t_old = lo + (t_new - lo') k keeps a t_old + b.
    const double k = (interval.max - interval.min) / (target.max - target.min);
    // The offset needs the old coefficient, so it comes first. With a = 2, b = 1 on [0, 10] mapped
    // onto [0, 1], k is 10, b stays 1 and a becomes 20: t = 1 now gives 21, as t = 10 did.
    offset = coefficient * (interval.min - target.min * k) + offset;
    coefficient *= k;
    period /= k;
    interval = target;
    return RkgStatusSuccess;
}

double RkgParam1d::GetSpan() const noexcept {
    return 2.0 * std::numbers::pi / std::fabs(coefficient);
}

void RkgParam1d::Reverse() noexcept {
    // Expands a (lo + hi - t) + b, so the offset is taken before the sign flips. On [0, 4], a = 2,
    // b = 1 becomes a = -2, b = 9: t = 0 gives 9, as t = 4 did.
    offset = coefficient * (interval.min + interval.max) + offset;
    coefficient = -coefficient;
}

void RkgParam1d::ScaleLengths(double factor) noexcept {
    // The kind's lengths and the caller's parameter both grow by f:
    // f s = a (f t) + f b.
    interval = Interval(interval.min * factor, interval.max * factor);
    offset *= factor;
    period *= factor;
}

RkgPeriodicParam1d::RkgPeriodicParam1d(const Interval& range, double a, double b, double periodLength) noexcept
    : RkgParam1d(RkgTypePeriodicParam1d, range, a, b, periodLength) {}

RkgAngleParam1d::RkgAngleParam1d(const Interval& range, double a, double b) noexcept
    : RkgAngleParam1d(RkgTypeAngleParam1d, range, a, b) {}

// The period is one full turn in caller units, so a = 2 gives pi. A zero coefficient gives an
// infinite period, which IntoBasePeriod leaves unshifted.
RkgAngleParam1d::RkgAngleParam1d(std::uint32_t type, const Interval& range, double a, double b) noexcept
    : RkgParam1d(type, range, a, b, 2.0 * std::numbers::pi / std::fabs(a)) {}

RkgRadianParam1d::RkgRadianParam1d(const Interval& range, double a, double b) noexcept
    : RkgAngleParam1d(RkgTypeRadianParam1d, range, a, b) {}

RkgDegreeParam1d::RkgDegreeParam1d(const Interval& range, double b) noexcept
    : RkgParam1d(RkgTypeDegreeParam1d, range, std::numbers::pi / 180.0, b, 360.0) {}

RkgParam2d::RkgParam2d() noexcept : uParam(), vParam(), swapped(false) {}

RkgParam2d::RkgParam2d(const RkgParam1d& u, const RkgParam1d& v, bool swap) noexcept
    : uParam(u), vParam(v), swapped(swap) {}

RkgParam2d::~RkgParam2d() = default;

RKG_DEFINE_ROOT_KIND(RkgParam2d, RkgTypeParam2d)

Box2 RkgParam2d::GetDomain() const noexcept {
    const Interval& u = uParam.GetInterval();
    const Interval& v = vParam.GetInterval();
    return Box2(Point2(u.min, v.min), Point2(u.max, v.max));
}

void RkgParam2d::SetRange(const Box2& domain) noexcept {
    uParam.SetRange(Interval(domain.min.x, domain.max.x));
    vParam.SetRange(Interval(domain.min.y, domain.max.y));
}

Point2 RkgParam2d::GetParameterScale() const noexcept {
    return Point2(uParam.GetCoefficient(), vParam.GetCoefficient());
}

void RkgParam2d::SwapUV() noexcept {
    // Exchanging both the maps and the flag keeps the implicit pair: Map of (v, u) now equals what
    // Map of (u, v) was.
    std::swap(uParam, vParam);
    swapped = !swapped;
}

Point2 RkgParam2d::Map(const Point2& uv) const noexcept {
    const double p = uParam.MapParameter(uv.x);
    const double q = vParam.MapParameter(uv.y);
    return swapped ? Point2(q, p) : Point2(p, q);
}

Point2 RkgParam2d::Unmap(const Point2& implicit) const noexcept {
    // Undoes the exchange before inverting, since Map exchanges after mapping; each value must
    // meet the map that made it.
    const Point2 pq = swapped ? Point2(implicit.y, implicit.x) : implicit;
    return Point2(uParam.UnmapParameter(pq.x), vParam.UnmapParameter(pq.y));
}

std::int32_t RkgParam2d::Normalize() noexcept {
    // Works on copies, so an empty v range does not leave u already rescaled.
    RkgParam1d u = uParam;
    RkgParam1d v = vParam;
    const Interval unit(0.0, 1.0);
    if (u.MapOnto(unit) != RkgStatusSuccess || v.MapOnto(unit) != RkgStatusSuccess) {
        return RkgStatusEmptyInterval;
    }
    uParam = u;
    vParam = v;
    return RkgStatusSuccess;
}

namespace {

double IntoBasePeriod(const RkgParam1d& param, double value) noexcept {
    const double period = param.GetPeriod();
    if (!(period > 0.0) || !std::isfinite(value) || !std::isfinite(period)) {
        return value;
    }
    const double base = param.GetInterval().min;
    // The floor counts whole periods from the base, negative ones included: with base 0 and period
    // 360, -30 gives floor -1 and becomes 330, while 360 becomes 0.
    double shifted = value - period * std::floor((value - base) / period);
    // Rounding can leave the result a hair outside the half-open period.
    if (shifted >= base + period) {
        shifted -= period;
    } else if (shifted < base) {
        shifted += period;
    }
    return shifted;
}

}  // namespace

Point2 RkgParam2d::Normalize(const Point2& uv, std::uint8_t callerParameters) const noexcept {
    // Periods are held in caller units, so an implicit pair is unmapped, shifted and mapped back.
    const Point2 caller = callerParameters != 0 ? uv : Unmap(uv);
    const Point2 normalized(IntoBasePeriod(uParam, caller.x), IntoBasePeriod(vParam, caller.y));
    return callerParameters != 0 ? normalized : Map(normalized);
}
