// The curve adapter's approximation, bounds, interval extension, unscaled
// copy and shape tests: native intervals through the mapper, native results
// through the placement, and the toolkit's general operations on the adapter
// where the native curve cannot help.

#include <cmath>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkCurve.h"
#include "iw/rk/IwRkSubTrimCurve.h"

namespace {

// Adds the eight corners of an oriented box to either target; a null target is skipped and an
// empty box adds nothing. The extents are coordinates along the box's axes, so a corner is the sum
// of each axis times one end of its extent.
void UniteCorners(const IwOrientedBox& from, IwExtent3d* extent, IwOrientedBox* box) noexcept {
    if (from.IsEmpty()) return;
    for (int corner = 0; corner < 8; ++corner) {
        IwVector3d p{0.0, 0.0, 0.0};
        // Bit k of the corner number picks the end on axis k: corner 5, binary 101, takes the
        // maximum on axes 0 and 2 and the minimum on axis 1.
        for (int k = 0; k < 3; ++k)
            p = p + from.axes[k] * ((corner >> k) & 1 ? from.extents[k].max : from.extents[k].min);
        if (extent != nullptr) extent->Unite(p);
        if (box != nullptr) box->Unite(p);
    }
}

// The comparison is signed, so (-2, 2, 2) does not count as uniform. The added 1.0 keeps the
// tolerance above zero for components near zero.
bool IsUniform(const IwVector3d& s) noexcept {
    return std::fabs(s.x - s.y) < (std::fabs(s.x) + 1.0) * 1e-12 && std::fabs(s.y - s.z) < (std::fabs(s.y) + 1.0) * 1e-12;
}

}  // namespace

// Tries the native approximation piece by piece first; one refused or unjoinable piece drops the
// whole native result and sends the call to the toolkit's approximation. The outputs are written
// only on success. An interval that maps to no native piece skips both ways and gives 1000 with a
// null curve.
std::uint32_t IwRkCurve::CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                             const IwApproximationSettings* settings, double& achieved,
                                             IwBSplineCurve*& curve) const {
    if (settings == nullptr) return 1007;
    if (m_pParam == nullptr) return 1006;
    const IwExtent1d wanted = interval != nullptr ? *interval : GetNaturalInterval();
    IwTA<IwExtent1d> natives;
    if (const std::uint32_t status = m_pParam->MapInterval(wanted, natives); status != 1000) return status;
    IwApproximationSettings local = *settings;
    // The native side works before the placement is applied, so it gets a tolerance converted to
    // its own frame. The fallback below evaluates through the placement and therefore takes the
    // tolerance as given.
    local.tolerance = IwRkLocalTolerance(settings->tolerance, GetPlacement());
    double reached = 0.0;
    IwBSplineCurve* result = nullptr;

    bool native = natives.GetSize() != 0;
    for (std::uint32_t i = 0; native && i < natives.GetSize(); ++i) {
        IwBSplineCurve* piece = nullptr;
        double pieceAchieved = 0.0;
        std::uint32_t status = CreateApproximationNative(context, natives[i], &local, pieceAchieved, piece);
        if (status == 1000 && piece != nullptr) {
            reached = std::fmax(reached, pieceAchieved);
            // The first piece becomes the result and is not destroyed here; each later piece is
            // joined to it and then released.
            if (result == nullptr) {
                result = piece;
                continue;
            }
            status = IwCurve::JoinBSplineCurves(*result, 1, *piece, 0, local.tolerance);
            piece->Destroy(1);
        } else if (status == 1000) {
            status = 1001;
        }
        // The failure is not returned: clearing the flag ends the loop and opens the fallback, so
        // the partial result has to be released first.
        if (status != 1000) {
            if (result != nullptr) result->Destroy(1);
            result = nullptr;
            native = false;
        }
    }
    if (native) {
        // Every native piece came and joined: into kit parameters and frame.
        std::uint32_t status = 1000;
        // A negative mapper scale means that native and kit parameters run in opposite directions.
        // Reversing comes before the interval is set, so the result ends up on exactly the wanted
        // kit interval.
        if (m_pParam->GetScale() < 0.0) status = result->ReverseParameter();
        if (status == 1000)
            status = result->ReparametrizeWithInterval(interval != nullptr ? *interval : m_pParam->GetInterval());
        if (status == 1000 && m_pPlacement != nullptr)
            status = result->Transform(m_pPlacement->GetPlacement(), &m_pPlacement->GetScale());
        if (status != 1000) {
            result->Destroy(1);
            return status;
        }
        // The length of the scale vector is never less than its largest component, so this bounds
        // the error after scaling. With scale (2, 2, 2) the factor is about 3.46, and a native
        // error of 0.001 is reported as about 0.00346.
        reached *= GetPlacement().GetScale().Length();
    } else if (natives.GetSize() != 0) {
        // The toolkit's approximation of the adapter (or of its part).
        IwRkSubTrimCurve* part = nullptr;
        // Without an interval the adapter itself is the source and no temporary curve is needed.
        // The result needs no reversal, mapping or placement afterwards, because the source
        // already evaluates in kit parameters and in the kit frame.
        if (interval != nullptr) {
            part = new (GetContext()) IwRkSubTrimCurve(this, *interval);
            if (part == nullptr) return 1006;
        }
        const IwCurve& source = part != nullptr ? static_cast<const IwCurve&>(*part) : *this;
        const IwExtent1d ends = source.GetNaturalInterval();
        std::uint32_t status = 1001;
        IwCurve* made = nullptr;
        // With the flag at 0 the status stays 1001, so settings that rule out this entry end in a
        // refusal.
        if (settings->useApproximateCurve != 0)
            status = source.ApproximateCurve(context, 0, IwTA<double>{ends.min, ends.max}, settings->tolerance,
                                             &reached, made);
        // The temporary part is released before the status is looked at, so that no return below
        // has to do it.
        if (part != nullptr) part->Destroy(1);
        if (status != 1000) {
            if (made != nullptr) made->Destroy(1);
            return status;
        }
        // The kind is tested first because the cast below is unchecked.
        if (made != nullptr && !made->IsKindOf(IwTypeIds::BSplineCurve)) {
            made->Destroy(1);
            return 1001;
        }
        result = static_cast<IwBSplineCurve*>(made);
    }
    if (result != nullptr && GetDimension() == 2 && result->GetDimension() != 2)
        if (const std::uint32_t status = result->ConvertTo2d(); status != 1000) {
            result->Destroy(1);
            return status;
        }
    achieved = reached;
    curve = result;
    return 1000;
}

