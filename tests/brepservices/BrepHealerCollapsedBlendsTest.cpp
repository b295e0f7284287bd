// Blends whose spine collapsed onto a point replaced by the sphere about it:
// which spines count as collapsed, where the sphere stands and how it is
// turned, and the blends that must stay.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/CollapsedBlendBuilders.h"
#include "topology/RkEdge.h"

namespace {

using namespace palvex::test;

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 0.001;
constexpr double kRadius = 2.0;
constexpr double kLow = 0.1;   // the rail's latitude
constexpr double kHigh = 0.8;  // the tangent curve's latitude
const Point3 kCentre(1, -2, 0.5);
const double kEval = 5e-9;

Point3 Offset(double dx, double dy, double dz) { return Point3(kCentre.x + dx, kCentre.y + dy, kCentre.z + dz); }

// The 3D points of a 5 x 5 grid over the face's UV domain.
std::vector<Point3> FaceGrid(const RkFace& face) {
    std::vector<Point3> points;
    Box2 domain;
    face.GetUVDomain(domain);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            Point3 p;
            EXPECT_EQ(face.Surface()->Evaluate(Point2(domain.min.x + (domain.max.x - domain.min.x) * i / 4,
                                                      domain.min.y + (domain.max.y - domain.min.y) * j / 4),
                                               0, &kEval, 1, &p),
                      0);
            points.push_back(p);
        }
    }
    return points;
}

// 11 points of every edge curve of the face over the edge's interval.
std::vector<Point3> EdgePoints(const AnalyticFace& built) {
    std::vector<Point3> points;
    for (const CoEdgePtr& coedge : built.coedges) {
        const RkEdge& edge = *coedge->Edge();
        const RkgCurve* curve = edge.Curve().GetPointer();
        EXPECT_NE(curve, nullptr);
        if (curve == nullptr) {
            continue;
        }
        Interval range;
        edge.GetInterval(range);
        for (int i = 0; i <= 10; ++i) {
            Point3 p;
            EXPECT_EQ(curve->Evaluate(range.min + (range.max - range.min) * i / 10, 0, &kEval, 1, &p), 0);
            points.push_back(p);
        }
    }
    return points;
}

// The largest distance of the points from the sphere.
double SphereDeviation(const std::vector<Point3>& points, const Point3& centre, double radius) {
    double worst = 0.0;
    for (const Point3& p : points) {
        worst = std::max(worst, std::fabs(Point3Distance(p, centre) - radius));
    }
    return worst;
}

// The rail and the tangent curve may be shifted across the blend's middle
// meridian (longitude 45 degrees): their middles keep their distance from
// the centre to first order, their ends move off the sphere.
AnalyticFace SphericalBlend(const CurvePtr& spine, double railShift = 0.0, double tangentShift = 0.0) {
    const double across = std::sqrt(0.5);
    return BlendFace(spine, LatitudeCircle(Offset(railShift * across, -railShift * across, 0), kRadius, kLow, kPi / 2),
                     LatitudeCircle(Offset(tangentShift * across, -tangentShift * across, 0), kRadius, kHigh, kPi / 2),
                     kTolerance);
}

