/*
 * Adapts a native surface to the toolkit's surface interface. A call maps kit (u, v) to native
 * parameters through m_param, runs the matching Native method and carries the answer back:
 * derivatives are rescaled and reordered for the mappers, and points, vectors and boxes go through
 * the placement, where a null pointer means identity. A Native method may answer 1008, which some
 * callers take as the signal to use the general IwSurface version. Changes to the parametrisation
 * are bracketed by NotifyChange(3) and NotifyChange(4), with the domain synced in between.
 */
#include "iw/rk/IwRkSurface.h"

#include <cmath>
#include <memory>
#include <utility>

#include "iw/geometry/IwCurve.h"

namespace {

// The highest order per direction an evaluation gives, as the toolkit's
// surfaces do: beyond it the output array alone would run into gigabytes.
constexpr std::uint32_t kMaxOrder = 16;

// 1007 below a squared length of 1e-24; a squared length within 1e-12 of 1
// is kept as it is.
std::uint32_t Normalize(IwVector3d& v) noexcept {
    const double squared = v.Dot(v);
    // The comparison is negated so that a NaN length fails as well.
    if (!(squared >= 1e-24)) return 1007;
    if (std::fabs(squared - 1.0) > 1e-12) v = v * (1.0 / std::sqrt(squared));
    return 1000;
}

// The corners of an oriented box, its axes taken as a frame.
void AddCorners(const IwOrientedBox& from, IwExtent3d* box, IwOrientedBox* oriented) noexcept {
    // An empty box adds nothing. Either target may be null, and the caller passes just the one it
    // wants extended.
    if (from.IsEmpty()) return;
    for (int corner = 0; corner < 8; ++corner) {
        IwVector3d p{0.0, 0.0, 0.0};
        // Bit k of the corner number chooses the end on axis k: corner 6 (binary 110) takes min on
        // axis 0 and max on axes 1 and 2.
        for (int k = 0; k < 3; ++k) p = p + from.axes[k] * ((corner >> k) & 1 ? from.extents[k].max : from.extents[k].min);
        if (box != nullptr) box->Unite(p);
        if (oriented != nullptr) oriented->Unite(p);
    }
}

// Two opposite corners are enough because both boxes are aligned with the coordinate axes. An
// empty box is skipped, as its ends are not points to include.
void Unite(IwExtent3d& into, const IwExtent3d& other) noexcept {
    if (other.IsEmpty()) return;
    into.Unite(IwVector3d{other.x.min, other.y.min, other.z.min});
    into.Unite(IwVector3d{other.x.max, other.y.max, other.z.max});
}

// One thin side is enough, and the limit grows with the lower end: at 100 it is 1.01e-10, so a
// side from 100 to 100 + 5e-11 counts as degenerate.
bool IsDegenerateBox(const IwExtent2d& box) noexcept {
    return box.u.max - box.u.min < 1e-12 * (1.0 + std::fabs(box.u.min)) ||
           box.v.max - box.v.min < 1e-12 * (1.0 + std::fabs(box.v.min));
}

}  // namespace

IwRkSurface::IwRkSurface(const IwRkSurface& other) noexcept : IwSurface(), m_param(other.m_param) {
    SetProperty(other.GetProperty());
    // The destructor deletes m_pPlacement, so the copy needs an object of its own; sharing the
    // pointer would delete it twice.
    if (other.m_pPlacement != nullptr) IwRkScaledPlacement::Clone(*other.m_pPlacement, &m_pPlacement);
    SyncDomain();
}

IwRkSurface::~IwRkSurface() {
    // The destruction notice comes from the toolkit geometry part.
    delete m_pPlacement;
    m_pPlacement = nullptr;
}

std::uint32_t IwRkSurface::GetTypeId() const { return kTypeId; }

bool IwRkSurface::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwSurface::IsKindOf(typeId); }

// --- state -----------------------------------------------------------------------

