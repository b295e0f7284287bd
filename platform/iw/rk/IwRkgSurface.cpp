/*
 * Answers the toolkit's surface queries from a shared RKGEOM surface. An operation that asks
 * RKGEOM fetches the surface pointer first and gives 1006 without one, passes converted arguments
 * on, turns a nonzero RKGEOM result into 1001, and converts the answer back with 1000. Curves and
 * surfaces among the answers go back through ConvertRkgCurveToKit or the hooks, and operations not
 * offered here give 1008. The native operations work in RKGEOM's own parameters and never apply
 * the kit mappers; those matter only to NeedsConversion and to the axis plane test that DropCurve
 * makes before calling the general solver.
 */
#include "iw/rk/IwRkgSurface.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversionChecks.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSolutionRecords.h"
#include "iw/solvers/IwDropCurve.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgNumericHelpers.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// The tolerant test, for NeedsConversion: a scale or offset off by rounding still counts as the
// identity. A missing mapper does not, so such an adapter is reported as needing conversion.
// Periodicity is not looked at, unlike in ExactIdentity.
bool IsIdentity(const IwRkParam1d* mapper) noexcept {
    if (mapper == nullptr) return false;
    const double one = 1.0;
    const double scale = mapper->GetScale();
    return AreDoublesEqual(&scale, &one) && std::fabs(mapper->GetOffset()) < 1e-12;
}

// The signed coordinate axis the vector is, if it is one.
bool CoordinateAxis(const Point3& v, int& axis, double& sign) {
    // The comparisons are exact on purpose: (0, -1, 0) gives axis 1 with sign -1, while (0.6, 0.8,
    // 0) fails at its first component. On failure axis and sign keep their old values.
    const double c[3] = {v.x, v.y, v.z};
    int found = -1;
    for (int k = 0; k < 3; ++k) {
        if (c[k] == 1.0 || c[k] == -1.0) {
            // A second unit component, as in (1, 1, 0), means the vector is no single axis.
            if (found >= 0) return false;
            found = k;
        } else if (c[k] != 0.0) {
            return false;
        }
    }
    // Only the zero vector gets here with nothing found.
    if (found < 0) return false;
    axis = found;
    sign = c[found];
    return true;
}

// Exactly the identity: the kit parameter is the native one, bit for bit.
bool ExactIdentity(const IwRkParam1d* mapper) {
    return mapper != nullptr && mapper->GetScale() == 1.0 && mapper->GetOffset() == 0.0 && !mapper->IsPeriodic();
}

// Collects every condition under which the plane's (u, v) are two signed world coordinates. A
// failing call may already have written part of out, so out may be read only after true.
bool AxisPlaneOf(const IwSurface& surface, IwAxisPlane& out) {
    if (!surface.IsKindOf(IwTypeIds::RkgSurface)) return false;
    const auto& adapter = static_cast<const IwRkgSurface&>(surface);
    const RkgSurface* own = adapter.GetRkgSurface();
    // Null is tested before typeid, which throws on a dereferenced null pointer. The typeid
    // comparison accepts RkgPlane itself and no class derived from it, and the cast below relies
    // on that.
    if (own == nullptr || &typeid(*own) != &typeid(RkgPlane) || adapter.HasPlacement() || adapter.IsSwapped() ||
        !ExactIdentity(adapter.GetParam().GetKitMapper(0, false)) ||
        !ExactIdentity(adapter.GetParam().GetKitMapper(1, false)))
        return false;
    const auto& plane = static_cast<const RkgPlane&>(*own);
    const RkgParam2d& param = plane.GetParametrization();
    // The plane has a parametrisation of its own beneath the kit mappers, so an exchange or a
    // mapping has to be ruled out in both layers.
    if (param.IsUVSwapped() || param.GetUParametrization().HasParameterMapping() ||
        param.GetVParametrization().HasParameterMapping())
        return false;
    const RkgTransformation* placed = plane.GetTransformationData();
    const palvex::detail::PlacedFrame frame =
        placed != nullptr ? palvex::detail::FrameOf(true, *placed) : palvex::detail::PlacedFrame{};
    // Directions (1, 0, 0) and (0, 0, -1) pass with axes 0 and 2 and signs 1 and -1. Two
    // directions along the same coordinate are refused, since they span no plane.
    if (!frame.affine || !CoordinateAxis(frame.x, out.axis[0], out.sign[0]) ||
        !CoordinateAxis(frame.y, out.axis[1], out.sign[1]) || out.axis[0] == out.axis[1])
        return false;
    const double origin[3] = {frame.origin.x, frame.origin.y, frame.origin.z};
    // Only the two spanned coordinates of the origin must be zero, or the parameters would differ
    // from the world coordinates by an offset. The third is free: a plane along x and y at z = 5
    // passes, one with its origin at x = 1 does not.
    return origin[out.axis[0]] == 0.0 && origin[out.axis[1]] == 0.0;
}

}  // namespace

