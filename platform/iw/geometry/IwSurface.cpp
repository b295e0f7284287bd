/*
 * Turns calls made in toolkit parameters into calls on a derived surface's own evaluation, and
 * turns the results back. Point, derivative, normal and tangent requests go through the stored
 * exchange, scale and offset to EvaluateOwn; derivatives then get the chain-rule factors. The
 * editing methods alter the same map and the current domain, so the two must change together or
 * the same (u, v) would name another point. Breaks, periods and the natural domain are read from
 * the own side and mapped back on each call, and the closure and collapse tests sample points
 * through the public evaluation.
 */
#include "iw/geometry/IwSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Orders above this along a direction are refused: no caller needs them and
// the arrays stay small.
constexpr std::uint32_t kMaxOrder = 16;

// A box of zero width or height passes, so a domain may shrink to a line or a point; code that
// divides by a width has to test for that itself, as ReparametrizeWithDomain does.
bool IsUsableBox(const IwExtent2d& e) {
    for (const IwExtent1d* d : {&e.u, &e.v})
        if (!std::isfinite(d->min) || !std::isfinite(d->max) || !(d->min <= d->max)) return false;
    return true;
}

// Compares exactly, without a margin: RestrictDomain refuses a box that sticks out by one rounding
// step, while ExtendDomain uses a tolerant test of its own.
bool Inside(const IwExtent1d& inner, const IwExtent1d& outer) {
    return inner.min >= outer.min && inner.max <= outer.max;
}

const IwExtent1d& Along(const IwExtent2d& e, std::uint32_t direction) { return direction == 0 ? e.u : e.v; }
IwExtent1d& Along(IwExtent2d& e, std::uint32_t direction) { return direction == 0 ? e.u : e.v; }
}  // namespace

IwSurface::~IwSurface() = default;

std::uint32_t IwSurface::GetTypeId() const { return kTypeId; }

bool IwSurface::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwGeometry::IsKindOf(typeId); }

// Calls the virtual GetOwnDomain, which is pure in this class, so it has to run from a derived
// constructor whose data can already answer it. The own box can be taken over as the domain
// unmapped because the map has just become the identity.
void IwSurface::ResetParametrisation() {
    swapped = false;
    scale[0] = scale[1] = 1.0;
    offset[0] = offset[1] = 0.0;
    domain = GetOwnDomain();
}

// Multiplying scale and offset alike makes the whole own value grow by the factor: with a = 2u + 3
// and factor 10, a becomes 20u + 30. The toolkit domain therefore stays valid and is left alone.
void IwSurface::ScaleOwnParameter(std::uint32_t ownDirection, double factor) noexcept {
    scale[ownDirection] *= factor;
    offset[ownDirection] *= factor;
}

// The exchange comes first and the linear map second; scale and offset are indexed by own
// direction, so they stay in place when the directions are swapped.
IwVector2d IwSurface::ToOwn(const IwVector2d& uv) const noexcept {
    const double first = swapped ? uv.y : uv.x, second = swapped ? uv.x : uv.y;
    return {scale[0] * first + offset[0], scale[1] * second + offset[1]};
}

// Undoes ToOwn in the opposite order, linear part first and exchange last. Neither scale may be
// zero.
IwVector2d IwSurface::ToKit(const IwVector2d& ab) const noexcept {
    const double first = (ab.x - offset[0]) / scale[0], second = (ab.y - offset[1]) / scale[1];
    return swapped ? IwVector2d{second, first} : IwVector2d{first, second};
}

// Both corners are united into the box rather than copied to min and max, since a negative scale
// exchanges them: with scale -1 and offset 4, own 1 to 4 maps to 3 and 0, and the box must read 0
// to 3.
IwExtent2d IwSurface::ToKitBox(const IwExtent2d& own) const noexcept {
    IwExtent2d box;
    box.Unite(ToKit({own.u.min, own.v.min}));
    box.Unite(ToKit({own.u.max, own.v.max}));
    return box;
}

IwExtent2d IwSurface::GetUVDomain() const { return domain; }

IwExtent2d IwSurface::GetNaturalUVDomain() const { return ToKitBox(GetOwnDomain()); }

std::uint32_t IwSurface::EvaluatePoint(const IwVector2d& uv, IwVector3d& point) const {
    return EvaluatePointExtended(uv, kDefaultTolerance, 0, point);
}