std::uint32_t IwRkSurface::SetPlacementFromRecord(const double record[15]) noexcept {
    // Record layout: origin in 0 to 2, X in 3 to 5, Y in 6 to 8, Z in 9 to 11, scale in 12 to 14.
    // The comparison is exact, so a factor of 1.0000001 already makes a placement.
    static constexpr double kIdentity[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    bool identity = true;
    // Origin, X, Y and the scale decide; Z follows from X and Y.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14}) identity = identity && record[i] == kIdentity[i];
    // Stays null for an identity record; the other methods test for null and skip the
    // transformation altogether.
    IwRkScaledPlacement* made = nullptr;
    if (!identity) {
        IwAxis2Placement frame;
        if (const std::uint32_t status = frame.Set(IwVector3d{record[0], record[1], record[2]},
                                                   IwVector3d{record[3], record[4], record[5]},
                                                   IwVector3d{record[6], record[7], record[8]});
            status != 1000)
            return status;
        made = new IwRkScaledPlacement(frame, IwVector3d{record[12], record[13], record[14]});
        if (made == nullptr) return 1006;
    }
    // The old placement is deleted only after the new one exists, so a bad frame or a failed
    // allocation leaves the surface as it was.
    delete m_pPlacement;
    m_pPlacement = made;
    return 1000;
}

// Callers need no null test. A reference to the surface's own placement ends with the next
// SetPlacementFromRecord or Transform, which delete that object.
const IwRkScaledPlacement& IwRkSurface::GetPlacement() const noexcept {
    return m_pPlacement != nullptr ? *m_pPlacement : IwRkScaledPlacement::SurfaceIdentity();
}

std::uint32_t IwRkSurface::SetMappers(const IwRkParam1d& u, const IwRkParam1d& v) noexcept {
    const std::uint32_t status = m_param.SetMappers(u, v);
    // Runs whatever the status is. No change notice is sent here, unlike in ChangeParametrisation.
    SyncDomain();
    return status;
}

std::uint32_t IwRkSurface::GetNativeBoxesOfDomain(IwTA<IwExtent2d>& out) const {
    return KitBoxToNativeBoxes(GetUVDomain(), out, true, nullptr, false);
}

// Notice 3 goes out before the change and notice 4 after it. When change() fails, its status is
// returned and neither SyncDomain nor notice 4 runs, so notice 4 means that the new
// parametrisation is in force.
template <typename Change>
std::uint32_t IwRkSurface::ChangeParametrisation(Change change) {
    NotifyChange(3);
    if (const std::uint32_t status = change(); status != 1000) return status;
    SyncDomain();
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwRkSurface::RestrictDomainUnchecked(const IwExtent2d& box) {
    return ChangeParametrisation([&] { return m_param.RestrictMappersUnchecked(box); });
}

// --- toolkit operations ------------------------------------------------------------

IwExtent2d IwRkSurface::GetUVDomain() const { return m_param.GetDomain(); }

std::uint32_t IwRkSurface::EvaluatePointExtended(const IwVector2d& uv, double tolerance, std::uint32_t flag,
                                                 IwVector3d& point) const {
    const double kit[2] = {uv.x, uv.y};
    double native[2];
    // Failures of the mapping and of the native evaluation both come back as 1001, including the
    // 1008 of a surface without EvaluatePointNative; point is not written then.
    if (KitToNative(native, kit) != 1000) return 1001;
    IwVector3d local{};
    if (EvaluatePointNative(IwVector2d{native[0], native[1]}, tolerance, flag, local) != 1000) return 1001;
    if (m_pPlacement != nullptr)
        IwRkScaledPlacement::LocalToWorld(*m_pPlacement, local, point);
    else
        point = local;
    return 1000;
}

std::uint32_t IwRkSurface::EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV,
                                            bool fromLeftU, bool fromLeftV, std::uint32_t extra, double tolerance,
                                            std::uint32_t flag, IwTA<IwVector3d>& values) const {
    // Checked before the array is touched. The largest grid allowed has 17 · 17 = 289 entries.
    if (orderU > kMaxOrder || orderV > kMaxOrder) return 1007;
    const double kit[2] = {uv.x, uv.y};
    double native[2];
    if (KitToNative(native, kit) != 1000) return 1001;
    // p and q: the orders along the native first and second directions.
    std::uint32_t p = orderU, q = orderV;
    bool side1 = fromLeftU, side2 = fromLeftV;
    const bool swapped = IsSwapped();
    // On a swapped pair kit u runs along the native second direction, so orders (2, 0) become p =
    // 0, q = 2, and the sides change places with them.
    if (swapped) {
        std::swap(p, q);
        std::swap(side1, side2);
    }
    const std::uint32_t count = (p + 1) * (q + 1);
    // Both branches leave count zero vectors, so an entry that the native evaluation does not
    // write reads as zero instead of a value from an earlier call.
    if (values.GetSize() != count) {
        values.RemoveAll();
        // Room for the whole grid at once: a caller's fresh array would
        // otherwise grow through several allocations on every evaluation.
        values.Reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) values.Add(IwVector3d{0.0, 0.0, 0.0});
    } else {
        // A caller's kept array of this order: its entries cleared in place.
        IwVector3d* const kept = &values[0];
        for (std::uint32_t i = 0; i < count; ++i) kept[i] = IwVector3d{0.0, 0.0, 0.0};
    }
    IwVector3d* const out = &values[0];
    // The array has been reset by now, so after a failure the caller's earlier values are gone.
    if (EvaluateNative(IwVector2d{native[0], native[1]}, p, q, side1, side2, extra, tolerance, flag, out) != 1000)
        return 1001;
    // Entry 0 is the point and takes the placement's origin; the derivatives below go through the
    // vector form, which leaves it out.
    if (m_pPlacement != nullptr) IwRkScaledPlacement::LocalToWorld(*m_pPlacement, out[0], out[0]);
    double scales[2];
    if (const std::uint32_t status = m_param.GetScales(scales, true); status != 1000) return status;
    // Chain rule of the linear mappers: d^(j+i)/da^j db^i picks up a1^j a2^i.
    double f1 = 1.0;
    // f1 holds the power for j and f adds the one for i. With scales 2 and 3, entry j = 1, i = 2
    // is multiplied by 2 · 3 · 3 = 18.
    for (std::uint32_t j = 0; j <= p; ++j) {
        double f = f1;
        for (std::uint32_t i = 0; i <= q; ++i) {
            // The point does not depend on the parameter scales and has already been placed, so it
            // is passed over.
            if (j != 0 || i != 0) {
                IwVector3d& d = out[j * (q + 1) + i];
                d = d * f;
                if (m_pPlacement != nullptr) IwRkScaledPlacement::LocalToWorldVector(*m_pPlacement, d, d);
            }
            f *= scales[1];
        }
        f1 *= scales[0];
    }
    // The transposition goes through a buffer because writing in place would overwrite entries
    // still to be read. A single point needs no reordering.
    if (swapped && count > 1) {
        // Into kit order: kit entry i·(p + 1) + j is native entry j·(q + 1) + i.
        IwVector3d fixed[16];
        std::unique_ptr<IwVector3d[]> allocated;
        IwVector3d* buffer = fixed;
        // Orders (2, 3) give 12 entries and stay on the stack; (3, 3) give 16 and go to the heap.
        if (count >= 16) {
            allocated.reset(new (std::nothrow) IwVector3d[count]);
            if (!allocated) return 1006;
            buffer = allocated.get();
        }
        for (std::uint32_t k = 0; k < count; ++k) buffer[k] = out[k];
        // With p = 1 and q = 2, the native entry j = 0, i = 1 is number 1 and moves to 1 · 2 + 0 =
        // 2.
        for (std::uint32_t j = 0; j <= p; ++j)
            for (std::uint32_t i = 0; i <= q; ++i) out[i * (p + 1) + j] = buffer[j * (q + 1) + i];
    }
    return 1000;
}

