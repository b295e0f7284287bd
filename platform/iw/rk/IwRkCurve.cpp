/*
 * Presents a native curve to the toolkit as a B-spline curve, using two helpers it owns: a linear
 * mapper from kit to native parameters and an optional scaled placement applied to the native
 * result. An evaluation maps the parameter, asks a native hook, corrects the derivatives for the
 * mapper's scale and then applies the placement. The evaluation hooks here answer 1008, so a
 * derived class has to supply the geometry. Without a mapper evaluations answer 1006, which is why
 * SetParam must succeed before a new curve is evaluated; 1000 is success throughout.
 */
#include "iw/rk/IwRkCurve.h"

#include <cmath>

#include "iw/geometry/IwSurface.h"

namespace {
// A kit interval the mapper may take: finite ends (the unbounded marks
// ±12345 are finite). An infinite length would give a zero or undefined
// scale and every later evaluation a wrong point.
bool IsFinite(const IwExtent1d& interval) noexcept { return std::isfinite(interval.min) && std::isfinite(interval.max); }
}  // namespace

IwRkCurve::IwRkCurve() noexcept : IwBSplineCurve(3) { SyncInterval(); }

IwRkCurve::IwRkCurve(std::uint32_t dimension) noexcept : IwBSplineCurve(dimension) { SyncInterval(); }

IwRkCurve::IwRkCurve(const IwRkCurve& other) noexcept : IwBSplineCurve(other.GetDimension()) {
    // A failed clone leaves the field null: the copy then answers 1006 (no
    // mapper) or stands at the identity placement, never reads a dangling one.
    other.CopyAttributes(GetContext(), *this);
    // The mapper and the placement are cloned, not shared, because each curve's destructor frees
    // its own.
    SetProperty(other.GetProperty());
    if (other.m_pParam != nullptr && other.m_pParam->Clone(&m_pParam) != 1000) m_pParam = nullptr;
    if (other.m_pPlacement != nullptr && IwRkScaledPlacement::Clone(*other.m_pPlacement, &m_pPlacement) != 1000)
        m_pPlacement = nullptr;
    SyncInterval();
}

IwRkCurve::~IwRkCurve() {
    // The destruction notice comes from the toolkit geometry part.
    if (m_pParam != nullptr) m_pParam->Destroy(1);
    m_pParam = nullptr;
    delete m_pPlacement;
    m_pPlacement = nullptr;
}

// --- state -----------------------------------------------------------------------

template <typename Change>
std::uint32_t IwRkCurve::ChangeParametrisation(Change change) {
    // The lambdas passed in use m_pParam unchecked and rely on this test. SyncInterval runs before
    // notice 4, so the interval has been brought up to date by the time the end of the change is
    // announced.
    if (m_pParam == nullptr) return 1006;
    NotifyChange(3);
    if (const std::uint32_t status = change(); status != 1000) return status;
    SyncInterval();
    NotifyChange(4);
    return 1000;
}

// The clone is made before the old mapper goes: a failure leaves the curve as it was, and passing
// the curve's own mapper works. The caller keeps the object it passed. No change notice is sent
// here.
std::uint32_t IwRkCurve::SetParam(const IwRkParam1d& mapper) noexcept {
    IwRkParam1d* clone = nullptr;
    if (const std::uint32_t status = mapper.Clone(&clone); status != 1000) return status;
    if (m_pParam != nullptr) m_pParam->Destroy(1);
    m_pParam = clone;
    SyncInterval();
    return 1000;
}

std::uint32_t IwRkCurve::SetPlacement(const IwRkScaledPlacement& placement) noexcept {
    IwRkScaledPlacement* clone = nullptr;
    // Any failure of the clone is reported as 1006, and the current placement then stays.
    if (IwRkScaledPlacement::Clone(placement, &clone) != 1000) return 1006;
    delete m_pPlacement;
    m_pPlacement = clone;
    return 1000;
}

std::uint32_t IwRkCurve::SetIntervalUnchecked(const IwExtent1d& interval) {
    // An interval with an infinite or NaN end is refused with 1007 before the mapper is touched.
    return ChangeParametrisation([&] { return IsFinite(interval) ? m_pParam->SetInterval(interval) : 1007u; });
}

// The reference points at the curve's own placement when it has one, so it must not be kept across
// SetPlacement or Transform, which delete that object.
const IwRkScaledPlacement& IwRkCurve::GetPlacement() const noexcept {
    return m_pPlacement != nullptr ? *m_pPlacement : IwRkScaledPlacement::CurveIdentity();
}

