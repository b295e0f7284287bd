// The face references' geometry: loops as curves with their senses, 3D
// curves rebuilt from UV B-splines, edge curve items (with the natural
// boundary of untrimmed B-spline faces), one-face models.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "support/FaceServiceBuilders.h"
#include "support/RkStringText.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/operations/RkCurve3dOnSurface.h"

namespace {

using namespace palvex::test;

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;

Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, 0, &p), 0);
    return p;
}

Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 0, &p), 0);
    return p;
}

Point3 Start(const RkgCurve& curve) { return At(curve, curve.GetInterval().min); }
Point3 End(const RkgCurve& curve) { return At(curve, curve.GetInterval().max); }

bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) { return Point3Distance(a, b) <= tolerance; }

// A degree-1 UV B-spline from a to b.
CurvePtr UVBSpline(const Point2& a, const Point2& b) {
    RkgArray<Point3> poles;
    poles.Append(Point3(a.x, a.y, 0));
    poles.Append(Point3(b.x, b.y, 0));
    RkgArray<double> knots;
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    CurvePtr out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(poles, nullptr, knots, 1, 2, out), 0);
    return out;
}

// A rational quadratic quarter circle of radius 1 about the origin.
CurvePtr QuarterCircleBSpline() {
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}) {
        poles.Append(p);
    }
    RkgArray<double> weights;
    for (double w : {1.0, std::sqrt(0.5), 1.0}) {
        weights.Append(w);
    }
    RkgArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    CurvePtr out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(poles, &weights, knots, 2, 3, out), 0);
    return out;
}

// A model over the fixture's data and the reference to its first face.
struct ModelFace {
    RkgCountedPtr<RkBrepModel> model;
    RkgCountedPtr<RkNewPureFace> face;
};

ModelFace ModelOf(const FaceFixture& fixture) {
    ModelFace out;
    RkBrepModel* model = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(fixture.data.GetPointer(), 1000058, model), 0u);
    out.model = model;
    out.face = RkgCountedPtr<RkNewPureFace>(new RkNewPureFace(model, 0));
    return out;
}

TEST(NewPureFaceGeometry, LoopsGiveTheirCurvesAndSensesAndScaleOneChangesNothing) {
    const FaceFixture square = PlanarSquare(0.0, 2.0, true, true);
    const ModelFace m = ModelOf(square);
    const Point3 corners[4] = {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0)};

    RkgArray<std::uint32_t> counts;
    RkNewPureFace::CurveArray curves;
    RkgArray<bool> senses;
    for (bool scaled : {false, true}) {
        ASSERT_EQ(m.face->GetEdgeCurves3d(counts, curves, senses, scaled), 0u);
        ASSERT_EQ(counts.size, 1u);
        EXPECT_EQ(counts.data[0], 4u);
        ASSERT_EQ(curves.size, 4u);
        ASSERT_EQ(senses.size, 4u);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_TRUE(senses.data[k]);
            EXPECT_TRUE(Near(Start(*curves.data[k]), corners[k])) << k;
            EXPECT_TRUE(Near(End(*curves.data[k]), corners[(k + 1) % 4])) << k;
            // Copies: the topology keeps its own curves.
            EXPECT_NE(curves.data[k].GetPointer(), square.coedges[k]->Curve3d().GetPointer());
        }
    }
    ASSERT_EQ(m.face->GetLoopsUV(counts, curves, senses), 0u);
    EXPECT_EQ(curves.size, 4u);
    EXPECT_TRUE(Near(Start(*curves.data[1]), Point3(2, 0, 0)));
    ASSERT_EQ(m.face->GetLoops3d(counts, curves, senses, true), 0u);
    EXPECT_EQ(curves.size, 4u);

    // A reference without owner, or to a face the data does not hold.
    RkNewPureFace orphan;
    EXPECT_EQ(orphan.GetLoopsUV(counts, curves, senses), 200u);
    EXPECT_EQ(curves.size, 0u);
    EXPECT_EQ(orphan.GetEdgeCurves3d(counts, curves, senses, false), 200u);
    RkNewPureFace beyond(m.model.GetPointer(), 5);
    EXPECT_EQ(beyond.GetLoops3d(counts, curves, senses, false), 200u);
    EXPECT_EQ(beyond.CopySurface(false), nullptr);
    std::uint8_t orientation = 9;
    EXPECT_EQ(orphan.GetFace(&orientation), nullptr);
    EXPECT_EQ(orientation, 9);
    EXPECT_EQ(m.face->GetFace(&orientation), square.face.GetPointer());
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(GetReferencedFaceSurface(*m.face), square.face->Surface().GetPointer());
}