std::uint32_t IwSurface::EvaluatePointExtended(const IwVector2d& uv, double, std::uint32_t,
                                               IwVector3d& point) const {
    // Only finiteness is tested here; a uv outside the current domain is still passed on to
    // EvaluateOwn.
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return 1007;
    const IwVector2d ab = ToOwn(uv);
    return EvaluateOwn(ab.x, ab.y, 0, 0, false, false, &point);
}

std::uint32_t IwSurface::Evaluate(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV, bool fromLeftU,
                                  bool fromLeftV, IwTA<IwVector3d>& values) const {
    return EvaluateExtended(uv, orderU, orderV, fromLeftU, fromLeftV, 0, kDefaultTolerance, 0, values);
}

std::uint32_t IwSurface::EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV,
                                          bool fromLeftU, bool fromLeftV, std::uint32_t, double, std::uint32_t,
                                          IwTA<IwVector3d>& values) const {
    values.RemoveAll();
    // The order limit also protects the two power arrays below, which hold kMaxOrder + 1 entries
    // each. The output has already been emptied, so a refusal leaves no old values behind.
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || orderU > kMaxOrder || orderV > kMaxOrder) return 1007;
    // Orders and sides in own directions; a reversed own direction turns the
    // left of a toolkit break into the right of the own one.
    const std::uint32_t na = swapped ? orderV : orderU, nb = swapped ? orderU : orderV;
    // Sides follow their toolkit direction through the exchange before the sign test, because the
    // scales belong to own directions.
    bool leftA = swapped ? fromLeftV : fromLeftU, leftB = swapped ? fromLeftU : fromLeftV;
    if (scale[0] < 0) leftA = !leftA;
    if (scale[1] < 0) leftB = !leftB;
    // The common small orders on the stack.
    const std::uint32_t count = (na + 1) * (nb + 1);
    // Sixteen entries cover orders up to 3 by 3, as (3 + 1) · (3 + 1) = 16; orders 4 and 3 need 20
    // and go to the vector.
    IwVector3d small[16];
    std::vector<IwVector3d> large;
    if (count > 16) large.resize(count);
    IwVector3d* const own = count > 16 ? large.data() : small;
    for (std::uint32_t e = 0; e < count; ++e) own[e] = IwVector3d{0, 0, 0};
    const IwVector2d ab = ToOwn(uv);
    const std::uint32_t status = EvaluateOwn(ab.x, ab.y, na, nb, leftA, leftB, own);
    if (status != 1000) return status;
    values.Reserve(count);
    // The powers of each scale once per order, not once per entry: powers 0
    // and 1 are exact (1 and the scale, as pow answers them), the others
    // pow's own.
    double powerA[kMaxOrder + 1], powerB[kMaxOrder + 1];
    for (std::uint32_t k = 0; k <= na; ++k)
        powerA[k] = k == 0 ? 1.0 : k == 1 ? scale[0] : std::pow(scale[0], static_cast<double>(k));
    for (std::uint32_t k = 0; k <= nb; ++k)
        powerB[k] = k == 0 ? 1.0 : k == 1 ? scale[1] : std::pow(scale[1], static_cast<double>(k));
    // d/du = sa d/da (or sb d/db when swapped), likewise for v.
    for (std::uint32_t i = 0; i <= orderU; ++i)
        for (std::uint32_t j = 0; j <= orderV; ++j) {
            // p and q are the orders along a and b. The loops run in toolkit order while own is
            // laid out by own order, so when swapped with orderU = 1 and orderV = 2, the entry i =
            // 1, j = 0 is read from p = 0, q = 1, which is own[1].
            const std::uint32_t p = swapped ? j : i, q = swapped ? i : j;
            values.Add(own[p * (nb + 1) + q] * (powerA[p] * powerB[q]));
        }
    return 1000;
}

// Stops at the first point that fails, leaving the earlier ones written; EvaluatePointGrid works
// on a local array, so its caller never sees such a partial grid.
std::uint32_t IwSurface::EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                         IwVector3d* points) const {
    for (std::size_t i = 0; i < as.size(); ++i)
        for (std::size_t j = 0; j < bs.size(); ++j) {
            const std::uint32_t status = EvaluateOwn(as[i], bs[j], 0, 0, false, false, &points[i * bs.size() + j]);
            if (status != 1000) return status;
        }
    return 1000;
}

