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
#include <Adaptor3d_Surface.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Standard_ConstructionError.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Transient.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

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
// kind, knots OpenCASCADE accepts): its data brought over to the toolkit
// parameter, decided when the form is made, and the Geom curves built from
// it when OpenCASCADE first asks for them. The curve must outlive the form.
// Counted by OpenCASCADE's handles: std::shared_ptr here would bind
// OpenCASCADE's own copies of its type information to this library and
// keep the library loaded after dlclose.
class IwNativeCurveForm : public Standard_Transient {
public:
    // 1000 with a form, 1000 with none for any other curve, 1007 when the
    // data fail the B-spline checks.
    static std::uint32_t Make(const IwCurve& curve, Handle(IwNativeCurveForm)& form);

    // The data over the toolkit parameter and the natural interval.
    const IwBSplineCurveDefinition& Definition() const noexcept { return kit; }
    // Built once; Standard_Failure if it does not evaluate as the curve.
    const Handle(Geom_BSplineCurve)& Curve3d() const;
    const Handle(Geom2d_BSplineCurve)& Curve2d() const;

private:
    const IwCurve* curve = nullptr;
    IwBSplineCurveDefinition kit;
    mutable Handle(Geom_BSplineCurve) curve3d;
    mutable Handle(Geom2d_BSplineCurve) curve2d;
};

// The native form built at once: 1000 with the handle, 1000 with a null
// handle for any other curve, 1007 when the data fail the B-spline checks.
std::uint32_t IwNativeBSplineCurve(const IwCurve& curve, Handle(Geom_BSplineCurve)& native);
std::uint32_t IwNativeBSplineCurve2d(const IwCurve& curve, Handle(Geom2d_BSplineCurve)& native);

// What the 3D and the 2D curve adaptor differ in: OpenCASCADE's adaptor,
// point and vector types, the curves each admits (any for 3D, where a 2D
// curve lies in z = 0; 2D ones for 2D, else Standard_ConstructionError) and
// the native curve it hands over. Each space defines these in
// IwOcctBridges.cpp.
template <class AdaptorType, class PointType, class VectorType, class NativeCurveType>
struct IwCurveAdaptorSpace {
    using Adaptor = AdaptorType;
    using Point = PointType;
    using Vector = VectorType;
    using NativeCurve = NativeCurveType;

    static Point ToPoint(const IwVector3d& p);
    static Vector ToVector(const IwVector3d& v);
    static const IwCurve& Admit(const IwCurve& curve);
    static const Handle(NativeCurve)& Native(const IwNativeCurveForm& form);
};
using IwCurveAdaptorSpace3d = IwCurveAdaptorSpace<Adaptor3d_Curve, gp_Pnt, gp_Vec, Geom_BSplineCurve>;
using IwCurveAdaptorSpace2d = IwCurveAdaptorSpace<Adaptor2d_Curve2d, gp_Pnt2d, gp_Vec2d, Geom2d_BSplineCurve>;

// Any toolkit curve over a range of its parameter (by default its current
// interval) as OpenCASCADE's curve of Space. A plain B-spline answers
// GeomAbs_BSplineCurve with its native form, anything else
// GeomAbs_OtherCurve. The curve must outlive the adaptor. Construction throws
// Standard_ConstructionError for an inverted range, bad B-spline data or a
// curve Space does not admit. ShallowCopy and Trim answer a new Adaptor, the
// concrete class; the members are instantiated in IwOcctBridges.cpp only.
template <class Adaptor, class Space>
class IwCurveAdaptorOf : public Space::Adaptor {
public:
    using Point = typename Space::Point;
    using Vector = typename Space::Vector;

    explicit IwCurveAdaptorOf(const IwCurve& curve, double tolerance = IwCurve::kDefaultTolerance);
    IwCurveAdaptorOf(const IwCurve& curve, double first, double last, double tolerance = IwCurve::kDefaultTolerance);

    Handle(typename Space::Adaptor) ShallowCopy() const override;
    Standard_Real FirstParameter() const override;
    Standard_Real LastParameter() const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Integer NbIntervals(const GeomAbs_Shape shape) const override;
    void Intervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override;
    Handle(typename Space::Adaptor) Trim(const Standard_Real first, const Standard_Real last,
                                         const Standard_Real tolerance) const override;
    Standard_Boolean IsClosed() const override;
    Standard_Boolean IsPeriodic() const override;
    Point Value(const Standard_Real t) const override;
    void D0(const Standard_Real t, Point& p) const override;
    void D1(const Standard_Real t, Point& p, Vector& d1) const override;
    void D2(const Standard_Real t, Point& p, Vector& d1, Vector& d2) const override;
    void D3(const Standard_Real t, Point& p, Vector& d1, Vector& d2, Vector& d3) const override;
    Vector DN(const Standard_Real t, const Standard_Integer n) const override;
    Standard_Real Resolution(const Standard_Real r3d) const override;
    GeomAbs_CurveType GetType() const override;
    Standard_Integer Degree() const override;
    Standard_Boolean IsRational() const override;
    Standard_Integer NbPoles() const override;
    Standard_Integer NbKnots() const override;
    Handle(typename Space::NativeCurve) BSpline() const override;

protected:
    IwCurveAdaptorOf(const IwCurveBridgeEvaluator& evaluator, const Handle(IwNativeCurveForm)& native);
    IwCurveBridgeEvaluator evaluator;
    Handle(IwNativeCurveForm) native;
};

