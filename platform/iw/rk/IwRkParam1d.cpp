/*
 * Converts parameters between the kit's range and the library geometry's own, by a linear formula
 * that the periodic mapper extends with folding. Going forward, the periodic mapper applies the
 * formula and then folds into the native window; going back, it first folds into the window of the
 * interval's image and then inverts the formula. The image start is therefore derived state that
 * has to agree with interval, scale and offset. Intervals that cross a window end come back as two
 * pieces. Failures are reported as status codes, 1000 being success.
 */
#include "iw/rk/IwRkParam1d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Ends of an unbounded kit range; wrapping leaves them alone.
constexpr double kUnbounded = 12345.0;

// The slack is relative to b for large values and absolute near zero: about 1e-12 at b = 0 and
// 1e-9 at b = 1000.
bool Near(double a, double b) noexcept { return std::fabs(a - b) < 1e-12 * (1.0 + std::fabs(b)); }

// The interval end closer to ref; min on a tie.
double CloserEnd(const IwExtent1d& interval, double ref) noexcept {
    return std::fabs(ref - interval.max) < std::fabs(ref - interval.min) ? interval.max : interval.min;
}

}  // namespace

// --- linear mapper ---------------------------------------------------------------

IwRkParam1d::IwRkParam1d(const IwExtent1d& interval, double scale, double offset) noexcept
    : m_interval(interval), m_scale(scale), m_offset(offset) {}

// The root part is default-constructed, not copied from the other mapper.
IwRkParam1d::IwRkParam1d(const IwRkParam1d& other) noexcept
    : IwRootObject(), m_interval(other.m_interval), m_scale(other.m_scale), m_offset(other.m_offset) {}

IwRkParam1d::~IwRkParam1d() = default;

std::uint32_t IwRkParam1d::GetTypeId() const { return kTypeId; }

bool IwRkParam1d::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

std::uint32_t IwRkParam1d::Clone(IwRkParam1d** out) const {
    IwRkParam1d* const copy = new IwRkParam1d(*this);
    if (copy == nullptr) return 1006;
    *out = copy;
    return 1000;
}

std::uint32_t IwRkParam1d::CopyFrom(const IwRkParam1d* source) {
    if (source == nullptr) return 1006;
    m_interval = source->m_interval;
    m_scale = source->m_scale;
    m_offset = source->m_offset;
    return 1000;
}

std::uint32_t IwRkParam1d::CreateIdentity(IwRkParam1d** out) const {
    IwRkParam1d* const identity = new IwRkParam1d(m_interval, 1.0, 0.0);
    if (identity == nullptr) return 1006;
    *out = identity;
    return 1000;
}

double IwRkParam1d::Map(double t) const { return m_scale * t + m_offset; }

// The scale must not be zero.
double IwRkParam1d::Unmap(double s, const double*, const double*) const { return (s - m_offset) / m_scale; }

// A negative scale swaps the ends, hence the sorting: scale -2 and offset 5 take [0, 1] to 5 and
// 3, stored as [3, 5]. Callers that need the direction must read the sign of the scale.
std::uint32_t IwRkParam1d::MapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const {
    const double a = Map(interval.min);
    const double b = Map(interval.max);
    out.RemoveAll();
    out.Add(IwExtent1d{std::min(a, b), std::max(a, b)});
    return 1000;
}

std::uint32_t IwRkParam1d::UnmapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const {
    const double a = Unmap(interval.min);
    const double b = Unmap(interval.max);
    out.RemoveAll();
    out.Add(IwExtent1d{std::min(a, b), std::max(a, b)});
    return 1000;
}

// Scale and offset stay, so the native image shrinks along with the interval. The negated
// comparisons also turn away NaN ends.
std::uint32_t IwRkParam1d::SetDomain(const IwExtent1d& interval) {
    if (!(interval.min <= interval.max)) return 1001;
    // The slack lets an end that overshoots the old interval by rounding alone pass; the new ends
    // are stored as given.
    const double e = 1e-12 * (1.0 + std::fabs(interval.min) + std::fabs(interval.max));
    if (!(interval.min + e >= m_interval.min && m_interval.max >= interval.max - e)) return 1001;
    m_interval = interval;
    return 1000;
}

bool IwRkParam1d::IsPeriodic() const { return false; }

bool IwRkParam1d::IsAngular() const { return false; }

