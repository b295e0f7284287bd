/*
 * Evaluates a curve by holding one native parameter of a surface adapter fixed and letting the
 * other run. EvaluateOwn turns the curve parameter into a native pair through NativeUv and passes
 * it to the adapter, while GetOwnInterval takes the running range from the adapter's native boxes.
 * CreateApproximation hands the curve to a fitting routine over that range. The surface, direction
 * and fixed value come from the constructor, but the tolerance can change later and must be
 * positive before evaluation.
 */
#include "iw/rk/IwRkAnalyticIsoCurve.h"

#include <cmath>

#include "iw/rk/IwRkSurface.h"

IwRkAnalyticIsoCurve::IwRkAnalyticIsoCurve() noexcept : IwCurve(3) {}

IwRkAnalyticIsoCurve::IwRkAnalyticIsoCurve(IwRkSurface* surface, std::uint32_t direction, double value,
                                           double tolerance) noexcept
    : IwCurve(3), m_surface(surface), m_isoValue(value), m_direction(direction), m_tolerance(tolerance) {
    ResetParametrisation();
}

// The base part is built afresh instead of copied from other, and the copy refers to the same
// surface adapter.
IwRkAnalyticIsoCurve::IwRkAnalyticIsoCurve(const IwRkAnalyticIsoCurve& other) noexcept
    : IwCurve(3),
      m_surface(other.m_surface),
      m_isoValue(other.m_isoValue),
      m_direction(other.m_direction),
      m_tolerance(other.m_tolerance) {
    ResetParametrisation();
}

IwRkAnalyticIsoCurve::~IwRkAnalyticIsoCurve() = default;

std::uint32_t IwRkAnalyticIsoCurve::GetTypeId() const { return kTypeId; }

bool IwRkAnalyticIsoCurve::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwCurve::IsKindOf(typeId);
}

std::uint32_t IwRkAnalyticIsoCurve::CollectReferencedGeometry(IwTA<IwGeometry*>& out) const {
    out.Add(m_surface.Get());
    return 1000;
}

IwVector2d IwRkAnalyticIsoCurve::NativeUv(double t) const noexcept {
    // With value 0.5 and t = 2, direction 1 gives {2, 0.5} and direction 0 gives {0.5, 2}.
    return m_direction != 0 ? IwVector2d{t, m_isoValue} : IwVector2d{m_isoValue, t};
}

IwExtent1d IwRkAnalyticIsoCurve::GetNaturalInterval() const noexcept {
    // No box, no interval: the empty extent, never a status read as a number.
    if (GetOwnInterval().IsEmpty()) return IwExtent1d{};
    return IwCurve::GetNaturalInterval();
}

std::uint32_t IwRkAnalyticIsoCurve::GetDegree() const { return 3; }

std::uint32_t IwRkAnalyticIsoCurve::CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                                        const IwApproximationSettings& settings, double* achieved,
                                                        IwCurve*& curve) const {
    const IwExtent1d range = interval != nullptr ? *interval : GetNaturalInterval();
    const IwTA<double> breaks{range.min, range.max};
    IwCurve* result = nullptr;
    const std::uint32_t status =
        settings.useApproximateCurve != 0
            ? ApproximateCurve(context, 0, breaks, settings.tolerance, achieved, result)
            : ApproximateCurveAlternative(*this, context, 0, breaks, settings.tolerance, achieved, result);
    if (status != 1000) {
        // A failing routine may still have set result, so it is destroyed here; curve is written
        // on success alone.
        if (result != nullptr) result->Destroy(1);
        return status;
    }
    curve = result;
    return 1000;
}

std::uint32_t IwRkAnalyticIsoCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    if (!m_surface) return 1006;
    // Written as a negated comparison so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!(m_tolerance > 0.0)) return 1001;
    if (n == 0) return m_surface->EvaluatePointNative(NativeUv(u), m_tolerance, 0, values[0]);
    // The running direction gets the order and the side, the fixed one none:
    // the native array is then the point and the n derivatives along u.
    const bool along1 = m_direction != 0;
    // With direction 1 and n = 2 the orders are (2, 0), so values needs room for n + 1 = 3
    // vectors.
    return m_surface->EvaluateNative(NativeUv(u), along1 ? n : 0, along1 ? 0 : n, along1 && fromLeft,
                                     !along1 && fromLeft, 0, m_tolerance, 0, values);
}

IwExtent1d IwRkAnalyticIsoCurve::GetOwnInterval() const {
    if (!m_surface) return IwExtent1d{};
    IwTA<IwExtent2d> boxes;
    if (m_surface->GetNativeBoxesOfDomain(boxes) != 1000) return IwExtent1d{};
    IwExtent1d range;
    for (std::uint32_t i = 0; i < boxes.GetSize(); ++i) {
        const IwExtent1d& r = m_direction != 0 ? boxes[i].u : boxes[i].v;
        // An empty box has no real ends to unite. The rest merge into one range, gaps included:
        // [0, 1] and [3, 4] give [0, 4].
        if (r.IsEmpty()) continue;
        range.Unite(r.min);
        range.Unite(r.max);
    }
    return range;
}

IwCurve* IwRkAnalyticIsoCurve::MakeCopy(IwContext* into) const { return new (into) IwRkAnalyticIsoCurve(*this); }

std::uint32_t IwRkAnalyticIsoCurve::TransformOwn(const IwAffine3d&) { return 1001; }