// What a replaced face must show: the sphere about the centre through the
// rail's middle, the face on its whole domain without UV curves, its edges
// and its old points on the sphere, and the X axis pointing away from it.
void ExpectSphereAbout(const AnalyticFace& built, const std::vector<Point3>& before, const Point3& centre,
                       double centreTolerance) {
    const RkgSurface& surface = *built.face->Surface();
    ASSERT_TRUE(surface.IsOfType(RkgTypeSphere));
    const auto& sphere = static_cast<const RkgSphere&>(surface);
    const RkgAxis2Placement* frame = sphere.GetPlacement();
    ASSERT_NE(frame, nullptr);
    EXPECT_LE(Point3Distance(frame->GetOrigin(), centre), centreTolerance);
    const Point3 railMiddle(kCentre.x + kRadius * std::cos(kLow) * std::cos(kPi / 4),
                            kCentre.y + kRadius * std::cos(kLow) * std::sin(kPi / 4), kCentre.z + kRadius * std::sin(kLow));
    EXPECT_NEAR(sphere.GetRadius(), Point3Distance(frame->GetOrigin(), railMiddle), 1e-9);
    for (const CoEdgePtr& coedge : built.coedges) {
        EXPECT_TRUE(coedge->CurveUV().IsNull());
    }
    const Box2 domain = sphere.GetDomain();
    Box2 faceDomain;
    built.face->GetUVDomain(faceDomain);
    EXPECT_EQ(faceDomain.min.x, domain.min.x);
    EXPECT_EQ(faceDomain.max.x, domain.max.x);
    EXPECT_EQ(faceDomain.min.y, domain.min.y);
    EXPECT_EQ(faceDomain.max.y, domain.max.y);
    // Within the context tolerance of the old face, both ways.
    EXPECT_LE(SphereDeviation(before, frame->GetOrigin(), sphere.GetRadius()), 2 * kTolerance);
    EXPECT_LE(SphereDeviation(EdgePoints(built), frame->GetOrigin(), sphere.GetRadius()), 2 * kTolerance);
    // The seam side faces away: every old point lies behind the centre
    // seen along X.
    for (const Point3& p : before) {
        EXPECT_LT(Vector3Dot(Vector3Difference(p, frame->GetOrigin()), frame->GetXDirection()), 0.0);
    }
}

TEST(BrepHealerCollapsedBlends, OnlySpinesCollapsedWithinTheToleranceGiveASphere) {
    const double t = kTolerance;
    const struct {
        std::string name;
        CurvePtr spine;
        bool replaced;
        Point3 centre;
        double centreTolerance;
        bool toleranceIsSpread = false;
    } rows[] = {
        {"B-spline within 0.5 T of its first point", PolygonSpine({kCentre, Offset(0.3 * t, 0, 0), Offset(0, 0.5 * t, 0)}),
         true, kCentre, 0.0},
        {"B-spline centred at its first point, not its middle",
         PolygonSpine({Offset(0.4 * t, 0, 0), kCentre, Offset(-0.4 * t, 0, 0)}), true, Offset(0.4 * t, 0, 0), 0.0},
        {"B-spline with one point 2 T away", PolygonSpine({kCentre, Offset(0.3 * t, 0, 0), Offset(0, 2 * t, 0)}), false,
         kCentre, 0.0},
        {"B-spline spread exactly T", PolygonSpine({kCentre, Offset(0, 0, t)}), false, kCentre, 0.0, true},
        {"a degenerate ring", RingSpine(kCentre, 1e-12), true, kCentre, 1e-9},
        {"a ring within T, neither degenerate nor a B-spline", RingSpine(kCentre, 0.5 * t), false, kCentre, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = SphericalBlend(row.spine);
        if (row.toleranceIsSpread) {
            // The spread as stored, so that "exactly T" is exact.
            const auto& corners = static_cast<const RkgBSplineCurve&>(*row.spine).GetControlPoints();
            ASSERT_EQ(corners.size, 2u);
            built.context->SetTolerance(Point3Distance(corners.data[0], corners.data[1]));
        }
        const std::vector<Point3> before = FaceGrid(*built.face);
        const HealerInvariant invariant(*built.data);
        ASSERT_GT(invariant.CurvePointCount(), 0u);
        EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*built.data), 0);
        if (row.replaced) {
            ExpectSphereAbout(built, before, row.centre, row.centreTolerance);
        } else {
            EXPECT_EQ(built.face->Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeBlend01Surface));
            EXPECT_TRUE(invariant.Holds(*built.data));
        }
    }
}