std::uint32_t IwSurface::EvaluatePointGrid(const std::vector<double>& us, const std::vector<double>& vs,
                                           std::vector<IwVector3d>& points) const {
    // Cleared before any check, so that every failure returns an empty grid.
    points.clear();
    for (const std::vector<double>* list : {&us, &vs})
        for (double t : *list)
            if (!std::isfinite(t)) return 1007;
    // The map is separable: the toolkit grid is an own grid, exchanged when
    // the directions are.
    const std::vector<double>& first = swapped ? vs : us;
    const std::vector<double>& second = swapped ? us : vs;
    std::vector<double> as(first.size()), bs(second.size());
    for (std::size_t i = 0; i < first.size(); ++i) as[i] = scale[0] * first[i] + offset[0];
    for (std::size_t j = 0; j < second.size(); ++j) bs[j] = scale[1] * second[j] + offset[1];
    std::vector<IwVector3d> own(as.size() * bs.size());
    const std::uint32_t status = EvaluateOwnGrid(as, bs, own.data());
    if (status != 1000) return status;
    if (!swapped) {
        points = std::move(own);
        return 1000;
    }
    // When swapped, the own grid has one row per v, so it is transposed here. With 2 us and 3 vs,
    // the point at i = 1, j = 0 moves from own[0 · 2 + 1] to points[1 · 3 + 0].
    points.resize(own.size());
    for (std::size_t i = 0; i < us.size(); ++i)
        for (std::size_t j = 0; j < vs.size(); ++j) points[i * vs.size() + j] = own[j * us.size() + i];
    return 1000;
}

std::uint32_t IwSurface::EvaluateNormal(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                        IwVector3d& normal) const {
    return EvaluateNormalExtended(uv, fromLeftU, fromLeftV, kDefaultTolerance, 0, normal);
}

// The normal follows the toolkit directions, not the own ones: swapping u and v, or reversing one
// of them, turns it round. The output is written only on success.
std::uint32_t IwSurface::EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                double tolerance, std::uint32_t flag, IwVector3d& normal) const {
    IwTA<IwVector3d> d;
    const std::uint32_t status = EvaluateExtended(uv, 1, 1, fromLeftU, fromLeftV, 0, tolerance, flag, d);
    if (status != 1000) return status;
    // Unit partials first, so that the test of the normal does not depend on
    // the parameter speed.
    IwVector3d su = d[2], sv = d[1];
    if (su.Unitize() != 1000 || sv.Unitize() != 1000) return 1007;
    IwVector3d n = su.Cross(sv);
    if (n.Unitize() != 1000) return 1007;
    normal = n;
    return 1000;
}

double IwSurface::GetOwnPeriod(std::uint32_t) const { return 0.0; }

bool IwSurface::IsPeriodic(std::uint32_t direction, double& period) const {
    const std::uint32_t kit = direction == 0 ? 0 : 1;
    const double own = GetOwnPeriod(OwnDirectionOf(kit));
    if (own > 0.0) {
        // A step of one in the toolkit parameter covers |scale| in the own one, so an own period
        // of 6 under scale -2 is a toolkit period of 3; the absolute value keeps it positive after
        // a reversal.
        period = own / std::fabs(scale[OwnDirectionOf(kit)]);
        return true;
    }
    period = Along(domain, kit).GetLength();
    return false;
}

std::uint32_t IwSurface::GetDegree(std::uint32_t direction) const {
    return GetOwnDegree(OwnDirectionOf(direction == 0 ? 0 : 1));
}

bool IwSurface::IsRational() const { return false; }

// Default for a surface made of one piece: just the two ends of its own domain. It replaces the
// array, unlike GetBreakParameters, which appends to the caller's.
std::uint32_t IwSurface::GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const {
    const IwExtent2d domainOfData = GetOwnDomain();
    const IwExtent1d own = Along(domainOfData, ownDirection);
    breaks = {own.min, own.max};
    return 1000;
}

