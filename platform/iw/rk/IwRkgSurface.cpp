#include "iw/rk/IwRkgSurface.h"

#include <algorithm>
#include <cmath>

#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgNumericHelpers.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// A B-spline surface carries no parametrisation: its parameters are its
// knots', so each direction is the identity over the domain.
RkgParam1d ParametrisationOf(const RkgSurface& surface, bool first) {
    if (surface.IsOfType(RkgTypeParamSurface)) {
        const auto& param = static_cast<const RkgParamSurface&>(surface);
        return first ? param.GetUParametrization() : param.GetVParametrization();
    }
    Box2 domain;
    surface.GetDomain(domain);
    return RkgParam1d(first ? Interval(domain.min.x, domain.max.x) : Interval(domain.min.y, domain.max.y));
}

bool IsIdentity(const IwRkParam1d* mapper) noexcept {
    if (mapper == nullptr) return false;
    const double one = 1.0;
    const double scale = mapper->GetScale();
    return AreDoublesEqual(&scale, &one) && std::fabs(mapper->GetOffset()) < 1e-12;
}

}  // namespace

IwRkgSurface::IwRkgSurface(const IwRkgSurface& other) noexcept : IwRkSurface(other), m_surface(other.m_surface) {}

IwRkgSurface::~IwRkgSurface() { m_surface.Release(); }

std::uint32_t IwRkgSurface::GetTypeId() const { return kTypeId; }

bool IwRkgSurface::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwRkSurface::IsKindOf(typeId);
}

std::uint32_t IwRkgSurface::Create(IwContext* context, const RkgCountedPtr<RkgSurface>& surface, IwSurface** out) {
    if (out == nullptr) return 1006;
    *out = nullptr;
    if (surface.GetPointer() == nullptr) return 1006;
    auto* const adapter = new (context) IwRkgSurface();
    if (adapter == nullptr) return 1006;
    adapter->m_surface = surface;
    IwRkParam1d* u = nullptr;
    IwRkParam1d* v = nullptr;
    const RkgParam1d uParam = ParametrisationOf(*surface.GetPointer(), true);
    const RkgParam1d vParam = ParametrisationOf(*surface.GetPointer(), false);
    std::uint32_t status = 1000;
    if (MakeKitParam1d(&uParam, &u) != 0 || MakeKitParam1d(&vParam, &v) != 0)
        status = 1001;
    else
        status = adapter->SetMappers(*u, *v) == 1000 ? 1000 : 1001;
    if (u != nullptr) u->Destroy(1);
    if (v != nullptr) v->Destroy(1);
    if (status != 1000) {
        adapter->Destroy(1);
        return status;
    }
    *out = adapter;
    return 1000;
}

std::uint32_t IwRkgSurface::Create(const RkgCountedPtr<RkgSurface>& surface, IwSurface** out) {
    return Create(CurrentKitContext(), surface, out);
}

bool IwRkgSurface::NeedsConversion() const {
    // An exchange is the toolkit's change too, also where the domain is square.
    if (IsSwapped()) return true;
    const IwRkParam2d& param = GetParam();
    if (!IsIdentity(param.GetKitMapper(0, false)) || !IsIdentity(param.GetKitMapper(1, false))) return true;
    if (m_surface.GetPointer() == nullptr) return true;
    Box2 box;
    m_surface.GetPointer()->GetDomain(box);
    IwExtent2d native;
    KitExtent2dFromBox2(native, box);
    return !KitExtentsAgree(native, GetUVDomain());
}

std::uint32_t IwRkgSurface::Copy(IwContext* into, IwSurface*& copy) const {
    copy = new (into) IwRkgSurface(*this);
    return copy != nullptr ? 1000 : 1006;
}

// --- native operations ------------------------------------------------------------------

bool IwRkgSurface::UsesKitLocalSolve(const IwExtent2d&, std::uint32_t, const IwVector3d&) const { return true; }

std::uint32_t IwRkgSurface::EvaluatePointNative(const IwVector2d& nativeUv, double, std::uint32_t,
                                                IwVector3d& point) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    Point3 p;
    if (surface->EvaluatePoint(Point2(nativeUv.x, nativeUv.y), p) != 0) return 1001;
    KitVector3dFromPoint3(point, p);
    return 1000;
}

std::uint32_t IwRkgSurface::ReservedSurfaceOperationC(std::uint64_t, std::uint32_t, std::uint32_t) const {
    return 1008;
}

std::uint32_t IwRkgSurface::EvaluateNative(const IwVector2d& nativeUv, std::uint32_t order1, std::uint32_t order2,
                                           bool side1, bool side2, std::uint32_t, double tolerance,
                                           std::uint32_t flag, IwVector3d* values) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    const std::uint32_t n = std::max(order1, order2);
    if (n > kMaxNativeOrder) return 1001;
    Point3 grid[(kMaxNativeOrder + 1) * (kMaxNativeOrder + 1)];
    if (surface->Evaluate(Point2(nativeUv.x, nativeUv.y), n, &tolerance, static_cast<std::uint8_t>(flag), grid,
                          side1 ? 1 : 0, side2 ? 1 : 0) != 0)
        return 1001;
    for (std::uint32_t i = 0; i <= order1; ++i)
        for (std::uint32_t j = 0; j <= order2; ++j)
            KitVector3dFromPoint3(values[i * (order2 + 1) + j], grid[i * (n + 1) + j]);
    return 1000;
}