TEST(NewPureFaceGeometry, MissingEdgeCurvesAreRebuiltFromUVBSplinesOnly) {
    // UV segments are degree-1 B-splines and are rebuilt; a UV polyline, no
    // B-spline, is not.
    const FaceFixture square = PlanarSquare(0.0, 1.0, true, false);
    const ModelFace lines = ModelOf(square);
    RkgArray<std::uint32_t> counts;
    RkNewPureFace::CurveArray curves;
    RkgArray<bool> senses;
    ASSERT_EQ(lines.face->GetEdgeCurves3d(counts, curves, senses, false), 0u);
    EXPECT_EQ(curves.size, 4u);
    const CurvePtr polyline = PolylineUV(0.0);
    square.coedges[0]->SetCurveUV(polyline.GetPointer());

    // UV B-splines on a cylinder of radius 1: one inside the domain, one a
    // whole period past it, which a context with behaviour bit 1 moves back
    // into the domain first (the cylinder's periodic evaluation puts both
    // forms on the same points).
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 domain = cylinder->GetDomain();
    const double period = cylinder->GetPeriod(1);
    ASSERT_GT(period, 0.0);
    const double u0 = domain.min.x + 0.1 * period;
    const double u1 = domain.min.x + 0.3 * period;
    for (std::uint8_t behaviour : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(behaviour));
        const FaceFixture fixture =
            FaceOn(cylinder, {LoopOf({{UVBSpline(Point2(u0, 0.0), Point2(u1, 1.0)), CurvePtr()},
                                      {UVBSpline(Point2(u0 + period, 1.0), Point2(u1 + period, 2.0)), CurvePtr()}})},
                   behaviour);
        const ModelFace m = ModelOf(fixture);
        const std::uint32_t status = m.face->GetEdgeCurves3d(counts, curves, senses, false);
        ASSERT_EQ(status, 0u);
        ASSERT_EQ(curves.size, 2u);
        const double tolerance = m.face->GetTolerance();
        for (int i = 0; i <= 4; ++i) {
            const double s = i / 4.0;
            const RkgCurve& first = *curves.data[0];
            const RkgCurve& second = *curves.data[1];
            const double t0 = first.GetInterval().min + s * (first.GetInterval().max - first.GetInterval().min);
            const double t1 = second.GetInterval().min + s * (second.GetInterval().max - second.GetInterval().min);
            EXPECT_LT(Point3Distance(At(first, t0), At(*cylinder, u0 + s * (u1 - u0), s)), tolerance);
            EXPECT_LT(Point3Distance(At(second, t1), At(*cylinder, u0 + s * (u1 - u0), 1.0 + s)), tolerance);
        }
    }
}

TEST(NewPureFaceGeometry, ComputeCurve3dOnSurfaceShiftsOnlyAlongClosedDirections) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 domain = cylinder->GetDomain();
    const double period = cylinder->GetPeriod(1);
    const CurvePtr past = UVBSpline(Point2(domain.min.x + 1.1 * period, 0.0), Point2(domain.min.x + 1.2 * period, 1.0));
    CurvePtr shifted;
    CurvePtr out;
    ASSERT_EQ(ComputeCurve3dOnSurface(*cylinder, true, false, *past, 1e-6, &shifted, out), 0);
    ASSERT_TRUE(out);
    ASSERT_TRUE(shifted);
    EXPECT_NEAR(Start(*shifted).x, domain.min.x + 0.1 * period, 1e-9);
    EXPECT_TRUE(Near(Start(*out), At(*cylinder, domain.min.x + 0.1 * period, 0.0), 1e-6));
    // Not closed in u, or leaving the domain in v as well, or not leaving it
    // at all: nothing made.
    out = nullptr;
    ASSERT_EQ(ComputeCurve3dOnSurface(*cylinder, false, false, *past, 1e-6, nullptr, out), 0);
    EXPECT_FALSE(out);
    const CurvePtr inside = UVBSpline(Point2(domain.min.x + 0.1 * period, 0.0), Point2(domain.min.x + 0.2 * period, 1.0));
    ASSERT_EQ(ComputeCurve3dOnSurface(*cylinder, true, true, *inside, 1e-6, nullptr, out), 0);
    EXPECT_FALSE(out);
}