// --- toolkit operations --------------------------------------------------------------

std::uint32_t IwRkCurve::GetTypeId() const { return kTypeId; }

bool IwRkCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwBSplineCurve::IsKindOf(typeId); }

std::uint32_t IwRkCurve::Transform(const IwAxis2Placement& placement, const IwVector3d* scale) {
    NotifyChange(3);
    // Composed on a local copy and then cloned, so a failure in either step leaves the stored
    // placement untouched. A curve without one starts from the identity.
    IwRkScaledPlacement composed = GetPlacement();
    if (const std::uint32_t status = IwRkScaledPlacement::Compose(composed, placement, scale); status != 1000)
        return status;
    IwRkScaledPlacement* made = nullptr;
    if (const std::uint32_t status = IwRkScaledPlacement::Clone(composed, &made); status != 1000) return status;
    delete m_pPlacement;
    m_pPlacement = made;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwRkCurve::ConvertTo2d() {
    // Only the dimension changes; the mapper and the placement stay as they are.
    SetDimension(2);
    return 1000;
}

// Refuses at this level. A derived class that can be copied overrides this, and MakeCopy then
// works as well.
std::uint32_t IwRkCurve::Copy(IwContext*, IwCurve*& copy) const {
    copy = nullptr;
    return 1008;
}

std::uint32_t IwRkCurve::Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const {
    return EvaluateExtended(t, n, fromLeft, kDefaultTolerance, 0, values);
}

std::uint32_t IwRkCurve::EvaluatePoint(double t, IwVector3d& point) const {
    return EvaluatePointExtended(t, kDefaultTolerance, 0, point);
}

// A fixed answer that does not depend on the native curve.
std::uint32_t IwRkCurve::GetDegree() const { return 1; }

std::uint32_t IwRkCurve::GetBreakParameters(IwTA<double>& breaks) const {
    // The native curve's inner breaks are not reported, only the two ends of the kit interval.
    breaks.RemoveAll();
    const IwExtent1d interval = GetNaturalInterval();
    breaks.Add(interval.min);
    breaks.Add(interval.max);
    return 1000;
}

IwExtent1d IwRkCurve::GetNaturalInterval() const noexcept {
    return m_pParam != nullptr ? m_pParam->GetInterval() : IwExtent1d{};
}

std::uint32_t IwRkCurve::ReverseParameter() {
    return ChangeParametrisation([&] { return m_pParam->ReverseMapping(); });
}

std::uint32_t IwRkCurve::ReparametrizeWithInterval(const IwExtent1d& interval) {
    return ChangeParametrisation([&] { return IsFinite(interval) ? m_pParam->ReparametrizeMapping(interval) : 1007u; });
}

std::uint32_t IwRkCurve::TrimWithInterval(const IwExtent1d& interval) {
    return ChangeParametrisation([&] { return IsFinite(interval) ? m_pParam->SetDomain(interval) : 1007u; });
}

// The caller must have checked that the mapper exists. With flag 0 a parameter outside the
// interval is first brought in by ClampParameter; with another flag it is mapped as it stands. On
// an interval of (0, 10), t = 12 is clamped in the first case and mapped as 12 in the second.
double IwRkCurve::ToNative(double t, std::uint32_t flag) const {
    const IwExtent1d& interval = m_pParam->GetInterval();
    if (flag == 0 && (t < interval.min || t > interval.max)) t = m_pParam->ClampParameter(t, true);
    return m_pParam->Map(t);
}

// The common path of EvaluateExtended and EvaluateOwn. The buffer must hold n + 1 vectors: the
// point at index 0, then the derivatives in rising order.
std::uint32_t IwRkCurve::EvaluateKit(double t, std::uint32_t n, bool fromLeft, double tolerance, std::uint32_t flag,
                                     IwVector3d* values) const {
    if (m_pParam == nullptr) return 1006;
    // NaN would pass both range comparisons in ToNative and reach the native curve unclamped.
    if (!std::isfinite(t)) return 1007;
    const double scale = m_pParam->GetScale();
    // A reversed mapper turns the left of a kit parameter into the right of
    // the native one.
    const bool nativeLeft = scale < 0.0 ? !fromLeft : fromLeft;
    // Zeroed first: a native curve answers only the derivatives it has.
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = IwVector3d{0.0, 0.0, 0.0};
    if (const std::uint32_t status = EvaluateNative(ToNative(t, flag), n, nativeLeft, tolerance, flag, values);
        status != 1000)
        return status;
    // Chain rule of the linear map: the k-th derivative picks up scale^k.
    if (scale != 1.0) {
        // With scale 2 the first three derivatives are multiplied by 2, 4 and 8. With scale -1 the
        // odd ones change sign and the even ones stay. The point itself is not scaled, so the loop
        // starts at 1.
        double f = scale;
        for (std::uint32_t k = 1; k <= n; ++k) {
            values[k] = values[k] * f;
            f *= scale;
        }
    }
    if (m_pPlacement != nullptr) {
        // Derivatives are directions, so they take the vector mapping, which must not add the
        // placement's origin; only the point takes the full one.
        for (std::uint32_t k = 1; k <= n; ++k) IwRkScaledPlacement::LocalToWorldVector(*m_pPlacement, values[k], values[k]);
        IwRkScaledPlacement::LocalToWorld(*m_pPlacement, values[0], values[0]);
    }
    return 1000;
}

std::uint32_t IwRkCurve::EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double tolerance,
                                          std::uint32_t flag, IwTA<IwVector3d>& values) const {
    // Refused before the array is sized. On every failure the array is handed back empty, so a
    // caller cannot take old values for a result.
    if (n > kMaxOrder) {
        values.RemoveAll();
        return 1007;
    }
    // Evaluated in place; an array of the right size from the last call is reused as it is.
    if (values.GetSize() != n + 1) {
        values.RemoveAll();
        values.Reserve(n + 1);
        for (std::uint32_t k = 0; k <= n; ++k) values.Add(IwVector3d{0.0, 0.0, 0.0});
    }
    if (const std::uint32_t status = EvaluateKit(t, n, fromLeft, tolerance, flag, &values[0]); status != 1000) {
        values.RemoveAll();
        return status;
    }
    return 1000;
}

