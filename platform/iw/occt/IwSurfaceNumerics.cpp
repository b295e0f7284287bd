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
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <IntCurveSurface_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/occt/detail/IwOcctBridges.hxx"
#include "iw/solvers/IwSurfaceNumerics.h"

namespace {
// Parameter convergence of the point iterations, relative to the start:
// an unbounded box must not make it coarse.
constexpr double kParameterPrecision = 1e-12;

double ParameterPrecision(double start) { return kParameterPrecision * (1.0 + std::fabs(start)); }

// Destroys what it holds unless released.
struct CurveGuard {
    IwCurve* curve = nullptr;
    ~CurveGuard() {
        if (curve != nullptr) curve->Destroy(1);
    }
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
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
        d.knots.Add(knots(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(mults(i)));
    }
    IwBSplineCurve* curve = nullptr;
    std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, dimension, d, curve);
    if (status != 1000) return status;
    CurveGuard guard{curve};
    const IwExtent1d natural = curve->GetNaturalInterval();
    const IwExtent1d wanted{std::max(first, natural.min), std::min(last, natural.max)};
    if (!(wanted == natural)) {
        status = curve->TrimWithInterval(wanted);
        if (status != 1000) return status;
    }
    out = guard.Release();
    return 1000;
}

std::uint32_t ToToolkit(IwContext* context, const Handle(Geom_Curve)& curve, IwCurve*& out) {
    out = nullptr;
    const double first = curve->FirstParameter(), last = curve->LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last) || Precision::IsInfinite(first) ||
        Precision::IsInfinite(last))
        return 1001;
    Handle(Geom_Curve) basis = curve;
    while (basis->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        basis = Handle(Geom_TrimmedCurve)::DownCast(basis)->BasisCurve();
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
        b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(basis, first, last));
    } else {
        b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
    }
    if (b->IsPeriodic()) b->SetNotPeriodic();
    return FromBSpline(
        context, 3, static_cast<std::uint32_t>(b->Degree()), b->NbPoles(),
        [&](int i) { return IwFromXYZ(b->Pole(i).XYZ()); }, [&](int i) { return b->Weight(i); }, b->IsRational(),
        b->Knots(), b->Multiplicities(), std::max(first, b->FirstParameter()), std::min(last, b->LastParameter()),
        out);
}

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

// The Geom handle of the surface limited to the box (within what the
// handle covers).
std::uint32_t BoundedGeomSurface(const IwSurface& surface, const IwExtent2d& box, Handle(Geom_Surface)& out) {
    Handle(Geom_Surface) whole;
    const std::uint32_t status = IwMakeGeomSurface(surface, whole);
    if (status != 1000) return status;
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    whole->Bounds(u1, u2, v1, v2);
    const double a = std::max(u1, box.u.min), b = std::min(u2, box.u.max);
    const double c = std::max(v1, box.v.min), d = std::min(v2, box.v.max);
    if (!(a < b) || !(c < d)) return 1007;
    if (a == u1 && b == u2 && c == v1 && d == v2) {
        out = whole;
        return 1000;
    }
    out = new Geom_RectangularTrimmedSurface(whole, a, b, c, d);
    return 1000;
}
}  // namespace

std::uint32_t IwRefineSurfacePoint(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& point,
                                   const IwVector2d& start, bool foot, bool& done, IwVector2d& uv) {
    done = false;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwSurfaceAdaptor adaptor(surface, box);
        const gp_Pnt p = IwToPnt(point);
        // One iteration from (u0, v0); false when it did not converge.
        const auto locate = [&](double u0, double v0, bool distance, IwVector2d& found) {
            u0 = std::clamp(u0, box.u.min, box.u.max);
            v0 = std::clamp(v0, box.v.min, box.v.max);
            Extrema_GenLocateExtPS iteration(adaptor, ParameterPrecision(u0), ParameterPrecision(v0));
            iteration.Perform(p, u0, v0, distance);
            if (!iteration.IsDone()) return false;
            double u = 0, v = 0;
            iteration.Point().Parameter(u, v);
            if (!std::isfinite(u) || !std::isfinite(v)) return false;
            found = {std::clamp(u, box.u.min, box.u.max), std::clamp(v, box.v.min, box.v.max)};
            return true;
        };
        // A minimum: the distance criterion finds the basin, the normal
        // criterion, far more precise, the point in it (on the edge of the
        // box where the basin runs out of it).
        IwVector2d basin = start;
        if (!foot) locate(start.x, start.y, true, basin);
        IwVector2d precise{};
        if (locate(basin.x, basin.y, false, precise)) {
            uv = precise;
            done = true;
        } else if (!foot && !(basin == start)) {
            uv = basin;
            done = true;
        }
        return 1000;
    });
}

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
            meetings.push_back({false, {p.W(), p.W()}, {p.U(), p.U()}, {p.V(), p.V()}});
        }
        for (int i = 1; i <= intersector.NbSegments(); ++i) {
            const IntCurveSurface_IntersectionSegment& segment = intersector.Segment(i);
            const IntCurveSurface_IntersectionPoint &a = segment.FirstPoint(), &b = segment.SecondPoint();
            meetings.push_back({true, {a.W(), b.W()}, {a.U(), b.U()}, {a.V(), b.V()}});
        }
        return 1000;
    });
}

std::uint32_t IwIntersectSurfaces(IwContext* context, const IwSurface& first, const IwExtent2d& firstBox,
                                  const IwSurface& second, const IwExtent2d& secondBox, double tolerance,
                                  std::vector<IwSurfaceSurfaceCurve>& curves) {
    curves.clear();
    const auto dropAll = [&]() {
        for (IwSurfaceSurfaceCurve& c : curves)
            for (IwCurve* piece : {c.curve, c.uvOnFirst, c.uvOnSecond})
                if (piece != nullptr) piece->Destroy(1);
        curves.clear();
    };
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Surface) a, b;
        std::uint32_t result = BoundedGeomSurface(first, firstBox, a);
        if (result == 1000) result = BoundedGeomSurface(second, secondBox, b);
        if (result != 1000) return result;
        GeomInt_IntSS intersector(a, b, std::max(tolerance, Precision::Confusion()), true, true, true);
        if (!intersector.IsDone()) return 1001;
        for (int i = 1; i <= intersector.NbLines(); ++i) {
            // Every curve comes with a UV curve on each surface, or not at all.
            if (!intersector.HasLineOnS1(i) || !intersector.HasLineOnS2(i)) return 1001;
            CurveGuard c, on1, on2;
            result = ToToolkit(context, intersector.Line(i), c.curve);
            if (result == 1000) result = ToToolkit2d(context, intersector.LineOnS1(i), on1.curve);
            if (result == 1000) result = ToToolkit2d(context, intersector.LineOnS2(i), on2.curve);
            if (result != 1000) return result;
            curves.push_back({c.Release(), on1.Release(), on2.Release()});
        }
        return 1000;
    });
    if (status != 1000) dropAll();
    return status;
}

std::uint32_t IwSurfaceExtent(const IwSurface& surface, const IwExtent2d& box, double tolerance,
                              IwExtent3d& extent) {
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwSurfaceAdaptor adaptor(surface, box);
        Bnd_Box found;
        BndLib_AddSurface::AddOptimal(adaptor, box.u.min, box.u.max, box.v.min, box.v.max, tolerance, found);
        if (found.IsVoid()) return 1001;
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        found.Get(x0, y0, z0, x1, y1, z1);
        extent = IwExtent3d{{x0, x1}, {y0, y1}, {z0, z1}};
        return 1000;
    });
}