std::uint32_t IwRkSurface::EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                  double tolerance, std::uint32_t flag, IwVector3d& normal) const {
    const double kit[2] = {uv.x, uv.y};
    double native[2];
    // Here the mapper's and the native call's own statuses are passed on, not folded into 1001 as
    // for points.
    if (const std::uint32_t status = KitToNative(native, kit); status != 1000) return status;
    IwVector3d n{};
    if (const std::uint32_t status =
            EvaluateNormalNative(IwVector2d{native[0], native[1]}, fromLeftU, fromLeftV, tolerance, flag, n);
        status != 1000)
        return status;
    double scales[2];
    if (const std::uint32_t status = m_param.GetScales(scales, false); status != 1000) return status;
    // An exchange of the directions flips the orientation, and so does each reversal.
    const double product = scales[0] * scales[1];
    // Scales -1 and 2 flip the normal when the directions are not swapped; when they are, the two
    // flips cancel and the normal stays.
    if ((IsSwapped() && product > 0.0) || (!IsSwapped() && product < 0.0)) n = n * -1.0;
    if (m_pPlacement != nullptr) n = m_pPlacement->GetPlacement().TransformVector(n);
    normal = n;
    return 1000;
}

bool IwRkSurface::IsPeriodic(std::uint32_t direction, double& period) const {
    const IwRkParam1d* const mapper = m_param.GetKitMapper(direction == 0 ? 0 : 1, false);
    if (mapper == nullptr) {
        period = 0.0;
        return false;
    }
    if (mapper->IsPeriodic() && mapper->GetPeriod(&period) == 1000) return true;
    // The return value decides whether this is a period: a non-periodic interval [2, 5] gives 3
    // together with false. Without a mapper the value is 0.
    period = mapper->GetInterval().max - mapper->GetInterval().min;
    return false;
}