std::uint32_t IwRkCurve::EvaluatePointExtended(double t, double tolerance, std::uint32_t flag,
                                               IwVector3d& point) const {
    // The same two guards as in EvaluateKit, needed again because this path calls ToNative without
    // going through it.
    if (m_pParam == nullptr) return 1006;
    if (!std::isfinite(t)) return 1007;
    // Into the caller's point directly: a copy through a local would wait
    // on the native result before the caller can go on.
    if (const std::uint32_t status = EvaluatePointNative(ToNative(t, flag), tolerance, flag, point); status != 1000)
        return status;
    if (m_pPlacement != nullptr) IwRkScaledPlacement::LocalToWorld(*m_pPlacement, point, point);
    return 1000;
}

std::uint32_t IwRkCurve::GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter,
                                      double* endParameter) const {
    if (m_pParam == nullptr) return 1006;
    const IwExtent1d& interval = m_pParam->GetInterval();
    // Both ends are evaluated and handed out; the first failure is the answer.
    const std::uint32_t first = EvaluatePoint(interval.min, start);
    // Evaluated even when the start has failed. If the start gives 1000 and the end 1008, the
    // answer is 1008; if both fail, the start's status wins.
    const std::uint32_t second = EvaluatePoint(interval.max, end);
    if (startParameter != nullptr) *startParameter = interval.min;
    if (endParameter != nullptr) *endParameter = interval.max;
    return first != 1000 ? first : second;
}

std::uint32_t IwRkCurve::ConvertTo3d() {
    SetDimension(3);
    return 1000;
}

std::uint32_t IwRkCurve::GetEndContinuity(IwContinuityType& lowest, IwTA<IwContinuityType>& perBreak) const {
    // Two entries, matching the two ends that GetBreakParameters lists.
    perBreak.RemoveAll();
    perBreak.Add(IW_CT_G1);
    perBreak.Add(IW_CT_G1);
    lowest = IW_CT_SMOOTH;
    return 1000;
}

std::uint32_t IwRkCurve::GetControlPointCount() const { return 3; }

std::uint32_t IwRkCurve::GetBreakParametersTol(double, IwTA<double>& breaks) const {
    const IwExtent1d interval = GetNaturalInterval();
    breaks.Add(interval.min);
    breaks.Add(interval.max);
    return 1000;
}

// The shape comes from the native hooks, so control data from outside is refused.
std::uint32_t IwRkCurve::SetDefinition(const IwBSplineCurveDefinition&) { return 1001; }