TEST(NewPureFaceGeometry, EdgeItemsOfLoopsAndOfTheNaturalBoundary) {
    // An untrimmed B-spline face: coedges 0 to 3 go round its rectangle.
    const SurfacePtr patch = BicubicPatch(0, 0);
    const ModelFace untrimmed = ModelOf(FaceOn(patch, {}));
    const Box2 d = patch->GetDomain();
    const Point3 c00 = At(*patch, d.min.x, d.min.y);
    const Point3 c10 = At(*patch, d.max.x, d.min.y);
    const Point3 c11 = At(*patch, d.max.x, d.max.y);
    const Point3 c01 = At(*patch, d.min.x, d.max.y);
    const std::pair<Point3, Point3> ends[4] = {{c00, c10}, {c10, c11}, {c01, c11}, {c00, c01}};
    for (std::int32_t k = 0; k < 4; ++k) {
        RkCurve* item = nullptr;
        ASSERT_EQ(untrimmed.face->CreateEdgeCurve(1e-3, 0, k, false, item), 0u) << k;
        ASSERT_NE(item, nullptr);
        const RkgCountedPtr<RkCurve> held(item);
        const RkgCurve& curve = *item->GetCurve();
        EXPECT_TRUE(Near(Start(curve), ends[k].first, 1e-6)) << k;
        EXPECT_TRUE(Near(End(curve), ends[k].second, 1e-6)) << k;
    }
    RkCurve* none = nullptr;
    EXPECT_EQ(untrimmed.face->CreateEdgeCurve(1e-3, 0, 4, false, none), kFailure);
    EXPECT_EQ(untrimmed.face->CreateEdgeCurve(1e-3, -1, 0, false, none), kFailure);
    EXPECT_EQ(none, nullptr);
    const ModelFace plane = ModelOf(FaceOn(Plane(), {}));
    EXPECT_EQ(plane.face->CreateEdgeCurve(1e-3, 0, 0, false, none), kFailure);

    // Two loops; the second's fourth coedge is a B-spline quarter circle.
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const FaceFixture twoLoops =
        FaceOn(Plane(), {LoopOf({{CurvePtr(), line}}),
                         LoopOf({{CurvePtr(), line}, {CurvePtr(), line}, {CurvePtr(), line},
                                 {CurvePtr(), QuarterCircleBSpline()}})});
    const ModelFace m = ModelOf(twoLoops);
    RkCurve* named = nullptr;
    ASSERT_EQ(m.face->CreateNamedEdgeCurve(1e-3, 1, 3, named), 0u);
    ASSERT_NE(named, nullptr);
    const RkgCountedPtr<RkCurve> held(named);
    EXPECT_EQ(Utf8(named->GetNameCopy()), "Edges 3d 3 Loop 1");
    ASSERT_NE(named->GetCurve(), nullptr);
    EXPECT_EQ(named->GetCurve()->GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    EXPECT_EQ(m.face->CreateNamedEdgeCurve(1e-3, 1, 4, named), kFailure);
    EXPECT_EQ(m.face->CreateNamedEdgeCurve(1e-3, 0, 1, named), kFailure);
    // A line needs no conversion and stays one.
    ASSERT_EQ(m.face->CreateNamedEdgeCurve(1e-3, 0, 0, named), 0u);
    const RkgCountedPtr<RkCurve> lineItem(named);
    EXPECT_EQ(named->GetCurve()->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
    EXPECT_EQ(Utf8(named->GetNameCopy()), "Edges 3d 0 Loop 0");
}

TEST(NewPureFaceGeometry, IntervalContainsFollowsStrictnessAndTolerance) {
    struct Row {
        Interval interval;
        double value;
        bool strict;
        bool expected;
    };
    const Row rows[] = {
        {Interval(0, 1), 1.1, false, true},  {Interval(0, 1), 1.1, true, false},
        {Interval(0, 1), -0.2, false, false}, {Interval(0, 1), -0.2, true, false},
        {Interval(0, 1), 0.5, true, true},    {Interval(1, 0), 0.5, false, false},
        {Interval(1, 0), 1.0, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IntervalContainsValue(row.interval, row.value, row.strict, 0.1), row.expected)
            << row.interval.min << " " << row.interval.max << " " << row.value << " " << row.strict;
    }
}

TEST(NewPureFaceGeometry, OneFaceModelsKeepOrientationRecordAndContext) {
    FaceFixture square = PlanarSquare(0.0, 1.0, true, true);
    square.context->SetContextParameters(0.25, 1e-4, 0.5, 2.0);
    square.face->SetName(RkString(u"top"));
    // The face stands reversed in its shell.
    RkShell* shell = square.data->Connexes().data[0]->Shells().data[0].GetPointer();
    ASSERT_EQ(shell->SetFace(0, square.face, 0), 0);
    const ModelFace m = ModelOf(square);
    RkBrepModel* made = nullptr;
    ASSERT_EQ(CreateFromPureBrep(*m.face, made), 0u);
    ASSERT_NE(made, nullptr);
    const RkgCountedPtr<RkBrepModel> model(made);
    EXPECT_EQ(model->GetSourceType(), 1000058u);
    ASSERT_NE(model->GetBrepData(), nullptr);
    EXPECT_EQ(model->GetBrepData()->FaceCount(), 1u);
    std::uint8_t orientation = 9;
    EXPECT_EQ(model->GetBrepData()->GetFace(0, &orientation), square.face.GetPointer());
    EXPECT_EQ(orientation, 0);
    ASSERT_NE(model->GetSpecificBaseData(), nullptr);
    EXPECT_NE(model->GetSpecificBaseData(), square.face->GetSpecificBaseData());
    EXPECT_EQ(Utf8(model->GetNameCopy()), "top");
    const RkTopoContext& context = *model->GetBrepData()->TopoContext();
    EXPECT_EQ(context.StoredGranularity(), 0.25);
    EXPECT_EQ(context.GetTolerance(), 1e-4);
    EXPECT_EQ(context.StoredSmallestFaceThickness(), 0.5);
    EXPECT_EQ(context.GetScale(), 2.0);

    // No owner, no face: nothing made.
    EXPECT_EQ(CreateFromPureBrep(RkNewPureFace(), made), 200u);
    EXPECT_EQ(CreateFromPureBrep(RkNewPureFace(m.model.GetPointer(), 3), made), 200u);
    EXPECT_EQ(made, nullptr);
    // A face without loops is rebuilt bounded by its surface's UV box.
    const ModelFace loopless = ModelOf(FaceOn(BicubicPatch(0, 0), {}));
    ASSERT_EQ(CreateFromPureBrep(*loopless.face, made), 0u);
    ASSERT_NE(made, nullptr);
    const RkgCountedPtr<RkBrepModel> rebuilt(made);
    ASSERT_NE(rebuilt->GetBrepData(), nullptr);
    ASSERT_EQ(rebuilt->GetBrepData()->FaceCount(), 1u);
    const RkFace& bounded = *rebuilt->GetBrepData()->GetFace(0);
    ASSERT_EQ(bounded.Loops().size, 1u);
    EXPECT_EQ(bounded.Loops().data[0]->CoEdges().size, 4u);
}

// Two faces on z = 0 sharing the edge x = 1, which has no 3D curve: the
// right coedge of [0, 1]^2 and the left one of [1, 2] x [0, 1], the second's
// UV curve running from `from` to `to`, with its two orientation bytes.
struct SharedEdge {
    SurfacePtr plane = Plane();
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    RkgCountedPtr<RkBrepModel> model;
};

SharedEdge TwoFaces(const Point2& from, const Point2& to, std::uint8_t withLoop, std::uint8_t uvSense) {
    SharedEdge s;
    const EdgePtr edge(new RkEdge(nullptr, Interval()));
    const CurvePtr uvA = UVBSpline(Point2(1, 0), Point2(1, 1));
    const CurvePtr uvB = UVBSpline(from, to);
    const CoEdgePtr a(new RkCoEdge(1, nullptr, uvA.GetPointer(), 1, edge));
    const CoEdgePtr b(new RkCoEdge(withLoop, a.GetPointer(), uvB.GetPointer(), uvSense, edge));
    const CurvePtr bottom = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    const LoopPtr loopA = LoopOf({{CurvePtr(), bottom}});
    EXPECT_EQ(loopA->AddCoEdge(a), 0);
    const LoopPtr loopB(new RkLoop(1));
    EXPECT_EQ(loopB->AddCoEdge(b), 0);
    s.data = Brep(s.context, {Face(s.plane.GetPointer(), {loopA}), Face(s.plane.GetPointer(), {loopB})}, 0);
    RkBrepModel* model = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(s.data.GetPointer(), 1000028, model), 0u);
    s.model = model;
    return s;
}

TEST(NewPureFaceGeometry, ModelsMakeSubModelsAndCoedgeCurvesOfTheirFaces) {
    SharedEdge s = TwoFaces(Point2(1, 1), Point2(1, 0), 0, 1);
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    s.model->SetCoordinateSystem(system.GetPointer());
    ASSERT_EQ(s.model->FaceCount(), 2u);
    struct Row {
        std::int32_t index;
        std::uint32_t status;
    };
    for (const Row row : {Row{-2, kFailure}, Row{-1, 200u}, Row{2, 200u}, Row{3, kFailure}, Row{1, 0u}}) {
        RkBrepModel* sub = nullptr;
        EXPECT_EQ(s.model->CreateSubModel(row.index, sub), row.status) << row.index;
        if (row.status != 0) {
            EXPECT_EQ(sub, nullptr);
            continue;
        }
        ASSERT_NE(sub, nullptr);
        const RkgCountedPtr<RkBrepModel> held(sub);
        EXPECT_EQ(sub->GetCoordinateSystem(), system.GetPointer());
        EXPECT_EQ(sub->GetBrepData()->FaceCount(), 1u);
        EXPECT_EQ(sub->GetBrepData()->GetFace(0), s.data->GetFace(1));
    }

    // A coedge with a 3D curve: the named item of the face reference.
    RkCurve* item = nullptr;
    ASSERT_EQ(s.model->CreateCoEdgeCurve(0, 0, 0, nullptr, item), 0u);
    ASSERT_NE(item, nullptr);
    RkgCountedPtr<RkCurve> held(item);
    EXPECT_EQ(Utf8(item->GetNameCopy()), "Edges 3d 0 Loop 0");
    EXPECT_EQ(s.model->CreateCoEdgeCurve(-1, 0, 0, nullptr, item), kFailure);
    EXPECT_EQ(s.model->CreateCoEdgeCurve(0, 1, 0, nullptr, item), kFailure);
    EXPECT_EQ(s.model->CreateCoEdgeCurve(0, 0, 2, nullptr, item), kFailure);
    EXPECT_EQ(s.model->CreateCoEdgeCurve(0, 0, -1, nullptr, item), kFailure);

    // The shared edge: the merge of both faces' curves, in a copy of the
    // data's context, whether the partner runs the other way (its bytes
    // differ) or the same way (alike).
    const SharedEdge same = TwoFaces(Point2(1, 0), Point2(1, 1), 1, 1);
    for (const SharedEdge* pair : {static_cast<const SharedEdge*>(&s), &same}) {
        ASSERT_EQ(pair->model->CreateCoEdgeCurve(0, 0, 1, nullptr, item), 0u);
        ASSERT_NE(item, nullptr);
        held = item;
        const RkCurveParameterization curve(*item);
        ASSERT_NE(curve.curve, nullptr);
        EXPECT_TRUE(Near(Start(*curve.curve), Point3(1, 0, 0), 1e-6));
        EXPECT_TRUE(Near(End(*curve.curve), Point3(1, 1, 0), 1e-6));
        ASSERT_NE(curve.context, nullptr);
        EXPECT_NE(curve.context, pair->context.GetPointer());
        // The merge keeps the coedge's curve on the surface, unnamed.
        EXPECT_EQ(curve.curve->GetType(), static_cast<std::uint32_t>(RkgTypeCurveOnSurface));
        EXPECT_FALSE(item->HasName());
    }
    // A partner that does not lie on the coedge, or one that runs the other
    // way with alike bytes: the face reference's own item, made from the
    // coedge's UV curve (a straight UV segment on the plane: its line).
    const SharedEdge apart = TwoFaces(Point2(1.5, 0), Point2(1.5, 1), 1, 1);
    const SharedEdge reversed = TwoFaces(Point2(1, 1), Point2(1, 0), 1, 1);
    for (const SharedEdge* pair : {&apart, &reversed}) {
        ASSERT_EQ(pair->model->CreateCoEdgeCurve(0, 0, 1, nullptr, item), 0u);
        ASSERT_NE(item, nullptr);
        held = item;
        ASSERT_NE(item->GetCurve(), nullptr);
        EXPECT_EQ(item->GetCurve()->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        EXPECT_TRUE(Near(Start(*item->GetCurve()), Point3(1, 0, 0), 1e-6));
    }
}

}  // namespace