std::uint32_t IwRkSurface::GetDegree(std::uint32_t) const { return 1; }

std::uint32_t IwRkSurface::GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const {
    // Just the two ends of the domain are given, appended to what the array already holds. A
    // direction above 1 adds nothing and still returns 1000.
    const IwExtent2d& domain = m_param.GetDomain();
    if (direction == 0) {
        breaks.Add(domain.u.min);
        breaks.Add(domain.u.max);
    } else if (direction == 1) {
        breaks.Add(domain.v.min);
        breaks.Add(domain.v.max);
    }
    return 1000;
}

std::uint32_t IwRkSurface::TrimWithDomain(const IwExtent2d& domain) { return RestrictDomain(domain); }

std::uint32_t IwRkSurface::RestrictDomain(const IwExtent2d& domain) {
    return ChangeParametrisation([&] { return m_param.RestrictMappers(domain); });
}

std::uint32_t IwRkSurface::ReparametrizeWithDomain(const IwExtent2d& domain) {
    return ChangeParametrisation([&] { return m_param.ReparametrizeMappers(domain); });
}

std::uint32_t IwRkSurface::ReverseParameter(std::uint32_t direction) {
    // Tested first because 1 - direction below is a usable native index only for 0 and 1.
    if (direction > 1) return 1001;
    // The toolkit names a kit direction; the mapper pair selects by native
    // direction, which on a swapped pair is the other one.
    const int native = IsSwapped() ? 1 - static_cast<int>(direction) : static_cast<int>(direction);
    return ChangeParametrisation([&] { return m_param.ReverseNativeDirection(native); });
}

std::uint32_t IwRkSurface::SwapUV() {
    return ChangeParametrisation([&] { return m_param.SwapMappers(); });
}

std::uint32_t IwRkSurface::Transform(const IwAxis2Placement& placement, const IwVector3d* scale) {
    NotifyChange(3);
    // Works on a value copy, which starts as the identity when there is no placement. m_pPlacement
    // is replaced only once composing and allocating have both succeeded.
    IwRkScaledPlacement composed = GetPlacement();
    if (const std::uint32_t status = IwRkScaledPlacement::Compose(composed, placement, scale); status != 1000)
        return status;
    IwRkScaledPlacement* const made = new IwRkScaledPlacement(composed);
    if (made == nullptr) return 1006;
    delete m_pPlacement;
    m_pPlacement = made;
    NotifyChange(4);
    return 1000;
}

// A surface that can be copied has to override this. CreateUnscaledCopy calls Copy and passes the
// 1008 on.
std::uint32_t IwRkSurface::Copy(IwContext*, IwSurface*& copy) const {
    copy = nullptr;
    return 1008;
}

bool IwRkSurface::IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction, const double* tolerance) const {
    // The caller's tolerance is a world length and the native test needs a local one: for scale
    // (2, 2, 2) the default 1e-12 becomes 5e-13.
    const double nativeTolerance = IwRkLocalTolerance(tolerance != nullptr ? *tolerance : 1e-12, GetPlacement());
    const double kit[2] = {uv.x, uv.y};
    double native[2];
    if (KitToNative(native, kit) != 1000) return false;
    std::uint32_t nativeDirection = direction;
    bool degenerate = false;
    const std::uint32_t status =
        IsPointDegenerateNative(IwVector2d{native[0], native[1]}, nativeTolerance, nativeDirection, degenerate);
    // With no native answer, the toolkit's own test runs on the caller's kit parameters and
    // tolerance, not on the converted ones.
    if (status == 1008) return IwSurface::IsPointDegenerate(uv, direction, tolerance);
    if (status != 1000) return false;
    // direction is written only for a degenerate point, and on a swapped pair native 0 is reported
    // as kit 1 and the other way round.
    if (degenerate) direction = IsSwapped() ? (nativeDirection == 0 ? 1 : 0) : nativeDirection;
    return degenerate;
}