std::uint32_t IwRkParam1d::GetPeriod(double*) const { return 1001; }

double IwRkParam1d::GetHalfTurn() const { return kPi; }

// The factor is 1 whatever the half turn, and a null factor is accepted.
std::uint32_t IwRkParam1d::ConvertAngleUnit(double, double* factor) {
    if (factor != nullptr) *factor = 1.0;
    return 1000;
}

std::uint32_t IwRkParam1d::ToRadians(double* factor) { return IwRkParam1d::ConvertAngleUnit(kPi, factor); }

std::uint32_t IwRkParam1d::ToDegrees(double* factor) { return IwRkParam1d::ConvertAngleUnit(180.0, factor); }

bool IwRkParam1d::ContainsParameter(double t, bool) const { return m_interval.min <= t && t <= m_interval.max; }

double IwRkParam1d::ClampParameter(double t, bool) const { return std::clamp(t, m_interval.min, m_interval.max); }

double IwRkParam1d::ClampNative(double s) const {
    const double a = Map(m_interval.min);
    const double b = Map(m_interval.max);
    return std::clamp(s, std::min(a, b), std::max(a, b));
}

std::uint32_t IwRkParam1d::SetInterval(const IwExtent1d& interval) {
    if (!(interval.min <= interval.max)) return 1007;
    m_interval = interval;
    return 1000;
}

// The offset must change first, while the scale still has its old sign. With [0, 2], scale 3 and
// offset 1, the offset becomes 7 and the scale -3, so 0 now maps to 7 and 2 to 1. The image covers
// the same native values, so a periodic mapper's image start remains valid.
std::uint32_t IwRkParam1d::ReverseMapping() noexcept {
    m_offset += m_scale * (m_interval.min + m_interval.max);
    m_scale = -m_scale;
    return 1000;
}

std::uint32_t IwRkParam1d::ReparametrizeMapping(const IwExtent1d& interval) noexcept {
    if (Near(interval.min, m_interval.min) && Near(interval.max, m_interval.max)) return 1000;
    const double newLength = interval.max - interval.min;
    if (newLength == 0.0) return 1001;
    if (!(newLength > 0.0)) return 1007;
    // k is old length over new length. Taking [0, 2] with scale 3 and offset 1 to [10, 14] gives k
    // = 0.5, offset -14 and scale 1.5, so the ends still map to 1 and 7. The offset needs the old
    // scale and old interval, so both are replaced after it.
    const double k = (m_interval.max - m_interval.min) / newLength;
    m_offset += m_scale * (m_interval.min - k * interval.min);
    m_scale *= k;
    m_interval = interval;
    return 1000;
}

// --- periodic mapper -------------------------------------------------------------

IwRkPeriodicParam1d::IwRkPeriodicParam1d(const IwExtent1d& interval, double periodStart, double period) noexcept
    : IwRkParam1d(interval, 1.0, 0.0), m_periodStart(periodStart), m_period(period), m_imageStart(interval.min) {}

IwRkPeriodicParam1d::IwRkPeriodicParam1d(const IwRkPeriodicParam1d& other) noexcept
    : IwRkParam1d(other),
      m_periodStart(other.m_periodStart),
      m_period(other.m_period),
      m_imageStart(other.m_imageStart) {}

IwRkPeriodicParam1d::~IwRkPeriodicParam1d() = default;

std::uint32_t IwRkPeriodicParam1d::GetTypeId() const { return kTypeId; }

bool IwRkPeriodicParam1d::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwRkParam1d::IsKindOf(typeId);
}

// The native period in kit units, positive for either direction: period 6 at scale -2 gives 3.
double IwRkPeriodicParam1d::KitPeriod() const noexcept { return std::fabs(m_period / m_scale); }

// The small relative slack keeps an interval of exactly one period from being refused over
// rounding.
bool IwRkPeriodicParam1d::LongerThanPeriod(const IwExtent1d& interval) const noexcept {
    return std::fabs((interval.max - interval.min) * m_scale) > m_period * 1.000000000001;
}

// The image start is the low native end, which comes from the interval's max when the mapping is
// reversed. It is computed without Map, whose folding would lose the image's true position.
void IwRkPeriodicParam1d::UpdateImage() noexcept {
    m_imageStart = m_scale >= 0.0 ? m_scale * m_interval.min + m_offset : m_scale * m_interval.max + m_offset;
}

