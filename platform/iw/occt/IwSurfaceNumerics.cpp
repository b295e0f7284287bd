// The surface queries' iterations on OpenCASCADE, through the bridges over
// our own evaluation. Results come back in the toolkit's parameters; what to
// keep of them is the solvers room's business.

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <IntCurveSurface_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <gp_Ax3.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/occt/detail/IwOcctBridges.hxx"
#include "iw/solvers/IwSurfaceNumerics.h"

namespace {
// Parameter convergence of the point iterations, relative to the start:
// an unbounded box must not make it coarse.
constexpr double kParameterPrecision = 1e-12;

// A start at 0 gives 1e-12, a start at 1000 about 1e-9, which keeps the request above the rounding
// of large parameters.
double ParameterPrecision(double start) { return kParameterPrecision * (1.0 + std::fabs(start)); }

// Destroys what it holds unless released.
struct CurveGuard {
    // Null means that nothing is held.
    IwCurve* curve = nullptr;
    ~CurveGuard() {
        if (curve != nullptr) curve->Destroy(1);
    }
    // Swaps in null, so that the destructor leaves the released curve alone.
    IwCurve* Release() noexcept { return std::exchange(curve, nullptr); }
};

// A Geom curve as a toolkit curve of the dimension over the same parameter
// where the form allows it: lines stay lines, B-splines stay B-splines;
// other forms become their exact B-spline.
std::uint32_t FromBSpline(IwContext* context, std::uint32_t dimension, std::uint32_t degree, int poleCount,
                          const std::function<IwVector3d(int)>& pole, const std::function<double(int)>& weight,
                          bool rational, const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults,
                          double first, double last, IwCurve*& out) {
    IwBSplineCurveDefinition d;
    d.degree = degree;
    for (int i = 1; i <= poleCount; ++i) {
        d.poles.Add(pole(i));
        if (rational) d.weights.Add(weight(i));
    }
    // Runs over the array's own bounds; mults is read with the same indices and so must share them
    // with knots.
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
        d.knots.Add(knots(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(mults(i)));
    }
    IwBSplineCurve* curve = nullptr;
    std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, dimension, d, curve);
    if (status != 1000) return status;
    // From here on the guard owns the curve, so a failed trim destroys it and out stays as the
    // caller set it.
    CurveGuard guard{curve};
    const IwExtent1d natural = curve->GetNaturalInterval();
    // The range asked for is limited to what the curve has: 0.2 to 1.5 on a curve over 0 to 1
    // becomes 0.2 to 1.
    const IwExtent1d wanted{std::max(first, natural.min), std::min(last, natural.max)};
    // A curve already wanted in full is not trimmed at all.
    if (!(wanted == natural)) {
        status = curve->TrimWithInterval(wanted);
        if (status != 1000) return status;
    }
    out = guard.Release();
    return 1000;
}

// Reads the parameter range first, then strips the trimming to see which form lies beneath. The
// range has to come from the outer curve, because the basis of a trimmed curve can be longer or
// unbounded. It is put back at the end, as the line's interval or as the trim in FromBSpline.
std::uint32_t ToToolkit(IwContext* context, const Handle(Geom_Curve)& curve, IwCurve*& out) {
    out = nullptr;
    const double first = curve->FirstParameter(), last = curve->LastParameter();
    // OpenCASCADE marks an unbounded end with a huge but finite number, which isfinite accepts, so
    // both tests are needed.
    if (!std::isfinite(first) || !std::isfinite(last) || Precision::IsInfinite(first) ||
        Precision::IsInfinite(last))
        return 1001;
    Handle(Geom_Curve) basis = curve;
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
    // The line's direction is a unit vector, so its parameter is a length and the interval carries
    // over unchanged.
    if (const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(basis); !line.IsNull()) {
        const gp_Pnt o = line->Lin().Location();
        const gp_Dir d = line->Lin().Direction();
        IwLine* made = nullptr;
        const std::uint32_t status =
            IwLine::CreateLine(context, 3, {o.X(), o.Y(), o.Z()}, {d.X(), d.Y(), d.Z()}, {first, last}, made);
        out = made;
        return status;
    }
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(basis);
    if (b.IsNull()) {
        // The conversion gets the trimmed curve, so an unbounded or longer basis is turned into a
        // B-spline only over the range in use.
        b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, first, last));
    } else {
        // SetNotPeriodic below changes the curve in place; the copy keeps that away from the curve
        // passed in.
        b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
    }
    // Must come before the poles, knots and multiplicities are read, since opening a periodic
    // curve changes all three.
    if (b->IsPeriodic()) b->SetNotPeriodic();
    return FromBSpline(
        context, 3, static_cast<std::uint32_t>(b->Degree()), b->NbPoles(),
        [&](int i) { return IwFromXYZ(b->Pole(i).XYZ()); }, [&](int i) { return b->Weight(i); }, b->IsRational(),
        b->Knots(), b->Multiplicities(), std::max(first, b->FirstParameter()), std::min(last, b->LastParameter()),
        out);
}