std::uint32_t IwRkSurface::IntersectSurface(IwContext* context, const IwExtent2d& domain, const IwSurface& other,
                                            const IwExtent2d& otherDomain, std::uint32_t option, double tolerance,
                                            double angleTolerance, IwTA<IwCurve*>& curves,
                                            IwTA<IwCurve*>& uvCurvesOnThis, IwTA<IwCurve*>& uvCurvesOnOther,
                                            IwTA<IwTsectCurveType>& curveTypes,
                                            IwTA<double>& curveTolerances) const {
    if (other.GetTypeId() != IwTypeIds::Plane) return 1001;
    // Starts at 1, so the general intersection below runs unless IntersectPlane clears it.
    std::uint32_t fallback = 1;
    const std::uint32_t status =
        IntersectPlane(context, domain, other, otherDomain, option, tolerance, angleTolerance, fallback, curves,
                       uvCurvesOnOther, uvCurvesOnThis, curveTypes, curveTolerances);
    // The native status is final only when the fallback was cleared and the operation is
    // supported. A failure with the fallback still set is not reported; the general method gets
    // its try instead.
    if (fallback == 0 && status != 1008) return status;
    // The native surface cannot cut it: the toolkit's general intersection.
    return IwSurface::IntersectSurface(context, domain, other, otherDomain, option, tolerance, angleTolerance, curves,
                                       uvCurvesOnThis, uvCurvesOnOther, curveTypes, curveTolerances);
}

std::uint32_t IwRkSurface::ComputeBoundingBox(const IwExtent2d& domain, IwExtent3d* box,
                                              IwOrientedBox* orientedBox) const {
    // One kit box can map to several native boxes, so their bounds have to be combined.
    IwTA<IwExtent2d> nativeBoxes;
    if (const std::uint32_t status = KitBoxToNativeBoxes(domain, nativeBoxes); status != 1000) return status;
    IwOrientedBox accumulated;
    for (std::uint32_t i = 0; i < nativeBoxes.GetSize(); ++i) {
        IwOrientedBox one;
        if (const std::uint32_t status = ComputeBoundingBoxNative(nativeBoxes[i], one); status != 1000)
            return status;
        // The first box fixes the axes of the result; later ones only contribute their corners to
        // it.
        if (i == 0)
            accumulated = one;
        else
            AddCorners(one, nullptr, &accumulated);
    }
    if (m_pPlacement == nullptr) {
        // The two outputs differ: box is extended and keeps what it held, while orientedBox is
        // replaced.
        if (box != nullptr) AddCorners(accumulated, box, nullptr);
        if (orientedBox != nullptr) *orientedBox = accumulated;
        return 1000;
    }
    // The caller's box is extended, as without a placement.
    IwExtent3d world;
    // TransformBox resets the extent it is given, so it fills world, which is united with the
    // caller's box afterwards. A failure leaves that box unchanged.
    if (const std::uint32_t status = IwRkScaledPlacement::TransformBox(*m_pPlacement, accumulated,
                                                                       box != nullptr ? &world : nullptr, orientedBox);
        status != 1000)
        return status;
    if (box != nullptr) Unite(*box, world);
    return 1000;
}

std::uint32_t IwRkSurface::ParameterScalesWithGeometry(bool* u, bool* v) const {
    bool a = false, b = false;
    if (const std::uint32_t status = ParameterScalesWithGeometryNative(&a, &b); status != 1000) return status;
    // The native flags come in native order and are exchanged so that a belongs to kit u.
    if (IsSwapped()) std::swap(a, b);
    if (u != nullptr) *u = a;
    if (v != nullptr) *v = b;
    return 1000;
}

std::uint32_t IwRkSurface::CreateOffsetSurface(IwContext* context, double distance, double,
                                               IwTA<IwSurface*>& surfaces) const {
    IwSurface* result = nullptr;
    if (const std::uint32_t status = CreateOffsetSurfaceNative(context, distance, result); status != 1000)
        return status;
    // A success without a surface is turned into 1001, so no null pointer gets into the array.
    if (result == nullptr) return 1001;
    surfaces.Add(result);
    return 1000;
}

// --- the adapter's own interface -------------------------------------------------------

std::uint32_t IwRkSurface::ReservedSurfaceOperationA(std::uint64_t, std::int32_t, std::int32_t) { return 1001; }

bool IwRkSurface::UsesKitLocalSolve(const IwExtent2d&, std::uint32_t, const IwVector3d&) const { return false; }

