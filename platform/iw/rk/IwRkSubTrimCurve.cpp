/*
 * Presents an interval of another curve as a curve in its own right: evaluations, boxes and solves
 * go to the source at the same parameters, while interval, type and degree are answered here.
 * Without a source those forwards return 1006. Two approximation routines, for hyperbolas and
 * offset curves, wrap the curve in such a part so that an approximator working on the natural
 * interval sees just the wanted range. The part holds a bare pointer, so the source has to live as
 * long as the part is in use.
 */
#include "iw/rk/IwRkSubTrimCurve.h"

#include <cmath>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwHyperbola.h"
#include "iw/geometry/IwOffsetCurve.h"

IwRkSubTrimCurve::IwRkSubTrimCurve() noexcept : IwCurve(3) { ResetParametrisation(); }

// A null source is accepted and gives dimension 3, the same as the default constructor.
IwRkSubTrimCurve::IwRkSubTrimCurve(const IwCurve* source, const IwExtent1d& interval) noexcept
    : IwCurve(source != nullptr ? source->GetDimension() : 3), m_interval(interval), m_pCurve(source) {
    // Runs in the body, when both members are already set; virtual calls made from the IwCurve
    // constructor would not reach this class's overrides.
    ResetParametrisation();
}

// The copy shares the source pointer. The base part is built afresh from the dimension, not copied
// from the other curve.
IwRkSubTrimCurve::IwRkSubTrimCurve(const IwRkSubTrimCurve& other) noexcept
    : IwCurve(other.GetDimension()), m_interval(other.m_interval), m_pCurve(other.m_pCurve) {
    ResetParametrisation();
}

IwRkSubTrimCurve::~IwRkSubTrimCurve() = default;

std::uint32_t IwRkSubTrimCurve::GetTypeId() const { return kTypeId; }

bool IwRkSubTrimCurve::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwCurve::IsKindOf(typeId);
}

std::uint32_t IwRkSubTrimCurve::Split(double t, IwRkSubTrimCurve*& first, IwRkSubTrimCurve*& second) const {
    // The range test is negated so that a NaN parameter is refused too. An end value is accepted
    // and gives a half of no length: [0, 4] split at 4 yields [0, 4] and [4, 4]. The source is
    // tested before its context is asked for.
    if (!(t >= m_interval.min && t <= m_interval.max) || m_pCurve == nullptr) return 1001;
    IwContext* const context = m_pCurve->GetContext();
    IwRkSubTrimCurve* const a = new (context) IwRkSubTrimCurve(m_pCurve, IwExtent1d{m_interval.min, t});
    if (a == nullptr) return 1001;
    IwRkSubTrimCurve* const b = new (context) IwRkSubTrimCurve(m_pCurve, IwExtent1d{t, m_interval.max});
    if (b == nullptr) {
        // The first half would leak if only the second failed; the output pointers are written
        // once both halves exist.
        a->Destroy(1);
        return 1001;
    }
    first = a;
    second = b;
    return 1000;
}

IwExtent1d IwRkSubTrimCurve::GetNaturalInterval() const noexcept { return m_interval; }

std::uint32_t IwRkSubTrimCurve::EvaluatePoint(double t, IwVector3d& point) const {
    return m_pCurve != nullptr ? m_pCurve->EvaluatePoint(t, point) : 1006;
}

std::uint32_t IwRkSubTrimCurve::EvaluatePointExtended(double t, double tolerance, std::uint32_t flag,
                                                      IwVector3d& point) const {
    return m_pCurve != nullptr ? m_pCurve->EvaluatePointExtended(t, tolerance, flag, point) : 1006;
}

std::uint32_t IwRkSubTrimCurve::Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const {
    return m_pCurve != nullptr ? m_pCurve->Evaluate(t, n, fromLeft, values) : 1006;
}

std::uint32_t IwRkSubTrimCurve::EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double tolerance,
                                                 std::uint32_t flag, IwTA<IwVector3d>& values) const {
    return m_pCurve != nullptr ? m_pCurve->EvaluateExtended(t, n, fromLeft, tolerance, flag, values) : 1006;
}

std::uint32_t IwRkSubTrimCurve::GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter,
                                             double* endParameter) const {
    // Without a source, EvaluatePoint returns before touching its argument, so start and end keep
    // the caller's values while the parameters are still filled in.
    const IwExtent1d interval = GetNaturalInterval();
    (void)EvaluatePoint(interval.min, start);
    (void)EvaluatePoint(interval.max, end);
    if (startParameter != nullptr) *startParameter = interval.min;
    if (endParameter != nullptr) *endParameter = interval.max;
    return 1000;
}

std::uint32_t IwRkSubTrimCurve::GetDegree() const { return 3; }

std::uint32_t IwRkSubTrimCurve::Copy(IwContext* into, IwCurve*& copy) const {
    // The new curve may live in another context but still refers to the same source, which must
    // outlive it as well.
    IwRkSubTrimCurve* const made = new (into) IwRkSubTrimCurve(*this);
    if (made == nullptr) return 1006;
    copy = made;
    return 1000;
}

std::uint32_t IwRkSubTrimCurve::ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent,
                                                   IwOrientedBox* box) const {
    return m_pCurve != nullptr ? m_pCurve->ComputeBoundingBox(over, extent, box) : 1006;
}