// Boxes are gathered in the native frame and go through the placement once, at the end. The first
// piece's box is taken whole, which keeps its axes; the later ones add their corners to it.
std::uint32_t IwRkCurve::ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent, IwOrientedBox* box) const {
    if (m_pParam == nullptr) return 1006;
    IwTA<IwExtent1d> natives;
    if (const std::uint32_t status = m_pParam->MapInterval(over, natives); status != 1000) return status;
    IwOrientedBox united{};
    for (std::uint32_t i = 0; i < natives.GetSize(); ++i) {
        IwOrientedBox piece{};
        if (const std::uint32_t status = ComputeBoundingBoxNative(natives[i], piece); status != 1000) return status;
        if (i == 0)
            united = piece;
        else
            UniteCorners(piece, nullptr, &united);
    }
    if (m_pPlacement != nullptr) return IwRkScaledPlacement::TransformBox(*m_pPlacement, united, extent, box);
    // Without a placement the native frame is the result's frame. The extent is widened, so what
    // it held before stays in it, while the oriented box is overwritten.
    UniteCorners(united, extent, nullptr);
    if (box != nullptr) *box = united;
    return 1000;
}

std::uint32_t IwRkCurve::ExtendInterval(const IwExtent1d& extension, const std::uint32_t* property) {
    if (m_pParam == nullptr) return 1006;
    if (property != nullptr) {
        // Bit 0 is left out of the held value: a stored 5 counts as 4, so asking for 4 passes and
        // asking for 6 gives 1007. The property is set before the interval is compared, so it also
        // applies when nothing needs extending.
        const std::uint32_t held = GetProperty() & ~1u;
        if (held != 0 && held != *property) return 1007;
        (void)SetProperty(static_cast<std::uint8_t>(*property));
    }
    const IwExtent1d current = GetNaturalInterval();
    const double eps = 1e-12 * (1.0 + std::fabs(extension.min) + std::fabs(extension.max));
    // Nothing to do when the current interval already holds the extension.
    if (current.min <= extension.min + eps && current.max >= extension.max - eps) return 1000;
    // The union is one interval and takes in any gap: [0, 1] extended by [3, 4] becomes [0, 4].
    IwExtent1d united{std::fmin(current.min, extension.min), std::fmax(current.max, extension.max)};
    double period = 0.0;
    if (m_pParam->IsPeriodic() && m_pParam->GetPeriod(&period) == 1000 &&
        united.max - united.min - period >= 1e-12 * (1.0 + std::fabs(period))) {
        // More than a turn: the extension alone, widened to a whole turn.
        united = extension;
        // With period 360, current [0, 360] and extension [300, 400] the union spans 400, so the
        // extension replaces it; its length of 100 is not a full turn, and the maximum moves to
        // 300 + 360, giving [300, 660].
        const double length = extension.max - extension.min;
        if (std::fabs(length - period) >= 1e-12 * (1.0 + std::fabs(length))) {
            united.min = std::fmin(united.min, extension.min + period);
            united.max = std::fmax(united.max, extension.min + period);
        }
    }
    IwTA<IwExtent1d> natives;
    if (const std::uint32_t status = m_pParam->MapInterval(united, natives); status != 1000) return status;
    // The mapper may answer with several native pieces; the native curve is asked for one range
    // that holds them all.
    IwExtent1d native{};
    for (std::uint32_t i = 0; i < natives.GetSize(); ++i) {
        native.Unite(natives[i].min);
        native.Unite(natives[i].max);
    }
    // The native curve grows before the mapper, so the mapper never covers parameters that the
    // native curve has refused. The base's map is reset before notice 4, so listeners meet the new
    // interval; a failure returns without that notice.
    NotifyChange(3);
    if (const std::uint32_t status = ExtendNativeInterval(native); status != 1000) return status;
    if (const std::uint32_t status = m_pParam->SetInterval(united); status != 1000) return status;
    SyncInterval();
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwRkCurve::CreateUnscaledCopy(IwCurve*& curve, bool& reparametrised, double& parameterScale) const {
    curve = nullptr;
    reparametrised = false;
    // Only a uniform scale can be absorbed by the native curve.
    if (!IsUniform(GetPlacement().GetScale())) return 1001;
    if (const std::uint32_t status = Copy(GetContext(), curve); status != 1000) return status;
    // A copy that is no adapter has no placement to change and is handed out as it is.
    if (curve == nullptr || !curve->IsKindOf(IwTypeIds::RkCurve)) return 1000;
    auto* const copy = static_cast<IwRkCurve*>(curve);
    const double s = GetPlacement().GetScale().x;
    if (const std::uint32_t status =
            copy->SetPlacement(IwRkScaledPlacement(GetPlacement().GetPlacement(), IwVector3d{1, 1, 1}));
        status != 1000)
        return status;
    if (s == 1.0) return 1000;
    // The scale has just left the copy's placement, so the native geometry must take it over to
    // keep the shape in space.
    if (const std::uint32_t status = copy->ScaleNative(s); status != 1000) return status;
    parameterScale = 1.0;
    if (ParameterScalesWithGeometry() && copy->m_pParam != nullptr) {
        parameterScale = s;
        reparametrised = true;
        const IwRkParam1d* const m = copy->m_pParam;
        // The interval and the offset grow by s while the mapper's own scale stays: with s = 2, a
        // kit interval [0, 5] and offset 3 become [0, 10] and 6. The unchecked setter is needed
        // because the larger interval need not lie inside the old one.
        const IwRkParam1d moved(m->GetInterval(), m->GetScale(), m->GetOffset() * s);
        (void)copy->m_pParam->CopyFrom(&moved);
        const IwExtent1d kit = m->GetInterval();
        const IwExtent1d scaled{s * kit.min, s * kit.max};
        if (scaled.min <= scaled.max) (void)copy->SetIntervalUnchecked(scaled);
    }
    return 1000;
}

// For a periodic mapper only the span counts, not the distance tolerance. With period 360 the
// margin is 0.0036: a span of 359.999 is closed, one of 359.99 is not, and neither is one of 720.
bool IwRkCurve::IsClosedOnInterval(const IwExtent1d& over, double tolerance) const {
    if (m_pParam == nullptr) return false;
    double period = 0.0;
    if (m_pParam->IsPeriodic() && m_pParam->GetPeriod(&period) == 1000)
        return std::fabs((over.max - over.min) - period) < 1e-5 * period;
    return IwCurve::IsClosedOnInterval(over, tolerance);
}

std::uint32_t IwRkCurve::IsInPlane(const IwVector3d& planePoint, const IwVector3d& normal, double tolerance,
                                   std::uint32_t& result, double& deviation) const {
    // The normal need not have unit length, since the projection divides by this square. The limit
    // 1e-24 stands for a length of 1e-12, and the negated test also refuses a value that is no
    // number.
    const double nn = normal.Dot(normal);
    // A vanishing normal names no plane.
    if (!(nn >= 1e-24)) return 1007;
    const IwExtent1d interval = GetNaturalInterval();
    const double step = (interval.max - interval.min) / 10.0;
    double tau = interval.min;
    double largest = 0.0;
    const double offset = planePoint.Dot(normal);
    for (int i = 0; i <= 10; ++i) {
        IwVector3d p{};
        if (const std::uint32_t status = EvaluatePoint(tau, p); status != 1000) return status;
        tau += step;
        // With normal (0, 0, 2) and plane point (0, 0, 1) the offset is 2 and nn is 4; the point
        // (5, 0, 4) gives (8 - 2) / 4 = 1.5, which moves it by 3 along z to (5, 0, 1).
        const IwVector3d projected = p - normal * ((p.Dot(normal) - offset) / nn);
        const IwVector3d gap = p - projected;
        const double d2 = gap.Dot(gap);
        // The first sample outside decides, and the deviation is then left unwritten; callers may
        // read it only when all eleven samples passed.
        if (d2 > tolerance * tolerance) {
            result = 0;
            return 1000;
        }
        largest = std::fmax(largest, d2);
    }
    deviation = std::sqrt(largest > 0.0 ? largest : 0.0);
    result = tolerance > deviation ? 1 : 0;
    return 1000;
}
