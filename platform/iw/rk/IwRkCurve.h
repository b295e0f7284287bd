#pragma once
// The toolkit curve through which a library curve takes part in toolkit
// algorithms without becoming NURBS. It is a toolkit B-spline curve without
// control data: kit parameters go through the mapper to native parameters,
// the native work comes through the adapter's own virtual interface
// (operations ending in Native, in the native frame), which a subclass
// implements, and results come back through the scaled placement. Changes of
// the parametrisation change only the mapper; the toolkit curve's own map
// stays the identity over the mapper's kit interval, so the toolkit's
// operations that are not answered here run on the kit evaluations.

#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkScaledPlacement.h"
#include "rkgeom/core/RkgDefs.h"

class IwContext;
class IwSurface;
// The toolkit's approximation settings, handed through to the native side.
struct IwApproximationSettings;

class PALVEX_API IwRkCurve : public IwBSplineCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkCurve;
    // The highest derivative order the kit evaluations give, as the toolkit's curves.
    static constexpr std::uint32_t kMaxOrder = IwCurve::kMaxDerivativeOrder;

    // Dimension 3 (2 for a parameter-space curve); no mapper, no placement.
    IwRkCurve() noexcept;
    explicit IwRkCurve(std::uint32_t dimension) noexcept;
    // Clones the mapper and the placement when the source has them; copies
    // the attributes and the property byte.
    IwRkCurve(const IwRkCurve& other) noexcept;
    IwRkCurve& operator=(const IwRkCurve&) = delete;
    ~IwRkCurve() override;

    // --- state -------------------------------------------------------------------
    // Installs a clone of the mapper; the clone's status (1000), the old
    // mapper kept on failure. No change notice: for construction.
    std::uint32_t SetParam(const IwRkParam1d& mapper) noexcept;
    // Installs a clone of the placement; 1006 with the old one kept.
    std::uint32_t SetPlacement(const IwRkScaledPlacement& placement) noexcept;
    // Notices 3 and 4 around the mapper's SetInterval (no containment test);
    // 1006 without mapper.
    std::uint32_t SetIntervalUnchecked(const IwExtent1d& interval);
    // The placement, or the shared identity when there is none.
    const IwRkScaledPlacement& GetPlacement() const noexcept;
    bool HasPlacement() const noexcept { return m_pPlacement != nullptr; }
    // Null without mapper.
    const IwRkParam1d* GetParam() const noexcept { return m_pParam; }

    // --- toolkit operations, in the toolkit's order -----------------------------------
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // Composes the placement; the native curve is not touched.
    std::uint32_t Transform(const IwAxis2Placement& placement, const IwVector3d* scale = nullptr) override;
    std::uint32_t ConvertTo2d() override;
    // 1008: a subclass provides the copy.
    std::uint32_t Copy(IwContext* into, IwCurve*& copy) const override;
    std::uint32_t Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const override;
    std::uint32_t EvaluatePoint(double t, IwVector3d& point) const override;
    // No control net: degree 1, three control points, only the ends as breaks.
    std::uint32_t GetDegree() const override;
    std::uint32_t GetBreakParameters(IwTA<double>& breaks) const override;
    // The mapper's kit interval; empty without mapper.
    IwExtent1d GetNaturalInterval() const noexcept override;
    std::uint32_t ReverseParameter() override;
    std::uint32_t ReparametrizeWithInterval(const IwExtent1d& interval) override;
    // The new interval must lie inside the current one (the mapper's SetDomain).
    std::uint32_t TrimWithInterval(const IwExtent1d& interval) override;
    // With flag 0 a parameter outside the interval is clamped into it (a
    // periodic mapper wraps it); with flag 1 it reaches the native curve as
    // it is. The tolerance goes to the native side unchanged.
    std::uint32_t EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double tolerance, std::uint32_t flag,
                                   IwTA<IwVector3d>& values) const override;
    std::uint32_t EvaluatePointExtended(double t, double tolerance, std::uint32_t flag,
                                        IwVector3d& point) const override;
    std::uint32_t GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter = nullptr,
                               double* endParameter = nullptr) const override;
    std::uint32_t ConvertTo3d() override;
    // 7 with [1, 1], whatever the native curve.
    std::uint32_t GetEndContinuity(IwContinuityType& lowest, IwTA<IwContinuityType>& perBreak) const override;
    std::uint32_t GetControlPointCount() const override;
    // Appends the ends of the interval; the tolerance is not used.
    std::uint32_t GetBreakParametersTol(double tolerance, IwTA<double>& breaks) const override;
    // 1001: an adapter never gains control data, which its evaluations would
    // not follow.
    std::uint32_t SetDefinition(const IwBSplineCurveDefinition& definition) override;

    // --- solves, approximation, bounds and tests (IwRkCurveSolves.cpp,
    // IwRkCurveApproximation.cpp) ---------------------------------------------------------
    // Kinds 0, 3, 4, 5 and modes 0, 1 only (1001). The native projections in
    // kit parameters; the toolkit's generic solve, with half the tolerance,
    // when the native curve cannot project. Kind 4 (every local minimum) is
    // the generic solve's with the tolerance as given.
    std::uint32_t GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind, const IwVector3d& point,
                                           double tolerance, const double* maxDistance, std::uint32_t mode,
                                           bool noClamp, IwSolutionArray& solutions) const override;
    std::uint32_t FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                   std::uint32_t& found, double& parameter, double& distance) const override;
    // The kit's iteration; the distance measured again at its parameter.
    std::uint32_t LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                               double start, std::uint32_t& found,
                                               IwSolution& solution) const override;
    // (native, kit) pairs in ascending kit parameter; a projection on the
    // seam of a periodic curve gives one pair near each end of the interval.
    std::uint32_t BuildProjectionCandidates(const IwTA<double>& nativeParameters, IwTA<IwVector2d>& candidates,
                                            double nativeTolerance) const;
    // A B-spline over the interval (the whole one when null); through the
    // native curve when it approximates itself, else the toolkit's
    // ApproximateCurve of the (sub-trimmed) adapter. 1001 when the settings
    // ask for the alternative entry.
    std::uint32_t CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                      const IwApproximationSettings* settings, double& achieved,
                                      IwBSplineCurve*& curve) const;
    // The union of the native boxes of the interval's native pieces.
    std::uint32_t ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent, IwOrientedBox* box) const override;
    // Widens the kit interval to hold `extension` (at most a period on a
    // periodic mapper) through ExtendNativeInterval.
    std::uint32_t ExtendInterval(const IwExtent1d& extension, const std::uint32_t* property);
    // A periodic mapper closes over one period; otherwise the generic test.
    bool IsClosedOnInterval(const IwExtent1d& over, double tolerance) const override;
    // Eleven samples over the kit interval against the plane through
    // `planePoint` with `normal`; result 1 when all lie within the tolerance.
    // 1007 for a normal of (near) zero length.
    std::uint32_t IsInPlane(const IwVector3d& planePoint, const IwVector3d& normal, double tolerance,
                            std::uint32_t& result, double& deviation) const;

    // --- the adapter's own interface, in slot order --------------------------------
    // Native t: native parameter; points, vectors and boxes in the native frame.
    // The toolkit's curve-surface intersection: the surface's GlobalCurveIntersect
    // over its whole domain.
    virtual std::uint32_t IntersectSurface(const IwExtent1d& interval, const IwSurface& surface, double tolerance,
                                           IwSolutionArray& solutions) const;
    // Native parameters of the curve's projections of a native point: type 0
    // the points on the curve, 3 the nearest, 5 every foot. The caller filters
    // by type and mode, so more may come back than was asked for.
    virtual std::uint32_t ProjectPointNative(std::uint32_t type, const IwVector3d& point, double tolerance,
                                             std::uint32_t flag, std::uint32_t mode, IwTA<double>& parameters,
                                             const double* maxDistance) const;
    virtual std::uint32_t EvaluatePointNative(double t, double tolerance, std::uint32_t flag,
                                              IwVector3d& point) const;
    // The point and n derivatives into values[0..n].
    virtual std::uint32_t EvaluateNative(double t, std::uint32_t n, bool fromLeft, double tolerance,
                                         std::uint32_t flag, IwVector3d* values) const;
    virtual std::uint32_t ComputeBoundingBoxNative(const IwExtent1d& nativeInterval, IwOrientedBox& box) const;
    virtual std::uint32_t CreateApproximationNative(IwContext* context, const IwExtent1d& nativeInterval,
                                                    const IwApproximationSettings* settings, double& achieved,
                                                    IwBSplineCurve*& curve) const;
    // Re-expresses an angular native parameter with the given half turn
    // (180 degrees, pi radians); under notices 3 and 4; 1006 without mapper.
    virtual std::uint32_t ConvertAngleUnit(double halfTurn, double* factor);
    virtual std::uint32_t ConvertAngleToDegrees(double* factor);
    virtual std::uint32_t ConvertAngleToRadians(double* factor);
    // The mapper runs against the native parameter; false without mapper.
    virtual bool IsReversed() const;
    // A copy whose placement carries no scale: not provided here (1008).
    virtual std::uint32_t CreateUnscaledCopy(IwCurve*& curve, bool& reparametrised, double& parameterScale) const;
    virtual bool ParameterScalesWithGeometry() const;
    virtual std::uint32_t ScaleNative(double factor);
    virtual bool ParameterScalesWithGeometryNative() const;
    virtual std::uint32_t ExtendNativeInterval(const IwExtent1d& nativeInterval);
    virtual std::uint32_t ReservedCurveOperationA(std::uint64_t, std::int32_t);
    virtual std::uint32_t ReservedCurveOperationB(std::uint64_t, double* out) const;

protected:
    // The toolkit curve's own parametrisation is the kit's: the mapper
    // carries the map, so the base's map stays the identity.
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    // Through Copy, so that a subclass's copy serves the toolkit's copies.
    IwCurve* MakeCopy(IwContext* into) const override;
    // An adapter takes transformations into its placement only (Transform);
    // a general affine map of its data is refused with 1001.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;
    std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const override;

    // Notices 3, the change, and 4 only when it succeeded; 1006 without mapper.
    template <typename Change>
    std::uint32_t ChangeParametrisation(Change change);

private:
    // The kit evaluation into values[0..n] (n at most kMaxOrder).
    std::uint32_t EvaluateKit(double t, std::uint32_t n, bool fromLeft, double tolerance, std::uint32_t flag,
                              IwVector3d* values) const;
    // The native parameter of a kit one: clamped or wrapped into the
    // interval first with flag 0.
    double ToNative(double t, std::uint32_t flag) const;
    void SyncInterval() noexcept { ResetParametrisation(); }

    IwRkScaledPlacement* m_pPlacement = nullptr;
    IwRkParam1d* m_pParam = nullptr;
};
