/*
 * Lets the toolkit work with an RKGEOM curve by holding a counted reference to it and a mapper
 * built from its parametrisation. The native methods take parameters already in the curve's own
 * terms, convert the arguments, call the curve and copy the result into toolkit types. A missing
 * curve gives 1006 and a nonzero RKGEOM status becomes 1001. Objects should be made through
 * Create, because the constructor cannot report that no mapper could be built.
 */
#include "iw/rk/IwRkgCurve.h"

#include <cmath>

#include "iw/rk/IwRkConversions.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgOrientedBox.h"

namespace {
inline void CopyOut(const Point3& from, IwVector3d& to) noexcept {
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
}

// RKGEOM's evaluation into a scratch of N points, copied out: the usual
// point-and-first-derivative call constructs two points, not ten.
template <std::uint32_t N>
std::uint32_t EvaluateThrough(const RkgCurve& curve, double t, std::uint32_t n, bool fromLeft, double tolerance,
                              std::uint32_t flag, IwVector3d* values) {
    // The scratch must hold the point and n derivatives, so n has to be below N; EvaluateNative
    // sees to that. The values are written only after a successful evaluation.
    Point3 scratch[N];
    if (curve.Evaluate(t, n, &tolerance, static_cast<std::uint8_t>(flag != 0), scratch, fromLeft ? 1 : 0) != 0)
        return 1001;
    // The point and the first derivative component by component, outside a
    // loop: a vectorised copy loads fresh results wider than the stores that
    // wrote them and stalls until they land.
    CopyOut(scratch[0], values[0]);
    if (n >= 1) CopyOut(scratch[1], values[1]);
    for (std::uint32_t k = 2; k <= n; ++k) CopyOut(scratch[k], values[k]);
    return 1000;
}

// The margin grows with the size of the first interval: for 0 to 99 it is 1e-10.
bool ContainEachOther(const IwExtent1d& a, const IwExtent1d& b) noexcept {
    const double tolerance = 1e-12 * (1.0 + std::fabs(a.min) + std::fabs(a.max));
    return std::fabs(a.min - b.min) <= tolerance && std::fabs(a.max - b.max) <= tolerance;
}
}  // namespace

IwRkgCurve::IwRkgCurve() noexcept = default;

// A null curve gives dimension 3 and no mapper. A failed mapper also leaves the object without
// one, which Create looks for.
IwRkgCurve::IwRkgCurve(const RkgCountedPtr<RkgCurve>& curve, std::uint8_t flag) noexcept
    : IwRkCurve(curve ? curve.GetPointer()->GetDimension() : 3), m_curve(curve), m_flag(flag) {
    if (!m_curve) return;
    IwRkParam1d* mapper = nullptr;
    if (MakeKitParam1d(&m_curve.GetPointer()->GetParametrization(), &mapper) != 0 || mapper == nullptr) return;
    SetParam(*mapper);
    // This must come after SetParam, which would otherwise be handed a destroyed mapper.
    mapper->Destroy(1);
}

IwRkgCurve::IwRkgCurve(const IwRkgCurve& other) noexcept
    : IwRkCurve(other), m_curve(other.m_curve), m_flag(other.m_flag) {}

IwRkgCurve::~IwRkgCurve() { m_curve.Release(); }

std::uint32_t IwRkgCurve::Create(IwContext* context, const RkgCountedPtr<RkgCurve>& curve, IwCurve*& out,
                                 std::uint8_t flag) {
    out = nullptr;
    if (!curve) return 1006;
    IwRkgCurve* const made = new (context) IwRkgCurve(curve, flag);
    if (made == nullptr) return 1006;
    // An adapter without a mapper cannot translate parameters, so it is destroyed here and out
    // stays null.
    if (made->GetParam() == nullptr) {
        made->Destroy(1);
        return 1001;
    }
    out = made;
    return 1000;
}

std::uint32_t IwRkgCurve::GetTypeId() const { return kTypeId; }

bool IwRkgCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwRkCurve::IsKindOf(typeId); }

