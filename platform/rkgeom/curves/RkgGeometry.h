#pragma once
// Bases of RKGEOM's curves and surfaces and their query records (statuses and
// kind ids in RkgGeometryCodes.h). Each kind evaluates its implicit form in its
// own parameters; the bases map the caller's parameters (a t + b), clamp or
// extend, scale the derivatives and apply the transformation last.

#include <atomic>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

class RkgApproximationParameters;
class RkgSerialization;

namespace palvex::detail {
// The PRC readers and writers of the kinds (RkgGeometryStream.cpp and the
// PrcForm sources) set what the makers would otherwise check.
struct GeometryStreamAccess;
}

namespace palvex::detail {

// The world images of the implicit axes and origin that the closed-form
// evaluations read: the transformation's linear part by columns and its
// translation, the identity without a transformation. Every member that sets
// the transformation refreshes it; homogeneous maps leave evaluation to the
// general path.
struct PlacedFrame {
    Point3 x = Point3(1, 0, 0);
    Point3 y = Point3(0, 1, 0);
    Point3 z = Point3(0, 0, 1);
    Point3 origin;
    bool affine = true;
};

inline PlacedFrame FrameOf(bool held, const RkgTransformation& transformation) noexcept {
    PlacedFrame frame;
    if (held) {
        const double* m = transformation.GetLinearPart();
        frame.x = Point3(m[0], m[3], m[6]);
        frame.y = Point3(m[1], m[4], m[7]);
        frame.z = Point3(m[2], m[5], m[8]);
        frame.origin = transformation.GetTranslation();
        frame.affine = !transformation.IsHomogeneous();
    }
    return frame;
}

// Whether an object's closed form may answer a call past the guards of the
// general path (class, map, range, frame): decided by the first evaluation
// after a change, when the most derived class is known, and forgotten by
// every change of map, range, transformation or dimension. A copy decides
// again. Relaxed atomics, so that concurrent evaluations of one object may
// decide together without a data race.
class ClosedFormState {
public:
    ClosedFormState() noexcept = default;
    ClosedFormState(const ClosedFormState&) noexcept {}
    ClosedFormState& operator=(const ClosedFormState&) noexcept {
        Forget();
        return *this;
    }

    bool Ready() const noexcept { return state.load(std::memory_order_relaxed) == kReady; }
    bool Decided() const noexcept { return state.load(std::memory_order_relaxed) != kUndecided; }
    void Decide(bool ready) const noexcept {
        state.store(ready ? kReady : kGeneral, std::memory_order_relaxed);
    }
    void Forget() noexcept {
        words.store(kUndecidedWords, std::memory_order_relaxed);
        state.store(kUndecided, std::memory_order_relaxed);
    }

    // For a kind whose decided form reads words of its own that the decision
    // sets: one caller alone takes the decision (true when it found the
    // state undecided; the others answer through their guards meanwhile),
    // sets the words, then publishes; a caller that sees it published reads
    // them. Plain loads and stores on x86.
    bool TakeDecision() const noexcept {
        std::uint8_t undecided = kUndecided;
        return state.compare_exchange_strong(undecided, kDeciding, std::memory_order_relaxed);
    }
    void Publish(bool ready) const noexcept { state.store(ready ? kReady : kGeneral, std::memory_order_release); }
    bool Published() const noexcept { return state.load(std::memory_order_acquire) == kReady; }

    // The same, for a kind whose decided call tests its input against words
    // it laid out: they are published with the decision and read through one
    // pointer, which points at NaNs whenever the form is not ready (before
    // the decision, for a general one and after every change), so that a
    // test against them fails without a separate read of the state.
    void Publish(bool ready, const double* laidOut) const noexcept {
        if (ready) {
            words.store(laidOut, std::memory_order_release);
        }
        Publish(ready);
    }
    const double* Words() const noexcept { return words.load(std::memory_order_acquire); }

private:
    // Four words, enough for the lower and upper corners of a domain in
    // (u, v), aligned for packed loads. Only their values matter: each
    // library may hold a copy of its own.
    alignas(16) static constexpr double kUndecidedWordsData[4] = {
        __builtin_nan(""), __builtin_nan(""), __builtin_nan(""), __builtin_nan("")};
    static constexpr const double* kUndecidedWords = kUndecidedWordsData;
    static constexpr std::uint8_t kUndecided = 0;
    static constexpr std::uint8_t kGeneral = 1;
    static constexpr std::uint8_t kReady = 2;
    static constexpr std::uint8_t kDeciding = 3;
    mutable std::atomic<std::uint8_t> state{kUndecided};
    mutable std::atomic<const double*> words{kUndecidedWords};
};

}  // namespace palvex::detail

// The unbounded end of lines and planes.
constexpr double RkgUnboundedValue = 12345.0;

// One foot of a point on a curve.
struct PALVEX_API CurveProjectionResult {
    double distance;
    // 1 when the foot lies on an end of the searched range.
    std::uint32_t flag;
    double parameter;
    // Foot point, first derivative, second derivative, vector foot -> point.
    Point3 vectors[4];

    CurveProjectionResult() noexcept : distance(0.0), flag(0), parameter(0.0), vectors() {}
};

class RkgGeometry;

// Receives the geometry objects a collection meets. Enter answers whether the
// object is new to the sink: only then is what it is built on visited, so a
// shared member (or a cycle through a blend) is entered once.
class PALVEX_API RkgGeometrySink {
public:
    virtual ~RkgGeometrySink() = default;
    virtual bool Enter(const RkgGeometry& geometry) = 0;
};