// --- the adapter's own interface ---------------------------------------------------

std::uint32_t IwRkCurve::IntersectSurface(const IwExtent1d& interval, const IwSurface& surface, double tolerance,
                                          IwSolutionArray& solutions) const {
    // The surface does the work, over its whole UV domain; only the curve side is limited, by the
    // interval given.
    return surface.GlobalCurveIntersect(surface.GetUVDomain(), *this, interval, tolerance, solutions);
}

std::uint32_t IwRkCurve::ProjectPointNative(std::uint32_t, const IwVector3d&, double, std::uint32_t, std::uint32_t,
                                            IwTA<double>&, const double*) const {
    return 1008;
}

// The parameter arriving here is already native, since EvaluatePointExtended maps it first, and
// the placement is applied after the return. An override must therefore answer in the native
// frame.
std::uint32_t IwRkCurve::EvaluatePointNative(double, double, std::uint32_t, IwVector3d&) const { return 1008; }

// An override gets the side already switched for a reversed mapper and finds the n + 1 values
// zeroed, so it may leave out derivatives it does not have. It must not apply the mapper's scale
// itself.
std::uint32_t IwRkCurve::EvaluateNative(double, std::uint32_t, bool, double, std::uint32_t, IwVector3d*) const {
    return 1008;
}

std::uint32_t IwRkCurve::ComputeBoundingBoxNative(const IwExtent1d&, IwOrientedBox&) const { return 1008; }

std::uint32_t IwRkCurve::CreateApproximationNative(IwContext*, const IwExtent1d&, const IwApproximationSettings*,
                                                   double&, IwBSplineCurve*&) const {
    return 1008;
}

// halfTurn is the length of half a turn in the wanted unit: 180 for degrees, pi for radians. The
// mapper does the conversion and is given the factor pointer as it came.
std::uint32_t IwRkCurve::ConvertAngleUnit(double halfTurn, double* factor) {
    return ChangeParametrisation([&] { return m_pParam->ConvertAngleUnit(halfTurn, factor); });
}

std::uint32_t IwRkCurve::ConvertAngleToDegrees(double* factor) { return ConvertAngleUnit(180.0, factor); }

std::uint32_t IwRkCurve::ConvertAngleToRadians(double* factor) { return ConvertAngleUnit(3.141592653589793, factor); }

// The same sign test that switches sides in EvaluateKit; a curve without a mapper counts as not
// reversed.
bool IwRkCurve::IsReversed() const { return m_pParam != nullptr && m_pParam->GetScale() < 0.0; }

bool IwRkCurve::ParameterScalesWithGeometry() const { return ParameterScalesWithGeometryNative(); }

// Succeeds without doing anything; a native curve with dimensions of its own has to override it.
std::uint32_t IwRkCurve::ScaleNative(double) { return 1000; }

bool IwRkCurve::ParameterScalesWithGeometryNative() const { return false; }

std::uint32_t IwRkCurve::ExtendNativeInterval(const IwExtent1d&) { return 1008; }

std::uint32_t IwRkCurve::ReservedCurveOperationA(std::uint64_t, std::int32_t) { return 1008; }

std::uint32_t IwRkCurve::ReservedCurveOperationB(std::uint64_t, double* out) const {
    if (out != nullptr) *out = 0.0;
    return 1000;
}

// --- the toolkit curve's own parametrisation ------------------------------------------

std::uint32_t IwRkCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    // The buffer belongs to the caller and cannot be resized here, so the order is checked before
    // anything is written.
    if (n > kMaxOrder) return 1007;
    return EvaluateKit(u, n, fromLeft, kDefaultTolerance, 0, values);
}

IwExtent1d IwRkCurve::GetOwnInterval() const { return GetNaturalInterval(); }

IwCurve* IwRkCurve::MakeCopy(IwContext* into) const {
    IwCurve* copy = nullptr;
    // The status of a refused copy is lost here: the caller sees only null.
    return Copy(into, copy) == 1000 ? copy : nullptr;
}

// A general affine map is refused; the curve is moved through Transform, which takes a placement
// and an optional scale.
std::uint32_t IwRkCurve::TransformOwn(const IwAffine3d&) { return 1001; }

std::uint32_t IwRkCurve::GetOwnBreaks(IwTA<double>& breaks) const {
    const IwExtent1d interval = GetNaturalInterval();
    // Replaces whatever the array held.
    breaks = {interval.min, interval.max};
    return 1000;
}
