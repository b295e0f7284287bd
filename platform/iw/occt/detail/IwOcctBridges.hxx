#pragma once
// The toolkit's bridges to OpenCASCADE, private to platform/iw/occt/*.cpp:
// adaptors and Geom handles over our own curves and surfaces, the native
// handover of exact B-splines and unit planes, and the boundary every
// OpenCASCADE call of the toolkit runs inside.
//
// OpenCASCADE works in the toolkit's parameters: anything that is not a plain
// B-spline or a unit, unswapped plane answers GeomAbs_OtherCurve or
// GeomAbs_OtherSurface, so no algorithm substitutes a parametrisation of its
// own. Evaluations forward to the Extended forms with an explicit tolerance; a
// failing or non-finite evaluation throws Standard_Failure, which the boundary
// turns into a status.

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include <Adaptor2d_Curve2d.hxx>
#include <Adaptor3d_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Standard_ConstructionError.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"

// Runs an OpenCASCADE call that answers a toolkit status. Construction
// errors give 1007, any other failure (a failing evaluation of ours among
// them) 1001, a failed allocation 1006; nothing is thrown past it.
template <class Call>
std::uint32_t IwOcctBoundary(Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (const Standard_ConstructionError&) {
        return 1007;
    } catch (const Standard_Failure&) {
        return 1001;
    } catch (const std::bad_alloc&) {
        return 1006;
    } catch (...) {
        return 1001;
    }
}

// Throws the failure of a toolkit evaluation inside an OpenCASCADE call.
[[noreturn]] void IwOcctRaiseEvaluationFailure(std::uint32_t status);

inline gp_Pnt IwToPnt(const IwVector3d& p) { return gp_Pnt(p.x, p.y, p.z); }
inline gp_Vec IwToVec(const IwVector3d& v) { return gp_Vec(v.x, v.y, v.z); }
inline gp_Pnt2d IwToPnt2d(const IwVector3d& p) { return gp_Pnt2d(p.x, p.y); }
inline gp_Vec2d IwToVec2d(const IwVector3d& v) { return gp_Vec2d(v.x, v.y); }
inline IwVector3d IwFromXYZ(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }

// The evaluation the curve bridges share: the point and derivatives 1..n of
// the curve in its toolkit parameter, from the left at the end of the range
// (the piece inside it), thrown on failure or non-finite values.
class IwCurveBridgeEvaluator {
public:
    IwCurveBridgeEvaluator(const IwCurve& curve, double first, double last, double tolerance);

    const IwCurve& Curve() const noexcept { return *curve; }
    double First() const noexcept { return first; }
    double Last() const noexcept { return last; }
    double Tolerance() const noexcept { return tolerance; }
    // The parameters strictly inside the range where pieces meet.
    const std::vector<double>& Breaks() const noexcept { return breaks; }

    // values[0..n]; the array lives until the next call.
    const IwVector3d* Evaluate(double t, std::uint32_t n) const;
    // The largest |C'| over samples of every piece, for resolutions.
    double LargestSpeed() const;

private:
    const IwCurve* curve;
    double first;
    double last;
    double tolerance;
    std::vector<double> breaks;
    mutable IwTA<IwVector3d> values;
    mutable double speed = -1.0;
};

// The native form of a plain IwBSplineCurve (control data, the curve's own
// kind, knots OpenCASCADE accepts) over the toolkit parameter and the natural
// interval: 1000 with the handle, 1000 with a null handle for any other
// curve, 1007 when the data fail the B-spline checks.
std::uint32_t IwNativeBSplineCurve(const IwCurve& curve, Handle(Geom_BSplineCurve)& native);
std::uint32_t IwNativeBSplineCurve2d(const IwCurve& curve, Handle(Geom2d_BSplineCurve)& native);

// Any toolkit curve over a range of its parameter (by default its current
// interval) as OpenCASCADE's 3D curve; a 2D curve lies in z = 0. A plain
// B-spline answers GeomAbs_BSplineCurve with its native form, anything else
// GeomAbs_OtherCurve. The curve must outlive the adaptor. Construction throws
// Standard_ConstructionError for an inverted range or bad B-spline data.
class IwCurveAdaptor3d : public Adaptor3d_Curve {
public:
    explicit IwCurveAdaptor3d(const IwCurve& curve, double tolerance = IwCurve::kDefaultTolerance);
    IwCurveAdaptor3d(const IwCurve& curve, double first, double last, double tolerance = IwCurve::kDefaultTolerance);

    Handle(Adaptor3d_Curve) ShallowCopy() const override;
    Standard_Real FirstParameter() const override;
    Standard_Real LastParameter() const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Integer NbIntervals(const GeomAbs_Shape shape) const override;
    void Intervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override;
    Handle(Adaptor3d_Curve) Trim(const Standard_Real first, const Standard_Real last,
                                 const Standard_Real tolerance) const override;
    Standard_Boolean IsClosed() const override;
    Standard_Boolean IsPeriodic() const override;
    gp_Pnt Value(const Standard_Real t) const override;
    void D0(const Standard_Real t, gp_Pnt& p) const override;
    void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& d1) const override;
    void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2) const override;
    void D3(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2, gp_Vec& d3) const override;
    gp_Vec DN(const Standard_Real t, const Standard_Integer n) const override;
    Standard_Real Resolution(const Standard_Real r3d) const override;
    GeomAbs_CurveType GetType() const override;
    Standard_Integer Degree() const override;
    Standard_Boolean IsRational() const override;
    Standard_Integer NbPoles() const override;
    Standard_Integer NbKnots() const override;
    Handle(Geom_BSplineCurve) BSpline() const override;