// Extend info and the kind id trunk shared by curves and surfaces.
class PALVEX_API RkgGeometry : public RkgObjectWithAdditionalData {
public:
    RkgGeometry() noexcept : extendInfo(0) {}
    RkgGeometry(const RkgGeometry&) = default;
    RkgGeometry& operator=(const RkgGeometry&) = default;
    ~RkgGeometry() override;

    std::uint32_t GetExtendInfo() const noexcept { return extendInfo; }
    void SetExtendInfo(std::uint32_t info) noexcept { extendInfo = info; }

    // The PRC entity form: the type code with its name, then the content; 1
    // while the output is fine.
    virtual std::uint32_t SerializePRC(RkgSerialization& stream) const;
    // The geometry's own serialization: the pointer form, read back by
    // RkgDeserialization::DeserializeGeometry (curves) or DeserializeSurface.
    std::uint32_t Serialize(RkgSerialization& stream) const;
    // Enters this object into the sink and, when it is new there, every curve
    // and surface it is built on, depth first. The number of objects new to
    // the sink.
    std::uint32_t CollectGeometry(RkgGeometrySink& sink) const;

private:
    std::uint32_t extendInfo;
};

class PALVEX_API RkgCurve : public RkgGeometry {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    ~RkgCurve() override;

    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
    std::uint32_t SerializePRC(RkgSerialization& stream) const override;

    std::uint32_t GetDimension() const noexcept { return dimension; }

    // True when the extraction reads the curve's construction elements
    // straight off it (lines, conics, composites, polylines); false for
    // B-splines and every other kind, curves on surfaces among them.
    virtual bool NeedsNoConversion() const;

    // Whether the curve is held in a form of its own beyond the kinds the
    // topology's geometry tests take; a kind that has one answers true. No
    // kind of this library does.
    virtual bool HasSpecialForm() const;

    // Point and `order` derivatives at t into out[0..order], with respect to
    // t. extend 0 clamps t into the interval first; side 1 takes the left
    // limit at a joint. The tolerance bounds iterative kinds only.
    std::int32_t Evaluate(double t, std::uint32_t order, const double* tolerance, std::uint8_t extend, Point3* out,
                          std::uint8_t leftSide = 0) const;
    std::int32_t EvaluateDerivatives(double t, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                                     Point3* out, std::uint8_t leftSide = 0) const {
        return Evaluate(t, order, tolerance, extend, out, leftSide);
    }
    std::int32_t EvaluateWithDerivatives(double t, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                                         Point3* out, std::uint8_t leftSide = 0) const {
        return Evaluate(t, order, tolerance, extend, out, leftSide);
    }
    std::int32_t EvaluatePoint(double t, const double* tolerance, std::uint8_t extend, Point3& out) const {
        return Evaluate(t, 0, tolerance, extend, &out, 0);
    }

    virtual void GetInterval(Interval& out) const;
    Interval GetInterval() const {
        Interval range;
        GetInterval(range);
        return range;
    }
    void GetDomain(Interval& out) const { GetInterval(out); }

    // Restricts in current parameters; extendable kinds take any bounds
    // (periodic ones a window up to one period), others stay in their range.
    virtual std::int32_t SetInterval(const Interval& range);
    std::int32_t SetDomain(const Interval& range) { return SetInterval(range); }
    std::int32_t Trim(const Interval& range) { return SetInterval(range); }
    std::int32_t TrimToInterval(const Interval& range) { return SetInterval(range); }
    // The interval becomes the range in the current parameter, the map kept:
    // after SetParameterInterval has stretched the parameter, this puts the
    // nominal bounds back, so the curve reaches as far in the new unit.
    std::int32_t ScaleParameterization(const Interval& range) { return SetInterval(range); }

    // Maps the current range linearly onto the new one.
    virtual std::int32_t SetParameterInterval(const Interval& range);
    std::int32_t Reparametrize(const Interval& range) { return SetParameterInterval(range); }

    // The box of the curve over the range (within the interval); 2D curves
    // answer their (u, v) points with z 0.
    virtual std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const;
    std::int32_t ComputeBox(const Interval& range, Box3& out) const { return ComputeBoundingBox(range, out); }
    std::int32_t GetBoundingBox(const Interval& range, Box3& out) const { return ComputeBoundingBox(range, out); }
    std::int32_t GetBox(const Interval& range, Box3& out) const { return ComputeBoundingBox(range, out); }
    std::int32_t GetExtent(const Interval& range, Box3& out) const { return ComputeBoundingBox(range, out); }
    // The box along the placement's axes (the world's without one).
    std::int32_t ComputeOrientedBox(const Interval& range, OrientedBox3& out) const;
    // Whether the curve over its interval stays within the tolerance of a point.
    bool IsDegenerate(const double* tolerance = nullptr) const;

    // Foot points of `point` over the range: the nearest (all 0) or every one
    // (all 1) by ascending distance, then parameter. A limit keeps feet within
    // tolerance + limit. The array is emptied first.
    std::int32_t ProjectPoint(const Interval& range, const Point3& point, std::uint8_t all, const double* limit,
                              const double* tolerance, std::uint8_t flag,
                              RkgArray<CurveProjectionResult>& out) const;
    std::int32_t ProjectPointOnCurve(const Interval& range, const Point3& point, std::uint8_t all,
                                     const double* limit, const double* tolerance, std::uint8_t flag,
                                     RkgArray<CurveProjectionResult>& out) const {
        return ProjectPoint(range, point, all, limit, tolerance, flag, out);
    }

