#pragma once
// The toolkit surface through which a library surface takes part in toolkit
// algorithms without becoming NURBS. Kit parameters go through the mapper
// pair to native parameters; the native work comes through the adapter's own
// virtual interface (operations ending in Native, in the native frame), which
// a subclass implements; results come back through the scaled placement.
// Changes of the parametrisation change only the mappers.

#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkParam2d.h"
#include "iw/rk/IwRkScaledPlacement.h"
#include "rkgeom/core/RkgDefs.h"

class IwContext;
class IwCurve;

class PALVEX_API IwRkSurface : public IwSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkSurface;

    IwRkSurface() noexcept = default;
    // Clones the mappers and the placement; the property byte is kept.
    IwRkSurface(const IwRkSurface& other) noexcept;
    IwRkSurface& operator=(const IwRkSurface&) = delete;

    // --- state -------------------------------------------------------------------
    // Record: origin, X, Y, Z, scale (15 doubles). The exact identity leaves
    // no placement. 1006 with nothing changed when the copy cannot be made.
    // No change notice.
    std::uint32_t SetPlacementFromRecord(const double record[15]) noexcept;
    // The placement, or the shared identity when there is none.
    const IwRkScaledPlacement& GetPlacement() const noexcept;
    bool HasPlacement() const noexcept { return m_pPlacement != nullptr; }
    const IwRkParam2d& GetParam() const noexcept { return m_param; }
    std::uint32_t SetMappers(const IwRkParam1d& u, const IwRkParam1d& v) noexcept;
    std::uint32_t GetScales(double out[2]) const noexcept { return m_param.GetScales(out, false); }
    std::uint32_t GetOffsets(double out[2]) const noexcept { return m_param.GetOffsets(out, false); }
    bool IsSwapped() const noexcept { return m_param.IsSwapped(); }
    bool IsNativeDirectionReversed(int direction) const noexcept {
        return m_param.IsNativeDirectionReversed(direction);
    }
    std::uint32_t KitToNative(double out[2], const double kit[2], bool nativeOrder = true) const {
        return m_param.KitToNative(out, kit, nativeOrder);
    }
    std::uint32_t NativeToKit(double out[2], const double native[2], bool nativeOrder = true,
                              const double* ref = nullptr, double* steps = nullptr) const {
        return m_param.NativeToKit(out, native, nativeOrder, ref, steps);
    }
    std::uint32_t KitBoxToNativeBoxes(const IwExtent2d& box, IwTA<IwExtent2d>& out, bool nativeOrder = true,
                                      IwTA<std::uint32_t>* splitDirections = nullptr, bool keepWhole = false) const {
        return m_param.KitBoxToNativeBoxes(box, out, nativeOrder, splitDirections, keepWhole);
    }
    std::uint32_t GetNativeBoxesOfDomain(IwTA<IwExtent2d>& out) const;
    // Notices 3, then 4 on success; SetInterval on both mappers.
    std::uint32_t RestrictDomainUnchecked(const IwExtent2d& box);

    // --- toolkit operations ------------------------------------------------------
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwRkSurface() override;
    IwExtent2d GetUVDomain() const override;
    std::uint32_t EvaluatePointExtended(const IwVector2d& uv, double tolerance, std::uint32_t flag,
                                        IwVector3d& point) const override;
    // The chain rule of the linear mappers, then the placement, then the
    // transposition when swapped.
    std::uint32_t EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV, bool fromLeftU,
                                   bool fromLeftV, std::uint32_t extra, double tolerance, std::uint32_t flag,
                                   IwTA<IwVector3d>& values) const override;
    std::uint32_t EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV, double tolerance,
                                         std::uint32_t flag, IwVector3d& normal) const override;
    // The kit mapper's period, or false with the interval length.
    bool IsPeriodic(std::uint32_t direction, double& period) const override;
    // No control net: degree 1, and only the domain ends as breaks.
    std::uint32_t GetDegree(std::uint32_t direction) const override;
    std::uint32_t GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const override;
    std::uint32_t TrimWithDomain(const IwExtent2d& domain) override;
    std::uint32_t RestrictDomain(const IwExtent2d& domain) override;
    std::uint32_t ReparametrizeWithDomain(const IwExtent2d& domain) override;
    std::uint32_t ReverseParameter(std::uint32_t direction) override;
    std::uint32_t SwapUV() override;
    // Composes the placement; the native surface is not touched.
    std::uint32_t Transform(const IwAxis2Placement& placement, const IwVector3d* scale = nullptr) override;
    // 1008: a subclass provides the copy.
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override;
    bool IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction, const double* tolerance) const override;
    // Only planes are intersected (IntersectPlane); 1001 for any other partner.
    std::uint32_t IntersectSurface(IwContext* context, const IwExtent2d& domain, const IwSurface& other,
                                   const IwExtent2d& otherDomain, std::uint32_t option, double tolerance,
                                   double angleTolerance, IwTA<IwCurve*>& curves, IwTA<IwCurve*>& uvCurvesOnThis,
                                   IwTA<IwCurve*>& uvCurvesOnOther, IwTA<IwTsectCurveType>& curveTypes,
                                   IwTA<double>& curveTolerances) const override;
    std::uint32_t ComputeBoundingBox(const IwExtent2d& domain, IwExtent3d* box,
                                     IwOrientedBox* orientedBox) const override;

    // Toolkit operations the toolkit's IwSurface here does not carry.
    // Whether each kit parameter is linear in arc length.
    virtual std::uint32_t ParameterScalesWithGeometry(bool* u, bool* v) const;
    // `unused` is passed by the toolkit's callers and not read. The result is
    // appended to the array.
    virtual std::uint32_t CreateOffsetSurface(IwContext* context, double distance, double unused,
                                              IwTA<IwSurface*>& surfaces) const;
    // The intersection with a plane, by the native plane section per native
    // box, its seeds traced by MarchIntersectionFromSeeds
    // (IwRkPlaneIntersection.cpp); fallback 1 when the native surface cannot
    // serve. UV curves: one null entry per curve.
    virtual std::uint32_t IntersectPlane(IwContext* context, const IwExtent2d& domain, const IwSurface& plane,
                                         const IwExtent2d& planeDomain, std::uint32_t option, double tolerance,
                                         double angleTolerance, std::uint32_t& fallback, IwTA<IwCurve*>& curves,
                                         IwTA<IwCurve*>& uvCurvesOnPlane, IwTA<IwCurve*>& uvCurvesOnThis,
                                         IwTA<IwTsectCurveType>& curveTypes, IwTA<double>& curveTolerances) const;

    // --- the adapter's own interface, in slot order --------------------------------
    // Native uv: native parameters; points, vectors and boxes in the native frame.
    virtual std::uint32_t ReservedSurfaceOperationA(std::uint64_t, std::int32_t, std::int32_t);
    virtual bool UsesKitLocalSolve(const IwExtent2d& domain, std::uint32_t solutionType,
                                   const IwVector3d& point) const;
    virtual bool ReservedSurfaceOperationB() const;
    virtual std::uint32_t EvaluatePointNative(const IwVector2d& nativeUv, double tolerance, std::uint32_t flag,
                                              IwVector3d& point) const;
    virtual std::uint32_t ReservedSurfaceOperationC(std::uint64_t, std::uint32_t, std::uint32_t) const;
    // (order1 + 1)·(order2 + 1) vectors into values, entry i·(order2 + 1) + j
    // the derivative of order i along the first native parameter and j along
    // the second.
    virtual std::uint32_t EvaluateNative(const IwVector2d& nativeUv, std::uint32_t order1, std::uint32_t order2,
                                         bool side1, bool side2, std::uint32_t extra, double tolerance,
                                         std::uint32_t flag, IwVector3d* values) const;
    // By default from EvaluateNative's first partials; 1007 where they vanish.
    virtual std::uint32_t EvaluateNormalNative(const IwVector2d& nativeUv, bool side1, bool side2, double tolerance,
                                               std::uint32_t flag, IwVector3d& normal) const;
    virtual std::uint32_t ProjectPointNative(const IwExtent2d& nativeBox, std::uint32_t solutionType,
                                             const IwVector3d& point, double halfTolerance, double tolerance,
                                             std::uint32_t flag, std::uint32_t mode, IwSolutionArray& candidates,
                                             const void* extra) const;
    virtual std::uint32_t LocalPointSolveNative(const IwVector3d& localPoint, const IwVector2d& nativeGuess,
                                                const IwExtent2d& nativeBox, double halfTolerance, double tolerance,
                                                bool outside, std::uint32_t& found, IwVector2d& nativeResult,
                                                bool seam) const;
    virtual std::uint32_t IsPointDegenerateNative(const IwVector2d& nativeUv, double tolerance,
                                                  std::uint32_t& direction, bool& degenerate) const;
    virtual std::uint32_t ComputeBoundingBoxNative(const IwExtent2d& nativeBox, IwOrientedBox& box) const;
    virtual std::uint32_t ParameterScalesWithGeometryNative(bool* first, bool* second) const;
    virtual std::uint32_t CreateIsoCurveNative(IwContext* context, std::uint32_t nativeDirection,
                                               double nativeParameter, const IwExtent1d& nativeInterval,
                                               IwCurve*& curve) const;
    virtual std::uint32_t ApproximateAsBSplineNative(IwContext* context, const IwExtent2d& nativeBox,
                                                     double tolerance, IwSurface*& surface) const;
    virtual std::uint32_t CreateOffsetSurfaceNative(IwContext* context, double distance, IwSurface*& surface) const;
    // A copy whose placement carries no uniform scale: the native surface
    // absorbs it; uScale and vScale say how each kit range was stretched.
    virtual std::uint32_t CreateUnscaledCopy(IwSurface*& surface, bool& changed, double& uScale,
                                             double& vScale) const;
    // RestrictDomain, then RestrictNativeDomain with the native boxes.
    virtual std::uint32_t RestrictDomainWithNative(const IwExtent2d& box);
    virtual std::uint32_t ScaleNative(double factor);
    virtual std::uint32_t RestrictNativeDomain(const IwTA<IwExtent2d>& nativeBoxes);
    virtual std::uint32_t ExtendNativeDomain(const IwExtent2d& nativeBox, void* scratch);
    // The union of the native boxes of the kit domain; empty on failure.
    virtual IwExtent2d GetNativeUVDomain() const;
    virtual std::uint32_t IntersectPlaneNative(const IwExtent2d& nativeBox, const IwSurface& localPlane,
                                               const double* tolerance, const double* angleTolerance,
                                               bool& fallback, bool& secondFlag, IwTA<IwCurve*>& curves,
                                               IwTA<IwVector3d>& seeds, IwTA<bool>& seedFlags,
                                               IwTA<IwTsectCurveType>* curveTypes,
                                               IwTA<double>* curveTolerances) const;
    virtual std::uint32_t ReservedSurfaceOperationD(std::uint64_t, double* out) const;
    virtual const double* GetNativeUnmapSteps(double tolerance, double* scratch, const IwVector2d& kitUv) const;

    // --- point solves (IwRkSurfaceSolves.cpp) ------------------------------------------
    // The native route unless UsesKitLocalSolve: every native projection in
    // each native box of the domain, the one nearest the guess across seams,
    // mapped back near the guess; without the outside flag moved onto the
    // whole kit domain (ties to the lower end).
    std::uint32_t LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                          const IwVector3d& point, const IwVector2d* guess, double tolerance,
                                          bool outside, std::uint32_t& found, IwSolution& solution,
                                          bool seam) const override;
    // One native projection over the union of the domain's native boxes;
    // answers outside the domain move onto it (ClampSolutionToBox) unless
    // the outside flag is set. Types 0, 3, 5 and modes 0, 1 only (1001).
    std::uint32_t GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                           const IwVector3d& point, double tolerance, const void* extra,
                                           std::uint32_t mode, bool outside,
                                           IwSolutionArray& solutions) const override;
    // Parameters outside the box move to the nearer edge or corner of it
    // (edge ties to the upper end, corner ties to the first corner); the
    // distance stays 1e20 when nothing moved.
    static std::uint32_t ClampSolutionToBox(const IwSurface& surface, const IwExtent2d& box, double tolerance,
                                            const IwVector3d& point, const IwVector2d& in, IwVector2d& out,
                                            double& distance);

    // --- helpers of the plane section and the approximation -------------------------
    // Drops the degenerate half of a split that produced a sliver box.
    static void DropDegenerateNativeBoxes(IwTA<IwExtent2d>& boxes, IwTA<std::uint32_t>& splitDirections);
    // A copy of the plane in its own context, moved into this adapter's
    // native frame; null when it is not a plane.
    std::uint32_t ToNativePlane(const IwSurface& plane, IwSurface*& out) const;

    // --- iso-curves, B-spline approximation and domain extension in kit terms -----
    // (IwRkIsoCurves.cpp, IwRkSurfaceApproximation.cpp)
    // The native iso-curve, cut and joined across the native periods of the
    // kit range, then in kit parameters and model space. Without a native
    // one (1008) the toolkit's generic construction answers; when the native
    // construction fails otherwise, the native evaluation is approximated.
    // The adapter's reference count is as before the call.
    std::uint32_t CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value, double tolerance,
                                 IwCurve*& curve, const IwExtent2d* domain = nullptr) const override;
    // The native approximation over the one native box of the kit box (1001
    // when the box crosses a seam), turned into kit parameters and model
    // space; achieved is the largest distance sampled between the result
    // and this surface. Without a native approximation (1008) the toolkit's
    // own approximation answers.
    std::uint32_t ApproximateAsBSpline(IwContext* context, const IwExtent2d* domain,
                                       const IwSurfaceApproximationSettings& settings, IwBSplineSurface*& surface,
                                       double* achieved) const override;
    // The native surface extends itself, then the kit domain widens; a
    // periodic direction stays within one period (1001 beyond it, with a
    // relative margin of 1e-12).
    std::uint32_t ExtendDomain(const IwExtent2d& box, const std::uint32_t* property) override;

    // Traces the seeds (model points near both surfaces) with the marching
    // intersector; boundary seeds (flagged, or on an edge of a domain) first
    // and one way only, and two consecutive boundary pieces meeting within
    // a tenth of the tolerance joined. A seed without a near point on both
    // surfaces is skipped. Wanted lists are appended to.
    static std::uint32_t MarchIntersectionFromSeeds(IwContext* context, const IwSurface& a, const IwSurface& b,
                                                    const IwTA<IwVector3d>& seeds, const IwTA<bool>& seedFlags,
                                                    const double* tolerance, const double* angleTolerance,
                                                    IwTA<IwCurve*>* curves, IwTA<IwCurve*>* onA, IwTA<IwCurve*>* onB,
                                                    IwTA<IwTsectCurveType>* curveTypes,
                                                    IwTA<double>* curveTolerances);

protected:
    // The toolkit surface's own parametrisation is the kit's here: the
    // mappers carry the map, so the base's map stays the identity.
    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA, bool fromLeftB,
                              IwVector3d* values) const override;
    IwExtent2d GetOwnDomain() const override;
    std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const override;
    IwSurface* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

    // Notices 3, the change, and 4 only when it succeeded.
    template <typename Change>
    std::uint32_t ChangeParametrisation(Change change);

private:
    void SyncDomain() noexcept { SetDomainUnchecked(m_param.GetDomain()); }

    IwRkScaledPlacement* m_pPlacement = nullptr;
    IwRkParam2d m_param;
};
