/*
 * Presents the native side of a surface adapter as a surface of its own, parametrised directly in
 * the adapter's native parameters. Evaluation, boxes, iso-curves and projections are forwarded to
 * the adapter's native operations, and a status other than 1000 from them is passed back, except
 * by the degeneracy test, which answers false. The shared state is the adapter and m_domain, which
 * starts as the full native domain and can be replaced through RestrictDomain. The two global
 * point solves project first, then evaluate the candidates again and turn the accepted ones into
 * point records with a fresh distance.
 */
#include "iw/rk/IwRkAnalyticSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkSurface.h"

namespace {

IwSolution PointRecord(double distance, double u, double v) {
    IwSolution s{};
    s.kind = IW_SK_POINT;
    s.parameterCount = 2;
    s.distance = distance;
    s.parameters[0] = u;
    s.parameters[1] = v;
    return s;
}

// Moves p to the nearest place in the box, each axis by itself: 1.2 against [0, 1] becomes 1.
// std::clamp needs min not above max, so the box must not be empty.
IwVector2d Clamped(const IwExtent2d& box, const IwVector2d& p) {
    return {std::clamp(p.x, box.u.min, box.u.max), std::clamp(p.y, box.v.min, box.v.max)};
}

bool InsideWithSlack(const IwExtent1d& inner, const IwExtent1d& outer) {
    // The slack grows with the size of the inner range, so rounding in large parameters is
    // forgiven too: [0, 1] allows 2e-12, [0, 1000] about 1e-9.
    const double slack = 1e-12 * (1.0 + std::fabs(inner.min) + std::fabs(inner.max));
    return inner.min >= outer.min - slack && inner.max <= outer.max + slack;
}

}  // namespace

IwRkAnalyticSurface::IwRkAnalyticSurface() noexcept { ResetParametrisation(); }

// A null surface is accepted and leaves a default domain; evaluation then answers 1006.
IwRkAnalyticSurface::IwRkAnalyticSurface(const IwRkCstPtr<IwRkSurface>& surface) noexcept
    : m_surface(surface), m_domain(surface ? surface->GetNativeUVDomain() : IwExtent2d{}) {
    ResetParametrisation();
}

// The copy shares the adapter and keeps a restricted domain, while the base part starts from its
// default state. MakeCopy relies on this constructor.
IwRkAnalyticSurface::IwRkAnalyticSurface(const IwRkAnalyticSurface& other) noexcept
    : m_surface(other.m_surface), m_domain(other.m_domain) {
    ResetParametrisation();
}

IwRkAnalyticSurface::~IwRkAnalyticSurface() = default;

std::uint32_t IwRkAnalyticSurface::CreateAnalyticSurface(IwContext* context, const IwRkCstPtr<IwRkSurface>& surface,
                                                         IwRkAnalyticSurface*& out) {
    IwRkAnalyticSurface* const made = new (context) IwRkAnalyticSurface(surface);
    if (made == nullptr) return 1006;
    out = made;
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::GetTypeId() const { return kTypeId; }

bool IwRkAnalyticSurface::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwSurface::IsKindOf(typeId);
}

std::uint32_t IwRkAnalyticSurface::CollectReferencedGeometry(IwTA<IwGeometry*>& out) const {
    out.Add(m_surface.Get());
    return 1000;
}

IwExtent2d IwRkAnalyticSurface::GetUVDomain() const { return m_domain; }

// uv goes to the adapter as it is, with no test against m_domain, so a restricted domain does not
// limit this call.
std::uint32_t IwRkAnalyticSurface::EvaluatePointExtended(const IwVector2d& uv, double tolerance, std::uint32_t flag,
                                                         IwVector3d& point) const {
    if (!m_surface) return 1006;
    return m_surface->EvaluatePointNative(uv, tolerance, flag, point);
}