    // ProjectPoint's nearest foot under a limit of 0 for a point on a
    // B-spline curve, searched from its span seeds without the extrema:
    // found 1 when that foot lies within the tolerance and is a seed's (not
    // an end's record). The global search takes the seeds' feet first and
    // keeps them, so its extrema could answer otherwise only where the curve
    // passes the point as near a second time. Found 0 for other kinds.
    std::int32_t ProjectPointBySpanSeeds(const Interval& range, const Point3& point, const double* tolerance,
                                         std::uint8_t& found, CurveProjectionResult& out) const;

    // Every foot within the tolerance (a limit of 0).
    std::int32_t InvertPoint(const Interval& range, const Point3& point, const double* tolerance,
                             RkgArray<CurveProjectionResult>& out) const;

    // Newton from the guess: found 1 with the foot's record when it converges
    // inside the range, found 0 (status 0) when it leaves the range or stalls.
    std::int32_t ProjectPointFromGuess(const Interval& range, const Point3& point, double guess,
                                       const double* tolerance, std::uint8_t& found,
                                       CurveProjectionResult& out) const;
    std::int32_t FindParameter(const Interval& range, const Point3& point, double guess, const double* tolerance,
                               std::uint8_t& found, CurveProjectionResult& out) const {
        return ProjectPointFromGuess(range, point, guess, tolerance, found, out);
    }

    // An independent copy; the raw form hands it out with count 0.
    std::int32_t Clone(RkgCountedPtr<RkgCurve>& out) const;
    std::int32_t Clone(RkgCurve*& out) const;
    std::int32_t Copy(RkgCountedPtr<RkgCurve>& out) const { return Clone(out); }
    std::int32_t Duplicate(RkgCountedPtr<RkgCurve>& out) const { return Clone(out); }

    // The placement of the transformation, null without one.
    const RkgAxis2Placement* GetPlacement() const noexcept;
    const RkgAxis2Placement* GetTransformation() const noexcept { return GetPlacement(); }
    // Replaces the transformation by the rigid placement (null removes it).
    virtual std::int32_t SetPlacement(const RkgAxis2Placement* placement);
    const RkgTransformation* GetTransformationData() const noexcept { return hasTransformation ? &transformation : nullptr; }

    // Maps points by placement o scale (scale per axis, or none).
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale);

    // Same interval; t runs as lo + hi - t.
    virtual std::int32_t Reverse();
    bool IsReversed() const noexcept { return reversed; }

    virtual bool IsPeriodic() const;
    virtual double GetPeriod() const;
    bool IsClosed(const double* tolerance = nullptr) const;
    // Readies a circle for repeated drawing: 0 for circles and ellipses,
    // whose closed form needs nothing more, RkgStatusUndefined for any other
    // kind. Nothing changes either way.
    std::int32_t PrepareCircle() const;
    std::int32_t GetEndPoints(Point3& start, Point3& end) const;

    // A B-spline of the curve over the range (the interval when null): exact
    // for lines, polylines, parabolas, B-splines and composites of those;
    // when the parameters may change, also for circles, ellipses, hyperbolas
    // and composites of them (rational forms). Else within the tolerance in
    // the curve's own parameter. deviation (or null) receives the largest
    // distance found between the two.
    std::int32_t ConvertToBSpline(const Interval* range, const RkgApproximationParameters& parameters,
                                  double* deviation, RkgCountedPtr<RkgCurve>& out) const;
    std::int32_t Approximate(const Interval* range, const RkgApproximationParameters& parameters, double* deviation,
                             RkgCountedPtr<RkgCurve>& out) const {
        return ConvertToBSpline(range, parameters, deviation, out);
    }
    // Replaces the slot's curve by its B-spline (an object cannot change
    // class); the slot is unchanged on failure.
    static std::int32_t ConvertInPlace(RkgCountedPtr<RkgCurve>& slot, const RkgApproximationParameters& parameters,
                                       double* deviation);
    // The arc length over the range (within the interval); the tolerance
    // (null: 1e-9) bounds iterative kinds.
    virtual std::int32_t GetLength(const Interval& range, const double* tolerance, double& out) const;
    // Joins a B-spline whose start meets this one's end within the
    // tolerance: degrees raised to the larger, parameter continuing.
    virtual std::int32_t Append(const RkgCurve& next, double tolerance);

    // ConvertToBSpline over the range with the parameters (null: defaults)
    // and, when given, the tolerance in place of theirs.
    std::int32_t ConvertWithinTolerance(const Interval& range, const RkgApproximationParameters* parameters,
                                        const double* tolerance, RkgCountedPtr<RkgCurve>& out) const;

    // The points and unit tangents the kind itself knows along the range
    // (the ends and its records); 9006 for kinds without such a list.
    virtual std::int32_t ListPointsAndTangents(const Interval& range, RkgArray<Point3>& points,
                                               RkgArray<Point3>& tangents) const;

    const RkgParam1d& GetParametrization() const noexcept { return param; }
    // Replaces the map and range (the kind stays).
    void SetParametrization(const RkgParam1d& newParam) noexcept {
        param = newParam;
        closedForm.Forget();
    }
    bool HasParameterMapping() const noexcept { return param.HasParameterMapping(); }
    double MapParameter(double t) const noexcept { return param.MapParameter(t); }
    // A copy in the kind's own parameter when the caller's is a pure positive
    // scale of it (no offset): reparametrized 1 and the factor taking old t
    // to new. Otherwise no curve, reparametrized 0 and factor 1.
    std::int32_t GetReplacement(RkgCountedPtr<RkgCurve>& out, std::uint8_t& reparametrized, double& factor) const;

protected:
    explicit RkgCurve(std::uint32_t dimension) noexcept;
    RkgCurve(const RkgCurve&) = default;
    RkgCurve& operator=(const RkgCurve&) = default;

    // The kind's implicit form at s with `order` derivatives in s.
    virtual std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                          Point3* out) const = 0;
    // The copy of the most derived class, or null on failure.
    virtual RkgCurve* CreateCopy() const = 0;
