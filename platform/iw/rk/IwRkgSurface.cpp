#include "iw/rk/IwRkgSurface.h"

#include <algorithm>
#include <cmath>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkSolutionRecords.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgNumericHelpers.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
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
    point = IwVector3d{p.x, p.y, p.z};
    return 1000;
}

std::uint32_t IwRkgSurface::ReservedSurfaceOperationC(std::uint64_t, std::uint32_t, std::uint32_t) const {
    return 1008;
}

namespace {

// The RKGEOM grid of order N in a scratch of exactly its size: the scratch's
// points are zeroed on construction, so the largest one would cost every
// point evaluation more than the evaluation itself.
template <std::uint32_t N>
std::uint32_t EvaluateGrid(const RkgSurface& surface, const Point2& uv, std::uint32_t order1, std::uint32_t order2,
                           const double* tolerance, std::uint8_t flag, std::uint8_t side1, std::uint8_t side2,
                           IwVector3d* values) {
    Point3 grid[(N + 1) * (N + 1)];
    if (surface.Evaluate(uv, N, tolerance, flag, grid, side1, side2) != 0) return 1001;
    for (std::uint32_t i = 0; i <= order1; ++i)
        for (std::uint32_t j = 0; j <= order2; ++j) {
            const Point3& g = grid[i * (N + 1) + j];
            values[i * (order2 + 1) + j] = IwVector3d{g.x, g.y, g.z};
        }
    return 1000;
}

}  // namespace

std::uint32_t IwRkgSurface::EvaluateNative(const IwVector2d& nativeUv, std::uint32_t order1, std::uint32_t order2,
                                           bool side1, bool side2, std::uint32_t, double tolerance,
                                           std::uint32_t flag, IwVector3d* values) const {
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    const Point2 uv(nativeUv.x, nativeUv.y);
    const auto f = static_cast<std::uint8_t>(flag);
    const std::uint8_t s1 = side1 ? 1 : 0, s2 = side2 ? 1 : 0;
    static_assert(kMaxNativeOrder == 4);
    switch (std::max(order1, order2)) {
        case 0: return EvaluateGrid<0>(*surface, uv, order1, order2, &tolerance, f, s1, s2, values);
        case 1: return EvaluateGrid<1>(*surface, uv, order1, order2, &tolerance, f, s1, s2, values);
        case 2: return EvaluateGrid<2>(*surface, uv, order1, order2, &tolerance, f, s1, s2, values);
        case 3: return EvaluateGrid<3>(*surface, uv, order1, order2, &tolerance, f, s1, s2, values);
        case 4: return EvaluateGrid<4>(*surface, uv, order1, order2, &tolerance, f, s1, s2, values);
        default: return 1001;
    }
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
        candidates.Add(iwrk::SurfacePointRecord(record.distance, {record.uv.x, record.uv.y}));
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

std::uint32_t IwRkgSurface::CreateIsoCurveNative(IwContext*, std::uint32_t nativeDirection, double nativeParameter,
                                                 const IwExtent1d&, IwCurve*& curve) const {
    curve = nullptr;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr) return 1006;
    RkgCountedPtr<RkgCurve> iso;
    if (own->CreateIsoCurve(&nativeParameter, nullptr, nativeDirection == 0 ? 1 : 0, iso) != 0) return 1001;
    return ConvertRkgCurveToKit(iso, false, &curve) == 0 ? 1000 : 1001;
}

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

std::uint32_t IwRkgSurface::IntersectPlaneNative(const IwExtent2d& nativeBox, const IwSurface& localPlane,
                                                 const double* tolerance, const double*, bool& fallback,
                                                 bool& secondFlag, IwTA<IwCurve*>& curves, IwTA<IwVector3d>& seeds,
                                                 IwTA<bool>& seedFlags, IwTA<IwTsectCurveType>* curveTypes,
                                                 IwTA<double>* curveTolerances) const {
    fallback = false;
    secondFlag = false;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr) return 1006;
    if (!localPlane.IsKindOf(IwTypeIds::Plane)) return 1001;
    IwAxis2Placement frame;
    if (static_cast<const IwPlane&>(localPlane).GetPlacement(frame) != 1000) return 1001;
    RkgAxis2Placement placement;
    RkgCountedPtr<RkgSurface> plane;
    if (MakePlane(RkgAxis2PlacementFromKit(placement, frame), plane) != 0) return 1001;
    Box2 box;
    RkgArray<RkgCountedPtr<RkgGeometry>> results;
    RkgArray<Point3> points;
    RkgArray<std::uint8_t> flags;
    RkgArray<double> values;
    if (IntersectSurfaceWithPlane(*own, Box2FromKitExtent2d(box, nativeBox), *plane.GetPointer(), 1, 1,
                                  ComputeCurveSurfaceIntersections, ComputeSurfaceSurfaceIntersections,
                                  tolerance != nullptr ? *tolerance : 0.0, 0.0, results, points, flags,
                                  curveTolerances != nullptr ? &values : nullptr) != 0)
        return 1001;
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkgGeometry* const result = results[static_cast<std::int32_t>(i)].GetPointer();
        IwCurve* kit = nullptr;
        if (result != nullptr && result->IsOfType(RkgTypeCurve) &&
            ConvertRkgCurveToKit(RkgCountedPtr<RkgCurve>(static_cast<RkgCurve*>(result)), true, &kit) != 0)
            kit = nullptr;
        curves.Add(kit);
        seedFlags.Add(flags[static_cast<std::int32_t>(i)] == RkgSectionClosed);
        if (curveTypes != nullptr) curveTypes->Add(IW_TCT_TRANSVERSAL);
    }
    for (std::uint32_t i = 0; i < points.size; ++i) {
        IwVector3d seed{};
        seeds.Add(KitVector3dFromPoint3(seed, points[static_cast<std::int32_t>(i)]));
    }
    if (curveTolerances != nullptr)
        for (std::uint32_t i = 0; i < values.size; ++i) curveTolerances->Add(values[static_cast<std::int32_t>(i)]);
    return 1000;
}