// Follows the same steps as ToToolkit for curves in a surface's parameter plane. The toolkit takes
// three components for dimension 2 as well, so points and directions go over with a zero third
// one.
std::uint32_t ToToolkit2d(IwContext* context, const Handle(Geom2d_Curve)& curve, IwCurve*& out) {
    out = nullptr;
    const double first = curve->FirstParameter(), last = curve->LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last) || Precision::IsInfinite(first) ||
        Precision::IsInfinite(last))
        return 1001;
    Handle(Geom2d_Curve) basis = curve;
    while (basis->IsKind(STANDARD_TYPE(Geom2d_TrimmedCurve)))
        basis = Handle(Geom2d_TrimmedCurve)::DownCast(basis)->BasisCurve();
    if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(basis); !line.IsNull()) {
        const gp_Pnt2d o = line->Lin2d().Location();
        const gp_Dir2d d = line->Lin2d().Direction();
        IwLine* made = nullptr;
        const std::uint32_t status =
            IwLine::CreateLine(context, 2, {o.X(), o.Y(), 0}, {d.X(), d.Y(), 0}, {first, last}, made);
        out = made;
        return status;
    }
    Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(basis);
    if (b.IsNull()) {
        b = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(basis, first, last));
    } else {
        // Copied for the same reason as in 3D: the curve may be opened in place.
        b = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
    }
    if (b->IsPeriodic()) b->SetNotPeriodic();
    return FromBSpline(
        context, 2, static_cast<std::uint32_t>(b->Degree()), b->NbPoles(),
        [&](int i) {
            const gp_Pnt2d p = b->Pole(i);
            return IwVector3d{p.X(), p.Y(), 0};
        },
        [&](int i) { return b->Weight(i); }, b->IsRational(), b->Knots(), b->Multiplicities(),
        std::max(first, b->FirstParameter()), std::min(last, b->LastParameter()), out);
}

// A plane whose parameters are scaled or exchanged has no native form: the
// intersection runs on its unit twin over the same points, and the UV curves
// come back through the linear map between the two parametrisations.
struct PlaneTwin {
    // False means that the intersection ran on the surface's own parameters and the UV curves need
    // no mapping.
    bool used = false;
    // Twin units per toolkit unit along the plane's X and Y axes.
    double alongX = 1.0, alongY = 1.0;
    bool swapped = false;

    // Twin parameters (a, b) to toolkit (u, v): a = sx · first, b = sy ·
    // second, (first, second) = (u, v), or (v, u) when swapped.
    std::uint32_t ToToolkit(IwCurve& uvCurve) const {
        // Leaves the curve untouched when there is no twin.
        if (!used) return 1000;
        IwAxis2Placement turn;
        // The scale undoes the twin's: with alongX 2, a twin parameter of 6 comes back as 3.
        IwVector3d scale{1.0 / alongX, 1.0 / alongY, 1.0};
        if (swapped) {
            // (a, b) -> (a / sx, -b / sy) -> turned a quarter: (b / sy, a / sx)
            const std::uint32_t status = turn.Set({0, 0, 0}, {0, 1, 0}, {-1, 0, 0});
            if (status != 1000) return status;
            // The quarter turn sends the second axis to minus the first, so the sign is flipped
            // beforehand to come out positive. With alongX 2 and alongY 4, twin point (6, 8)
            // scales to (3, -2) and turns to (2, 3), which is u = 8 / 4 and v = 6 / 2.
            scale.y = -scale.y;
        }
        return uvCurve.Transform(turn, &scale);
    }
};