public:
    // Whether bounds may leave the kind's natural range.
    virtual bool IsExtendable() const { return true; }

protected:
    // The natural range in the implicit parameter (non-extendable kinds).
    virtual Interval GetNaturalRange() const { return Interval(-1e300, 1e300); }
    // Folds the affine map (already composed for analytic kinds) into the
    // kind's data. The default composes it into the transformation and moves
    // a uniform scale into the kind's lengths through ScaleKind.
    virtual std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale);
    // Multiplies the kind's lengths (radii, focal length) by the factor; kinds
    // whose parameter is a length scale their parametrisation too.
    virtual void ScaleKind(double factor);
    // Closed-form feet in the implicit parameter over [lo, hi]; every
    // distance minimum, unsorted.
    virtual std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                                  std::uint32_t& count) const;

    // Kinds built on other geometry keep the whole map in their
    // transformation: the referenced geometry and the parameter stay as they are.
    std::int32_t ComposeTransformation(const RkgAxis2Placement& placement, const Point3* scale);
    // Feet of the implicit form over [lo, hi] by sampling the distance and
    // refining its minima with Newton steps (kinds without a closed form).
    std::int32_t FindSampledFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                                 std::uint32_t& count) const;
    // Feet in the caller's parameter by a global search (OpenCASCADE's
    // extrema refined by Newton), for kinds without a closed form.
    std::int32_t FindGlobalFeet(const Interval& range, const Point3& point, const double* tolerance,
                                double* parameters, std::uint32_t& count, bool extrema = true) const;

    // The map to change: the closed form decides again at the next
    // evaluation, so change it before evaluating, not across an evaluation.
    RkgParam1d& MutableParam() noexcept {
        closedForm.Forget();
        return param;
    }
    void SetParam(const RkgParam1d& newParam) noexcept { MutableParam() = newParam; }
    bool HasTransformation() const noexcept { return hasTransformation; }
    void SetTransformationData(const RkgTransformation& data) noexcept;
    // SetTransformationData(RkgTransformation(frame)), built in place.
    void SetRigidTransformation(const RkgAxis2Placement& frame) noexcept;
    void ToggleReversed() noexcept { reversed = !reversed; }

public:
    // Most feet a closed-form projection answers.
    static constexpr std::uint32_t kMaxFeet = 32;

private:
    // ProjectPoint, its global search with or without the extrema; with
    // firstFromSearch, whether the first foot answered is a record of the
    // search (not of an end).
    std::int32_t ProjectPointSearching(const Interval& range, const Point3& point, std::uint8_t all,
                                       const double* limit, const double* tolerance, bool extrema,
                                       RkgArray<CurveProjectionResult>& out,
                                       bool* firstFromSearch = nullptr) const;
    // Evaluate when the line's closed form is not ready for the call: the
    // guards, the closed forms and the general path.
    [[gnu::visibility("hidden"), gnu::noinline]] std::int32_t EvaluateGuarded(double t, std::uint32_t order,
                                                                              std::uint8_t extend, Point3* out,
                                                                              std::uint8_t leftSide) const;
    // A line of exactly that class, in 3D, with the identity map over a
    // finite range and an affine frame.
    [[gnu::visibility("hidden")]] void DecideClosedForm() const noexcept;
    // Evaluate past its argument checks and the closed forms: the caller's
    // parameter already clamped unless extended.
    [[gnu::visibility("hidden"), gnu::noinline]] std::int32_t EvaluateOtherKinds(double callerT, std::uint32_t order,
                                                                                 std::uint8_t leftSide,
                                                                                 Point3* out) const;

    // The frame follows the transformation.
    void RefreshFrame() noexcept {
        placedFrame = palvex::detail::FrameOf(hasTransformation, transformation);
        closedForm.Forget();
    }

    std::uint32_t dimension;
    bool hasTransformation;
    bool reversed;
    palvex::detail::ClosedFormState closedForm;
    RkgParam1d param;
    RkgTransformation transformation;
    palvex::detail::PlacedFrame placedFrame;
};

class PALVEX_API RkgSurface : public RkgGeometry {
public:
    ~RkgSurface() override;

    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
    std::uint32_t SerializePRC(RkgSerialization& stream) const override;

    // The (order + 1)^2 grid of partial derivatives with respect to the
    // caller's (u, v): entry i (order + 1) + j is d^(i+j) / du^i dv^j.
    virtual std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                                  Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const = 0;
    std::int32_t EvaluateDerivatives(const Point2& uv, std::uint32_t order, const double* tolerance,
                                     std::uint8_t extend, Point3* grid, std::uint8_t uLeft = 0,
                                     std::uint8_t vLeft = 0) const {
        return Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
    }
    std::int32_t EvaluateWithTolerance(const Point2& uv, std::uint32_t order, const double* tolerance,
                                       std::uint8_t extend, Point3* grid, std::uint8_t uLeft = 0,
                                       std::uint8_t vLeft = 0) const {
        return Evaluate(uv, order, tolerance, extend, grid, uLeft, vLeft);
    }
    std::int32_t EvaluatePoint(const Point2& uv, Point3& out) const { return Evaluate(uv, 0, nullptr, 1, &out); }

    // Unit du x dv; at a pole or apex the limit along the constant-u line.
    std::int32_t EvaluateNormal(const Point2& uv, const double* tolerance, std::uint8_t extend, Point3& out) const;
    std::int32_t Normal(const Point2& uv, const double* tolerance, std::uint8_t extend, Point3& out) const {
        return EvaluateNormal(uv, tolerance, extend, out);
    }