std::uint32_t IwRkPeriodicParam1d::Clone(IwRkParam1d** out) const {
    IwRkPeriodicParam1d* const copy = new IwRkPeriodicParam1d(*this);
    if (copy == nullptr) return 1006;
    *out = copy;
    return 1000;
}

std::uint32_t IwRkPeriodicParam1d::CopyFrom(const IwRkParam1d* source) {
    // The base call also refuses a null source, so the type test below can dereference it.
    if (const std::uint32_t status = IwRkParam1d::CopyFrom(source); status != 1000) return status;
    if (!source->IsKindOf(IwTypeIds::RkPeriodicParam1d)) return 1006;
    const auto* const periodic = static_cast<const IwRkPeriodicParam1d*>(source);
    m_periodStart = periodic->m_periodStart;
    m_period = periodic->m_period;
    m_imageStart = periodic->m_imageStart;
    return 1000;
}

// With scale 1 native and kit values coincide, so the period is passed in kit units and the window
// starts at the interval's min.
std::uint32_t IwRkPeriodicParam1d::CreateIdentity(IwRkParam1d** out) const {
    IwRkParam1d* const identity = new IwRkPeriodicParam1d(m_interval, m_interval.min, KitPeriod());
    if (identity == nullptr) return 1006;
    *out = identity;
    return 1000;
}

// The end of the native window is returned as it is, not folded onto the start; MapInterval adds
// WrapNative for that.
double IwRkPeriodicParam1d::Map(double t) const { return WrapToPeriod(m_scale * t + m_offset, true); }

double IwRkPeriodicParam1d::Unmap(double s, const double* ref, const double* step) const {
    const double s1 = WrapToPeriod(s, false);
    double t = (s1 - m_offset) / m_scale;
    const double pk = KitPeriod();
    // Start of the one-period kit window the answer belongs to. In a reversed mapping the image
    // start corresponds to the interval's max, so the window begins one period below it.
    double t0 = (m_imageStart - m_offset) / m_scale;
    if (m_scale < 0.0) t0 -= pk;
    // An end reached within rounding is returned exactly. On a whole-period interval [0, 6] the
    // seam is both 0 and 6, and a ref of 5.5 selects 6.
    if (Near(t, m_interval.min) || Near(t, m_interval.max)) {
        if (ref != nullptr) return CloserEnd(m_interval, *ref);
        return Near(t, m_interval.min) ? m_interval.min : m_interval.max;
    }
    t -= std::floor((t - t0) / pk) * pk;
    // A distance from ref of nearly a whole period means that the step crossed the seam. With
    // interval [0, 6], scale 1, ref 5.9 and step 0.3, a t of 0.1 is 5.8 away, more than 5.7, so 6
    // is returned.
    if (ref != nullptr && step != nullptr && std::fabs(t - *ref) > pk - std::fabs(*step / m_scale))
        return CloserEnd(m_interval, *ref);
    return t;
}

std::uint32_t IwRkPeriodicParam1d::MapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const {
    const double a = interval.min;
    const double b = interval.max;
    // The second fold brings a value at the window end back to its start, so A and B lie in the
    // half-open window.
    const double A = WrapNative(Map(a), true);
    const double B = WrapNative(Map(b), true);
    const double S = m_periodStart;
    const double P = m_period;
    // More than a period has no image in one window, whichever way the map runs.
    if (std::fabs(m_scale) * (b - a) >= P + (std::fabs(P) + 1.0) * 1e-12) return 1007;
    const auto single = [&out](double lo, double hi) {
        out.RemoveAll();
        out.Add(IwExtent1d{lo, hi});
    };
    if (m_scale >= 0.0) {
        // Coinciding ends of an interval with real length mean a full period, answered as the
        // whole window: with window [0, 6], kit [2, 8] at scale 1 gives [0, 6], not two pieces
        // that start at 2.
        if (std::fabs(A - B) < (std::fabs(A) + 1.0) * 1e-12 && b - a > 1e-12) {
            single(S, S + P);
        } else if (A < B) {
            single(A, B);
        } else {
            // Across the window end: the piece up to the end, then the one from the start.
            if (std::fabs(A - (S + P)) > 1e-14) out.Add(IwExtent1d{A, S + P});
            // With window [0, 6], A = 5 and B = 1 give [5, 6] and [0, 1]. An interval ending on
            // the window end has B folded to 0, and this second piece is left out.
            if (std::fabs(S - B) > 1e-14) out.Add(IwExtent1d{S, B});
        }
    } else {
        // Reversed, A is the upper native end and B the lower, so B > A marks a crossing. The
        // pieces still follow ascending native values, the order in which CreateIsoCurve joins
        // them before it reverses the result.
        if (B <= A) {
            if (A == B && b - a > 1e-12)
                single(S, S + P);
            else
                single(B, A);
        } else {
            out.Add(IwExtent1d{B, S + P});
            if (A > S) out.Add(IwExtent1d{S, A});
        }
    }
    return 1000;
}