bool IwRkSurface::ReservedSurfaceOperationB() const { return false; }

// The defaults return 1008 for an operation that the derived surface does not supply.
// ParameterScalesWithGeometryNative, ScaleNative and RestrictNativeDomain succeed instead without
// changing any geometry.
std::uint32_t IwRkSurface::EvaluatePointNative(const IwVector2d&, double, std::uint32_t, IwVector3d&) const {
    return 1008;
}

std::uint32_t IwRkSurface::ReservedSurfaceOperationC(std::uint64_t, std::uint32_t, std::uint32_t) const {
    return 1008;
}

std::uint32_t IwRkSurface::EvaluateNative(const IwVector2d&, std::uint32_t, std::uint32_t, bool, bool, std::uint32_t,
                                          double, std::uint32_t, IwVector3d*) const {
    return 1008;
}

std::uint32_t IwRkSurface::EvaluateNormalNative(const IwVector2d& nativeUv, bool side1, bool side2, double tolerance,
                                                std::uint32_t flag, IwVector3d& normal) const {
    IwVector3d values[4];
    if (const std::uint32_t status = EvaluateNative(nativeUv, 1, 1, side1, side2, 1, tolerance, flag, values);
        status != 1000)
        return status;
    // Orders (1, 1) fill four entries at j · 2 + i: the point, the derivative along the second
    // direction, the one along the first, and the mixed one.
    IwVector3d alongFirst = values[2];
    IwVector3d alongSecond = values[1];
    // Both tangents are brought to unit length first, so the test after the cross product measures
    // the angle between them and not their sizes: (10, 0, 0) and (0, 0.001, 0) give (0, 0, 1). A
    // vanishing tangent, as at a pole, ends in 1007.
    if (Normalize(alongFirst) != 1000 || Normalize(alongSecond) != 1000) return 1007;
    IwVector3d n = alongFirst.Cross(alongSecond);
    if (Normalize(n) != 1000) return 1007;
    normal = n;
    return 1000;
}

std::uint32_t IwRkSurface::ProjectPointNative(const IwExtent2d&, std::uint32_t, const IwVector3d&, double, double,
                                              std::uint32_t, std::uint32_t, IwSolutionArray&, const void*) const {
    return 1008;
}

std::uint32_t IwRkSurface::IsPointDegenerateNative(const IwVector2d&, double, std::uint32_t&, bool&) const {
    return 1008;
}

std::uint32_t IwRkSurface::ComputeBoundingBoxNative(const IwExtent2d&, IwOrientedBox&) const { return 1008; }

std::uint32_t IwRkSurface::ParameterScalesWithGeometryNative(bool* first, bool* second) const {
    if (first != nullptr) *first = false;
    if (second != nullptr) *second = false;
    return 1000;
}

std::uint32_t IwRkSurface::CreateIsoCurveNative(IwContext*, std::uint32_t, double, const IwExtent1d&,
                                                IwCurve*&) const {
    return 1008;
}

std::uint32_t IwRkSurface::ApproximateAsBSplineNative(IwContext*, const IwExtent2d&, double, IwSurface*&) const {
    return 1008;
}

std::uint32_t IwRkSurface::CreateOffsetSurfaceNative(IwContext*, double, IwSurface*&) const { return 1008; }