    virtual void GetDomain(Box2& out) const = 0;
    Box2 GetDomain() const {
        Box2 box;
        GetDomain(box);
        return box;
    }
    void GetUVDomain(Box2& out) const { GetDomain(out); }

    virtual std::int32_t SetDomain(const Box2& box) = 0;
    std::int32_t SetUVDomain(const Box2& box) { return SetDomain(box); }
    std::int32_t Trim(const Box2& box) { return SetDomain(box); }
    std::int32_t RestrictToBox(const Box2& box) { return SetDomain(box); }
    // SetDomain for every kind but the two-surface blend (15039), whose
    // domain only grows: it becomes the union of the current one and the
    // box, v leaving [0, 1] as the section arcs continue about the centre
    // curve. Parameters keep their points either way (no rescaling).
    std::int32_t SetParametrizationDomain(const Box2& box);
    std::int32_t RestrictParametrization(const Box2& box) { return SetDomain(box); }

    virtual std::int32_t SetParameterDomain(const Box2& box) = 0;
    std::int32_t Reparametrize(const Box2& box) { return SetParameterDomain(box); }
    std::int32_t ResizeDomain(const Box2& box) { return SetParameterDomain(box); }
    std::int32_t NormalizeDomain() { return SetParameterDomain(Box2(Point2(0, 0), Point2(1, 1))); }

    // Reverses the first (direction 1) or second parameter.
    virtual std::int32_t Reverse(std::uint8_t direction) = 0;
    virtual std::int32_t SwapUV() = 0;
    virtual bool IsUVSwapped() const = 0;
    virtual bool IsPeriodic(std::uint8_t direction) const = 0;
    virtual double GetPeriod(std::uint8_t direction) const = 0;
    bool IsClosed(std::uint8_t direction) const;
    // Closed within the tolerance: periodic over a whole period, or the two
    // boundary curves of the direction (u = umin and u = umax for direction
    // 1, v = vmin and v = vmax for 0) within the tolerance of each other at
    // 17 samples. False for an empty or unbounded domain, a failing
    // evaluation or a negative or non-finite tolerance.
    bool IsClosed(std::uint8_t direction, double tolerance) const;

    // (degenerate line of constant v, singular).
    virtual std::int32_t TestSingularity(const Point2& uv, const double* tolerance, bool* constantV,
                                         bool* singular) const;
    std::int32_t IsPointDegenerate(const Point2& uv, const double* tolerance, bool* constantV, bool* singular) const {
        return TestSingularity(uv, tolerance, constantV, singular);
    }
    std::int32_t GetSingularity(const Point2& uv, const double* tolerance, bool* constantV, bool* singular) const {
        return TestSingularity(uv, tolerance, constantV, singular);
    }
    std::int32_t IsSingularPoint(const Point2& uv, const double* tolerance, bool* constantV, bool* singular) const {
        return TestSingularity(uv, tolerance, constantV, singular);
    }
    std::int32_t TestParameterPoint(const Point2& uv, const double* tolerance, bool* constantV, bool* singular) const {
        return TestSingularity(uv, tolerance, constantV, singular);
    }

    // The box of the surface over the parameter box.
    virtual std::int32_t ComputeBoundingBox(const Box2& box, Box3& out) const;
    // The box along the placement's axes (the world's without one).
    std::int32_t ComputeOrientedBox(const Box2& box, OrientedBox3& out) const;

