/*
 * Traces where two surfaces meet and turns the trace into B-splines, in two separate steps.
 * IwWalkIntersection goes from a start given in both surfaces' parameters to a list of points,
 * each holding its 3D position and its UV on either surface. IwFitMarch takes such a list and
 * gives pieces of three matching curves, which the caller owns on success. Surfaces and boxes must
 * come in the same order in both steps, since onA and onB follow it.
 */
#include "iw/occt/detail/IwOcctBridges.hxx"

// The marching intersector's numerics on OpenCASCADE: IntWalk_PWalking walks
// the meeting over the bridges of our own surfaces, GeomInt_WLApprox fits
// the walked line in 3D and on both parameter planes at once.

#include <algorithm>
#include <cmath>
#include <utility>

#include <Approx_ParametrizationType.hxx>
#include <AppParCurves_MultiBSpCurve.hxx>
#include <GeomInt_WLApprox.hxx>
#include <IntPatch_WLine.hxx>
#include <IntSurf_LineOn2S.hxx>
#include <IntSurf_PntOn2S.hxx>
#include <IntWalk_PWalking.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/solvers/IwMarchNumerics.h"

namespace {
// The tangency the walk stops at: where the surfaces' normals are this
// close to parallel the meeting is no longer transversal.
constexpr double kTangency = 1e-8;
// Degrees of the fit, as the OpenCASCADE intersection fits its lines.
constexpr int kFitDegreeMin = 4;
constexpr int kFitDegreeMax = 8;
constexpr int kFitPointsPerPiece = 40;

IwWalkPoint PointOf(const IntSurf_PntOn2S& p) {
    double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    p.Parameters(u1, v1, u2, v2);
    return {IwFromXYZ(p.Value().XYZ()), {u1, v1}, {u2, v2}};
}

// Owns the curves in the list until keep is set. Leaving early, at whatever piece, destroys those
// already made, skips the null slots and empties the list, so the caller gets either a full fit or
// nothing.
struct PieceGuard {
    std::vector<IwFittedMarch>* pieces;
    bool keep = false;
    ~PieceGuard() {
        if (keep) return;
        for (IwFittedMarch& f : *pieces)
            for (IwCurve* c : {f.curve, f.onA, f.onB})
                if (c != nullptr) c->Destroy(1);
        pieces->clear();
    }
};

// One curve of a multi-curve as a toolkit B-spline: index 1 the 3D curve, 2
// and 3 the UV curves.
std::uint32_t CurveOf(IwContext* context, const AppParCurves_MultiBSpCurve& m, int index, IwCurve*& out) {
    // Knots are listed once each with their multiplicities, not repeated. For a clamped curve
    // these sum to poles + degree + 1: degree 4 with 7 poles may have 5, 2, 5, which is 12.
    IwBSplineCurveDefinition d;
    d.degree = static_cast<std::uint32_t>(m.Degree());
    const int n = m.NbPoles();
    const bool planar = index > 1;
    if (planar) {
        TColgp_Array1OfPnt2d poles(1, n);
        m.Curve(index, poles);
        for (int i = 1; i <= n; ++i) d.poles.Add({poles(i).X(), poles(i).Y(), 0.0});
    } else {
        TColgp_Array1OfPnt poles(1, n);
        m.Curve(index, poles);
        for (int i = 1; i <= n; ++i) d.poles.Add(IwFromXYZ(poles(i).XYZ()));
    }
    const TColStd_Array1OfReal& knots = m.Knots();
    const TColStd_Array1OfInteger& mults = m.Multiplicities();
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
        d.knots.Add(knots(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(mults(i)));
    }
    IwBSplineCurve* curve = nullptr;
    const std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, planar ? 2 : 3, d, curve);
    // Handed out even when creation failed, so that whatever was made sits in the piece, where the
    // guard finds it.
    out = curve;
    return status;
}
}  // namespace