std::uint32_t IwRkPeriodicParam1d::UnmapInterval(const IwExtent1d& interval, IwTA<IwExtent1d>& out) const {
    const double t1 = Unmap(interval.min);
    const double t2 = Unmap(interval.max);
    const double pk = KitPeriod();
    const double l0 = (m_imageStart - m_offset) / m_scale;
    out.RemoveAll();
    if (m_scale >= 0.0) {
        // Ends in descending order mean that the native interval crosses the end of the image
        // window. With kit interval [0, 6], scale 1 and offset 2, native [1, 3] unmaps to 5 and 1,
        // giving [5, 6] and [0, 1].
        if (t2 < t1) {
            out.Add(IwExtent1d{t1, l0 + pk});
            out.Add(IwExtent1d{l0, t2});
        } else if (t1 == t2 && interval.min != interval.max) {
            // Different native ends that meet at one kit parameter stand for a full period.
            out.Add(IwExtent1d{l0, l0 + pk});
        } else {
            out.Add(IwExtent1d{t1, t2});
        }
    } else if (t1 > t2) {
        out.Add(IwExtent1d{t2, t1});
    } else {
        // The reversed image runs the other way round the period.
        out.Add(IwExtent1d{t2, l0 + pk});
        out.Add(IwExtent1d{l0, t1});
    }
    return 1000;
}

std::uint32_t IwRkPeriodicParam1d::SetDomain(const IwExtent1d& interval) {
    if (!(interval.min <= interval.max) || LongerThanPeriod(interval)) return 1001;
    m_interval = interval;
    // Unmap folds into the image window, so it would answer for the old interval if the image
    // start were not renewed.
    UpdateImage();
    return 1000;
}

bool IwRkPeriodicParam1d::IsPeriodic() const { return true; }

bool IwRkPeriodicParam1d::IsAngular() const { return false; }

std::uint32_t IwRkPeriodicParam1d::GetPeriod(double* out) const {
    if (out == nullptr) return 1001;
    *out = KitPeriod();
    return 1000;
}

double IwRkPeriodicParam1d::GetHalfTurn() const { return kPi; }

std::uint32_t IwRkPeriodicParam1d::ConvertAngleUnit(double halfTurn, double* factor) {
    return IwRkParam1d::ConvertAngleUnit(halfTurn, factor);
}

std::uint32_t IwRkPeriodicParam1d::ToRadians(double* factor) { return IwRkParam1d::ToRadians(factor); }

std::uint32_t IwRkPeriodicParam1d::ToDegrees(double* factor) { return IwRkParam1d::ToDegrees(factor); }

bool IwRkPeriodicParam1d::ContainsParameter(double t, bool anyPeriod) const {
    return anyPeriod || IwRkParam1d::ContainsParameter(t, false);
}

double IwRkPeriodicParam1d::ClampParameter(double t, bool wrap) const {
    const double lo = m_interval.min;
    const double hi = m_interval.max;
    // Without wrapping this is a plain clamp to the interval.
    if (!wrap || (lo <= t && t <= hi)) return std::clamp(t, lo, hi);
    const double pk = KitPeriod();
    const double wrapped = t - std::floor((t - lo) / pk) * pk;
    const double margin = 0.001 * pk;
    // Wrapped values at least a thousandth of a period from both ends are returned as they are;
    // the rest are settled on an end below.
    if (std::fabs(wrapped - lo) >= margin && std::fabs(wrapped - hi) >= margin) return wrapped;
    const bool wholePeriod = std::fabs((hi - lo) - pk) < 1e-12 * (1.0 + std::fabs(hi - lo));
    if (!wholePeriod) return std::fabs(wrapped - lo) < std::fabs(wrapped - hi) ? lo : hi;
    // On a whole period the side t came from decides, so a small overshoot does not jump across
    // the seam: on [0, 6], 6.003 wraps to 0.003 but gives 6, and -0.003 gives 0.
    return t < lo ? lo : hi;
}