private:
    IwCurveAdaptor3d(const IwCurveBridgeEvaluator& evaluator, const Handle(Geom_BSplineCurve)& native);
    IwCurveBridgeEvaluator evaluator;
    Handle(Geom_BSplineCurve) native;
};

// A 2D toolkit curve as OpenCASCADE's 2D curve, likewise; a 3D curve is a
// construction error.
class IwCurveAdaptor2d : public Adaptor2d_Curve2d {
public:
    explicit IwCurveAdaptor2d(const IwCurve& curve, double tolerance = IwCurve::kDefaultTolerance);
    IwCurveAdaptor2d(const IwCurve& curve, double first, double last, double tolerance = IwCurve::kDefaultTolerance);

    Handle(Adaptor2d_Curve2d) ShallowCopy() const override;
    Standard_Real FirstParameter() const override;
    Standard_Real LastParameter() const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Integer NbIntervals(const GeomAbs_Shape shape) const override;
    void Intervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override;
    Handle(Adaptor2d_Curve2d) Trim(const Standard_Real first, const Standard_Real last,
                                   const Standard_Real tolerance) const override;
    Standard_Boolean IsClosed() const override;
    Standard_Boolean IsPeriodic() const override;
    gp_Pnt2d Value(const Standard_Real t) const override;
    void D0(const Standard_Real t, gp_Pnt2d& p) const override;
    void D1(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1) const override;
    void D2(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2) const override;
    void D3(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2, gp_Vec2d& d3) const override;
    gp_Vec2d DN(const Standard_Real t, const Standard_Integer n) const override;
    Standard_Real Resolution(const Standard_Real r3d) const override;
    GeomAbs_CurveType GetType() const override;
    Standard_Integer Degree() const override;
    Standard_Boolean IsRational() const override;
    Standard_Integer NbPoles() const override;
    Standard_Integer NbKnots() const override;
    Standard_Integer NbSamples() const override;
    Handle(Geom2d_BSplineCurve) BSpline() const override;

private:
    IwCurveAdaptor2d(const IwCurveBridgeEvaluator& evaluator, const Handle(Geom2d_BSplineCurve)& native);
    IwCurveBridgeEvaluator evaluator;
    Handle(Geom2d_BSplineCurve) native;
};

// Owns a toolkit copy for the Geom handles: Copy, Transform and Reverse work
// on toolkit copies, never on the caller's curve or surface.
template <class T>
class IwOwnedCopy {
public:
    explicit IwOwnedCopy(T* object) noexcept : object(object) {}
    IwOwnedCopy(const IwOwnedCopy&) = delete;
    IwOwnedCopy& operator=(const IwOwnedCopy&) = delete;
    ~IwOwnedCopy() {
        if (object != nullptr) object->Destroy(1);
    }
    T& operator*() const noexcept { return *object; }
    T* operator->() const noexcept { return object; }

private:
    T* object;
};

// A Geom handle over a toolkit copy of a curve, over its current interval.
class IwGeomCurve : public Geom_Curve {
public:
    // Throws Standard_ConstructionError when the copy cannot be made.
    explicit IwGeomCurve(const IwCurve& curve);

    const IwCurve& Curve() const noexcept { return *copy; }

    void Reverse() override;
    Standard_Real ReversedParameter(const Standard_Real t) const override;
    Standard_Real FirstParameter() const override;
    Standard_Real LastParameter() const override;
    Standard_Boolean IsClosed() const override;
    Standard_Boolean IsPeriodic() const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Boolean IsCN(const Standard_Integer n) const override;
    void D0(const Standard_Real t, gp_Pnt& p) const override;
    void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& d1) const override;
    void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2) const override;
    void D3(const Standard_Real t, gp_Pnt& p, gp_Vec& d1, gp_Vec& d2, gp_Vec& d3) const override;
    gp_Vec DN(const Standard_Real t, const Standard_Integer n) const override;
    void Transform(const gp_Trsf& transformation) override;
    Handle(Geom_Geometry) Copy() const override;

private:
    const IwVector3d* Evaluate(double t, std::uint32_t n) const;
    IwOwnedCopy<IwCurve> copy;
    mutable IwTA<IwVector3d> values;
};

class IwGeom2dCurve : public Geom2d_Curve {
public:
    // Throws Standard_ConstructionError for a 3D curve or a missing copy.
    explicit IwGeom2dCurve(const IwCurve& curve);

    const IwCurve& Curve() const noexcept { return *copy; }

    void Reverse() override;
    Standard_Real ReversedParameter(const Standard_Real t) const override;
    Standard_Real FirstParameter() const override;
    Standard_Real LastParameter() const override;
    Standard_Boolean IsClosed() const override;
    Standard_Boolean IsPeriodic() const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Boolean IsCN(const Standard_Integer n) const override;
    void D0(const Standard_Real t, gp_Pnt2d& p) const override;
    void D1(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1) const override;
    void D2(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2) const override;
    void D3(const Standard_Real t, gp_Pnt2d& p, gp_Vec2d& d1, gp_Vec2d& d2, gp_Vec2d& d3) const override;
    gp_Vec2d DN(const Standard_Real t, const Standard_Integer n) const override;
    void Transform(const gp_Trsf2d& transformation) override;
    Handle(Geom2d_Geometry) Copy() const override;

private:
    const IwVector3d* Evaluate(double t, std::uint32_t n) const;
    IwOwnedCopy<IwCurve> copy;
    mutable IwTA<IwVector3d> values;
};

// The Geom handle of a curve over its current interval: the native B-spline
// (trimmed to the interval when that is smaller) or an IwGeomCurve.
std::uint32_t IwMakeGeomCurve(const IwCurve& curve, Handle(Geom_Curve)& out);
std::uint32_t IwMakeGeom2dCurve(const IwCurve& curve, Handle(Geom2d_Curve)& out);
