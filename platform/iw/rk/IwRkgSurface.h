#pragma once
// The surface adapter over an RKGEOM surface: the toolkit sees any library
// surface through it without a conversion to NURBS. The native parameters
// are the RKGEOM surface's own caller parameters (degrees where it uses
// them); every native operation asks the RKGEOM surface. The adapter holds
// one counted reference on it, and copies share it. The surface conversions
// (IwRkSurfaceConversions.h) make adapters and lend them what converts.

#include <cstdint>

#include "iw/rk/IwRkSurface.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgSolverOperations.h"

// What an adapter asks of the conversions that made it: its RKGEOM results
// go to the toolkit through them, and its plane section lends RKGEOM their
// two solvers. The adapter itself converts nothing.
struct IwRkgSurfaceHooks {
    // ConvertRkgSurfaceToKit.
    std::int32_t (*surfaceToKit)(const RkgCountedPtr<RkgSurface>& surface, bool exactBSpline, bool exactPlane,
                                 IwSurface** out);
    RkgCurveSurfaceCallback curveSurface;
    RkgSurfaceSurfaceCallback surfaceSurface;
};

class PALVEX_API IwRkgSurface : public IwRkSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkgSurface;
    // The highest derivative order per native direction EvaluateNative
    // answers: the RKGEOM grid is held in a scratch of at most 25 points.
    static constexpr std::uint32_t kMaxNativeOrder = 4;

    IwRkgSurface() noexcept = default;
    // Shares the source's surface (one more reference).
    IwRkgSurface(const IwRkgSurface& other) noexcept;
    ~IwRkgSurface() override;

    // A new adapter in the kit context over the surface, with the mappers of
    // its parametrisation and no placement, handed out with a reference
    // count of 0: the caller destroys it. 1006 without memory or without a
    // surface, 1001 when a mapper cannot be made. Both are the conversions'
    // (IwRkSurfaceConversions.cpp), which give the adapter their hooks.
    static std::uint32_t Create(const RkgCountedPtr<RkgSurface>& surface, IwSurface** out);
    // The same in a given context.
    static std::uint32_t Create(IwContext* context, const RkgCountedPtr<RkgSurface>& surface, IwSurface** out);

    // No reference added.
    RkgSurface* GetRkgSurface() const noexcept { return m_surface.GetPointer(); }
    // 1 in every adapter, copies included.
    std::uint8_t GetSurfaceFlag() const noexcept { return m_flag; }
    // False only when both mappers are the identity, unexchanged, and the kit
    // domain is the RKGEOM surface's domain: then the surface itself stands
    // for the adapter.
    bool NeedsConversion() const;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override;
    // The general projection; an axis plane (an RKGEOM plane of world
    // coordinates, see IwAxisPlane) is handed to it as one.
    std::uint32_t DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                            const IwExtent1d& interval, double tolerance, double* deviation, double* marchDistance,
                            IwTA<IwCurve*>& uvCurves, bool extrapolate = false,
                            const double* degeneracyTolerance = nullptr, bool last = false) const override;

    // --- native operations --------------------------------------------------------
    // 1006 without a surface, 1001 when RKGEOM refuses, else 1000.
    bool UsesKitLocalSolve(const IwExtent2d& domain, std::uint32_t solutionType,
                           const IwVector3d& point) const override;
    std::uint32_t EvaluatePointNative(const IwVector2d& nativeUv, double tolerance, std::uint32_t flag,
                                      IwVector3d& point) const override;
    std::uint32_t ReservedSurfaceOperationC(std::uint64_t, std::uint32_t, std::uint32_t) const override;
    // Orders above kMaxNativeOrder give 1001 before RKGEOM is asked.
    std::uint32_t EvaluateNative(const IwVector2d& nativeUv, std::uint32_t order1, std::uint32_t order2, bool side1,
                                 bool side2, std::uint32_t extra, double tolerance, std::uint32_t flag,
                                 IwVector3d* values) const override;
    std::uint32_t EvaluateNormalNative(const IwVector2d& nativeUv, bool side1, bool side2, double tolerance,
                                       std::uint32_t flag, IwVector3d& normal) const override;
    // Records of kind 1 with the native (u, v) and the distance, in RKGEOM's
    // order: mode 0 the nearest foot, ignoring the guess; any other mode (the
    // kit's 1 for every answer) every foot. extra, when given, is a native
    // IwVector2d guess.
    std::uint32_t ProjectPointNative(const IwExtent2d& nativeBox, std::uint32_t solutionType,
                                     const IwVector3d& point, double halfTolerance, double tolerance,
                                     std::uint32_t flag, std::uint32_t mode, IwSolutionArray& candidates,
                                     const void* extra) const override;
    std::uint32_t LocalPointSolveNative(const IwVector3d& localPoint, const IwVector2d& nativeGuess,
                                        const IwExtent2d& nativeBox, double halfTolerance, double tolerance,
                                        bool outside, std::uint32_t& found, IwVector2d& nativeResult,
                                        bool seam) const override;
    // direction 1 when RKGEOM says the collapsed line is not one of constant v.
    std::uint32_t IsPointDegenerateNative(const IwVector2d& nativeUv, double tolerance, std::uint32_t& direction,
                                          bool& degenerate) const override;
    std::uint32_t ComputeBoundingBoxNative(const IwExtent2d& nativeBox, IwOrientedBox& box) const override;
    std::uint32_t ParameterScalesWithGeometryNative(bool* first, bool* second) const override;
    // The RKGEOM iso-curve at the native value, of constant first parameter
    // for direction 0, always handed over as an IwRkgCurve. The interval is
    // the caller's to apply.
    std::uint32_t CreateIsoCurveNative(IwContext* context, std::uint32_t nativeDirection, double nativeParameter,
                                       const IwExtent1d& nativeInterval, IwCurve*& curve) const override;
    // A B-spline within the tolerance over the native box, in native
    // parameters, converted exactly into the toolkit.
    std::uint32_t ApproximateAsBSplineNative(IwContext* context, const IwExtent2d& nativeBox, double tolerance,
                                             IwSurface*& surface) const override;
    std::uint32_t CreateOffsetSurfaceNative(IwContext* context, double distance, IwSurface*& surface) const override;
    std::uint32_t ScaleNative(double factor) override;
    std::uint32_t RestrictNativeDomain(const IwTA<IwExtent2d>& nativeBoxes) override;
    std::uint32_t ExtendNativeDomain(const IwExtent2d& nativeBox, void* scratch) override;
    // RKGEOM's plane section over the native box, lent the two solvers below.
    // Curves: one entry per result, converted exactly, null for a result that
    // is not a curve (the surface lying in the plane). Seeds: where the
    // surface only touches the plane. Seed flags: per result, true when it
    // is closed. Tolerances: each result's largest sampled distance. The
    // tolerance bounds the results' distance (RKGEOM's default when null).
    std::uint32_t IntersectPlaneNative(const IwExtent2d& nativeBox, const IwSurface& localPlane,
                                       const double* tolerance, const double* angleTolerance, bool& fallback,
                                       bool& secondFlag, IwTA<IwCurve*>& curves, IwTA<IwVector3d>& seeds,
                                       IwTA<bool>& seedFlags, IwTA<IwTsectCurveType>* curveTypes,
                                       IwTA<double>* curveTolerances) const override;

private:
    RkgCountedPtr<RkgSurface> m_surface;
    std::uint8_t m_flag = 1;
    // Null only in an adapter without a surface, which answers 1006 first.
    const IwRkgSurfaceHooks* m_hooks = nullptr;
};

namespace palvex::detail {
// Whether the surface is an adapter over an RKGEOM plane whose kit
// parameters are two world coordinates: no placement, identity mappers, and
// a world frame whose axes are signed coordinate axes through zeros of the
// origin in both.
PALVEX_API bool IsAxisPlane(const IwSurface& surface);
}  // namespace palvex::detail