std::uint32_t IwRkAnalyticSurface::EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV,
                                                    bool fromLeftU, bool fromLeftV, std::uint32_t extra,
                                                    double tolerance, std::uint32_t flag,
                                                    IwTA<IwVector3d>& values) const {
    values.RemoveAll();
    if (!m_surface) return 1006;
    // One vector for each pair of derivative orders, the zeroth included: orders 2 and 1 give 3 *
    // 2 = 6. With both orders capped at 32 the array holds at most 33 * 33 = 1089.
    const std::uint32_t count = (orderU + 1) * (orderV + 1);
    if (orderU > 32 || orderV > 32) return 1007;
    // The adapter writes into a plain array first, so values stays empty when the evaluation
    // fails.
    std::vector<IwVector3d> native(count, IwVector3d{0, 0, 0});
    const std::uint32_t status = m_surface->EvaluateNative(uv, orderU, orderV, fromLeftU, fromLeftV, extra, tolerance,
                                                           flag, native.data());
    if (status != 1000) return status;
    values.Reserve(count);
    for (const IwVector3d& v : native) values.Add(v);
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                          double tolerance, std::uint32_t flag,
                                                          IwVector3d& normal) const {
    if (!m_surface) return 1006;
    return m_surface->EvaluateNormalNative(uv, fromLeftU, fromLeftV, tolerance, flag, normal);
}