// A collapsed spine alone: when the arcs' radius changes along the blend
// the surface is no sphere, and the blend stays.
TEST(BrepHealerCollapsedBlends, ARailOrTangentCurveOffTheSphereKeepsTheBlend) {
    const struct {
        const char* name;
        double railShift;
        double tangentShift;
        bool replaced;
    } rows[] = {
        {"rail 0.01 off", 0.01, 0.0, false},
        {"tangent curve 0.01 off", 0.0, 0.01, false},
        {"both within the tolerance", 0.0004, -0.0004, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = SphericalBlend(PolygonSpine({kCentre, Offset(0.2 * kTolerance, 0, 0)}), row.railShift,
                                            row.tangentShift);
        const std::vector<Point3> before = FaceGrid(*built.face);
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*built.data), 0);
        EXPECT_EQ(built.face->Surface()->IsOfType(RkgTypeSphere), row.replaced);
        if (!row.replaced) {
            EXPECT_TRUE(invariant.Holds(*built.data));
        } else {
            EXPECT_LE(SphereDeviation(before, kCentre, static_cast<const RkgSphere&>(*built.face->Surface()).GetRadius()),
                      2 * kTolerance);
        }
    }
}

// A band about the equator bounded by its two circles alone has its edge
// box's middle at the centre: no direction to turn the sphere by, so it
// keeps the world's axes.
TEST(BrepHealerCollapsedBlends, ABandAroundTheEquatorGetsTheWorldAxes) {
    const CurvePtr rail = LatitudeCircle(kCentre, kRadius, -0.5, 2 * kPi);
    const CurvePtr tangent = LatitudeCircle(kCentre, kRadius, 0.5, 2 * kPi);
    SurfacePtr blend;
    ASSERT_EQ(MakeBlend01Surface(PolygonSpine({kCentre, Offset(0, 0.1 * kTolerance, 0)}).GetPointer(),
                                 rail.GetPointer(), tangent.GetPointer(), blend),
              0);
    const Box2 domain = blend->GetDomain();
    const struct {
        CurvePtr curve;
        Point3 from;
        Point3 to;
    } circles[2] = {{rail, Point3(domain.min.x, domain.min.y, 0), Point3(domain.max.x, domain.min.y, 0)},
                    {tangent, Point3(domain.max.x, domain.max.y, 0), Point3(domain.min.x, domain.max.y, 0)}};
    const FacePtr face = Face(blend.GetPointer());
    std::vector<CoEdgePtr> coedges;
    for (const auto& circle : circles) {
        CurvePtr segment;
        ASSERT_EQ(MakeLineSegment(circle.from, circle.to, 2, segment), 0);
        LoopPtr loop(new RkLoop(1));
        coedges.push_back(CoEdge(Edge(circle.curve.GetPointer()), segment.GetPointer()));
        ASSERT_EQ(loop->AddCoEdge(coedges.back()), 0);
        ASSERT_EQ(face->AddLoop(loop), 0);
    }
    const ContextPtr context(new RkTopoContext);
    context->SetTolerance(kTolerance);
    const BrepPtr data = Brep(context, {face});
    const std::vector<Point3> before = FaceGrid(*face);
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*data), 0);
    ASSERT_TRUE(face->Surface()->IsOfType(RkgTypeSphere));
    const auto& sphere = static_cast<const RkgSphere&>(*face->Surface());
    const RkgAxis2Placement& frame = *sphere.GetPlacement();
    EXPECT_EQ(Point3Distance(frame.GetOrigin(), kCentre), 0.0);
    EXPECT_LT(Point3Distance(frame.GetXDirection(), Point3(1, 0, 0)), 1e-15);
    EXPECT_LT(Point3Distance(frame.GetZDirection(), Point3(0, 0, 1)), 1e-15);
    EXPECT_NEAR(sphere.GetRadius(), kRadius, 1e-12);
    EXPECT_LE(SphereDeviation(before, kCentre, kRadius), 2 * kTolerance);
    for (const CoEdgePtr& coedge : coedges) {
        EXPECT_TRUE(coedge->CurveUV().IsNull());
    }
}

