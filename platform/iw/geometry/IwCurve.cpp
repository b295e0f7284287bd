#include "iw/geometry/IwCurve.h"

#include <cmath>
#include <vector>

namespace {
bool IsFinite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsUsableInterval(const IwExtent1d& e) { return std::isfinite(e.min) && std::isfinite(e.max) && e.min <= e.max; }
}  // namespace

IwCurve::IwCurve(std::uint32_t dimension) noexcept : dimension(dimension == 2 ? 2 : 3) {}

IwCurve::~IwCurve() = default;

std::uint32_t IwCurve::GetTypeId() const { return kTypeId; }

bool IwCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwGeometry::IsKindOf(typeId); }

bool IwCurve::IsRational() const { return false; }

void IwCurve::ResetParametrisation() {
    interval = GetOwnInterval();
    scale = 1.0;
    offset = 0.0;
}

IwExtent1d IwCurve::GetNaturalInterval() const noexcept {
    const IwExtent1d own = GetOwnInterval();
    const double a = ToKit(own.min), b = ToKit(own.max);
    return a <= b ? IwExtent1d{a, b} : IwExtent1d{b, a};
}

std::uint32_t IwCurve::EvaluatePoint(double t, IwVector3d& point) const {
    return EvaluatePointExtended(t, kDefaultTolerance, 0, point);
}

std::uint32_t IwCurve::EvaluatePointExtended(double t, double, std::uint32_t, IwVector3d& point) const {
    if (!std::isfinite(t)) return 1007;
    return EvaluateOwn(ToOwn(t), 0, false, &point);
}

std::uint32_t IwCurve::Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const {
    return EvaluateExtended(t, n, fromLeft, kDefaultTolerance, 0, values);
}

std::uint32_t IwCurve::EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double, std::uint32_t,
                                        IwTA<IwVector3d>& values) const {
    values.RemoveAll();
    if (!std::isfinite(t) || n > 32) return 1007;
    std::vector<IwVector3d> own(n + 1, IwVector3d{0, 0, 0});
    // A reversed map turns the left of a kit break into the right of the own one.
    const std::uint32_t status = EvaluateOwn(ToOwn(t), n, scale < 0 ? !fromLeft : fromLeft, own.data());
    if (status != 1000) return status;
    double factor = 1.0;
    for (std::uint32_t k = 0; k <= n; ++k) {
        values.Add(own[k] * factor);
        factor *= scale;
    }
    return 1000;
}

std::uint32_t IwCurve::GetEndPoints(IwVector3d& start, IwVector3d& end) const {
    const std::uint32_t status = EvaluatePoint(interval.min, start);
    return status != 1000 ? status : EvaluatePoint(interval.max, end);
}

std::uint32_t IwCurve::TrimWithInterval(const IwExtent1d& newInterval) {
    NotifyChange(3);
    const IwExtent1d natural = GetNaturalInterval();
    if (!IsUsableInterval(newInterval) || newInterval.min < natural.min || newInterval.max > natural.max) return 1007;
    interval = newInterval;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::Trim() {
    NotifyChange(3);
    interval = GetNaturalInterval();
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ReparametrizeWithInterval(const IwExtent1d& newInterval) {
    NotifyChange(3);
    if (!IsUsableInterval(newInterval) || !(newInterval.max > newInterval.min) ||
        !(interval.max > interval.min))
        return 1007;
    // The new kit parameter s maps to the old t = a + (s - c)·k, k = old / new length.
    const double k = (interval.max - interval.min) / (newInterval.max - newInterval.min);
    const double tAtZero = interval.min - newInterval.min * k;
    offset = scale * tAtZero + offset;
    scale *= k;
    interval = newInterval;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ReverseParameter() {
    NotifyChange(3);
    // The new s gives the old t = min + max - s.
    const double sum = interval.min + interval.max;
    offset = scale * sum + offset;
    scale = -scale;
    NotifyChange(4);
    return 1000;
}

IwLine::IwLine(std::uint32_t dimension, const IwVector3d& origin, const IwVector3d& direction,
               const IwExtent1d& own) noexcept
    : IwCurve(dimension), origin(origin), direction(direction), own(own) {
    if (GetDimension() == 2) {
        this->origin.z = 0;
        this->direction.z = 0;
    }
    ResetParametrisation();
}

std::uint32_t IwLine::CreateLine(IwContext* context, std::uint32_t dimension, const IwVector3d& origin,
                                 const IwVector3d& direction, const IwExtent1d& interval, IwLine*& line) {
    line = nullptr;
    IwVector3d d = direction;
    if (dimension == 2) d.z = 0;
    if (!IsFinite(origin) || !IsFinite(d) || d.Length() == 0.0 || !IsUsableInterval(interval)) return 1007;
    line = new (context) IwLine(dimension, origin, direction, interval);
    return line != nullptr ? 1000 : 1006;
}

IwLine::~IwLine() = default;
std::uint32_t IwLine::GetTypeId() const { return kTypeId; }
bool IwLine::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }
std::uint32_t IwLine::GetDegree() const { return 1; }
bool IwLine::IsAnalytic() const { return true; }
IwExtent1d IwLine::GetOwnInterval() const { return own; }

std::uint32_t IwLine::EvaluateOwn(double u, std::uint32_t n, bool, IwVector3d* values) const {
    values[0] = origin + direction * u;
    if (n >= 1) values[1] = direction;
    for (std::uint32_t k = 2; k <= n; ++k) values[k] = IwVector3d{0, 0, 0};
    return 1000;
}