    // Every foot (all 1) or the nearest, by a global search over the domain
    // (OpenCASCADE's extrema refined by Newton; a guess, when given, seeds
    // it too).
    virtual std::int32_t ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess,
                                      const double* tolerance, std::uint8_t flag,
                                      RkgArray<SurfaceProjectionResult>& out) const;
    std::int32_t ProjectPointAll(const Point3& point, std::uint8_t all, const Point2* guess, const double* tolerance,
                                 std::uint8_t flag, RkgArray<SurfaceProjectionResult>& out) const {
        return ProjectPoint(point, all, guess, tolerance, flag, out);
    }
    // The short form: the parameters of the nearest foot.
    std::int32_t ProjectPoint(const Point3& point, Point2& out, std::uint8_t flag) const;
    std::int32_t FindProjections(const Point3& point, std::uint8_t all, const Point2* guess, const double* tolerance,
                                 std::uint8_t flag, RkgArray<SurfaceProjectionResult>& out) const {
        return ProjectPoint(point, all, guess, tolerance, flag, out);
    }
    // Every foot whose distance is within tolerance + distance (null: all).
    std::int32_t InvertPoint(const Point3& point, const double* tolerance, const double* distance,
                             RkgArray<SurfaceProjectionResult>& out) const;

    // Newton from the guess within the domain: found 1 with the foot's record,
    // found 0 (status 0) when it leaves the domain or stalls.
    std::int32_t ProjectPointFrom(const Box2& domain, const Point3& point, const Point2& guess,
                                  const double* tolerance, std::uint8_t flag, std::uint8_t& found,
                                  SurfaceProjectionResult& out) const;
    // ProjectPointFrom answering only the foot's parameters and its distance
    // from the point (the record's uv and distance, bit for bit), for callers
    // that read nothing else of the record.
    std::int32_t ProjectPointFootFrom(const Box2& domain, const Point3& point, const Point2& guess,
                                      const double* tolerance, std::uint8_t& found, Point2& uv,
                                      double& distance) const;
    std::int32_t ProjectPointNear(const Box2& domain, const Point3& point, const Point2& guess,
                                  const double* tolerance, std::uint8_t flag, std::uint8_t& found,
                                  SurfaceProjectionResult& out) const {
        return ProjectPointFrom(domain, point, guess, tolerance, flag, found, out);
    }
    std::int32_t ProjectPointFromGuess(const Box2& domain, const Point3& point, const Point2& guess,
                                       const double* tolerance, std::uint8_t flag, std::uint8_t& found,
                                       SurfaceProjectionResult& out) const {
        return ProjectPointFrom(domain, point, guess, tolerance, flag, found, out);
    }

    std::int32_t Clone(RkgCountedPtr<RkgSurface>& out) const;
    std::int32_t Clone(RkgSurface*& out) const;
    std::int32_t Copy(RkgCountedPtr<RkgSurface>& out) const { return Clone(out); }

    virtual const RkgAxis2Placement* GetPlacement() const;
    const RkgAxis2Placement* GetTransformation() const { return GetPlacement(); }
    virtual std::int32_t SetPlacement(const RkgAxis2Placement* placement);

    virtual std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) = 0;

    // A B-spline surface over the box (the domain when null), checked against
    // the surface before it is handed out; with keep-parameters it runs in
    // the surface's own parameters. Exact: B-splines, planes, offsets of
    // planes, and extrusions and ruled surfaces of curves whose B-splines
    // keep their parameter (lines, polylines, parabolas, B-splines and
    // composites of them). When the parameters may change, also revolutions
    // of any of those or of conics (so cylinders, cones, spheres, tori),
    // ruled surfaces of arcs that match, and offsets of those quadrics and
    // tori. Everything else is approximated within the tolerance.
    std::int32_t ConvertToBSpline(const Box2* box, const RkgApproximationParameters& parameters, double* deviation,
                                  RkgCountedPtr<RkgSurface>& out) const;
    std::int32_t Approximate(const Box2* box, const RkgApproximationParameters& parameters, double* deviation,
                             RkgCountedPtr<RkgSurface>& out) const {
        return ConvertToBSpline(box, parameters, deviation, out);
    }
    // Replaces the slot's surface by its B-spline, parametrisation kept.
    static std::int32_t ConvertInPlace(RkgCountedPtr<RkgSurface>& slot, const RkgApproximationParameters& parameters,
                                       double* deviation);
    // A 3D B-spline over the range whose point at t lies within *tolerance of
    // S(C(t)). When degree 9 and 1000 spans cannot reach it, the tolerance is
    // raised to the deviation achieved.
    std::int32_t MakeSpaceCurve(const RkgCurve& uvCurve, const Interval& range, double* tolerance,
                                RkgCountedPtr<RkgCurve>& out) const;
    std::int32_t MakeCurve3dFromUV(const RkgCurve& uvCurve, const Interval& range, double* tolerance,
                                   RkgCountedPtr<RkgCurve>& out) const {
        return MakeSpaceCurve(uvCurve, range, tolerance, out);
    }

    // The curve of constant u (direction 1) or constant v (direction 0) at the
    // value, parametrised by the other parameter over the domain: a circle or
    // line where the kind has one, else an exact curve on a copy of the
    // surface. The tolerance is unused (every answer is exact).
    virtual std::int32_t CreateIsoCurve(const double* value, const double* tolerance, std::uint8_t direction,
                                        RkgCountedPtr<RkgCurve>& out) const;
    std::int32_t GetIsoCurve(const double* value, const double* tolerance, bool direction,
                             RkgCountedPtr<RkgCurve>& out) const {
        return CreateIsoCurve(value, tolerance, direction ? 1 : 0, out);
    }
    // Whether every point lies in one plane (planes; B-spline nets and
    // extrusions of lines that do).
    virtual bool IsPlanar() const;
    // A plane over the makers' unbounded ranges (+-12345 in both
    // directions); false for every other surface.
    virtual bool IsUntrimmed() const;
    // A defining length or angle of the kind by index (radius, then a second
    // radius or the cone's semi-angle in radians), lengths in model space;
    // 0 where the kind has none.
    virtual double GetDefiningValue(std::uint32_t index) const;
    // Whether the surface is a revolution whose profile and axis are usable
    // as they stand: a 3D profile and no transformation beyond a similarity.
    virtual bool PassesRevolutionPrecheck() const;
    // Sets the orientation flag: a change reverses the second parameter, which
    // flips the normal (9006 for kinds without the flag).
    virtual std::int32_t SetReversed(bool reversed);
    // The surface at the signed distance along the normal (an offset surface
    // over a copy of this one, in the same parameters).
    virtual std::int32_t MakeOffset(double distance, RkgCountedPtr<RkgSurface>& out) const;
    // A copy whose parameters are the kind's own when the caller's are a pure
    // scale of them (no offsets, no swap): rescale 1 and the factors that take
    // old (u, v) to new. Otherwise no surface, rescale 0 and factors 1.
    virtual std::int32_t GetReplacement(RkgCountedPtr<RkgSurface>& out, std::uint8_t& rescale, double& uFactor,
                                        double& vFactor) const;
    // A (u, v) read through a parametrisation: toImplicit 1 takes the
    // caller's pair to the kind's implicit one (a t + b, then the swap), 0
    // takes an implicit pair back. Boundary curves of a blend report their
    // UVs in the blend's implicit form (spine curves report caller pairs, as
    // their points are projected in the caller's parameters); these move
    // them between the two.
    static Point2 ConvertUV(const RkgParam2d& parametrization, const Point2& uv, std::uint8_t toImplicit);
    // In place through the surface's own parametrisation, caller to implicit
    // (B-spline surfaces have none: unchanged); 9001 for non-finite values.
    std::int32_t MapParameters(double& u, double& v) const;
    // The same, implicit to caller.
    std::int32_t MapUV(Point2& uv) const;
    // Each caller direction that is a pure positive scale of the kind's own
    // parameter (no offset, a factor more than the tolerance away from 1)
    // takes the kind's parameter: old (u, v) times the factors address the
    // same points. Factors (1, 1) when nothing changed; 9006 for kinds
    // without a parametrisation.
    std::int32_t ConvertParametrization(double tolerance, Point2& factors);
    // The nearest foot's (u, v) and its twin across a seam: on a periodic
    // direction's domain end the same point also sits one period on, inside
    // the domain. Without a twin, second is (-12345, -12345).
    std::int32_t ProjectPointWithAlternative(const Point3& point, Point2& out, const double* tolerance,
                                             std::uint8_t flag, const Point2* guess, Point2& second) const;

    // A solver lent by the caller for point inversion: the (u, v) of the
    // point's foot, 0 on success.
    using PointProjectionCallback = std::int32_t (*)(const RkgSurface& surface, const Point3& point, void* context,
                                                     Point2& out);
    // A parameter box holding the parameters of every surface point inside
    // the space box (empty when the surface misses it); 9002 for an empty
    // space box.
    std::int32_t SpaceBoxToParameterBox(const Box3& space, Box2& out) const;
    // The foot's (u, v) from the solver, polished by Newton within the
    // domain; without a solver, or when it fails, the nearest foot of
    // ProjectPoint.
    std::int32_t ProjectPointWithSolver(const Point3& point, PointProjectionCallback solver, void* context,
                                        Point2& out) const;
    // A copy without the transformation's scale, in the same parameters:
    // the rigid part (rotation, mirror, translation) stays, the scale goes
    // (a non-orthogonal map keeps the frame Gram-Schmidt makes of its
    // columns). Kinds without a transformation copy as they are; 9006 for
    // homogeneous transformations.
    std::int32_t RemoveScaling(RkgCountedPtr<RkgSurface>& out) const;
    // The point at uv into out; true when it is a pole: the whole line of
    // constant u or of constant v through uv stays within the tolerance of it.
    bool TestPoint(const Point2& uv, Point3& out, double tolerance) const;
    // One byte per parameter direction (u, v), 1 where the parameter is a
    // length, so that scaling the model scales its values; angles and the
    // knots of B-spline surfaces are not.
    void GetScaledDirections(std::uint8_t& u, std::uint8_t& v) const;
    // The directions whose range the loops of a face bound: every direction
    // but a periodic one, whose whole period a face keeps when its 3D curves
    // cannot tell on which turn they lie.
    void GetDomainDirectionFlags(bool& u, bool& v) const {
        u = !IsPeriodic(1);
        v = !IsPeriodic(0);
    }