// OpenCASCADE's surface-surface intersector takes GeomAdaptor_Surface
// handles, and GeomAdaptor_Surface refuses Geom surfaces it does not know.
// For a surface without a native form this adaptor is a GeomAdaptor_Surface
// in name (over a Geom handle of a copy, for whatever asks for the Geom
// surface) whose every query goes to the bridge over our own evaluation.
class IwIntersectionAdaptor : public GeomAdaptor_Surface {
public:
    IwIntersectionAdaptor(const IwSurface& surface, const Handle(Geom_Surface)& handle, const IwExtent2d& box)
        : bridge(surface, box), surface(&surface), handle(handle), box(box) {
        // Gives the base class a Geom surface and a range, for the calls that are not overridden
        // below.
        Load(handle, box.u.min, box.u.max, box.v.min, box.v.max);
    }

    // The base class's own copy would lose the bridge. The new adaptor refers to the same toolkit
    // surface, which therefore has to outlive the copies too.
    Handle(Adaptor3d_Surface) ShallowCopy() const override {
        return new IwIntersectionAdaptor(*surface, handle, box);
    }
    Standard_Real FirstUParameter() const override { return bridge.FirstUParameter(); }
    Standard_Real LastUParameter() const override { return bridge.LastUParameter(); }
    Standard_Real FirstVParameter() const override { return bridge.FirstVParameter(); }
    Standard_Real LastVParameter() const override { return bridge.LastVParameter(); }
    GeomAbs_Shape UContinuity() const override { return bridge.UContinuity(); }
    GeomAbs_Shape VContinuity() const override { return bridge.VContinuity(); }
    Standard_Integer NbUIntervals(const GeomAbs_Shape s) const override { return bridge.NbUIntervals(s); }
    Standard_Integer NbVIntervals(const GeomAbs_Shape s) const override { return bridge.NbVIntervals(s); }
    void UIntervals(TColStd_Array1OfReal& t, const GeomAbs_Shape s) const override { bridge.UIntervals(t, s); }
    void VIntervals(TColStd_Array1OfReal& t, const GeomAbs_Shape s) const override { bridge.VIntervals(t, s); }
    // Hands on what the bridge returns, without wrapping it in this class again.
    Handle(Adaptor3d_Surface) UTrim(const Standard_Real a, const Standard_Real b, const Standard_Real t) const override {
        return bridge.UTrim(a, b, t);
    }
    Handle(Adaptor3d_Surface) VTrim(const Standard_Real a, const Standard_Real b, const Standard_Real t) const override {
        return bridge.VTrim(a, b, t);
    }
    Standard_Boolean IsUClosed() const override { return bridge.IsUClosed(); }
    Standard_Boolean IsVClosed() const override { return bridge.IsVClosed(); }
    Standard_Boolean IsUPeriodic() const override { return bridge.IsUPeriodic(); }
    Standard_Real UPeriod() const override { return bridge.UPeriod(); }
    Standard_Boolean IsVPeriodic() const override { return bridge.IsVPeriodic(); }
    Standard_Real VPeriod() const override { return bridge.VPeriod(); }
    gp_Pnt Value(const Standard_Real u, const Standard_Real v) const override { return bridge.Value(u, v); }
    void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const override { bridge.D0(u, v, p); }
    void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override {
        bridge.D1(u, v, p, du, dv);
    }
    // Both pure second derivatives come before the mixed one, in OpenCASCADE's order; the
    // arguments must be passed on in the same order.
    void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv) const override {
        bridge.D2(u, v, p, du, dv, duu, dvv, duv);
    }
    void D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu,
            gp_Vec& dvv, gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override {
        bridge.D3(u, v, p, du, dv, duu, dvv, duv, duuu, dvvv, duuv, duvv);
    }
    gp_Vec DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
              const Standard_Integer nv) const override {
        return bridge.DN(u, v, nu, nv);
    }
    Standard_Real UResolution(const Standard_Real r) const override { return bridge.UResolution(r); }
    Standard_Real VResolution(const Standard_Real r) const override { return bridge.VResolution(r); }
    // Keeps algorithms on the general evaluation path. Naming a specific type would invite calls
    // such as Plane or BSpline, which this class does not route to the bridge.
    GeomAbs_SurfaceType GetType() const override { return GeomAbs_OtherSurface; }