std::uint32_t IwRkgSurface::EvaluateNormalNative(const IwVector2d& nativeUv, bool, bool, double tolerance,
                                                 std::uint32_t flag, IwVector3d& normal) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    Point3 n;
    if (surface->EvaluateNormal(Point2(nativeUv.x, nativeUv.y), &tolerance, static_cast<std::uint8_t>(flag), n) != 0)
        return 1001;
    KitVector3dFromPoint3(normal, n);
    return 1000;
}

std::uint32_t IwRkgSurface::ProjectPointNative(const IwExtent2d&, std::uint32_t, const IwVector3d& point, double,
                                               double tolerance, std::uint32_t flag, std::uint32_t mode,
                                               IwSolutionArray& candidates, const void* extra) const {
    candidates.RemoveAll();
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    const bool all = mode == 3 || mode == 0;
    Point2 guess;
    const Point2* start = nullptr;
    if (mode != 0 && extra != nullptr) {
        const auto* const kitGuess = static_cast<const IwVector2d*>(extra);
        guess = Point2(kitGuess->x, kitGuess->y);
        start = &guess;
    }
    Point3 p;
    RkgArray<SurfaceProjectionResult> found;
    if (surface->ProjectPoint(Point3FromKitVector3d(p, point), all ? 1 : 0, start, &tolerance,
                              static_cast<std::uint8_t>(flag), found) != 0)
        return 1001;
    const std::uint32_t kept = mode == 0 ? std::min<std::uint32_t>(found.size, 1) : found.size;
    for (std::uint32_t k = 0; k < kept; ++k) {
        const SurfaceProjectionResult& record = found[static_cast<std::int32_t>(k)];
        IwSolution solution{};
        solution.kind = IW_SK_POINT;
        solution.parameterCount = 2;
        solution.distance = record.distance;
        solution.parameters[0] = record.uv.x;
        solution.parameters[1] = record.uv.y;
        candidates.Add(solution);
    }
    return 1000;
}

std::uint32_t IwRkgSurface::LocalPointSolveNative(const IwVector3d&, const IwVector2d&, const IwExtent2d&, double,
                                                  double, bool, std::uint32_t&, IwVector2d&, bool) const {
    return 1008;
}

std::uint32_t IwRkgSurface::IsPointDegenerateNative(const IwVector2d& nativeUv, double tolerance,
                                                    std::uint32_t& direction, bool& degenerate) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    bool constantV = false;
    bool singular = false;
    if (surface->IsPointDegenerate(Point2(nativeUv.x, nativeUv.y), &tolerance, &constantV, &singular) != 0)
        return 1001;
    degenerate = singular;
    // RKGEOM names the collapsed line by its constant parameter.
    if (singular) direction = constantV ? 0 : 1;
    return 1000;
}

std::uint32_t IwRkgSurface::ComputeBoundingBoxNative(const IwExtent2d& nativeBox, IwOrientedBox& box) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    Box2 parameters;
    OrientedBox3 oriented;
    if (surface->ComputeOrientedBox(Box2FromKitExtent2d(parameters, nativeBox), oriented) != 0) return 1001;
    KitOrientedBoxFromRkg(box, oriented);
    return 1000;
}

std::uint32_t IwRkgSurface::ParameterScalesWithGeometryNative(bool*, bool*) const { return 1008; }

std::uint32_t IwRkgSurface::ApproximateAsBSplineNative(IwContext*, const IwExtent2d& nativeBox, double tolerance,
                                                       IwSurface*& surface) const {
    surface = nullptr;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr) return 1006;
    RkgApproximationParameters settings;
    settings.keepParameters = 1;
    settings.tolerance = tolerance;
    Box2 box;
    Box2FromKitExtent2d(box, nativeBox);
    RkgCountedPtr<RkgSurface> approximation;
    if (own->Approximate(&box, settings, nullptr, approximation) != 0) return 1001;
    return ConvertRkgSurfaceToKit(approximation, true, true, &surface) == 0 ? 1000 : 1001;
}

std::uint32_t IwRkgSurface::CreateOffsetSurfaceNative(IwContext*, double, IwSurface*& surface) const {
    surface = nullptr;
    return 1008;
}

std::uint32_t IwRkgSurface::ScaleNative(double) { return 1008; }

std::uint32_t IwRkgSurface::RestrictNativeDomain(const IwTA<IwExtent2d>&) { return 1008; }

std::uint32_t IwRkgSurface::ExtendNativeDomain(const IwExtent2d&, void*) { return 1008; }