protected:
    RkgSurface() noexcept = default;
    RkgSurface(const RkgSurface&) = default;
    RkgSurface& operator=(const RkgSurface&) = default;
    virtual RkgSurface* CreateCopy() const = 0;
};

// Surfaces with an implicit form, a transformation and a 2D parametrisation.
class PALVEX_API RkgParamSurface : public RkgSurface {
    friend struct palvex::detail::GeometryStreamAccess;
    // Reads the world frame once for its closed forms.
    friend class RkgSurfaceEvaluator;

public:
    ~RkgParamSurface() override;

    RKG_KIND_TEST(RkgSurface);

    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double* tolerance, std::uint8_t extend,
                          Point3* grid, std::uint8_t uLeftSide = 0, std::uint8_t vLeftSide = 0) const override;
    void GetDomain(Box2& out) const override;
    using RkgSurface::GetDomain;
    std::int32_t SetDomain(const Box2& box) override;
    std::int32_t SetParameterDomain(const Box2& box) override;
    std::int32_t Reverse(std::uint8_t direction) override;
    std::int32_t SwapUV() override;
    bool IsUVSwapped() const override { return param.IsUVSwapped(); }
    bool IsPeriodic(std::uint8_t direction) const override;
    double GetPeriod(std::uint8_t direction) const override;
    const RkgAxis2Placement* GetPlacement() const override;
    std::int32_t SetPlacement(const RkgAxis2Placement* placement) override;
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override;
    bool IsVReversed() const noexcept { return vReversed; }
    using RkgSurface::ProjectPoint;
    // Closed-form feet for kinds that offer them under similarity
    // transformations; the global search otherwise.
    std::int32_t ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess, const double* tolerance,
                              std::uint8_t flag, RkgArray<SurfaceProjectionResult>& out) const override;
    // The parameters of the first record that this class's ProjectPoint
    // gives for every foot of the point, and its status, where the closed
    // form finds one foot: the same numbers without the rest of the record.
    // alone stays false where the form finds several feet or none (0), and
    // where the kind has none (RkgStatusNotOffered): ProjectPoint answers.
    std::int32_t ProjectPointToOneFoot(const Point3& point, const double* tolerance, Point2& uv, bool& alone) const;
    std::int32_t ComputeBoundingBox(const Box2& box, Box3& out) const override;

    const RkgParam2d& GetParametrization() const noexcept { return param; }
    const RkgParam1d& GetUParametrization() const noexcept { return param.GetUParametrization(); }
    const RkgParam1d& GetVParametrization() const noexcept { return param.GetVParametrization(); }
    Point2 GetParameterScale() const noexcept { return param.GetParameterScale(); }
    // The map, for a change of its coefficients, offsets or kinds that keeps
    // the surface's points (the caller adjusts the kind's values to match).
    // Change it before evaluating, not across an evaluation.
    RkgParam2d& EditParametrization() noexcept { return MutableParam(); }
    // The length factors of the caller's u and v (0 for angles).
    Point2 GetScaledDirections() const;
    using RkgSurface::GetScaledDirections;

    const RkgTransformation* GetTransformationData() const noexcept {
        return hasTransformation ? &transformation : nullptr;
    }
    // The surface's own transformation as a placement and a scale triple:
    // the world frame and (1, 1, 1) without one.
    void CopyTransformation(RkgAxis2Placement& placement, Point3& scale) const;