// The copy shares the RKGEOM curve through the counted pointer; the geometry itself is not cloned.
std::uint32_t IwRkgCurve::Copy(IwContext* into, IwCurve*& copy) const {
    copy = new (into) IwRkgCurve(*this);
    return copy != nullptr ? 1000 : 1006;
}

// Tells whether the wrapped curve differs from what the toolkit sees. Scale and offset must be
// exactly 1 and 0, while the intervals may differ by rounding.
bool IwRkgCurve::NeedsConversion() const {
    const IwRkParam1d* const mapper = GetParam();
    if (mapper == nullptr || !m_curve) return true;
    if (mapper->GetScale() != 1.0 || mapper->GetOffset() != 0.0) return true;
    IwExtent1d own;
    KitExtent1dFromInterval(own, m_curve.GetPointer()->GetInterval());
    return !ContainEachOther(own, GetNaturalInterval());
}

std::uint32_t IwRkgCurve::ProjectPointNative(std::uint32_t type, const IwVector3d& point, double tolerance,
                                             std::uint32_t flag, std::uint32_t, IwTA<double>& parameters,
                                             const double* maxDistance) const {
    parameters.RemoveAll();
    if (!m_curve) return 1006;
    const RkgCurve& curve = *m_curve.GetPointer();
    Point3 target;
    Point3FromKitVector3d(target, point);
    RkgArray<CurveProjectionResult> feet;
    if (curve.ProjectPoint(curve.GetInterval(), target, type != 0 ? 1 : 0, maxDistance, &tolerance,
                           static_cast<std::uint8_t>(flag != 0), feet) != 0)
        return 1001;
    // Type 0 keeps just the first foot in RKGEOM's order; other types keep all. The search runs
    // over the curve's whole interval.
    const std::uint32_t kept = type == 0 && feet.size > 1 ? 1 : feet.size;
    for (std::uint32_t i = 0; i < kept; ++i) parameters.Add(feet.data[i].parameter);
    return 1000;
}

std::uint32_t IwRkgCurve::EvaluatePointNative(double t, double tolerance, std::uint32_t flag,
                                              IwVector3d& point) const {
    if (!m_curve) return 1006;
    Point3 p;
    if (m_curve.GetPointer()->EvaluatePoint(t, &tolerance, static_cast<std::uint8_t>(flag != 0), p) != 0) return 1001;
    point = IwVector3d{p.x, p.y, p.z};
    return 1000;
}

std::uint32_t IwRkgCurve::EvaluateNative(double t, std::uint32_t n, bool fromLeft, double tolerance,
                                         std::uint32_t flag, IwVector3d* values) const {
    if (!m_curve) return 1006;
    // The larger scratch below has room for kMaxNativeOrder derivatives besides the point, so a
    // higher order is refused before it could overrun the array.
    if (n > kMaxNativeOrder) return 1001;
    const RkgCurve& curve = *m_curve.GetPointer();
    if (n < 2) return EvaluateThrough<2>(curve, t, n, fromLeft, tolerance, flag, values);
    return EvaluateThrough<kMaxNativeOrder + 1>(curve, t, n, fromLeft, tolerance, flag, values);
}

std::uint32_t IwRkgCurve::ComputeBoundingBoxNative(const IwExtent1d& nativeInterval, IwOrientedBox& box) const {
    if (!m_curve) return 1006;
    Interval range;
    IntervalFromKitExtent1d(range, nativeInterval);
    OrientedBox3 oriented;
    if (m_curve.GetPointer()->ComputeOrientedBox(range, oriented) != 0) return 1001;
    KitOrientedBoxFromRkg(box, oriented);
    return 1000;
}

// Scaling, extending and the reserved operation are refused with 1001 and leave the wrapped curve
// as it is.
std::uint32_t IwRkgCurve::ScaleNative(double) { return 1001; }

bool IwRkgCurve::ParameterScalesWithGeometryNative() const { return false; }

std::uint32_t IwRkgCurve::ExtendNativeInterval(const IwExtent1d&) { return 1001; }

std::uint32_t IwRkgCurve::ReservedCurveOperationA(std::uint64_t, std::int32_t) { return 1001; }