private:
    IwSurfaceAdaptor bridge;
    // Not owned; kept so that ShallowCopy can build another bridge over the same surface.
    const IwSurface* surface;
    Handle(Geom_Surface) handle;
    // The range the bridge was built on, kept for ShallowCopy.
    IwExtent2d box;
};

// The surface over the box as the intersector takes it: a GeomAdaptor_Surface
// over the native form (or a plane's unit twin) where there is one, else the
// adaptor above.
std::uint32_t IntersectionSurface(const IwSurface& surface, const IwExtent2d& box, Handle(GeomAdaptor_Surface)& out,
                                  PlaneTwin& twin) {
    // Resets whatever the caller's twin held, so the paths without a twin leave used false.
    twin = PlaneTwin{};
    if (surface.IsKindOf(IwTypeIds::Plane)) {
        const IwPlane& plane = static_cast<const IwPlane&>(surface);
        plane.GetParameterScale(twin.alongX, twin.alongY);
        twin.swapped = plane.IsParametrisationSwapped();
        // The comparison with 1.0 is exact: a plane with plain parameters falls through to the
        // native path, and the slightest scale takes the twin.
        if (twin.alongX != 1.0 || twin.alongY != 1.0 || twin.swapped) {
            twin.used = true;
            IwAxis2Placement placement;
            const std::uint32_t status = plane.GetPlacement(placement);
            if (status != 1000) return status;
            // Built from origin, normal and X axis alone, without the scale, so one unit of its
            // parameters is one unit of length.
            const Handle(Geom_Plane) unit = new Geom_Plane(
                gp_Ax3(IwToPnt(placement.GetOrigin()), gp_Dir(IwToVec(placement.GetZAxis())),
                       gp_Dir(IwToVec(placement.GetXAxis()))));
            // On a swapped plane v runs along the X axis, so the twin's first range comes from
            // box.v. With v from 0 to 5 and alongX 2, the twin's first parameter runs from 0 to
            // 10.
            const IwExtent1d& first = twin.swapped ? box.v : box.u;
            const IwExtent1d& second = twin.swapped ? box.u : box.v;
            out = new GeomAdaptor_Surface(unit, first.min * twin.alongX, first.max * twin.alongX,
                                          second.min * twin.alongY, second.max * twin.alongY);
            return 1000;
        }
    }
    Handle(Geom_Surface) whole;
    const std::uint32_t status = IwMakeGeomSurface(surface, whole);
    if (status != 1000) return status;
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    // The box may reach beyond the Geom surface, or be unbounded, so the two ranges are
    // intersected before an adaptor is built on them.
    whole->Bounds(u1, u2, v1, v2);
    const IwExtent2d within{{std::max(u1, box.u.min), std::min(u2, box.u.max)},
                            {std::max(v1, box.v.min), std::min(v2, box.v.max)}};
    // Refuses a box that misses the surface or only touches its edge: a surface over 0 to 1 and a
    // box over 2 to 3 give 2 to 1, which is no range. NaN fails here too.
    if (!(within.u.min < within.u.max) || !(within.v.min < within.v.max)) return 1007;
    // An IwGeomSurface marks a surface without a native form.
    if (dynamic_cast<const IwGeomSurface*>(whole.get()) != nullptr)
        out = new IwIntersectionAdaptor(surface, whole, within);
    else
        out = new GeomAdaptor_Surface(whole, within.u.min, within.u.max, within.v.min, within.v.max);
    return 1000;
}
}  // namespace