protected:
    RkgParamSurface() noexcept;
    RkgParamSurface(const RkgParamSurface&) = default;
    RkgParamSurface& operator=(const RkgParamSurface&) = default;

    // Grid of the implicit form at (s1, s2), derivatives in s1 (rows) and s2.
    virtual std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const = 0;
    virtual bool IsExtendable(std::uint8_t /*direction*/) const { return true; }
    // Implicit range of direction 1 (first) or 0 (second) for non-extendable kinds.
    virtual Interval GetNaturalRange(std::uint8_t /*direction*/) const { return Interval(-1e300, 1e300); }
    // Multiplies the kind's lengths (uniform scale folded in).
    virtual void ScaleKind(double factor) = 0;
    // Every stationary point of the distance in implicit parameters.
    virtual std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const;
    // A box of the implicit form over the implicit box (before the
    // transformation); the default answers 9006.
    virtual std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const;
    static constexpr std::uint32_t kMaxSurfaceFeet = 8;
    // Whether the implicit first (1) or second (0) parameter is a length.
    virtual bool IsLengthParameter(std::uint8_t implicitDirection) const = 0;

    // As for curves: the whole map stays in the transformation.
    std::int32_t ComposeTransformation(const RkgAxis2Placement& placement, const Point3* scale);
    // Feet of the implicit form over the domain by sampling a grid and
    // refining its distance minima with Newton steps.
    std::int32_t FindSampledFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const;
    // Newton steps towards the foot of p from s, kept within the implicit box b.
    std::int32_t PolishSampledFoot(const Box2& b, const Point3& p, Point2& s, bool& converged) const;
    // Moves a seed on a collapsed row of the implicit box b (a pole) onto the
    // meridian heading to p, about p's distance inside.
    std::int32_t SeedOffPole(const Box2& b, Point2& seed, const Point3& p) const;
    // The entries of total order 3 and 4 of an order 2 implicit grid (5, 7,
    // 8) by central differences of the order 1 mixed entry, for kinds whose
    // closed forms stop at second derivatives.
    std::int32_t FillHighMixedEntries(const Point2& s, Point3* grid) const;

    // As for curves: change the map before evaluating, not across an evaluation.
    RkgParam2d& MutableParam() noexcept {
        closedForm.Forget();
        return param;
    }
    void SetTransformationData(const RkgTransformation& data) noexcept;
    // SetTransformationData(RkgTransformation(frame)), built in place.
    void SetRigidTransformation(const RkgAxis2Placement& frame) noexcept;
    bool HasTransformation() const noexcept { return hasTransformation; }
    const RkgTransformation& TransformationData() const noexcept { return transformation; }
    // The transformation's frame as the closed forms read it.
    const palvex::detail::PlacedFrame& WorldFrame() const noexcept { return placedFrame; }
    // The kind's closed form may answer past the general guards; a kind
    // decides it on an evaluation that finds it undecided, and every change
    // of map, domain or transformation makes it undecided again.
    const palvex::detail::ClosedFormState& ClosedForm() const noexcept { return closedForm; }

private:
    // ProjectPoint's feet in the caller's parameters before their records
    // are completed (the nearest alone when all is 0): RkgStatusNotOffered
    // without a closed form.
    std::int32_t ClosedFormFeet(const Point3& point, std::uint8_t all, const double* tolerance,
                                SurfaceProjectionResult* records, std::uint32_t& kept) const;
    // Their parameters alone, in the same order (RkgStatusNotOffered
    // without a closed form); parameters holds kMaxSurfaceFeet.
    std::int32_t ClosedFormParameters(const Point3& point, Point2* parameters, std::uint32_t& kept) const;

    // The frame follows the transformation.
    void RefreshFrame() noexcept {
        placedFrame = palvex::detail::FrameOf(hasTransformation, transformation);
        closedForm.Forget();
    }

    bool hasTransformation;
    bool vReversed;
    palvex::detail::ClosedFormState closedForm;
    RkgParam2d param;
    RkgTransformation transformation;
    palvex::detail::PlacedFrame placedFrame;
};

namespace palvex::detail {

// Replaces a curve another holder shares by a clone of it, so that changes
// reach no one else. False when the clone fails (the slot is kept).
bool UnshareCurve(RkgCountedPtr<RkgCurve>& curve);
bool UnshareSurface(RkgCountedPtr<RkgSurface>& surface);

// Multiplies the referenced curve's lengths by the factor, unsharing it first.
void ScaleReferencedCurve(RkgCountedPtr<RkgCurve>& curve, double factor);

// The raw form of a maker: the object handed out with count 0.
template <class T, class Maker>
std::int32_t MakeUncounted(T*& out, Maker maker) {
    RkgCountedPtr<T> held;
    const std::int32_t status = maker(held);
    out = held.Detach();
    return status;
}

// A deep copy of a referenced object (null stays null).
template <class T>
void CloneReference(const RkgCountedPtr<T>& source, RkgCountedPtr<T>& target) {
    target = nullptr;
    if (source) {
        source->Clone(target);
    }
}

// The copy of a kind holding references; null when a reference failed to
// clone (check answers whether the copy holds all it needs).
template <class T, class Check>
T* CopyIfComplete(const T& source, Check check) {
    T* copy = new T(source);
    if (!check(*copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace palvex::detail
