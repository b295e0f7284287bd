// Plane faces and edge curves replaced by converted geometry: B-splines
// within their tolerance of what they replace, intervals following a change
// of parameter, shared geometry copied first.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;

// The largest distance between an edge's old curve and its new one at 50
// parameters of the edge's interval.
double Deviation(const RkgCurve& old, const RkgCurve& now, const Interval& range) {
    double worst = 0.0;
    for (int k = 0; k < 50; ++k) {
        const double t = range.min + (range.max - range.min) * k / 49.0;
        Point3 a, b;
        EXPECT_EQ(old.EvaluatePoint(t, nullptr, 0, a), 0);
        EXPECT_EQ(now.EvaluatePoint(t, nullptr, 0, b), 0);
        worst = std::max(worst, Point3Distance(a, b));
    }
    return worst;
}

// The cube's planes and the cylinder's discs become B-splines; the
// cylinder's lateral face keeps its surface.
TEST(BrepHealerConversions, OnlyPlanesBecomeBSplines) {
    for (const bool cube : {true, false}) {
        SCOPED_TRACE(cube ? "unit cube" : "closed cylinder");
        SolidFixture solid = cube ? UnitCube(true) : ClosedCylinder();
        std::vector<bool> planar;
        for (const FacePtr& face : solid.faces) {
            planar.push_back(face->Surface()->IsOfType(RkgTypePlane));
        }
        EXPECT_EQ(RkBrepHealer::ConvertPlanes(*solid.data), 7);
        for (std::size_t f = 0; f < solid.faces.size(); ++f) {
            const RkFace& face = *solid.faces[f];
            EXPECT_EQ(face.Surface()->IsOfType(RkgTypeBSplineSurface), planar[f]) << "face " << f;
        }
    }
}

// The conversion's points against the plane's: the same UV addresses the
// same point (within 1e-9) after the change, on the faces' grids and along
// their UV curves.
TEST(BrepHealerConversions, ConvertedPlanesKeepEveryPoint) {
    SolidFixture cube = UnitCube(true);
    for (const FacePtr& face : cube.faces) {
        ASSERT_EQ(face->UpdateUVDomain(*cube.context, 0), 0);
    }
    const HealerInvariant before(*cube.data);
    ASSERT_EQ(RkBrepHealer::ConvertPlanes(*cube.data), 7);
    EXPECT_TRUE(before.Holds(*cube.data));
}

// Without planes nothing is converted, but shared surfaces and edge curves
// are unshared all the same.
TEST(BrepHealerConversions, NoPlanesStillUnsharesGeometry) {
    SolidFixture sphere = UnitSphere();
    const FacePtr twin(new RkFace(sphere.faces[0]->Surface().GetPointer()));
    const EdgePtr sharing(new RkEdge(sphere.edges[0]->Curve().GetPointer(), Interval(-90.0, 90.0)));
    twin->AddLoop(Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, sharing))}, 1));
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {sphere.faces[0], twin});
    EXPECT_EQ(RkBrepHealer::ConvertPlanes(*data), 0);
    EXPECT_NE(sphere.faces[0]->Surface().GetPointer(), twin->Surface().GetPointer());
    EXPECT_TRUE(twin->Surface()->IsOfType(RkgTypeSphere));
    EXPECT_NE(sphere.edges[0]->Curve().GetPointer(), sharing->Curve().GetPointer());
}

