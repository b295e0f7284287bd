// The silhouette walk on OpenCASCADE's contour algorithm over our surface
// bridge, and the fits of the walked points into toolkit B-splines.

#include <Adaptor3d_TopolTool.hxx>
#include <Contap_Contour.hxx>
#include <Contap_Line.hxx>
#include <Geom2dAPI_PointsToBSpline.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <IntSurf_PntOn2S.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/occt/detail/IwOcctBridges.hxx"
#include "iw/solvers/IwSilhouetteNumerics.h"

namespace {

// Traces the silhouette lines of a surface for a direction and fits a traced line with a 3D curve
// and a UV curve. IwWalkSilhouetteLines gives lists of points that carry both a position and
// surface parameters, and IwFitSilhouetteLine takes one such list. Both fits run over the same
// chord parameter, so equal parameters on the two curves belong to the same walked point. ToKit
// turns the fits into toolkit curves, which CurveGuard holds until both exist, so a failure hands
// out neither.
struct CurveGuard {
    IwCurve* curve = nullptr;
    ~CurveGuard() {
        if (curve != nullptr) curve->Destroy(1);
    }
    // Leaves null behind, so the destructor has nothing to destroy and the caller owns the curve.
    IwCurve* Release() noexcept { return std::exchange(curve, nullptr); }
};

// The walk stores the surface parameters on one of its two sides: the side
// whose parameters evaluate to the walked point.
IwVector2d SurfaceParameters(const IwSurfaceAdaptor& surface, const IntSurf_PntOn2S& p) {
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    p.ParametersOnS1(u1, v1);
    p.ParametersOnS2(u2, v2);
    const double d1 = surface.Value(u1, v1).SquareDistance(p.Value());
    const double d2 = surface.Value(u2, v2).SquareDistance(p.Value());
    // On equal distances the first side wins.
    return d1 <= d2 ? IwVector2d{u1, v1} : IwVector2d{u2, v2};
}

// The pole callback takes a 1-based index and returns a three-component vector, which lets one
// template serve 3D and 2D handles. Knots go over as distinct values with multiplicities: a cubic
// of one span on 0 to 1 gives knots 0, 1 and multiplicities 4, 4.
template <class Array, class Pole>
std::uint32_t ToKit(IwContext* context, std::uint32_t dimension, const Array& b, Pole pole, IwCurve*& out) {
    IwBSplineCurveDefinition d;
    d.degree = static_cast<std::uint32_t>(b->Degree());
    for (int i = 1; i <= b->NbPoles(); ++i) {
        d.poles.Add(pole(i));
        // Weights stay empty for a non-rational curve.
        if (b->IsRational()) d.weights.Add(b->Weight(i));
    }
    for (int i = 1; i <= b->NbKnots(); ++i) {
        d.knots.Add(b->Knot(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(b->Multiplicity(i)));
    }
    IwBSplineCurve* made = nullptr;
    const std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, dimension, d, made);
    // Handed over before the status is looked at, so the caller's guard holds whatever was made.
    out = made;
    return status;
}

}  // namespace

std::uint32_t IwWalkSilhouetteLines(const IwSurface& surface, const IwExtent2d& box, const IwVector3d& direction,
                                    std::vector<std::vector<IwSilhouettePoint>>& lines) {
    lines.clear();
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(IwSurfaceAdaptor) adaptor = new IwSurfaceAdaptor(surface, box);
        const Handle(Adaptor3d_TopolTool) domain = new Adaptor3d_TopolTool(adaptor);
        Contap_Contour contour;
        contour.Perform(adaptor, domain, IwToVec(direction));
        if (!contour.IsDone()) return 1001;
        for (int i = 1; i <= contour.NbLines(); ++i) {
            const Contap_Line& line = contour.Line(i);
            std::vector<IwSilhouettePoint> points;
            if (line.TypeContour() == Contap_Walking) {
                for (int k = 1; k <= line.NbPnts(); ++k) {
                    const IntSurf_PntOn2S& p = line.Point(k);
                    points.push_back({IwFromXYZ(p.Value().XYZ()), SurfaceParameters(*adaptor, p)});
                }
            } else if (line.TypeContour() == Contap_Lin || line.TypeContour() == Contap_Circle) {
                // An analytic contour between its vertices: only the bridge's
                // native planes reach here, which have none to give.
                for (int k = 1; k <= line.NbVertex(); ++k) {
                    double u = 0, v = 0;
                    line.Vertex(k).Parameters(u, v);
                    points.push_back({IwFromXYZ(line.Vertex(k).Value().XYZ()), IwVector2d{u, v}});
                }
            }
            // Contours of other types leave the list empty, and a single point makes no line; both
            // are dropped here, so a line that is returned has at least two points.
            if (points.size() >= 2) lines.push_back(std::move(points));
        }
        return 1000;
    });
    // Lines gathered before a failure are not handed out.
    if (status != 1000) lines.clear();
    return status;
}

