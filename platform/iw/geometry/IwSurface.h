#pragma once
// The toolkit's surfaces. A surface evaluates in its own parameters (a, b);
// the toolkit parameters (u, v) the callers see go through a map kept by the
// surface: an optional exchange of the two directions, then a linear map per
// own direction (a = sa · first + oa, b = sb · second + ob, where (first,
// second) is (u, v), or (v, u) when swapped). Trimming, reparametrising,
// reversing and swapping therefore change no surface data. Every in-place
// change is bracketed by notices 3 and 4 (3 only when it is refused).
//
// Derivative arrays: for orders nu along u and nv along v the array holds
// (nu + 1) · (nv + 1) vectors; entry i · (nv + 1) + j is the derivative of
// order i along u and j along v, entry 0 the point.

#include <cstdint>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwGeometry.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

class IwBSplineSurface;
class IwContext;

// The settings of a surface approximation: the tolerance (model units) the
// callers set, and the limits of the approximating B-spline.
struct PALVEX_API IwSurfaceApproximationSettings {
    double tolerance = 1e-6;
    // Per direction.
    std::uint32_t maxDegree = 8;
    std::uint32_t maxSegments = 1000;
};

class PALVEX_API IwSurface : public IwGeometry {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Surface;
    // The tolerance the short forms pass to the Extended ones.
    static constexpr double kDefaultTolerance = 5e-9;
    // Ends of an unbounded toolkit range.
    static constexpr double kUnboundedMin = -12345.0;
    static constexpr double kUnboundedMax = 12345.0;

    ~IwSurface() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // The current domain, in toolkit parameters.
    virtual IwExtent2d GetUVDomain() const;
    // The domain the surface is defined on, in toolkit parameters.
    virtual IwExtent2d GetNaturalUVDomain() const;