// A planar face along a line has a flat UV box: the conversion is retried on
// the box grown by 1.0 on every side.
TEST(BrepHealerConversions, AFlatPlaneFaceIsRetriedOnAGrownBox) {
    ContextPtr context(new RkTopoContext);
    const FacePtr face = Face(Plane().GetPointer());
    const Box2 flat(Point2(0, 2), Point2(3, 2));
    ASSERT_EQ(face->SetUVDomain(flat), 0);
    const BrepPtr data = Brep(context, {face});
    RkgCountedPtr<RkgSurface> direct;
    ASSERT_NE(face->Surface()->ConvertToBSpline(&flat, RkgApproximationParameters(), nullptr, direct), 0);
    EXPECT_EQ(RkBrepHealer::ConvertPlanes(*data), 7);
    ASSERT_TRUE(face->Surface()->IsOfType(RkgTypeBSplineSurface));
    const Box2 domain = face->Surface()->GetDomain();
    EXPECT_NEAR(domain.min.x, -1.0, 1e-12);
    EXPECT_NEAR(domain.min.y, 1.0, 1e-12);
    EXPECT_NEAR(domain.max.x, 4.0, 1e-12);
    EXPECT_NEAR(domain.max.y, 3.0, 1e-12);
}

// Edge curves approximated in their own parameter within half the chosen
// tolerance; a kept kind stays as it is.
TEST(BrepHealerConversions, EdgeCurvesApproximatedWithinTheirTolerance) {
    struct Row {
        const char* name;
        bool keepCircles;
        double settingsTolerance;
        double edgeTolerance;
        double expectedTolerance;
    };
    const Row rows[] = {
        {"settings 0: the context's", false, 0.0, 0.0, 0.0005},
        {"settings 0: the edge's when larger", false, 0.0, 0.02, 0.01},
        {"settings larger than the edge's", false, 0.1, 0.02, 0.05},
        {"settings smaller than the edge's", false, 0.01, 0.02, 0.01},
        {"circles kept", true, 0.0, 0.0, 0.0005},
    };
    std::vector<std::uint32_t> circlePoints;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture cylinder = ClosedCylinder();
        std::vector<CurvePtr> old;
        std::vector<Interval> ranges;
        for (const EdgePtr& edge : cylinder.edges) {
            edge->SetTolerance(row.edgeTolerance);
            old.push_back(edge->Curve());
            Interval range;
            ranges.push_back(edge->GetInterval(range));
        }
        RkgArray<std::uint8_t> keep;
        for (std::uint32_t k = RkgTypeCurveBase; k <= RkgTypeCircle; ++k) {
            keep.Append(k == RkgTypeCircle ? 1 : 0);
        }
        RkgApproximationParameters settings;
        settings.tolerance = row.settingsTolerance;
        settings.curveKinds = row.keepCircles ? &keep : nullptr;
        EXPECT_EQ(RkBrepHealer::ConvertEdgeCurves(*cylinder.data, settings), 7);
        for (std::size_t e = 0; e < cylinder.edges.size(); ++e) {
            const RkgCurve& now = *cylinder.edges[e]->Curve();
            const bool circle = old[e]->IsOfType(RkgTypeCircle);
            if (row.keepCircles && circle) {
                EXPECT_EQ(&now, old[e].GetPointer()) << "edge " << e;
                continue;
            }
            ASSERT_TRUE(now.IsOfType(RkgTypeBSplineCurve)) << "edge " << e;
            EXPECT_LE(Deviation(*old[e], now, ranges[e]), row.expectedTolerance * (1 + 1e-6)) << "edge " << e;
            if (circle && e == 0) {
                circlePoints.push_back(static_cast<const RkgBSplineCurve&>(now).GetPointCount());
            }
        }
    }
    // A looser tolerance needs fewer control points: the chosen tolerance
    // did reach the approximation.
    ASSERT_EQ(circlePoints.size(), 4u);
    EXPECT_GT(circlePoints[0], circlePoints[1]);
    EXPECT_GT(circlePoints[1], circlePoints[2]);
}