// With foot set, only the normal criterion runs, from the given start; otherwise a search for the
// least distance comes first. An iteration that does not converge is no error: the status is still
// 1000, done stays false and uv is not written, so callers have to look at done.
std::uint32_t IwRefineSurfacePoint(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& point,
                                   const IwVector2d& start, bool foot, bool& done, IwVector2d& uv) {
    done = false;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwSurfaceAdaptor adaptor(surface, box);
        const gp_Pnt p = IwToPnt(point);
        // One iteration from (u0, v0); false when it did not converge.
        const auto locate = [&](double u0, double v0, bool distance, IwVector2d& found) {
            // The iteration has to start inside the box it runs on, so a start outside is moved to
            // the nearest edge.
            u0 = std::clamp(u0, box.u.min, box.u.max);
            v0 = std::clamp(v0, box.v.min, box.v.max);
            Extrema_GenLocateExtPS iteration(adaptor, ParameterPrecision(u0), ParameterPrecision(v0));
            iteration.Perform(p, u0, v0, distance);
            if (!iteration.IsDone()) return false;
            double u = 0, v = 0;
            iteration.Point().Parameter(u, v);
            // Tested before the clamp, because clamp lets NaN through.
            if (!std::isfinite(u) || !std::isfinite(v)) return false;
            found = {std::clamp(u, box.u.min, box.u.max), std::clamp(v, box.v.min, box.v.max)};
            return true;
        };
        // A minimum: the distance criterion finds the basin, the normal
        // criterion, far more precise, the point in it (on the edge of the
        // box where the basin runs out of it).
        IwVector2d basin = start;
        // The result can be ignored: locate writes basin only on success, so after a failure the
        // second iteration sets out from the original start.
        if (!foot) locate(start.x, start.y, true, basin);
        IwVector2d precise{};
        if (locate(basin.x, basin.y, false, precise)) {
            uv = precise;
            done = true;
        } else if (!foot && !(basin == start)) {
            // The normal criterion can fail where the nearest point lies on the edge of the box,
            // as the normal there need not pass through the point. The distance result then
            // stands, provided it differs from the start; an unchanged basin is what a failed
            // first iteration leaves behind.
            uv = basin;
            done = true;
        }
        return 1000;
    });
}

// Reports isolated points first and then the stretches where the curve lies on the surface, so the
// list is not ordered along the curve. The flag in an entry tells the two apart.
std::uint32_t IwIntersectCurveSurface(const IwCurve& curve, const IwExtent1d& interval, const IwSurface& surface,
                                      const IwExtent2d& box, double tolerance,
                                      std::vector<IwCurveSurfaceMeeting>& meetings) {
    meetings.clear();
    return IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(Adaptor3d_Curve) c = new IwCurveAdaptor3d(curve, interval.min, interval.max, tolerance);
        const Handle(Adaptor3d_Surface) s = new IwSurfaceAdaptor(surface, box, tolerance);
        IntCurveSurface_HInter intersector;
        intersector.Perform(c, s);
        if (!intersector.IsDone()) return 1001;
        for (int i = 1; i <= intersector.NbPoints(); ++i) {
            const IntCurveSurface_IntersectionPoint& p = intersector.Point(i);
            // W is the curve parameter, U and V are the surface's. A point fills both ends of its
            // ranges with the same value.
            meetings.push_back({false, {p.W(), p.W()}, {p.U(), p.U()}, {p.V(), p.V()}});
        }
        for (int i = 1; i <= intersector.NbSegments(); ++i) {
            const IntCurveSurface_IntersectionSegment& segment = intersector.Segment(i);
            const IntCurveSurface_IntersectionPoint &a = segment.FirstPoint(), &b = segment.SecondPoint();
            // The values are paired by end, not sorted: a stretch that starts at U 0.8 and ends at
            // U 0.2 is stored as 0.8, 0.2.
            meetings.push_back({true, {a.W(), b.W()}, {a.U(), b.U()}, {a.V(), b.V()}});
        }
        return 1000;
    });
}