bool palvex::detail::IsAxisPlane(const IwSurface& surface) {
    IwAxisPlane ignored;
    return AxisPlaneOf(surface, ignored);
}

std::uint32_t IwRkgSurface::DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                                      const IwExtent1d& interval, double tolerance, double* deviation,
                                      double* marchDistance, IwTA<IwCurve*>& uvCurves, bool extrapolate,
                                      const double* degeneracyTolerance, bool) const {
    IwAxisPlane plane;
    // The switch is read first, so with it off the surface is not examined and the solver gets a
    // null axis plane, as for any other surface.
    const bool axis = palvex::detail::DropCurveReadsAxisPlaneFeet() && AxisPlaneOf(*this, plane);
    return IwDropCurveOnSurface(*this, axis ? &plane : nullptr, context, domain, curve, interval, tolerance,
                                deviation, marchDistance, uvCurves, extrapolate, degeneracyTolerance);
}

// The hooks are shared by plain pointer, so they must outlive every copy. m_flag is not in the
// list and therefore starts from its in-class value 1, not from the source's.
IwRkgSurface::IwRkgSurface(const IwRkgSurface& other) noexcept
    : IwRkSurface(other), m_surface(other.m_surface), m_hooks(other.m_hooks) {}

IwRkgSurface::~IwRkgSurface() { m_surface.Release(); }

std::uint32_t IwRkgSurface::GetTypeId() const { return kTypeId; }

bool IwRkgSurface::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwRkSurface::IsKindOf(typeId);
}

bool IwRkgSurface::NeedsConversion() const {
    // An exchange is the toolkit's change too, also where the domain is square.
    if (IsSwapped()) return true;
    const IwRkParam2d& param = GetParam();
    if (!IsIdentity(param.GetKitMapper(0, false)) || !IsIdentity(param.GetKitMapper(1, false))) return true;
    // Without a surface there is no domain to compare, so the answer is true.
    if (m_surface.GetPointer() == nullptr) return true;
    Box2 box;
    m_surface.GetPointer()->GetDomain(box);
    IwExtent2d native;
    KitExtent2dFromBox2(native, box);
    // Identity mappers are not enough: a kit domain of u from 0 to 1 over an RKGEOM domain of 0 to
    // 2 is a restriction that the bare surface would lose.
    return !iwrkconv::ExtentsAgree(native, GetUVDomain());
}

std::uint32_t IwRkgSurface::Copy(IwContext* into, IwSurface*& copy) const {
    // Only the adapter is new; the copy constructor adds a reference to the same RKGEOM surface.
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
    // RKGEOM reports success as 0, the kit as 1000. The result goes into a local first, so point
    // is unchanged when the evaluation is refused.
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
            // RKGEOM's grid is square with stride N + 1, the caller's array is packed with stride
            // order2 + 1. For orders 2 and 1, N is 2: the derivative (2, 1) is read from entry 7
            // and written to entry 5, the last of the 6 the caller must provide.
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
    // Ties the switch to the constant: raising kMaxNativeOrder without adding a case stops the
    // build.
    static_assert(kMaxNativeOrder == 4);
    // The larger order picks the grid, whose size must be known at compile time. Orders 0 and 3
    // evaluate 16 points and copy 4 of them.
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
    // Cleared before anything can fail, so an error leaves an empty list and not the answers of an
    // earlier call.
    candidates.RemoveAll();
    const RkgSurface* const surface = m_surface.GetPointer();
    if (surface == nullptr) return 1006;
    // The kit's mode 0 keeps the nearest answer, its mode 1 every one.
    const bool all = mode != 0;
    Point2 guess;
    const Point2* start = nullptr;
    if (mode != 0 && extra != nullptr) {
        // extra is untyped, so it must really point to an IwVector2d. The converted guess lives
        // outside this block because start still points to it during the projection.
        const auto* const kitGuess = static_cast<const IwVector2d*>(extra);
        guess = Point2(kitGuess->x, kitGuess->y);
        start = &guess;
    }
    Point3 p;
    RkgArray<SurfaceProjectionResult> found;
    if (surface->ProjectPoint(Point3FromKitVector3d(p, point), all ? 1 : 0, start, &tolerance,
                              static_cast<std::uint8_t>(flag), found) != 0)
        return 1001;
    // Mode 0 gives at most one record even if RKGEOM returns more. Finding nothing is still 1000
    // with no candidates, so callers must check the size.
    const std::uint32_t kept = mode == 0 ? std::min<std::uint32_t>(found.size, 1) : found.size;
    for (std::uint32_t k = 0; k < kept; ++k) {
        const SurfaceProjectionResult& record = found[static_cast<std::int32_t>(k)];
        candidates.Add(iwrk::SurfacePointRecord(record.distance, {record.uv.x, record.uv.y}));
    }
    return 1000;
}