// Appends without clearing breaks. The two ends come from m_domain, so after RestrictDomain they
// are those of the restricted box.
std::uint32_t IwRkAnalyticSurface::GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const {
    const IwExtent1d& range = direction == 0 ? m_domain.u : m_domain.v;
    breaks.Add(range.min);
    breaks.Add(range.max);
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::ComputeBoundingBox(const IwExtent2d& domain, IwExtent3d* box,
                                                      IwOrientedBox* orientedBox) const {
    if (!m_surface) return 1006;
    // The oriented box is computed even when the caller wants just the axis-aligned one, which is
    // derived from its corners.
    IwOrientedBox oriented;
    const std::uint32_t status = m_surface->ComputeBoundingBoxNative(domain, oriented);
    if (status != 1000) return status;
    if (orientedBox != nullptr) *orientedBox = oriented;
    if (box != nullptr)
        for (int corner = 0; corner < 8; ++corner) {
            IwVector3d p{0, 0, 0};
            for (int axis = 0; axis < 3; ++axis) {
                const IwExtent1d& e = oriented.extents[axis];
                // Bit k of corner picks the end on axis k: corner 5, binary 101, takes max on axes
                // 0 and 2 and min on axis 1.
                p = p + oriented.axes[axis] * ((corner >> axis) & 1 ? e.max : e.min);
            }
            // Unite extends what box already holds, so a caller wanting the bounds of this domain
            // alone must pass an empty box.
            box->Unite(p);
        }
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::Copy(IwContext* into, IwSurface*& copy) const {
    IwSurface* made = nullptr;
    const std::uint32_t status = IwSurface::Copy(into, made);
    if (status != 1000) return status;
    copy = made;
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value,
                                                  double tolerance, IwCurve*& curve, const IwExtent2d* domain) const {
    (void)tolerance;
    curve = nullptr;
    if (!m_surface) return 1006;
    const IwExtent2d& box = domain != nullptr ? *domain : m_domain;
    // A non-zero direction runs along u with v fixed at value, the opposite of the index in
    // GetBreakParameters, where 0 means u. For u [0, 2], v [0, 5] and direction 1 the range is [0,
    // 2].
    const IwExtent1d range = direction != 0 ? box.u : box.v;
    IwCurve* made = nullptr;
    const std::uint32_t status = m_surface->CreateIsoCurveNative(context, direction, value, range, made);
    if (status != 1000) {
        // Until curve is assigned at the end, made belongs to this method, so each failing path
        // has to destroy it.
        if (made != nullptr) made->Destroy(1);
        return status;
    }
    if (made == nullptr) return 1006;
    if (range.max < range.min) {
        made->Destroy(1);
        return 1007;
    }
    // Trimming makes the curve end where the requested domain ends. A reversed range has been
    // turned away before this point.
    if (const std::uint32_t trimmed = made->TrimWithInterval(range); trimmed != 1000) {
        made->Destroy(1);
        return trimmed;
    }
    curve = made;
    return 1000;
}

// A failed test reads as not degenerate, so the caller cannot tell the two apart. Without a
// tolerance 1e-12 is used.
bool IwRkAnalyticSurface::IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction,
                                            const double* tolerance) const {
    if (!m_surface) return false;
    bool degenerate = false;
    if (m_surface->IsPointDegenerateNative(uv, tolerance != nullptr ? *tolerance : 1e-12, direction, degenerate) !=
        1000)
        return false;
    return degenerate;
}

std::uint32_t IwRkAnalyticSurface::RestrictDomain(const IwExtent2d& box) {
    if (!m_surface) return 1006;
    // The box is compared with the full native domain and not with m_domain, so a later call may
    // widen an earlier restriction. A refused box leaves m_domain unchanged.
    const IwExtent2d native = m_surface->GetNativeUVDomain();
    if (box.IsEmpty() || !InsideWithSlack(box.u, native.u) || !InsideWithSlack(box.v, native.v)) return 1001;
    m_domain = box;
    ResetParametrisation();
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                                            const IwVector3d& point, double tolerance,
                                                            const void* extra, std::uint32_t mode, bool noClamp,
                                                            IwSolutionArray& solutions) const {
    // Records of an earlier call are never read as answers of this one.
    solutions.RemoveAll();
    if (!m_surface) return 1006;
    // The twins come from the mapper of each native direction, which is
    // the right one on a swapped adapter too.
    const IwRkPeriodicParam1d* periodic[2] = {nullptr, nullptr};
    for (int d = 0; d < 2; ++d) {
        const IwRkParam1d* const mapper = m_surface->GetParam().GetKitMapper(d, true);
        // The kind test must come before the cast. A direction without a periodic mapper keeps its
        // null pointer, which atStart below reads as no twin.
        if (mapper != nullptr && mapper->IsKindOf(IwRkPeriodicParam1d::kTypeId))
            periodic[d] = static_cast<const IwRkPeriodicParam1d*>(mapper);
    }
    IwSolutionArray candidates;
    const std::uint32_t status = m_surface->ProjectPointNative(domain, solutionType, point, tolerance, tolerance,
                                                               noClamp ? 1 : 0, mode, candidates, extra);
    if (status != 1000) return status;
    for (std::uint32_t i = 0; i < candidates.GetSize(); ++i) {
        IwVector2d uv{candidates[i].parameters[0], candidates[i].parameters[1]};
        if (!noClamp && !domain.Contains(uv)) uv = Clamped(domain, uv);
        IwVector3d p{};
        // Evaluated again because clamping may have moved uv, so the distance belongs to the
        // recorded parameters. A failure here returns with earlier records still in solutions, so
        // callers must go by the status.
        if (const std::uint32_t e = m_surface->EvaluatePointNative(uv, tolerance / 3.0, noClamp ? 1 : 0, p);
            e != 1000)
            return e;
        const double distance = (p - point).Length();
        solutions.Add(PointRecord(distance, uv.x, uv.y));
        const auto atStart = [](const IwRkPeriodicParam1d* m, double x) {
            return m != nullptr && std::fabs(x - m->GetPeriodStart()) < (std::fabs(x) + 1.0) * 1e-12;
        };
        const bool twinU = atStart(periodic[0], uv.x), twinV = atStart(periodic[1], uv.y);
        // A point on the start of a period is also reported one period later, at the same
        // distance. With start 0 and period 6 in u alone, (0, 0.3) also gives (6, 0.3); when both
        // directions match, one candidate yields four records.
        const double u2 = twinU ? periodic[0]->GetPeriodStart() + periodic[0]->GetNativePeriod() : uv.x;
        const double v2 = twinV ? periodic[1]->GetPeriodStart() + periodic[1]->GetNativePeriod() : uv.y;
        if (twinU) solutions.Add(PointRecord(distance, u2, uv.y));
        if (twinV) solutions.Add(PointRecord(distance, uv.x, v2));
        if (twinU && twinV) solutions.Add(PointRecord(distance, u2, v2));
    }
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::GlobalPointSolve(const IwExtent2d& domain, std::uint32_t solutionType,
                                                    const IwVector3d& point, double tolerance, const void* extra,
                                                    std::uint32_t mode, IwSolutionArray& solutions) const {
    solutions.RemoveAll();
    if (!m_surface) return 1006;
    IwSolutionArray candidates;
    const std::uint32_t status =
        m_surface->ProjectPointNative(domain, solutionType, point, tolerance, tolerance, 0, mode, candidates, extra);
    if (status != 1000) return status;
    for (std::uint32_t i = 0; i < candidates.GetSize(); ++i) {
        const IwVector2d uv{candidates[i].parameters[0], candidates[i].parameters[1]};
        // Candidates inside the domain, or within 1e-12 of it, are recorded with their own
        // unclamped parameters.
        if (domain.Contains(uv, 1e-12)) {
            IwVector3d p{};
            if (const std::uint32_t e = m_surface->EvaluatePointNative(uv, tolerance / 2.0, 0, p); e != 1000)
                return e;
            solutions.Add(PointRecord((p - point).Length(), uv.x, uv.y));
            continue;
        }
        const IwVector2d c = Clamped(domain, uv);
        // Dropped here if clamping moves it by more than a ten-thousandth of the domain length in
        // both directions. A candidate that is far out in one direction alone goes on to the
        // distance test.
        if (std::fabs(c.x - uv.x) > domain.u.GetLength() / 10000.0 &&
            std::fabs(c.y - uv.y) > domain.v.GetLength() / 10000.0)
            continue;
        IwVector3d atCandidate{}, atClamped{};
        if (const std::uint32_t e = m_surface->EvaluatePointNative(uv, tolerance / 2.0, 1, atCandidate); e != 1000)
            return e;
        if (const std::uint32_t e = m_surface->EvaluatePointNative(c, tolerance / 2.0, 0, atClamped); e != 1000)
            return e;
        const double t2 = tolerance * tolerance;
        // Both the candidate and its clamped place must lie within tolerance of the point,
        // compared as squares. With tolerance 0.01 the limit is 0.0001, so a clamped point 0.02
        // away gives 0.0004 and is dropped.
        if ((atCandidate - point).Dot(atCandidate - point) > t2 || (atClamped - point).Dot(atClamped - point) > t2)
            continue;
        solutions.Add(PointRecord((atClamped - point).Length(), c.x, c.y));
    }
    return 1000;
}

std::uint32_t IwRkAnalyticSurface::LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t,
                                                           const IwVector3d& point, const IwVector2d* guess,
                                                           double tolerance, bool outside, std::uint32_t& found,
                                                           IwSolution&, bool seam) const {
    if (!m_surface) return 1006;
    // Without a guess the search starts at the middle of the domain: u [0, 4] and v [0, 2] give
    // (2, 1).
    const IwVector2d start = guess != nullptr ? *guess : IwVector2d{domain.u.GetMid(), domain.v.GetMid()};
    IwVector2d discarded{};
    const std::uint32_t status = m_surface->LocalPointSolveNative(point, start, domain, tolerance, tolerance, outside,
                                                                  found, discarded, seam);
    return status != 1000 ? status : 1001;
}

// a and b are native parameters, as GetOwnDomain answers m_domain. The caller provides room in
// values for (na + 1) * (nb + 1) vectors.
std::uint32_t IwRkAnalyticSurface::EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                                               bool fromLeftB, IwVector3d* values) const {
    if (!m_surface) return 1006;
    return m_surface->EvaluateNative({a, b}, na, nb, fromLeftA, fromLeftB, 0, kDefaultTolerance, 0, values);
}

IwExtent2d IwRkAnalyticSurface::GetOwnDomain() const { return m_domain; }

std::uint32_t IwRkAnalyticSurface::GetOwnDegree(std::uint32_t) const { return 1; }

IwSurface* IwRkAnalyticSurface::MakeCopy(IwContext* into) const { return new (into) IwRkAnalyticSurface(*this); }

// Refused whatever the map: points come straight from the adapter, which copies of this surface
// share.
std::uint32_t IwRkAnalyticSurface::TransformOwn(const IwAffine3d&) { return 1001; }