// On success the caller owns the three curves of an entry and has to destroy them; on failure the
// list comes back empty.
std::uint32_t IwIntersectSurfaces(IwContext* context, const IwSurface& first, const IwExtent2d& firstBox,
                                  const IwSurface& second, const IwExtent2d& secondBox, double tolerance,
                                  std::vector<IwSurfaceSurfaceCurve>& curves) {
    curves.clear();
    // The entries hold plain pointers, so clearing the vector alone would leak the curves.
    const auto dropAll = [&]() {
        for (IwSurfaceSurfaceCurve& c : curves)
            for (IwCurve* piece : {c.curve, c.uvOnFirst, c.uvOnSecond})
                if (piece != nullptr) piece->Destroy(1);
        curves.clear();
    };
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        Handle(GeomAdaptor_Surface) a, b;
        PlaneTwin twinA, twinB;
        std::uint32_t result = IntersectionSurface(first, firstBox, a, twinA);
        if (result == 1000) result = IntersectionSurface(second, secondBox, b, twinB);
        if (result != 1000) return result;
        GeomInt_IntSS intersector;
        // The tolerance is not allowed below OpenCASCADE's confusion distance. The three flags ask
        // for approximated curves and for the UV curve on the first and on the second surface.
        intersector.Perform(a, b, std::max(tolerance, Precision::Confusion()), true, true, true);
        if (!intersector.IsDone()) return 1001;
        for (int i = 1; i <= intersector.NbLines(); ++i) {
            // Every curve comes with a UV curve on each surface, or not at all.
            if (!intersector.HasLineOnS1(i) || !intersector.HasLineOnS2(i)) return 1001;
            // Fresh guards for one line: if any of its curves fails, those already made are
            // destroyed here, while dropAll takes care of the earlier lines.
            CurveGuard c, on1, on2;
            result = ToToolkit(context, intersector.Line(i), c.curve);
            if (result == 1000) result = ToToolkit2d(context, intersector.LineOnS1(i), on1.curve);
            if (result == 1000) result = ToToolkit2d(context, intersector.LineOnS2(i), on2.curve);
            // Only the UV curves need mapping back. A twin covers the same points as its plane, so
            // the 3D curve is already right.
            if (result == 1000) result = twinA.ToToolkit(*on1.curve);
            if (result == 1000) result = twinB.ToToolkit(*on2.curve);
            if (result != 1000) return result;
            curves.push_back({c.Release(), on1.Release(), on2.Release()});
        }
        return 1000;
    });
    if (status != 1000) dropAll();
    return status;
}