std::uint32_t IwFitSilhouetteLine(IwContext* context, const std::vector<IwSilhouettePoint>& points, double tolerance,
                                  IwCurve*& curve, IwCurve*& uvCurve) {
    curve = nullptr;
    uvCurve = nullptr;
    if (!(tolerance > 0.0)) return 1007;
    // Repeated points would give a chord parameter that does not increase.
    std::vector<IwSilhouettePoint> kept;
    // Points are compared with the last one kept, not with their input neighbour, so a run of tiny
    // steps still yields a point once it has moved far enough. The threshold grows with the
    // distance from the origin: about 1e-9 for a point 1000 away.
    for (const IwSilhouettePoint& p : points)
        if (kept.empty() || (p.point - kept.back().point).Length() > 1e-12 * (1.0 + p.point.Length()))
            kept.push_back(p);
    // Two distinct points also guarantee that chord.back(), the divisor below, is not zero.
    if (kept.size() < 2) return 1007;
    const int n = static_cast<int>(kept.size());
    std::vector<double> chord(kept.size(), 0.0);
    for (std::size_t k = 1; k < kept.size(); ++k) chord[k] = chord[k - 1] + (kept[k].point - kept[k - 1].point).Length();
    CurveGuard made3d, made2d;
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        TColgp_Array1OfPnt p3(1, n);
        TColgp_Array1OfPnt2d p2(1, n);
        TColStd_Array1OfReal t(1, n);
        for (int k = 0; k < n; ++k) {
            p3(k + 1) = IwToPnt(kept[k].point);
            p2(k + 1) = gp_Pnt2d(kept[k].uv.x, kept[k].uv.y);
            // Scales the chord lengths to 0 to 1: lengths 0, 2, 3, 8 become 0, 0.25, 0.375, 1. The
            // shift by one is for the 1-based arrays.
            t(k + 1) = chord[k] / chord.back();
        }
        // The degree cannot exceed the number of points less one: two points give 1, three give 2,
        // four or more give 3.
        const int degMin = std::min(3, n - 1);
        const int degMax = std::max(degMin, 8);
        GeomAPI_PointsToBSpline fit3(p3, t, degMin, degMax, GeomAbs_C2, tolerance);
        if (!fit3.IsDone()) return 1001;
        Geom2dAPI_PointsToBSpline fit2(p2, t, degMin, degMax, GeomAbs_C2, tolerance);
        if (!fit2.IsDone()) return 1001;
        const Handle(Geom_BSplineCurve) c3 = fit3.Curve();
        const Handle(Geom2d_BSplineCurve) c2 = fit2.Curve();
        std::uint32_t s =
            ToKit(context, 3, c3, [&](int i) { return IwFromXYZ(c3->Pole(i).XYZ()); }, made3d.curve);
        // Runs only when the 3D curve was made, so the first failure is the status reported.
        if (s == 1000)
            s = ToKit(
                context, 2, c2,
                [&](int i) {
                    return IwVector3d{c2->Pole(i).X(), c2->Pole(i).Y(), 0.0};
                },
                made2d.curve);
        return s;
    });
    // On this return the guards destroy whatever was made, and both outputs stay null.
    if (status != 1000) return status;
    curve = made3d.Release();
    uvCurve = made2d.Release();
    return 1000;
}