// A circle read in a scale of its own parameter: its replacement runs in
// the circle's own parameter and the edge's interval is found by projecting
// the old ends, started at the scaled old bounds.
TEST(BrepHealerConversions, ReplacedCurvesTakeTheirIntervalAlong) {
    ContextPtr context(new RkTopoContext);
    CurvePtr circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, circle), 0);
    ASSERT_EQ(circle->SetParameterInterval(Interval(0.0, 180.0)), 0);
    const EdgePtr edge(new RkEdge(circle.GetPointer(), Interval(10.0, 100.0)));
    const EdgePtr line(new RkEdge(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3).GetPointer(), Interval()));
    Point3 first, last;
    ASSERT_EQ(circle->EvaluatePoint(10.0, nullptr, 0, first), 0);
    ASSERT_EQ(circle->EvaluatePoint(100.0, nullptr, 0, last), 0);
    const FacePtr face = Face(Plane().GetPointer(), {Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge)),
                                                           CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, line))},
                                                          1)});
    const BrepPtr data = Brep(context, {face});
    const RkgCurve* const lineCurve = line->Curve().GetPointer();
    RkgCountedPtr<RkgCurve> probe;
    std::uint8_t reparametrized = 0;
    double factor = 0.0;
    ASSERT_EQ(circle->GetReplacement(probe, reparametrized, factor), 0);
    ASSERT_EQ(reparametrized, 1);
    ASSERT_GT(std::fabs(factor - 1.0), 1e-3);
    EXPECT_EQ(RkBrepHealer::ReplaceEdgeCurves(*data), 0);
    ASSERT_NE(edge->Curve().GetPointer(), circle.GetPointer());
    Interval range;
    edge->GetInterval(range);
    EXPECT_NEAR(range.min, 10.0 * factor, 1e-9);
    EXPECT_NEAR(range.max, 100.0 * factor, 1e-9);
    Point3 a, b;
    ASSERT_EQ(edge->Curve()->EvaluatePoint(range.min, nullptr, 0, a), 0);
    ASSERT_EQ(edge->Curve()->EvaluatePoint(range.max, nullptr, 0, b), 0);
    EXPECT_LT(Point3Distance(a, first), 1e-9);
    EXPECT_LT(Point3Distance(b, last), 1e-9);
    // A curve already in its own parameter has no replacement.
    EXPECT_EQ(line->Curve().GetPointer(), lineCurve);
}

// A context shared with a second body, or none at all: every operation
// refuses and nothing changes.
TEST(BrepHealerConversions, RefusedContexts) {
    const std::function<std::int32_t(RkBrepData&)> operations[] = {
        RkBrepHealer::ConvertPlanes,
        [](RkBrepData& data) { return RkBrepHealer::ConvertEdgeCurves(data, RkgApproximationParameters()); },
        RkBrepHealer::ReplaceEdgeCurves,
    };
    for (std::size_t op = 0; op < 3; ++op) {
        for (const bool shared : {true, false}) {
            SCOPED_TRACE("operation " + std::to_string(op) + (shared ? ", shared context" : ", no context"));
            SolidFixture cylinder = ClosedCylinder();
            BrepPtr other;
            if (shared) {
                other = Brep(cylinder.context, {Face(Plane(5).GetPointer())});
            } else {
                ASSERT_EQ(cylinder.data->SetTopoContext(ContextPtr()), 0);
            }
            std::vector<const RkgSurface*> surfaces;
            for (const FacePtr& face : cylinder.faces) {
                surfaces.push_back(face->Surface().GetPointer());
            }
            std::vector<const RkgCurve*> curves;
            for (const EdgePtr& edge : cylinder.edges) {
                curves.push_back(edge->Curve().GetPointer());
            }
            EXPECT_EQ(operations[op](*cylinder.data), shared ? -1 : 200);
            for (std::size_t f = 0; f < surfaces.size(); ++f) {
                EXPECT_EQ(cylinder.faces[f]->Surface().GetPointer(), surfaces[f]);
            }
            for (std::size_t e = 0; e < curves.size(); ++e) {
                EXPECT_EQ(cylinder.edges[e]->Curve().GetPointer(), curves[e]);
            }
        }
    }
}

}  // namespace