// The blend's curves are read where the blend places them.
TEST(BrepHealerCollapsedBlends, AMovedBlendGetsItsSphereWhereTheFaceIs) {
    SurfacePtr blend;
    ASSERT_EQ(MakeBlend01Surface(PolygonSpine({kCentre, Offset(0.2 * kTolerance, 0, 0)}).GetPointer(),
                                 LatitudeCircle(kCentre, kRadius, kLow, kPi / 2).GetPointer(),
                                 LatitudeCircle(kCentre, kRadius, kHigh, kPi / 2).GetPointer(), blend),
              0);
    RkgAxis2Placement shift;
    ASSERT_EQ(shift.Initialize(Point3(5, 0, -1), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    ASSERT_EQ(blend->Transform(shift, nullptr), 0);
    AnalyticFace built = FaceOnBox(blend, blend->GetDomain());
    built.context->SetTolerance(kTolerance);
    const std::vector<Point3> before = FaceGrid(*built.face);
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*built.data), 0);
    ASSERT_TRUE(built.face->Surface()->IsOfType(RkgTypeSphere));
    const auto& sphere = static_cast<const RkgSphere&>(*built.face->Surface());
    EXPECT_LT(Point3Distance(sphere.GetPlacement()->GetOrigin(), shift.ToGlobal(kCentre)), 1e-12);
    EXPECT_LE(SphereDeviation(before, sphere.GetPlacement()->GetOrigin(), sphere.GetRadius()), 2 * kTolerance);
    EXPECT_LE(SphereDeviation(EdgePoints(built), sphere.GetPlacement()->GetOrigin(), sphere.GetRadius()),
              2 * kTolerance);
}

TEST(BrepHealerCollapsedBlends, OtherFacesAreLeftAndSharedOrMissingContextsRefused) {
    {
        AnalyticFace built = SphericalBlend(PolygonSpine({kCentre, Offset(0.2 * kTolerance, 0, 0)}));
        const BrepPtr other = Brep(built.context, {Face(Plane().GetPointer())});
        EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*built.data), -1);
        EXPECT_EQ(built.face->Surface()->GetType(), static_cast<std::uint32_t>(RkgTypeBlend01Surface));
        for (const CoEdgePtr& coedge : built.coedges) {
            EXPECT_TRUE(coedge->Edge()->Curve().IsNull());  // not even completed
            EXPECT_FALSE(coedge->CurveUV().IsNull());
        }
        RkBrepData orphan;
        EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(orphan), 200);
    }
    // A blend and a plane in one body: the plane keeps its surface and points.
    SurfacePtr blend;
    ASSERT_EQ(MakeBlend01Surface(PolygonSpine({kCentre, Offset(0.2 * kTolerance, 0, 0)}).GetPointer(),
                                 LatitudeCircle(kCentre, kRadius, kLow, kPi / 2).GetPointer(),
                                 LatitudeCircle(kCentre, kRadius, kHigh, kPi / 2).GetPointer(), blend),
              0);
    std::vector<CoEdgePtr> blendCoEdges;
    std::vector<CoEdgePtr> planeCoEdges;
    const FacePtr blendFace = Face(blend.GetPointer(), {BoxLoop(blend->GetDomain(), blendCoEdges)});
    const Box2 square(Point2(0, 0), Point2(1, 1));
    const SurfacePtr plane = Plane(2.0);
    const FacePtr planeFace = Face(plane.GetPointer(), {BoxLoop(square, planeCoEdges)});
    ASSERT_EQ(planeFace->SetUVDomain(square), 0);
    const ContextPtr context(new RkTopoContext);
    context->SetTolerance(kTolerance);
    const BrepPtr mixed = Brep(context, {blendFace, planeFace});
    const std::vector<Point3> planeGrid = FaceGrid(*planeFace);
    EXPECT_EQ(RkBrepHealer::ReplaceCollapsedBlendsBySpheres(*mixed), 0);
    EXPECT_TRUE(blendFace->Surface()->IsOfType(RkgTypeSphere));
    EXPECT_TRUE(planeFace->Surface()->IsOfType(RkgTypePlane));
    const std::vector<Point3> planeGridAfter = FaceGrid(*planeFace);
    ASSERT_EQ(planeGridAfter.size(), planeGrid.size());
    for (std::size_t i = 0; i < planeGrid.size(); ++i) {
        EXPECT_EQ(Point3Distance(planeGrid[i], planeGridAfter[i]), 0.0);
    }
    for (const CoEdgePtr& coedge : planeCoEdges) {
        EXPECT_FALSE(coedge->CurveUV().IsNull());
    }
}

}  // namespace