std::uint32_t IwSurface::GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const {
    if (direction > 1) return 1000;
    const std::uint32_t ownDirection = OwnDirectionOf(direction);
    IwTA<double> own;
    const std::uint32_t status = GetOwnBreaks(ownDirection, own);
    if (status != 1000) return status;
    const IwExtent1d& range = Along(domain, direction);
    std::vector<double> kit;
    for (std::uint32_t i = 0; i < own.GetSize(); ++i) {
        const double t = (own[i] - offset[ownDirection]) / scale[ownDirection];
        // Strict comparisons drop breaks that fall on a domain end, since the ends are added
        // separately from the domain itself and would otherwise appear twice.
        if (t > range.min && t < range.max) kit.push_back(t);
    }
    // A negative scale delivers the mapped breaks in descending order, and GetPatchDomain and
    // SampleParameters rely on ascending ones.
    std::sort(kit.begin(), kit.end());
    breaks.Add(range.min);
    for (double t : kit) breaks.Add(t);
    breaks.Add(range.max);
    return 1000;
}

std::uint32_t IwSurface::GetPatchDomain(const IwVector2d& uv, IwExtent2d& patch) const {
    if (!domain.Contains(uv)) return 1007;
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        IwTA<double> breaks;
        const std::uint32_t status = GetBreakParameters(direction, breaks);
        if (status != 1000) return status;
        const double t = direction == 0 ? uv.x : uv.y;
        // Stopping at piece + 2 keeps breaks[piece + 1] valid and puts the domain's upper end into
        // the last piece. With breaks 0, 1, 2, both t = 1 and t = 2 give the piece from 1 to 2.
        std::uint32_t piece = 0;
        while (piece + 2 < breaks.GetSize() && breaks[piece + 1] <= t) ++piece;
        Along(patch, direction) = {breaks[piece], breaks[piece + 1]};
    }
    return 1000;
}

std::uint32_t IwSurface::TrimWithDomain(const IwExtent2d& newDomain) { return RestrictDomain(newDomain); }

std::uint32_t IwSurface::RestrictDomain(const IwExtent2d& newDomain) {
    NotifyChange(3);
    // The limit is the natural domain, not the current one, so a trimmed surface can be widened
    // again by this call.
    const IwExtent2d natural = GetNaturalUVDomain();
    if (!IsUsableBox(newDomain) || !Inside(newDomain.u, natural.u) || !Inside(newDomain.v, natural.v)) return 1007;
    domain = newDomain;
    NotifyChange(4);
    return 1000;
}