// Makes a copy whose placement has unit scale, with the uniform factor moved into the native
// geometry and, where needed, into the domain. 1000 with a null surface means that no copy was
// needed. The two scales are written only on the copying path, so callers should preset them. Once
// Copy has succeeded, surface stays set even if a later step returns an error.
std::uint32_t IwRkSurface::CreateUnscaledCopy(IwSurface*& surface, bool& changed, double& uScale,
                                              double& vScale) const {
    surface = nullptr;
    changed = false;
    if (m_pPlacement == nullptr) return 1000;
    const IwVector3d s = m_pPlacement->GetScale();
    // One native factor can stand only for equal stretches. The limit is relative: near 2 the
    // factors may differ by 3e-12, while 2 against 2.1 returns 1001.
    const bool uniform = std::fabs(s.x - s.y) < (std::fabs(s.x) + 1.0) * 1e-12 &&
                         std::fabs(s.y - s.z) < (std::fabs(s.y) + 1.0) * 1e-12;
    if (!uniform) return 1001;
    if (s.x == 1.0) return 1000;
    if (const std::uint32_t status = Copy(GetContext(), surface); status != 1000) return status;
    // The cast below is valid only for this kind of surface; another kind is handed out as Copy
    // made it.
    if (surface == nullptr || !surface->IsKindOf(IwTypeIds::RkSurface)) return 1000;
    auto* const copy = static_cast<IwRkSurface*>(surface);
    const double k = s.x;
    const IwAxis2Placement& frame = m_pPlacement->GetPlacement();
    const IwVector3d& o = frame.GetOrigin();
    const IwVector3d& x = frame.GetXAxis();
    const IwVector3d& y = frame.GetYAxis();
    const IwVector3d& z = frame.GetZAxis();
    // The frame is kept as it is and only the three factors become 1.
    const double record[15] = {o.x, o.y, o.z, x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, 1.0, 1.0, 1.0};
    if (const std::uint32_t status = copy->SetPlacementFromRecord(record); status != 1000) return status;
    // For a surface that multiplies its geometry by k, world points stay put: with k = 2 and
    // origin 10, a local 3 gave 10 + 2 · 3 = 16, and the scaled local 6 now gives 10 + 6 = 16.
    if (const std::uint32_t status = copy->ScaleNative(k); status != 1000) return status;
    uScale = 1.0;
    vScale = 1.0;
    bool uScales = false, vScales = false;
    if (const std::uint32_t status = ParameterScalesWithGeometry(&uScales, &vScales); status != 1000) return status;
    // A parameter that measures length grows with the geometry, whereas an angle does not, so each
    // direction has its own flag and factor.
    if (uScales) {
        uScale = k;
        changed = true;
    }
    if (vScales) {
        vScale = k;
        changed = true;
    }
    // Unbounded ends stay unbounded.
    const auto stretch = [](double end, double factor, double unbounded) {
        return end == unbounded ? end : end * factor;
    };
    const IwExtent2d d = copy->GetUVDomain();
    const IwExtent2d scaled{{stretch(d.u.min, uScale, kUnboundedMin), stretch(d.u.max, uScale, kUnboundedMax)},
                            {stretch(d.v.min, vScale, kUnboundedMin), stretch(d.v.max, vScale, kUnboundedMax)}};
    // The stretched domain can reach past the present one, as when [0, 5] becomes [0, 10] for k =
    // 2, which is why the unchecked restriction is the one called.
    copy->RestrictDomainUnchecked(scaled);
    return 1000;
}

std::uint32_t IwRkSurface::RestrictDomainWithNative(const IwExtent2d& box) {
    // The mappers are restricted first, so the native boxes come from the new parametrisation. If
    // a later step fails, the kit domain is already the smaller one.
    if (const std::uint32_t status = RestrictDomain(box); status != 1000) return status;
    IwTA<IwExtent2d> nativeBoxes;
    if (const std::uint32_t status = KitBoxToNativeBoxes(box, nativeBoxes); status != 1000) return status;
    return RestrictNativeDomain(nativeBoxes);
}

std::uint32_t IwRkSurface::ScaleNative(double) { return 1000; }

std::uint32_t IwRkSurface::RestrictNativeDomain(const IwTA<IwExtent2d>&) { return 1000; }

std::uint32_t IwRkSurface::ExtendNativeDomain(const IwExtent2d&, void*) { return 1008; }

IwExtent2d IwRkSurface::GetNativeUVDomain() const {
    IwTA<IwExtent2d> boxes;
    if (GetNativeBoxesOfDomain(boxes) != 1000 || boxes.GetSize() == 0) return IwExtent2d{};
    // The result encloses the boxes and can cover native parameters outside the domain: u ranges
    // [0, 1] and [5, 6] unite to [0, 6].
    IwExtent2d united = boxes[0];
    for (std::uint32_t i = 1; i < boxes.GetSize(); ++i) {
        united.Unite(IwVector2d{boxes[i].u.min, boxes[i].v.min});
        united.Unite(IwVector2d{boxes[i].u.max, boxes[i].v.max});
    }
    return united;
}

std::uint32_t IwRkSurface::IntersectPlaneNative(const IwExtent2d&, const IwSurface&, const double*, const double*,
                                                bool& fallback, bool&, IwTA<IwCurve*>&, IwTA<IwVector3d>&,
                                                IwTA<bool>&, IwTA<IwTsectCurveType>*, IwTA<double>*) const {
    // Asks for the general intersection, in agreement with the 1008 status.
    fallback = true;
    return 1008;
}