std::uint32_t IwWalkIntersection(const IwSurface& a, const IwExtent2d& boxA, const IwSurface& b,
                                 const IwExtent2d& boxB, const IwVector2d& startA, const IwVector2d& startB,
                                 const IwWalkSettings& settings, std::vector<IwWalkPoint>& line, bool& closed) {
    line.clear();
    closed = false;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(Adaptor3d_Surface) sa = new IwSurfaceAdaptor(a, boxA, settings.tolerance);
        const Handle(Adaptor3d_Surface) sb = new IwSurfaceAdaptor(b, boxB, settings.tolerance);
        // The fourth argument is a squared length: a tolerance of 1e-3 goes in as 1e-6.
        IntWalk_PWalking walk(sa, sb, kTangency, settings.tolerance * settings.tolerance, settings.deflection,
                              settings.increment);
        TColStd_Array1OfReal start(1, 4);
        start(1) = startA.x;
        start(2) = startA.y;
        start(3) = startB.x;
        start(4) = startB.y;
        // The bounds go in as all four minima, then all four maxima, each in the order of the
        // start array: u and v on a, then u and v on b.
        walk.Perform(start, boxA.u.min, boxA.v.min, boxB.u.min, boxB.v.min, boxA.u.max, boxA.v.max, boxB.u.max,
                     boxB.v.max);
        // A single point counts as a walk here, though IwFitMarch refuses fewer than two with
        // 1007.
        if (!walk.IsDone() || walk.NbPoints() < 1) return 1001;
        for (int i = 1; i <= walk.NbPoints(); ++i) line.push_back(PointOf(walk.Value(i)));
        closed = walk.IsClosed();
        return 1000;
    });
}

std::uint32_t IwFitMarch(IwContext* context, const IwSurface& a, const IwExtent2d& boxA, const IwSurface& b,
                         const IwExtent2d& boxB, const std::vector<IwWalkPoint>& points, double tolerance,
                         std::uint32_t refinements, std::vector<IwFittedMarch>& pieces) {
    pieces.clear();
    if (points.size() < 2) return 1007;
    PieceGuard guard{&pieces};
    const std::uint32_t status = IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(Adaptor3d_Surface) sa = new IwSurfaceAdaptor(a, boxA, tolerance);
        const Handle(Adaptor3d_Surface) sb = new IwSurfaceAdaptor(b, boxB, tolerance);
        const Handle(IntSurf_LineOn2S) walked = new IntSurf_LineOn2S();
        for (const IwWalkPoint& p : points) {
            IntSurf_PntOn2S q;
            q.SetValue(IwToPnt(p.point), p.onA.x, p.onA.y, p.onB.x, p.onB.y);
            walked->Add(q);
        }
        const Handle(IntPatch_WLine) wline = new IntPatch_WLine(walked, Standard_False);
        GeomInt_WLApprox fit;
        // One tolerance serves both 3D and UV. The cap is applied while the count is still
        // unsigned, so 200 becomes 50 and a huge value cannot turn negative in the cast.
        fit.SetParameters(tolerance, tolerance, kFitDegreeMin, kFitDegreeMax,
                          static_cast<Standard_Integer>(std::min<std::uint32_t>(refinements, 50)), kFitPointsPerPiece,
                          Standard_True, Approx_ChordLength);
        // The three flags ask for the 3D curve and both UV curves, giving the indices 1, 2 and 3
        // read below. The range counts from 1 and takes in every point.
        fit.Perform(sa, sb, wline, Standard_True, Standard_True, Standard_True, 1,
                    static_cast<Standard_Integer>(points.size()));
        if (!fit.IsDone() || fit.NbMultiCurves() < 1) return 1001;
        for (int j = 1; j <= fit.NbMultiCurves(); ++j) {
            const AppParCurves_MultiBSpCurve& m = fit.Value(j);
            // The piece enters the list with null curves before any is made, so a failure at its
            // second curve still lets the guard destroy the first. Every piece records the same 3D
            // error, that of the whole fit.
            pieces.push_back({nullptr, nullptr, nullptr, fit.TolReached3d()});
            IwFittedMarch& piece = pieces.back();
            std::uint32_t made = CurveOf(context, m, 1, piece.curve);
            if (made == 1000) made = CurveOf(context, m, 2, piece.onA);
            if (made == 1000) made = CurveOf(context, m, 3, piece.onB);
            if (made != 1000) return made;
        }
        return 1000;
    });
    // Set only once the whole fit has succeeded; any other status leaves the guard to clear up on
    // return.
    guard.keep = status == 1000;
    return status;
}