// Composes the present map with the linear change from new to old parameters. Both the old and the
// new box need a positive extent: a zero new width would divide by zero, and a zero old width
// would make the scale zero, which ToKit divides by.
std::uint32_t IwSurface::ReparametrizeWithDomain(const IwExtent2d& newDomain) {
    NotifyChange(3);
    if (!IsUsableBox(newDomain) || !(newDomain.u.max > newDomain.u.min) || !(newDomain.v.max > newDomain.v.min) ||
        !(domain.u.max > domain.u.min) || !(domain.v.max > domain.v.min))
        return 1007;
    for (std::uint32_t kit = 0; kit < 2; ++kit) {
        // The new toolkit parameter s maps to the old t = a + (s - c)·k.
        const IwExtent1d& from = Along(domain, kit);
        const IwExtent1d& to = Along(newDomain, kit);
        // For a domain of 2 to 4 renamed 0 to 1, k = 2 and tAtZero = 2. From an identity map this
        // gives a = 2s + 2, so s = 0 still reaches 2 and s = 1 still reaches 4.
        const double k = (from.max - from.min) / (to.max - to.min);
        const double tAtZero = from.min - to.min * k;
        const std::uint32_t own = OwnDirectionOf(kit);
        // The offset goes first because it needs the scale from before the change.
        offset[own] = scale[own] * tAtZero + offset[own];
        scale[own] *= k;
    }
    domain = newDomain;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwSurface::ReverseParameter(std::uint32_t direction) {
    NotifyChange(3);
    if (direction > 1) return 1007;
    // The new s gives the old t = min + max - s.
    const IwExtent1d& range = Along(domain, direction);
    const std::uint32_t own = OwnDirectionOf(direction);
    // On the range 1 to 3 an identity map becomes a = 4 - s, so s = 1 reaches 3 and s = 3 reaches
    // 1, and the domain stays as it is. The offset again uses the old scale, hence its place
    // before the sign change.
    offset[own] = scale[own] * (range.min + range.max) + offset[own];
    scale[own] = -scale[own];
    NotifyChange(4);
    return 1000;
}

// Scale and offset are kept per own direction and so need no exchange; only the flag and the
// toolkit domain change. Calling it twice restores the surface.
std::uint32_t IwSurface::SwapUV() {
    NotifyChange(3);
    swapped = !swapped;
    std::swap(domain.u, domain.v);
    NotifyChange(4);
    return 1000;
}

// Only the surface data moves; the parameter map and the domain are kept, so a given (u, v) names
// the transformed image of its former point.
std::uint32_t IwSurface::Transform(const IwAxis2Placement& placement, const IwVector3d* factors) {
    NotifyChange(3);
    IwVector3d s{1, 1, 1};
    if (factors != nullptr) {
        s = *factors;
        // A zero factor would flatten the surface, so it is refused before the data is touched.
        // Negative factors pass and mirror.
        for (double f : {s.x, s.y, s.z})
            if (!std::isfinite(f) || f == 0.0) return 1007;
    }
    // Columns: the placement's axes, each scaled by its coordinate's factor.
    const IwVector3d x = placement.GetXAxis() * s.x, y = placement.GetYAxis() * s.y,
                     z = placement.GetZAxis() * s.z;
    const IwAffine3d map{{{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}, placement.GetOrigin()};
    const std::uint32_t status = TransformOwn(map);
    if (status != 1000) return status;
    NotifyChange(4);
    return 1000;
}

// MakeCopy supplies the data in own parameters only, so the domain and every part of the map must
// be carried over here; a new member of the map has to be added to this list as well. On failure
// copy is null.
std::uint32_t IwSurface::Copy(IwContext* into, IwSurface*& copy) const {
    copy = MakeCopy(into);
    if (copy == nullptr) return 1006;
    copy->domain = domain;
    copy->swapped = swapped;
    copy->scale[0] = scale[0];
    copy->scale[1] = scale[1];
    copy->offset[0] = offset[0];
    copy->offset[1] = offset[1];
    return 1000;
}

namespace {
// Parameters along one toolkit direction of the surface over a range: the
// breaks and points between them, enough that a polynomial piece of the
// degree cannot turn back unseen between two of them.
std::vector<double> SampleParameters(const IwSurface& surface, std::uint32_t direction, const IwExtent1d& range) {
    IwTA<double> breaks;
    std::vector<double> cuts{range.min};
    if (surface.GetBreakParameters(direction, breaks) == 1000)
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
            if (breaks[i] > range.min && breaks[i] < range.max) cuts.push_back(breaks[i]);
    cuts.push_back(range.max);
    // A cubic gets 2 · (3 + 1) = 8 samples per piece; from degree 8 upwards the number stays at
    // 18.
    const std::uint32_t perPiece = 2 * (std::min<std::uint32_t>(surface.GetDegree(direction), 8) + 1);
    std::vector<double> samples;
    // Each piece contributes its start but not its end, which the next piece supplies; the end of
    // the range is added after the loop.
    for (std::size_t b = 0; b + 1 < cuts.size(); ++b)
        for (std::uint32_t i = 0; i < perPiece; ++i) samples.push_back(cuts[b] + (cuts[b + 1] - cuts[b]) * i / perPiece);
    samples.push_back(range.max);
    return samples;
}
}  // namespace

// Tries the iso-curve along u first, so where both collapse the answer is 0. Samples span the
// whole current domain and are compared with the first one, and direction is written only when the
// result is true.
bool IwSurface::IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction, const double* tolerance) const {
    const double tol = tolerance != nullptr ? *tolerance : 1e-12;
    for (std::uint32_t along = 0; along < 2; ++along) {
        // The iso-curve through uv that runs along this direction.
        bool collapsed = true;
        IwVector3d first{};
        bool haveFirst = false;
        for (double t : SampleParameters(*this, along, Along(domain, along))) {
            IwVector3d p{};
            // A point that cannot be evaluated ends the search with false, even if the other
            // direction has not been tried.
            if (EvaluatePoint(along == 0 ? IwVector2d{t, uv.y} : IwVector2d{uv.x, t}, p) != 1000) return false;
            if (!haveFirst) {
                first = p;
                haveFirst = true;
            } else if ((p - first).Length() > tol) {
                collapsed = false;
                break;
            }
        }
        if (collapsed) {
            direction = along;
            return true;
        }
    }
    return false;
}

bool IwSurface::IsClosedInDomain(const IwExtent2d& over, std::uint32_t direction, const double* tolerance) const {
    if (!IsUsableBox(over)) return false;
    const double tol = tolerance != nullptr ? *tolerance : 1e-12;
    // The boundaries to compare lie at the two ends of across, and the samples run along the other
    // direction, pairing points of equal parameter. Boundaries that coincide as curves but run at
    // different speeds or in opposite senses therefore do not count as closed.
    const std::uint32_t across = direction == 0 ? 0 : 1, along = 1 - across;
    const IwExtent1d& ends = Along(over, across);
    for (double t : SampleParameters(*this, along, Along(over, along))) {
        IwVector3d a{}, b{};
        const IwVector2d uvA = across == 0 ? IwVector2d{ends.min, t} : IwVector2d{t, ends.min};
        const IwVector2d uvB = across == 0 ? IwVector2d{ends.max, t} : IwVector2d{t, ends.max};
        if (EvaluatePoint(uvA, a) != 1000 || EvaluatePoint(uvB, b) != 1000) return false;
        if ((a - b).Length() > tol) return false;
    }
    return true;
}

std::uint32_t IwSurface::ComputeUVTangent(const IwVector2d& uv, bool fromLeftU, bool fromLeftV, std::uint32_t extra,
                                          const IwVector3d& derivative, IwVector2d& tangent) const {
    return ComputeUVTangentExtended(uv, fromLeftU, fromLeftV, extra, derivative, kDefaultTolerance, 0, tangent);
}

std::uint32_t IwSurface::ComputeUVTangentExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                  std::uint32_t extra, const IwVector3d& derivative,
                                                  double tolerance, std::uint32_t flag, IwVector2d& tangent) const {
    IwTA<IwVector3d> d;
    const std::uint32_t status = EvaluateExtended(uv, 1, 1, fromLeftU, fromLeftV, extra, tolerance, flag, d);
    if (status != 1000) return status;
    const IwVector3d& su = d[2];
    const IwVector3d& sv = d[1];
    // Normal equations of min |Su du + Sv dv - X'|.
    const double a = su.Dot(su), b = su.Dot(sv), c = sv.Dot(sv);
    const double det = a * c - b * b;
    // det equals a · c times the squared sine of the angle between the partials, so the limit is
    // relative and independent of parameter speed; it corresponds to an angle of about 1e-7
    // radians. A vanishing partial gives 0 > 0 and is refused too, as is a NaN.
    if (!(det > 1e-14 * a * c) || !std::isfinite(det)) return 1007;
    const double ru = su.Dot(derivative), rv = sv.Dot(derivative);
    tangent = {(c * ru - b * rv) / det, (a * rv - b * ru) / det};
    return 1000;
}