std::uint32_t IwRkSurface::ReservedSurfaceOperationD(std::uint64_t, double* out) const {
    if (out != nullptr) *out = 0.0;
    return 1000;
}

const double* IwRkSurface::GetNativeUnmapSteps(double, double*, const IwVector2d&) const { return nullptr; }

// --- helpers -----------------------------------------------------------------------------

void IwRkSurface::DropDegenerateNativeBoxes(IwTA<IwExtent2d>& boxes, IwTA<std::uint32_t>& splitDirections) {
    if (boxes.GetSize() == 2) {
        const bool first = IsDegenerateBox(boxes[0]);
        const bool second = IsDegenerateBox(boxes[1]);
        // A thin box is dropped only when the other one is sound; with both thin, both stay, so
        // the list never becomes empty here. One remaining box means that no split is left to
        // record.
        if (first != second) {
            boxes.RemoveAt(first ? 0 : 1);
            splitDirections.RemoveAll();
        }
    } else if (boxes.GetSize() == 4) {
        // Boxes 0 and 1 form one pair, 2 and 3 the other. One thin box condemns its pair, but only
        // while the other pair has none.
        const bool a = IsDegenerateBox(boxes[0]) || IsDegenerateBox(boxes[1]);
        const bool b = IsDegenerateBox(boxes[2]) || IsDegenerateBox(boxes[3]);
        if (a != b) {
            splitDirections.RemoveAt(a ? 0 : 1);
            const std::uint32_t pair = a ? 0 : 2;
            // The higher index goes first; removing the lower one first would shift its partner
            // down.
            boxes.RemoveAt(pair + 1);
            boxes.RemoveAt(pair);
        }
    }
}

// The caller owns the plane in out. Status 1000 alone does not promise one: out is null when the
// copy is no longer of the plane kind, so test both.
std::uint32_t IwRkSurface::ToNativePlane(const IwSurface& plane, IwSurface*& out) const {
    out = nullptr;
    IwSurface* copy = nullptr;
    if (const std::uint32_t status = plane.Copy(plane.GetContext(), copy); status != 1000) return status;
    if (copy == nullptr) return 1006;
    if (m_pPlacement != nullptr) {
        const IwVector3d& s = m_pPlacement->GetScale();
        IwVector3d inverse{};
        // The reciprocal factors are worked out before the copy is moved; a factor too close to
        // zero gives 1007.
        std::uint32_t status = IwRkScaledPlacement::DivideComponents(IwVector3d{1.0, 1.0, 1.0}, s, inverse);
        // Local to world stretches and then places, so the way back removes the placement first
        // and the stretch second. A single Transform call would stretch before placing. With scale
        // 2 and origin 10, a plane at x = 16 moves to 6 and then to 3.
        if (status == 1000) status = copy->Transform(m_pPlacement->GetPlacement().Inverse(), nullptr);
        if (status == 1000) status = copy->Transform(IwAxis2Placement{}, &inverse);
        if (status != 1000) {
            copy->Destroy(1);
            return status;
        }
    }
    if (!copy->IsKindOf(IwTypeIds::Plane)) {
        // Nothing to hand out: the copy would be lost.
        copy->Destroy(1);
        return 1000;
    }
    out = copy;
    return 1000;
}

// --- the toolkit surface's own parametrisation ------------------------------------------------

std::uint32_t IwRkSurface::EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                                       bool fromLeftB, IwVector3d* values) const {
    // A plain point needs no array, so this path writes values[0] directly.
    if (na == 0 && nb == 0) return EvaluatePointExtended(IwVector2d{a, b}, kDefaultTolerance, 0, values[0]);
    IwTA<IwVector3d> all;
    if (const std::uint32_t status =
            EvaluateExtended(IwVector2d{a, b}, na, nb, fromLeftA, fromLeftB, 0, kDefaultTolerance, 0, all);
        status != 1000)
        return status;
    // values must have room for (na + 1) · (nb + 1) vectors, already in kit order.
    for (std::uint32_t i = 0; i < all.GetSize(); ++i) values[i] = all[i];
    return 1000;
}

IwExtent2d IwRkSurface::GetOwnDomain() const { return m_param.GetDomain(); }

std::uint32_t IwRkSurface::GetOwnDegree(std::uint32_t) const { return 1; }

IwSurface* IwRkSurface::MakeCopy(IwContext*) const { return nullptr; }

std::uint32_t IwRkSurface::TransformOwn(const IwAffine3d&) { return 1001; }