// Goes with UsesKitLocalSolve, which answers true for every request; found and nativeResult stay
// as passed.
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
    // direction is written only for a degenerate point, so callers must read degenerate first.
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
    // Set to null first, so a return before the conversion never leaves the caller an old pointer.
    curve = nullptr;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr) return 1006;
    RkgCountedPtr<RkgCurve> iso;
    // The selector is the reverse of the kit's direction: direction 0 is passed as 1, any other as
    // 0.
    if (own->CreateIsoCurve(&nativeParameter, nullptr, nativeDirection == 0 ? 1 : 0, iso) != 0) return 1001;
    return ConvertRkgCurveToKit(iso, false, &curve) == 0 ? 1000 : 1001;
}

std::uint32_t IwRkgSurface::ApproximateAsBSplineNative(IwContext*, const IwExtent2d& nativeBox, double tolerance,
                                                       IwSurface*& surface) const {
    surface = nullptr;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr || m_hooks == nullptr) return 1006;
    RkgApproximationParameters settings;
    // Keeps the parametrisation, so the B-spline can be used with the same native parameters as
    // this surface.
    settings.keepParameters = 1;
    settings.tolerance = tolerance;
    Box2 box;
    Box2FromKitExtent2d(box, nativeBox);
    RkgCountedPtr<RkgSurface> approximation;
    if (own->Approximate(&box, settings, nullptr, approximation) != 0) return 1001;
    return m_hooks->surfaceToKit(approximation, true, true, &surface) == 0 ? 1000 : 1001;
}

std::uint32_t IwRkgSurface::CreateOffsetSurfaceNative(IwContext*, double, IwSurface*& surface) const {
    surface = nullptr;
    return 1008;
}

// Copies share the RKGEOM surface, so a change made through one adapter would show in the others.
// This and the next two operations leave it alone.
std::uint32_t IwRkgSurface::ScaleNative(double) { return 1008; }

std::uint32_t IwRkgSurface::RestrictNativeDomain(const IwTA<IwExtent2d>&) { return 1008; }

std::uint32_t IwRkgSurface::ExtendNativeDomain(const IwExtent2d&, void*) { return 1008; }

std::uint32_t IwRkgSurface::IntersectPlaneNative(const IwExtent2d& nativeBox, const IwSurface& localPlane,
                                                 const double* tolerance, const double*, bool& fallback,
                                                 bool& secondFlag, IwTA<IwCurve*>& curves, IwTA<IwVector3d>& seeds,
                                                 IwTA<bool>& seedFlags, IwTA<IwTsectCurveType>* curveTypes,
                                                 IwTA<double>* curveTolerances) const {
    // Both flags are set before the first return and stay false on every path. The output arrays
    // are not cleared: results are appended to what the caller passes.
    fallback = false;
    secondFlag = false;
    const RkgSurface* const own = m_surface.GetPointer();
    if (own == nullptr || m_hooks == nullptr) return 1006;
    // Guards the cast below, which needs a true IwPlane to read the placement that the RKGEOM
    // plane is rebuilt from.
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
    // All results land in local arrays, so a refused section leaves the caller's arrays untouched.
    // The sampled distances are requested only when the caller wants them.
    if (IntersectSurfaceWithPlane(*own, Box2FromKitExtent2d(box, nativeBox), *plane.GetPointer(), 1, 1,
                                  m_hooks->curveSurface, m_hooks->surfaceSurface,
                                  tolerance != nullptr ? *tolerance : 0.0, 0.0, results, points, flags,
                                  curveTolerances != nullptr ? &values : nullptr) != 0)
        return 1001;
    for (std::uint32_t i = 0; i < results.size; ++i) {
        RkgGeometry* const result = results[static_cast<std::int32_t>(i)].GetPointer();
        IwCurve* kit = nullptr;
        // A conversion that fails also gives a null entry, and the call still returns 1000, so
        // callers must test each curve.
        if (result != nullptr && result->IsOfType(RkgTypeCurve) &&
            ConvertRkgCurveToKit(RkgCountedPtr<RkgCurve>(static_cast<RkgCurve*>(result)), true, &kit) != 0)
            kit = nullptr;
        // Every result adds one entry here and to the seed flags and curve types, null curve or
        // not, which keeps the arrays matched by index.
        curves.Add(kit);
        seedFlags.Add(flags[static_cast<std::int32_t>(i)] == RkgSectionClosed);
        if (curveTypes != nullptr) curveTypes->Add(IW_TCT_TRANSVERSAL);
    }
    // Seeds are isolated points with a count of their own; their indices do not correspond to
    // those of the curves.
    for (std::uint32_t i = 0; i < points.size; ++i) {
        IwVector3d seed{};
        seeds.Add(KitVector3dFromPoint3(seed, points[static_cast<std::int32_t>(i)]));
    }
    if (curveTolerances != nullptr)
        for (std::uint32_t i = 0; i < values.size; ++i) curveTolerances->Add(values[static_cast<std::int32_t>(i)]);
    return 1000;
}