    // Evaluation. Sides choose the piece at a break per toolkit direction;
    // tolerance and flag of the Extended forms are accepted for the callers
    // that pass them and do not change an exact evaluation.
    std::uint32_t EvaluatePoint(const IwVector2d& uv, IwVector3d& point) const;
    virtual std::uint32_t EvaluatePointExtended(const IwVector2d& uv, double tolerance, std::uint32_t flag,
                                                IwVector3d& point) const;
    std::uint32_t Evaluate(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV, bool fromLeftU,
                           bool fromLeftV, IwTA<IwVector3d>& values) const;
    // The points at every (us[i], vs[j]), into points[i · vs.size() + j],
    // as EvaluatePoint gives them; a B-spline takes one basis per row and
    // per column instead of one per point.
    std::uint32_t EvaluatePointGrid(const std::vector<double>& us, const std::vector<double>& vs,
                                    std::vector<IwVector3d>& points) const;
    // extra is passed on by the toolkit's callers and not read here.
    virtual std::uint32_t EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV,
                                           bool fromLeftU, bool fromLeftV, std::uint32_t extra, double tolerance,
                                           std::uint32_t flag, IwTA<IwVector3d>& values) const;
    // The unit normal Su × Sv; 1007 where a partial or the normal vanishes.
    std::uint32_t EvaluateNormal(const IwVector2d& uv, bool fromLeftU, bool fromLeftV, IwVector3d& normal) const;
    virtual std::uint32_t EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                 double tolerance, std::uint32_t flag, IwVector3d& normal) const;

    // Direction 0 is u, any other v. True with the period when the surface
    // repeats itself along the direction; otherwise false with the length of
    // the domain in that direction.
    virtual bool IsPeriodic(std::uint32_t direction, double& period) const;
    // Direction 0 is u, any other v.
    virtual std::uint32_t GetDegree(std::uint32_t direction) const;
    virtual bool IsRational() const;
    // Appends the parameters where pieces meet along the direction (0 u,
    // 1 v), both domain ends included, ascending; the array is not cleared.
    // Any other direction appends nothing.
    virtual std::uint32_t GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const;
    // The box between the breaks that holds uv (at a break, the piece that
    // starts there, the last piece at the domain end); 1007 outside the
    // domain.
    std::uint32_t GetPatchDomain(const IwVector2d& uv, IwExtent2d& patch) const;

    // In-place changes. TrimWithDomain and RestrictDomain make the given box
    // (inside the natural domain) the domain; 1007 for an inverted box or one
    // reaching outside.
    virtual std::uint32_t TrimWithDomain(const IwExtent2d& domain);
    virtual std::uint32_t RestrictDomain(const IwExtent2d& domain);
    // The same points over a new domain: a linear change of each parameter.
    virtual std::uint32_t ReparametrizeWithDomain(const IwExtent2d& domain);
    // The same domain traversed backwards along the direction (0 u, 1 v).
    virtual std::uint32_t ReverseParameter(std::uint32_t direction);
    // The domain becomes its union with the box, within the natural domain
    // (1001 for a box reaching outside it, the domain unchanged); a box
    // inside the domain changes nothing and sends no notice. A plane so
    // widens up to the unbounded box; a B-spline cannot grow beyond its
    // knots without changing its points. With a property, it is stored first
    // through the property check (1007 on a conflict).
    virtual std::uint32_t ExtendDomain(const IwExtent2d& box, const std::uint32_t* property);
    // u and v exchange their roles; the domain's boxes exchange too.
    virtual std::uint32_t SwapUV();
    // Scales the coordinates by the factors when given (none may be 0 or
    // non-finite: 1007), then places the result by the placement.
    virtual std::uint32_t Transform(const IwAxis2Placement& placement, const IwVector3d* scale = nullptr);
    // A copy in the context with the same points over the same parameters;
    // 1006 without a block.
    virtual std::uint32_t Copy(IwContext* into, IwSurface*& copy) const;

    // True when the points along the iso-curve through uv in one direction
    // stay within the tolerance (1e-12 without one) of each other; direction
    // is the direction of that collapsed iso-curve (0: along u, 1: along v).
    virtual bool IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction, const double* tolerance) const;
    // True when the boundaries of the domain across the direction (0: u = min
    // and u = max; 1: v = min and v = max) meet within the tolerance (1e-12
    // without one).
    virtual bool IsClosedInDomain(const IwExtent2d& domain, std::uint32_t direction, const double* tolerance) const;
    // The (du, dv) whose image Su · du + Sv · dv is nearest the 3D vector
    // (the least-squares solution of the 2 × 2 normal equations); 1007 where
    // the partials are parallel. extra is passed to the evaluation.
    std::uint32_t ComputeUVTangent(const IwVector2d& uv, bool fromLeftU, bool fromLeftV, std::uint32_t extra,
                                   const IwVector3d& derivative, IwVector2d& tangent) const;
    virtual std::uint32_t ComputeUVTangentExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV,
                                                   std::uint32_t extra, const IwVector3d& derivative,
                                                   double tolerance, std::uint32_t flag, IwVector2d& tangent) const;

    // Curves between 3D and UV, in the solvers room.
    //
    // The UV curves (2D B-splines over the curve's parameter, in order) of
    // the curve over the interval projected into the domain within the
    // tolerance; the array is emptied first and the curves belong to the
    // caller. A march along the curve finds the UV points; it splits the
    // result where the curve crosses the seam of a closed direction.
    // deviation receives the largest 3D distance between the curve and the
    // surface at its UV curves, marchDistance the largest distance between a
    // curve point and its surface point met by the march. With extrapolate
    // the UV points may leave the domain. 1006 for a null curve, 1007 for an
    // empty interval, a 2D curve or an unusable tolerance; 1001 when the
    // march cannot follow the curve or stays beyond 10 × the tolerance.
    virtual std::uint32_t DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                                    const IwExtent1d& interval, double tolerance, double* deviation,
                                    double* marchDistance, IwTA<IwCurve*>& uvCurves, bool extrapolate = false,
                                    const double* degeneracyTolerance = nullptr, bool last = false) const;
    // A 3D B-spline (or the surface's own iso-curve for an axis-parallel UV
    // segment) tracing the UV curve over the interval on the surface within
    // the tolerance, over the interval's parameter; error receives the
    // largest approximation error (0 for an iso-curve). The UV curve is cut
    // at the surface's knot lines (not on adapters) and at its own breaks
    // unless noSplit is set. The curve belongs to the caller.
    std::uint32_t CreateCurveFromUVCurve(IwContext* context, const IwExtent2d& domain, const IwCurve& uvCurve,
                                         const IwExtent1d& interval, double tolerance, double* error,
                                         IwCurve*& curve, std::uint32_t noSplit = 0) const;
    // CreateCurveFromUVCurve without the no-split flag.
    std::uint32_t MakeCurveFromUV(IwContext* context, const IwExtent2d& domain, const IwCurve& uvCurve,
                                  const IwExtent1d& interval, double tolerance, double* error, IwCurve*& curve) const;

    // Queries, in the solvers room.
    //
    // Points related to a model point in a box of the domain: kind 0 the
    // points of the surface within the tolerance, 3 the nearest (every answer
    // within the tolerance of the nearest distance), 4 every local minimum of
    // the distance over the box (one on its edge counts), 5 every foot; mode
    // 0 keeps the nearest answer, 1 all.
    // Records: kind 1, two parameters (u, v), the distance; kind 3 in order of
    // distance, the others in order of (u, v). Equal distances all along an
    // iso-line (a point on an axis of revolution) come as one kind-2 record
    // from one end of the range to the other. Without the no-clamp flag the
    // answers lie in the box (a nearest point may sit on its boundary); with
    // it the search may leave the box within the natural domain. extra is
    // not read here. 1001 for another kind or mode.
    std::uint32_t GlobalPointSolve(const IwExtent2d& domain, std::uint32_t solutionType, const IwVector3d& point,
                                   double tolerance, const void* extra, std::uint32_t mode,
                                   IwSolutionArray& solutions) const;
    virtual std::uint32_t GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                                   const IwVector3d& point, double tolerance, const void* extra,
                                                   std::uint32_t mode, bool noClamp,
                                                   IwSolutionArray& solutions) const;
    // The surface point nearest the model point found by iterating from the
    // guess (the middle of the box without one). solutionType 0 counts an
    // answer only within the tolerance; any other value takes the nearest.
    // found is 1 with the record (1, 2, distance, u, v) when an answer
    // counts; the status is 1000 also when none does. Without the outside
    // flag the answer stays in the surface's domain; the seam flag lets the
    // answer cross a periodic seam of the box.
    std::uint32_t LocalPointSolve(const IwExtent2d& domain, std::uint32_t solutionType, const IwVector3d& point,
                                  const IwVector2d* guess, std::uint32_t& found, IwSolution& solution) const;
    virtual std::uint32_t LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                                  const IwVector3d& point, const IwVector2d* guess,
                                                  double tolerance, bool outside, std::uint32_t& found,
                                                  IwSolution& solution, bool seam) const;
    // The points where the curve over the interval meets the surface over
    // the domain; records with the parameters (t, u, v), an overlap as one
    // kind-2 record with its end parameters.
    virtual std::uint32_t GlobalCurveIntersect(const IwExtent2d& domain, const IwCurve& curve,
                                               const IwExtent1d& interval, double tolerance,
                                               IwSolutionArray& solutions) const;
    // The curves where this surface over its domain meets the other over its
    // domain, made in the context: per curve its 3D curve, its UV curves on
    // this surface and on the other, its type and its tolerance. option and
    // angleTolerance are accepted for the callers that pass them. The output
    // arrays are emptied first and the curves belong to the caller.
    virtual std::uint32_t IntersectSurface(IwContext* context, const IwExtent2d& domain, const IwSurface& other,
                                           const IwExtent2d& otherDomain, std::uint32_t option, double tolerance,
                                           double angleTolerance, IwTA<IwCurve*>& curves,
                                           IwTA<IwCurve*>& uvCurvesOnThis, IwTA<IwCurve*>& uvCurvesOnOther,
                                           IwTA<IwTsectCurveType>& curveTypes,
                                           IwTA<double>& curveTolerances) const;
    // The box of the surface over a box of the domain: box is extended (not
    // reset) when given, orientedBox replaced when given.
    virtual std::uint32_t ComputeBoundingBox(const IwExtent2d& domain, IwExtent3d* box,
                                             IwOrientedBox* orientedBox) const;

    // Construction, in the solvers room.
    //
    // The curve along which one toolkit parameter is constant: direction
    // IW_SP_U holds u = value (the curve runs along v), IW_SP_V holds v. It
    // runs over the domain's range of the running direction (the current
    // domain without one) at the surface's own parameter, made in the
    // context and owned by the caller; curve is untouched on failure.
    // B-splines and planes give their exact iso-curve, any other surface the
    // exact iso evaluation approximated within the tolerance. 1007 for a
    // value or a range outside the natural domain, an inverted range, or an
    // approximation without a positive tolerance; 1006 without a context.
    virtual std::uint32_t CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value,
                                         double tolerance, IwCurve*& curve, const IwExtent2d* domain = nullptr) const;
    // A B-spline surface over the box (the current domain without one) in
    // toolkit parameters, made in the context and owned by the caller,
    // within the settings' tolerance; achieved, when given, receives the
    // largest error reached. Any surface is approximated here; a surface
    // that can approximate itself better overrides it.
    virtual std::uint32_t ApproximateAsBSpline(IwContext* context, const IwExtent2d* domain,
                                               const IwSurfaceApproximationSettings& settings,
                                               IwBSplineSurface*& surface, double* achieved) const;
    // The surface over the box as a B-spline: B-splines and planes exactly
    // (their data cut to the box), anything else through
    // ApproximateAsBSpline, and through the approximation above when that
    // refuses (1008 from a surface that offers none of its own).
    std::uint32_t ConvertToBSpline(IwContext* context, const IwExtent2d& domain,
                                   const IwSurfaceApproximationSettings& settings, IwBSplineSurface*& surface) const;

    // Silhouettes, in the solvers room.
    //
    // The sub-domain a piecewise walk over the natural domain takes next
    // from the corner in the direction: the box from the corner to the
    // natural domain's maximum corner (the contour walk runs over any box,
    // so one step covers every patch). The level is accepted for the callers
    // that pass it. 1007 for a corner outside the natural domain or a
    // direction that is not finite.
    std::uint32_t GetNextUVSubDomain(const IwVector2d& corner, const IwVector2d& direction, std::uint32_t level,
                                     IwExtent2d& subDomain) const;
    // The silhouette lines of the surface over the domain for the view
    // direction (where the normal is perpendicular to it), each as a 3D
    // curve and its UV curve over one parameter, fitted within the
    // tolerance; walked points whose normal leaves the view plane by more
    // than the angle tolerance are dropped, and lines lying along the
    // domain's boundary cut nothing and are left out. The curves are
    // appended (made in the context, the caller's). option must be 0. 1007
    // for an inverted or empty domain, a zero or non-finite direction or
    // tolerances that are not positive; 1006 without a context.
    std::uint32_t CreateSilhouetteCurves(IwContext* context, const IwExtent2d& domain,
                                         const IwVector3d& viewDirection, std::uint32_t option, double tolerance,
                                         double angleTolerance, IwTA<IwCurve*>& curves,
                                         IwTA<IwCurve*>& uvCurves) const;