// Any toolkit curve as OpenCASCADE's 3D curve; a 2D curve lies in z = 0.
class IwCurveAdaptor3d : public IwCurveAdaptorOf<IwCurveAdaptor3d, IwCurveAdaptorSpace3d> {
public:
    using IwCurveAdaptorOf::IwCurveAdaptorOf;
};

// A 2D toolkit curve as OpenCASCADE's 2D curve; a 3D curve is a
// construction error.
class IwCurveAdaptor2d : public IwCurveAdaptorOf<IwCurveAdaptor2d, IwCurveAdaptorSpace2d> {
public:
    using IwCurveAdaptorOf::IwCurveAdaptorOf;
    Standard_Integer NbSamples() const override;
};

extern template class IwCurveAdaptorOf<IwCurveAdaptor3d, IwCurveAdaptorSpace3d>;
extern template class IwCurveAdaptorOf<IwCurveAdaptor2d, IwCurveAdaptorSpace2d>;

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

// ---------------------------------------------------------------------------
// Surfaces

// The evaluation the surface bridges share, over a box of toolkit
// parameters: the point and partials of the surface (layout of
// IwSurface::EvaluateExtended), from the left at the box's upper ends,
// thrown on failure or non-finite values.
class IwSurfaceBridgeEvaluator {
public:
    IwSurfaceBridgeEvaluator(const IwSurface& surface, const IwExtent2d& box, double tolerance);
    // The same surface and tolerance over another box: the surface's breaks
    // are taken from `from` instead of asked for again.
    IwSurfaceBridgeEvaluator(const IwSurfaceBridgeEvaluator& from, const IwExtent2d& box);

    const IwSurface& Surface() const noexcept { return *surface; }
    const IwExtent2d& Box() const noexcept { return box; }
    double Tolerance() const noexcept { return tolerance; }
    // Per direction (0 u, 1 v) the parameters strictly inside the box where
    // pieces meet.
    const std::vector<double>& Breaks(int direction) const noexcept { return breaks[direction]; }

    // (orderU + 1) · (orderV + 1) vectors; the array lives until the next call.
    const IwVector3d* Evaluate(double u, double v, std::uint32_t orderU, std::uint32_t orderV) const;
    // The largest |Su| (direction 0) or |Sv| over samples of every patch.
    double LargestSpeed(int direction) const;

private:
    // Fills breaks from surfaceBreaks: those strictly inside the box.
    void KeepBreaksInside();

    const IwSurface* surface;
    IwExtent2d box;
    double tolerance;
    // The surface's breaks per direction as it gave them, shared with the
    // evaluators over its trimmed boxes (a trim per evaluation copies none).
    // An OpenCASCADE handle, not std::shared_ptr: the library then exports
    // no standard type information that OpenCASCADE's own libraries would
    // bind to, which would keep it loaded after dlclose.
    class SurfaceBreaks : public Standard_Transient {
    public:
        IwTA<double> perDirection[2];
    };
    Handle(SurfaceBreaks) surfaceBreaks;
    std::vector<double> breaks[2];
    mutable IwTA<IwVector3d> values;
    mutable double speed[2] = {-1.0, -1.0};
};

// The native form of a plain IwBSplineSurface (its own kind, multiplicities
// OpenCASCADE accepts) in toolkit parameters over the natural domain, and of
// an IwPlane with unit parameter scale and no exchange of u and v: 1000 with
// the handle, 1000 with a null handle for any other surface, 1007 when the
// data fail the checks.
std::uint32_t IwNativeBSplineSurface(const IwSurface& surface, Handle(Geom_BSplineSurface)& native);

// The native form of a plain IwBSplineSurface decided when the form is made
// (its data in toolkit parameters), OpenCASCADE's surface built when first
// asked for. The surface must outlive the form.
class IwNativeSurfaceForm : public Standard_Transient {
public:
    // 1000 with a form, 1000 with none for any other surface, 1007 when the
    // data fail the checks.
    static std::uint32_t Make(const IwSurface& surface, Handle(IwNativeSurfaceForm)& form);

    const IwBSplineSurfaceDefinition& Definition() const noexcept { return kit; }
    // Built once; Standard_Failure if it does not evaluate as the surface.
    const Handle(Geom_BSplineSurface)& Surface() const;

private:
    const IwSurface* surface = nullptr;
    IwBSplineSurfaceDefinition kit;
    mutable Handle(Geom_BSplineSurface) native;
};
std::uint32_t IwNativePlane(const IwSurface& surface, Handle(Geom_Plane)& native);