std::uint32_t IwSurface::ExtendDomain(const IwExtent2d& box, const std::uint32_t* property) {
    // The property is stored before the box is looked at, so it stays set even when the box is
    // then refused.
    if (property != nullptr && (*property > 0xFFu || SetProperty(static_cast<std::uint8_t>(*property)) != 1000))
        return 1007;
    if (!IsUsableBox(box)) return 1007;
    // The margin grows with the size of the inner bounds: for 0 to 1 it is 2e-12. It absorbs the
    // rounding left by mapping the natural domain through scale and offset.
    const auto within = [](const IwExtent1d& inner, const IwExtent1d& outer) {
        const double margin = 1e-12 * (1 + std::fabs(inner.min) + std::fabs(inner.max));
        return outer.min - margin <= inner.min && inner.max <= outer.max + margin;
    };
    if (within(box.u, domain.u) && within(box.v, domain.v)) return 1000;
    IwExtent2d target = domain;
    target.Unite({box.u.min, box.v.min});
    target.Unite({box.u.max, box.v.max});
    const IwExtent2d natural = GetNaturalUVDomain();
    if (!within(target.u, natural.u) || !within(target.v, natural.v)) return 1001;
    // The tolerant test may have let the target pass the natural domain by the margin, so it is
    // cut back to keep the stored domain within the natural one.
    for (std::uint32_t d = 0; d < 2; ++d) {
        IwExtent1d& t = Along(target, d);
        t.min = std::max(t.min, Along(natural, d).min);
        t.max = std::min(t.max, Along(natural, d).max);
    }
    NotifyChange(3);
    domain = target;
    NotifyChange(4);
    return 1000;
}