protected:
    IwSurface() noexcept = default;

    // The surface in its own parameters: the point and the partials up to
    // order na along a and nb along b, into (na + 1) · (nb + 1) vectors,
    // entry i · (nb + 1) + j.
    virtual std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                                      bool fromLeftB, IwVector3d* values) const = 0;
    // The points at every (as[i], bs[j]) of own parameters, into
    // points[i · bs.size() + j]; by default one EvaluateOwn per point.
    virtual std::uint32_t EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                          IwVector3d* points) const;
    // The box of own parameters the surface is defined on.
    virtual IwExtent2d GetOwnDomain() const = 0;
    // Per own direction (0 a, 1 b): the degree and the parameters where
    // pieces meet, ends of the own domain included.
    virtual std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const = 0;
    virtual std::uint32_t GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const;
    // A copy of the surface data in its own parametrisation; null without a
    // block.
    virtual IwSurface* MakeCopy(IwContext* into) const = 0;
    // Applies the map to the surface data; 1007 when the result is
    // degenerate, the data then unchanged.
    virtual std::uint32_t TransformOwn(const IwAffine3d& map) = 0;
    // The period of the own direction, 0 when it is not periodic.
    virtual double GetOwnPeriod(std::uint32_t ownDirection) const;

    // Sets the domain to the own one under an identity map; for the
    // constructors of derived classes once their data is in place.
    void ResetParametrisation();
    // Sets the domain (toolkit parameters) without checks or notices.
    void SetDomainUnchecked(const IwExtent2d& domain) noexcept { this->domain = domain; }

    // The map. Own direction of a toolkit direction, and back.
    std::uint32_t OwnDirectionOf(std::uint32_t kitDirection) const noexcept {
        return swapped ? 1 - kitDirection : kitDirection;
    }
    bool IsSwapped() const noexcept { return swapped; }
    double GetOwnScale(std::uint32_t ownDirection) const noexcept { return scale[ownDirection]; }
    double GetOwnOffset(std::uint32_t ownDirection) const noexcept { return offset[ownDirection]; }
    IwVector2d ToOwn(const IwVector2d& uv) const noexcept;
    IwVector2d ToKit(const IwVector2d& ab) const noexcept;
    // The toolkit box of an own box.
    IwExtent2d ToKitBox(const IwExtent2d& own) const noexcept;
    // The own parameter of a direction becomes factor · itself, the points
    // staying where they are: for data whose parameter scale changes.
    void ScaleOwnParameter(std::uint32_t ownDirection, double factor) noexcept;
    // own = value · toolkit + offset from now on, the offset kept.
    void SetOwnScale(std::uint32_t ownDirection, double value) noexcept { scale[ownDirection] = value; }

private:
    IwExtent2d domain;
    bool swapped = false;
    // own = scale · toolkit + offset per own direction
    double scale[2] = {1.0, 1.0};
    double offset[2] = {0.0, 0.0};
};