// --- the two solvers lent to RKGEOM's plane section ------------------------------------------

namespace {

constexpr const char* kServiceSource = "iwrkgsurface";


void DestroyAll(IwTA<IwCurve*>& curves) {
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i)
        if (curves[i] != nullptr) curves[i]->Destroy(1);
    curves.RemoveAll();
}

}  // namespace

std::int32_t ComputeCurveSurfaceIntersections(const RkgSurface& surface, const RkgCurve& curve,
                                              const Interval& interval, const double* tolerance,
                                              RkgArray<CurveSurfaceIntersection>& out) {
    out.size = 0;
    const IwRkCallHold<RkgSurface> heldSurface(surface);
    const IwRkCallHold<RkgCurve> heldCurve(curve);
    IwSurface* kitSurface = nullptr;
    IwCurve* kitCurve = nullptr;
    std::int32_t result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldSurface.Get()), true, true, &kitSurface);
    if (result == 0) result = ConvertRkgCurveToKit(RkgCountedPtr<RkgCurve>(heldCurve.Get()), true, &kitCurve);
    if (result == 0) {
        IwExtent1d range;
        IwSolutionArray solutions;
        const std::uint32_t status =
            kitSurface->GlobalCurveIntersect(kitSurface->GetUVDomain(), *kitCurve, KitExtent1dFromInterval(range, interval),
                                             tolerance != nullptr ? *tolerance : IwSurface::kDefaultTolerance, solutions);
        if (status != 1000) {
            ReportKitStatus(status, kServiceSource, __LINE__, nullptr);
            result = -1;
        } else {
            for (std::uint32_t k = 0; k < solutions.GetSize(); ++k) {
                const IwSolution& solution = solutions[k];
                CurveSurfaceIntersection record;
                record.value = solution.parameters[0];
                record.kind = 1;
                for (int p = 0; p < 3; ++p) record.start.parameters[p] = solution.parameters[p];
                if (solution.kind == IW_SK_RANGE) {
                    record.kind = 2;
                    for (int p = 0; p < 3; ++p) record.end.parameters[p] = solution.endParameters[p];
                }
                out.Append(record);
            }
        }
    }
    if (kitCurve != nullptr) kitCurve->Destroy(1);
    if (kitSurface != nullptr) kitSurface->Destroy(1);
    return result;
}

std::int32_t ComputeSurfaceSurfaceIntersections(const RkgSurface& a, const Box2& domainA, const RkgSurface& b,
                                                const Box2& domainB, std::uint8_t firstFlag, std::uint8_t,
                                                double firstValue, double secondValue,
                                                RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<double>* values) {
    const IwRkCallHold<RkgSurface> heldA(a);
    const IwRkCallHold<RkgSurface> heldB(b);
    IwSurface* kitA = nullptr;
    IwSurface* kitB = nullptr;
    std::int32_t result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldA.Get()), true, true, &kitA);
    if (result == 0) result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldB.Get()), true, true, &kitB);
    IwTA<IwCurve*> sections, uvOnA, uvOnB;
    if (result == 0) {
        IwExtent2d kitDomainA, kitDomainB;
        IwTA<IwTsectCurveType> types;
        IwTA<double> tolerances;
        // The general intersection by name: an adapter's own override would
        // take a plane partner back into RKGEOM's plane section, which
        // called this.
        const std::uint32_t status = kitA->IwSurface::IntersectSurface(
            kitA->GetContext(), KitExtent2dFromBox2(kitDomainA, domainA), *kitB,
            KitExtent2dFromBox2(kitDomainB, domainB), firstFlag, firstValue, secondValue, sections, uvOnA, uvOnB,
            types, tolerances);
        if (status != 1000) {
            ReportKitStatus(status, kServiceSource, __LINE__, nullptr);
            result = -1;
        } else {
            for (std::uint32_t k = 0; k < sections.GetSize(); ++k) {
                RkgCountedPtr<RkgCurve> converted;
                const std::int32_t code = ConvertKitCurveToRkg(sections[k], converted);
                if (code != 0) {
                    if (result == 0) result = code;
                    continue;
                }
                curves.Append(converted);
            }
            if (values != nullptr)
                for (std::uint32_t k = 0; k < tolerances.GetSize(); ++k) values->Append(tolerances[k]);
        }
    }
    DestroyAll(sections);
    DestroyAll(uvOnA);
    DestroyAll(uvOnB);
    if (kitB != nullptr) kitB->Destroy(1);
    if (kitA != nullptr) kitA->Destroy(1);
    return result;
}