namespace {
// The box of a B-spline surface over a box of its parameters from its
// Bezier patches: a patch lies in the box of its poles and passes through its
// corner poles, so patches whose poles stay within the box the corners span
// add nothing, and the others are halved until they do (or, deep down, add
// their pole box). The result holds the surface and exceeds it by at most
// the margin.
std::uint32_t BezierExtent(const Handle(Geom_BSplineSurface)& native, const IwExtent2d& wanted, IwExtent3d& extent) {
    // The data reach no further than the knots.
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    // Limits the box to the knot range, so an unbounded box ends at the surface's edges.
    native->Bounds(u1, u2, v1, v2);
    const IwExtent2d box{{std::max(u1, wanted.u.min), std::min(u2, wanted.u.max)},
                         {std::max(v1, wanted.v.min), std::min(v2, wanted.v.max)}};
    if (!(box.u.min < box.u.max) || !(box.v.min < box.v.max)) return 1007;
    GeomConvert_BSplineSurfaceToBezierSurface split(native, box.u.min, box.u.max, box.v.min, box.v.max,
                                                    1e-12 * (1.0 + box.u.GetLength() + box.v.GetLength()));
    // A patch still to be examined, with the number of times it has been halved.
    struct Item {
        Handle(Geom_BezierSurface) patch;
        int depth;
    };
    std::vector<Item> work;
    // The first box grows from points known to lie on the surface, the second from all poles of
    // the starting patches; the second only sets the scale for the margin.
    IwExtent3d reached, poles;
    const auto addCorners = [&](const Handle(Geom_BezierSurface)& patch) {
        const int nu = patch->NbUPoles(), nv = patch->NbVPoles();
        // Corner poles lie on the surface itself, so adding them can never make the box too large.
        for (const auto& [i, j] : {std::pair{1, 1}, std::pair{1, nv}, std::pair{nu, 1}, std::pair{nu, nv}})
            reached.Unite(IwFromXYZ(patch->Pole(i, j).XYZ()));
    };
    const auto poleBox = [](const Handle(Geom_BezierSurface)& patch) {
        IwExtent3d e;
        for (int i = 1; i <= patch->NbUPoles(); ++i)
            for (int j = 1; j <= patch->NbVPoles(); ++j) e.Unite(IwFromXYZ(patch->Pole(i, j).XYZ()));
        return e;
    };
    for (int i = 1; i <= split.NbUPatches(); ++i)
        for (int j = 1; j <= split.NbVPatches(); ++j) {
            work.push_back({split.Patch(i, j), 0});
            addCorners(work.back().patch);
            const IwExtent3d e = poleBox(work.back().patch);
            // Unite takes a point here, so a box is added through its two opposite corners.
            poles.Unite({e.x.min, e.y.min, e.z.min});
            poles.Unite({e.x.max, e.y.max, e.z.max});
        }
    // Nothing was united, which means that the split gave no patches.
    if (poles.IsEmpty()) return 1001;
    const double size = std::max({poles.x.GetLength(), poles.y.GetLength(), poles.z.GetLength()});
    // Grows with the surface: a largest side of 999 gives a margin of 1e-6.
    const double margin = 1e-9 * (1.0 + size);
    const auto within = [&](const IwExtent1d& inner, const IwExtent1d& outer) {
        return inner.min >= outer.min - margin && inner.max <= outer.max + margin;
    };
    // Bounds the work where the poles close in on the surface only slowly. At this depth a patch
    // covers 1 / 2^24 of its original range in both directions.
    constexpr int kMaxDepth = 24;
    IwExtent3d leaves;
    while (!work.empty()) {
        // Copied before pop_back, which destroys the element in the vector.
        const Item item = work.back();
        work.pop_back();
        const IwExtent3d e = poleBox(item.patch);
        // Dropping a patch is final, which holds because the reached box only grows. Take z poles
        // 0, 1, 0 along a quadratic: the corners reach only 0, so the patch is halved. The
        // midpoint adds 0.5, and the halves, with poles 0, 0.5, 0.5 and 0.5, 0.5, 0, now lie
        // within 0 to 0.5 and are dropped.
        if (within(e.x, reached.x) && within(e.y, reached.y) && within(e.z, reached.z)) continue;
        if (item.depth >= kMaxDepth) {
            leaves.Unite({e.x.min, e.y.min, e.z.min});
            leaves.Unite({e.x.max, e.y.max, e.z.max});
            continue;
        }
        // Halving in both directions makes four patches out of one.
        for (const auto& [u0, u1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}})
            for (const auto& [v0, v1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}}) {
                // Segment changes the patch in place, and all four quarters are cut from the same
                // parent, so each starts from a copy.
                Handle(Geom_BezierSurface) half = Handle(Geom_BezierSurface)::DownCast(item.patch->Copy());
                half->Segment(u0, u1, v0, v1);
                // Added before the quarters are tested, so the box has already grown when they
                // come off the stack and more of them can be dropped.
                addCorners(half);
                work.push_back({half, item.depth + 1});
            }
    }
    IwExtent3d result = reached;
    // Patches given up at full depth count with their whole pole box, which keeps the result on
    // the large side rather than cutting the surface off.
    if (!leaves.IsEmpty()) {
        result.Unite({leaves.x.min, leaves.y.min, leaves.z.min});
        result.Unite({leaves.x.max, leaves.y.max, leaves.z.max});
    }
    // A dropped patch may stick out of the reached box by up to the margin, so the margin is added
    // here to cover it. A flat surface thus gets a box of small but positive thickness.
    extent = IwExtent3d{{result.x.min - margin, result.x.max + margin},
                        {result.y.min - margin, result.y.max + margin},
                        {result.z.min - margin, result.z.max + margin}};
    return 1000;
}
}  // namespace

// Takes the Bezier route when the surface has a native B-spline form and OpenCASCADE's
// optimisation otherwise. The tolerance steers only the second route; the first works with its own
// margin.
std::uint32_t IwSurfaceExtent(const IwSurface& surface, const IwExtent2d& box, double tolerance,
                              IwExtent3d& extent) {
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineSurface) native;
        const std::uint32_t status = IwNativeBSplineSurface(surface, native);
        if (status != 1000) return status;
        // A null handle with status 1000 is no failure: it sends the surface on to the general
        // route.
        if (!native.IsNull()) return BezierExtent(native, box, extent);
        // Any other surface: OpenCASCADE's optimisation over our evaluation.
        const IwSurfaceAdaptor adaptor(surface, box);
        Bnd_Box found;
        BndLib_AddSurface::AddOptimal(adaptor, box.u.min, box.u.max, box.v.min, box.v.max, tolerance, found);
        if (found.IsVoid()) return 1001;
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        // Get returns the bounds with the box's gap already added, so the extent includes it.
        found.Get(x0, y0, z0, x1, y1, z1);
        extent = IwExtent3d{{x0, x1}, {y0, y1}, {z0, z1}};
        return 1000;
    });
}