// Any toolkit surface over a box of its parameters (by default its current
// domain) as OpenCASCADE's surface. A plain B-spline answers
// GeomAbs_BSplineSurface, a unit plane GeomAbs_Plane, anything else
// GeomAbs_OtherSurface. The surface must outlive the adaptor. Construction
// throws Standard_ConstructionError for an inverted box or bad data.
class IwSurfaceAdaptor : public Adaptor3d_Surface {
public:
    explicit IwSurfaceAdaptor(const IwSurface& surface, double tolerance = IwSurface::kDefaultTolerance);
    IwSurfaceAdaptor(const IwSurface& surface, const IwExtent2d& box, double tolerance = IwSurface::kDefaultTolerance);

    Handle(Adaptor3d_Surface) ShallowCopy() const override;
    Standard_Real FirstUParameter() const override;
    Standard_Real LastUParameter() const override;
    Standard_Real FirstVParameter() const override;
    Standard_Real LastVParameter() const override;
    GeomAbs_Shape UContinuity() const override;
    GeomAbs_Shape VContinuity() const override;
    Standard_Integer NbUIntervals(const GeomAbs_Shape shape) const override;
    Standard_Integer NbVIntervals(const GeomAbs_Shape shape) const override;
    void UIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override;
    void VIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override;
    Handle(Adaptor3d_Surface) UTrim(const Standard_Real first, const Standard_Real last,
                                    const Standard_Real tolerance) const override;
    Handle(Adaptor3d_Surface) VTrim(const Standard_Real first, const Standard_Real last,
                                    const Standard_Real tolerance) const override;
    Standard_Boolean IsUClosed() const override;
    Standard_Boolean IsVClosed() const override;
    Standard_Boolean IsUPeriodic() const override;
    Standard_Real UPeriod() const override;
    Standard_Boolean IsVPeriodic() const override;
    Standard_Real VPeriod() const override;
    gp_Pnt Value(const Standard_Real u, const Standard_Real v) const override;
    void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const override;
    void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override;
    void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv) const override;
    void D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override;
    gp_Vec DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
              const Standard_Integer nv) const override;
    Standard_Real UResolution(const Standard_Real r3d) const override;
    Standard_Real VResolution(const Standard_Real r3d) const override;
    GeomAbs_SurfaceType GetType() const override;
    gp_Pln Plane() const override;
    Standard_Integer UDegree() const override;
    Standard_Integer VDegree() const override;
    Standard_Integer NbUPoles() const override;
    Standard_Integer NbVPoles() const override;
    Standard_Integer NbUKnots() const override;
    Standard_Integer NbVKnots() const override;
    Standard_Boolean IsURational() const override;
    Standard_Boolean IsVRational() const override;
    Handle(Geom_BSplineSurface) BSpline() const override;

private:
    // By value: a trim's fresh evaluator moves in rather than being copied.
    IwSurfaceAdaptor(IwSurfaceBridgeEvaluator evaluator, const Handle(IwNativeSurfaceForm)& bspline,
                     const Handle(Geom_Plane)& plane);
    const IwBSplineSurfaceDefinition& NativeBSpline() const;
    IwSurfaceBridgeEvaluator evaluator;
    Handle(IwNativeSurfaceForm) bspline;
    Handle(Geom_Plane) plane;
};

// A Geom handle over a toolkit copy of a surface, over its current domain.
class IwGeomSurface : public Geom_Surface {
public:
    // Throws Standard_ConstructionError when the copy cannot be made.
    explicit IwGeomSurface(const IwSurface& surface);

    const IwSurface& Surface() const noexcept { return *copy; }

    void UReverse() override;
    Standard_Real UReversedParameter(const Standard_Real u) const override;
    void VReverse() override;
    Standard_Real VReversedParameter(const Standard_Real v) const override;
    void Bounds(Standard_Real& u1, Standard_Real& u2, Standard_Real& v1, Standard_Real& v2) const override;
    Standard_Boolean IsUClosed() const override;
    Standard_Boolean IsVClosed() const override;
    Standard_Boolean IsUPeriodic() const override;
    Standard_Real UPeriod() const override;
    Standard_Boolean IsVPeriodic() const override;
    Standard_Real VPeriod() const override;
    // Iso-curves over this handle's surface as it is now.
    Handle(Geom_Curve) UIso(const Standard_Real u) const override;
    Handle(Geom_Curve) VIso(const Standard_Real v) const override;
    GeomAbs_Shape Continuity() const override;
    Standard_Boolean IsCNu(const Standard_Integer n) const override;
    Standard_Boolean IsCNv(const Standard_Integer n) const override;
    void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const override;
    void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override;
    void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv) const override;
    void D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override;
    gp_Vec DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
              const Standard_Integer nv) const override;
    void Transform(const gp_Trsf& transformation) override;
    Handle(Geom_Geometry) Copy() const override;

    // The values of IwSurface::EvaluateExtended at (u, v), thrown on failure.
    const IwVector3d* Evaluate(double u, double v, std::uint32_t orderU, std::uint32_t orderV) const;

private:
    IwOwnedCopy<IwSurface> copy;
    mutable IwTA<IwVector3d> values;
};

// The Geom handle of a surface over its current domain: the native B-spline
// or plane (trimmed to the domain when that is smaller than the natural one)
// or an IwGeomSurface.
std::uint32_t IwMakeGeomSurface(const IwSurface& surface, Handle(Geom_Surface)& out);