std::uint32_t IwRkSubTrimCurve::FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                                 std::uint32_t& found, double& parameter, double& distance) const {
    return m_pCurve != nullptr ? m_pCurve->FindClosestPoint(over, point, tolerance, found, parameter, distance)
                               : 1006;
}

std::uint32_t IwRkSubTrimCurve::GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind,
                                                         const IwVector3d& point, double tolerance,
                                                         const double* maxDistance, std::uint32_t mode, bool noClamp,
                                                         IwSolutionArray& solutions) const {
    return m_pCurve != nullptr ? m_pCurve->GlobalPointSolveExtended(over, kind, point, tolerance, maxDistance, mode,
                                                                    noClamp, solutions)
                               : 1006;
}

std::uint32_t IwRkSubTrimCurve::LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point,
                                                             double tolerance, double start, std::uint32_t& found,
                                                             IwSolution& solution) const {
    return m_pCurve != nullptr
               ? m_pCurve->LocalPointSolveFromParameter(over, point, tolerance, start, found, solution)
               : 1006;
}

// Copies the source's array answer into the caller's plain array, which needs room for n + 1
// vectors.
std::uint32_t IwRkSubTrimCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    if (m_pCurve == nullptr) return 1006;
    IwTA<IwVector3d> all;
    if (const std::uint32_t status = m_pCurve->Evaluate(u, n, fromLeft, all); status != 1000) return status;
    // Order 2 needs three entries; a shorter answer is refused here instead of being read past its
    // end.
    if (all.GetSize() < n + 1) return 1001;
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = all[k];
    return 1000;
}

IwExtent1d IwRkSubTrimCurve::GetOwnInterval() const { return m_interval; }

// Returns null when the allocation fails; there is no status to carry the reason.
IwCurve* IwRkSubTrimCurve::MakeCopy(IwContext* into) const { return new (into) IwRkSubTrimCurve(*this); }

std::uint32_t IwRkSubTrimCurve::TransformOwn(const IwAffine3d&) { return 1001; }

// --- toolkit operations that approximate part of a curve through one ---------------

std::uint32_t IwHyperbola::RebuildBSpline() {
    IwBSplineCurveDefinition spline;
    // The exact spline is tried first, and the approximation below runs only when it cannot be
    // built.
    const std::uint32_t exact = BuildSpline(GetDimension(), hyperbola, spline);
    if (exact == 1000) {
        Store(spline);
        return 1000;
    }
    // With no control data held there is nothing to bring up to date, so the exact builder's
    // status goes back.
    if (!HasControlData()) return exact;
    // The data no longer matches the definition: approximate the definition
    // over its interval instead, through the alternative entry.
    double length = 0.0;
    (void)ChordLength(GetInterval(), 10, length);
    // The tolerance follows the curve's size: a chord length of 50 gives 0.05.
    const double tolerance = length / 1000.0;
    // The part can sit on the stack because it only refers to this curve and is finished with
    // before the function returns.
    const IwRkSubTrimCurve part(this, GetInterval());
    const IwTA<double> breaks{GetInterval().min, GetInterval().max};
    IwCurve* approximation = nullptr;
    double achieved = 0.0;
    const std::uint32_t status =
        ApproximateCurveAlternative(part, GetContext(), 0, breaks, tolerance, &achieved, approximation);
    // The outdated data goes whether or not the approximation succeeded, and before new data is
    // stored.
    ReleaseControlData();
    if (status == 1000 && approximation != nullptr) {
        if (approximation->IsKindOf(IwTypeIds::BSplineCurve)) {
            IwBSplineCurveDefinition data;
            if (static_cast<IwBSplineCurve*>(approximation)->GetDefinition(data) == 1000) Store(data);
        }
        // The approximation only carried the definition, which has been read out by now, so it is
        // destroyed here.
        approximation->Destroy(1);
    }
    return status;
}

std::uint32_t IwOffsetCurve::CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                                 const IwApproximationSettings& settings, double* achieved,
                                                 IwCurve*& curve) const {
    IwRkSubTrimCurve* part = nullptr;
    if (interval != nullptr) {
        // The helper is made in this curve's own context; the caller's context is used for the
        // result. With a null interval no helper is made and the whole natural interval is
        // approximated.
        part = new (GetContext()) IwRkSubTrimCurve(this, *interval);
        if (part == nullptr) return 1006;
    }
    const IwCurve& working = part != nullptr ? static_cast<const IwCurve&>(*part) : *this;
    const IwExtent1d natural = working.GetNaturalInterval();
    // Only the two ends are given as breaks, with none inside the interval.
    const IwTA<double> breaks{natural.min, natural.max};
    IwCurve* result = nullptr;
    const std::uint32_t status =
        settings.useApproximateCurve != 0
            ? working.ApproximateCurve(context, 0, breaks, settings.tolerance, achieved, result)
            : ApproximateCurveAlternative(working, context, 0, breaks, settings.tolerance, achieved, result);
    // Released before the status is looked at, so that the success and the failure path both free
    // it.
    if (part != nullptr) part->Destroy(1);
    if (status != 1000) {
        // A curve left behind by a failed call is destroyed, and the caller's pointer stays as it
        // was.
        if (result != nullptr) result->Destroy(1);
        return status;
    }
    curve = result;
    return 1000;
}