double IwRkPeriodicParam1d::ClampNative(double s) const { return IwRkParam1d::ClampNative(s); }

std::uint32_t IwRkPeriodicParam1d::SetInterval(const IwExtent1d& interval) {
    if (!(interval.min <= interval.max)) return 1007;
    if (LongerThanPeriod(interval)) return 1001;
    m_interval = interval;
    UpdateImage();
    return 1000;
}

double IwRkPeriodicParam1d::WrapNative(double s, bool fromPeriodStart) const {
    const double b = fromPeriodStart ? m_periodStart : m_imageStart;
    if (std::fabs(s) > kUnbounded || std::fabs(m_imageStart) > kUnbounded) return s;
    const double x = s - b;
    // Tested before the fold, as a value a rounding error below the start would otherwise land at
    // the far end of the window.
    if (std::fabs(x) < 1e-12 || std::fabs(x - m_period) < 1e-12) return b;
    return s - std::floor(x / m_period) * m_period;
}

// Expects s in or near the other window: after the common shift only one further period is
// corrected. With period 6, native start 0 and image start 13, native 0.5 moves by 12 to 12.5,
// falls short of 13 and becomes 18.5.
double IwRkPeriodicParam1d::WrapToPeriod(double s, bool fromPeriodStart) const {
    const double P = m_period;
    const double b = fromPeriodStart ? m_periodStart : m_imageStart;
    if (b <= s && s < b + P) return s;
    // Whole periods between the two windows; truncated in double precision,
    // so far-apart windows cannot overflow an integer.
    const double d = m_imageStart - m_periodStart;
    double n = std::trunc(d / P);
    // Rounds down for negative distances. At an exact multiple this goes one period too far, which
    // the correction below makes up.
    if (d < 0.0) n -= 1.0;
    const double shift = fromPeriodStart ? -n * P : n * P;
    double r = s + shift;
    if (std::fabs(r - b) < 1e-12)
        r = b;
    else if (r < b)
        r += P;
    // A value at the window end stays there, unlike in WrapNative.
    if (std::fabs(r - (b + P)) < 1e-12)
        r = b + P;
    else if (r > b + P)
        r -= P;
    return r;
}

std::uint32_t IwRkPeriodicParam1d::MatchPeriodicMapper(const IwRkParam1d& source,
                                                       IwRkPeriodicParam1d& target) noexcept {
    // All steps work on a copy, so an early return leaves the target as it was.
    IwRkPeriodicParam1d copy(target);
    double sourcePeriod = 0.0;
    double targetPeriod = 0.0;
    if (const std::uint32_t status = source.GetPeriod(&sourcePeriod); status != 1000) return status;
    if (const std::uint32_t status = copy.GetPeriod(&targetPeriod); status != 1000) return status;
    const double ratio = sourcePeriod / targetPeriod;
    if (ratio != 1.0) {
        // Stretching the ends by the ratio stretches the kit period equally: [0, 1] with period 1,
        // matched to period 6, becomes [0, 6] at scale 1/6.
        const IwExtent1d scaled{copy.m_interval.min * ratio, copy.m_interval.max * ratio};
        if (!(scaled.min <= scaled.max)) return 1007;
        if (const std::uint32_t status = copy.ReparametrizeMapping(scaled); status != 1000) return status;
    }
    // The reversal mirrors about the middle of the current interval, so it has to come before
    // SetDomain replaces that interval.
    if (source.GetScale() < 0.0) copy.ReverseMapping();
    if (const std::uint32_t status = copy.SetDomain(source.GetInterval()); status != 1000) return status;
    // Copied field by field because assignment is deleted in the base class.
    target.m_interval = copy.m_interval;
    target.m_scale = copy.m_scale;
    target.m_offset = copy.m_offset;
    target.m_periodStart = copy.m_periodStart;
    target.m_period = copy.m_period;
    target.m_imageStart = copy.m_imageStart;
    return 1000;
}
