// Surfaces built on other geometry: offset, ruled, cylindrical, transformed.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::kPi;
using rkgtest::At;
using rkgtest::Near;

using rkgtest::Segment;

namespace {

RkgCountedPtr<RkgSurface> Sphere(double radius) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), radius, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> OffsetSphere() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeOffsetSurface(Sphere(3.0).GetPointer(), 1.0, out), 0);
    return out;
}

// Between (0, 0, 0)-(2, 0, 0) and (0, 1, 1)-(1, 1, 1): the second runs at
// half the speed of the first.
RkgCountedPtr<RkgSurface> Ruled() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeRuledSurface(Segment(Point3(), Point3(2, 0, 0)).GetPointer(),
                               Segment(Point3(0, 1, 1), Point3(1, 1, 1)).GetPointer(), out),
              0);
    return out;
}

// The plane placed at x = 2 read as (rho, theta, z) = (u + 2, v, 0).
RkgCountedPtr<RkgSurface> Cylindrical() {
    RkgAxis2Placement frame;
    frame.SetFrame(Point3(2, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0.25), Point3(0, -0.25, 1));
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(frame, plane), 0);
    // rho 1 to 6 and less than a turn of theta: one parameter pair per point.
    EXPECT_EQ(plane->SetDomain(Box2(Point2(-1, -2), Point2(4, 3))), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylindricalSurface(plane.GetPointer(), 1e-6, out), 0);
    return out;
}

RkgLinearFunction3d Squash() {
    const double m[9] = {1, 0, 0.5, 0, 1, 0, 0, 0, 2};
    return RkgLinearFunction3d(m, Point3(1, 0, 0));
}

RkgCountedPtr<RkgSurface> TransformedSphere() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTransformedSurface(Sphere(3.0).GetPointer(), Squash(), out), 0);
    return out;
}

struct SurfaceKind {
    const char* name;
    std::uint32_t type;
    std::function<RkgCountedPtr<RkgSurface>()> make;
    Box2 samples;
};

const std::vector<SurfaceKind>& Kinds() {
    static const std::vector<SurfaceKind> kinds = {
        {"offset sphere", RkgTypeOffsetSurface, OffsetSphere, Box2(Point2(10, -60), Point2(300, 70))},
        {"ruled", RkgTypeRuledSurface, Ruled, Box2(Point2(0.1, 0.1), Point2(1.9, 0.9))},
        {"cylindrical", RkgTypeCylindricalSurface, Cylindrical, Box2(Point2(0.5, -1.0), Point2(3.0, 2.5))},
        {"transformed sphere", RkgTypeTransformedSurface, TransformedSphere,
         Box2(Point2(10, -60), Point2(300, 70))},
    };
    return kinds;
}

std::vector<Point2> SampleParameters(const Box2& box) {
    std::vector<Point2> values;
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) {
            values.emplace_back(box.min.x + (box.max.x - box.min.x) * i / 3.0,
                                box.min.y + (box.max.y - box.min.y) * j / 3.0);
        }
    }
    return values;
}

}  // namespace

TEST(RkgProceduralSurfaces, MatchTheirClosedForms) {
    // The sphere of radius 3 offset by 1 is the sphere of radius 4, with the
    // same outward normal.
    RkgCountedPtr<RkgSurface> offset = OffsetSphere();
    EXPECT_TRUE(Near(At(*offset, 0, 0), Point3(4, 0, 0), 1e-12));
    EXPECT_TRUE(Near(At(*offset, 90, 0), Point3(0, 4, 0), 1e-12));
    for (const Point2& uv : SampleParameters(Box2(Point2(0, -80), Point2(360, 80)))) {
        EXPECT_NEAR(Point3Distance(At(*offset, uv.x, uv.y), Point3()), 4.0, 1e-12);
        Point3 normal;
        ASSERT_EQ(offset->EvaluateNormal(uv, nullptr, 0, normal), 0);
        EXPECT_TRUE(Near(normal, Vector3Scale(At(*offset, uv.x, uv.y), 0.25), 1e-9));
    }
    EXPECT_TRUE(offset->IsPeriodic(1));
    EXPECT_EQ(offset->GetDomain().max.y, 90.0);
    // Ruled: the rulings join C1(u) to C2(u / 2).
    RkgCountedPtr<RkgSurface> ruled = Ruled();
    EXPECT_TRUE(Near(At(*ruled, 1.0, 0.5), Point3(0.75, 0.5, 0.5), 1e-15));
    EXPECT_TRUE(Near(At(*ruled, 2.0, 1.0), Point3(1, 1, 1), 1e-15));
    EXPECT_EQ(ruled->GetDomain().max.x, 2.0);
    EXPECT_EQ(ruled->GetDomain().max.y, 1.0);
    RkgCountedPtr<RkgCurve> first;
    RkgCountedPtr<RkgCurve> second;
    ASSERT_EQ(static_cast<const RkgRuledSurface*>(ruled.GetPointer())->GetDefinition(first, second), 0);
    Point3 secondStart;
    ASSERT_EQ(second->Evaluate(0.0, 0, nullptr, 0, &secondStart), 0);
    EXPECT_TRUE(Near(secondStart, Point3(0, 1, 1), 0.0));
    EXPECT_TRUE(Near(At(*ruled, 0.0, 1.0), secondStart, 1e-15));
    // Cylindrical on the plane through (2, 0, 0.5): rho 2, theta pi / 2.
    RkgCountedPtr<RkgSurface> cylindrical = Cylindrical();
    const double half = kPi / 2.0;
    const Point3 basis(2.0, half, 0.5 + 0.25 * half);
    EXPECT_TRUE(Near(At(*cylindrical, 0.0, half), Point3(0, basis.x, basis.z), 1e-12));
    // Transformed: F of the sphere's north pole.
    RkgCountedPtr<RkgSurface> transformed = TransformedSphere();
    EXPECT_TRUE(Near(At(*transformed, 37, 90), Point3(2.5, 0, 6), 1e-12));
    EXPECT_TRUE(Near(At(*transformed, 90, 0), Point3(1, 3, 0), 1e-12));
}

TEST(RkgProceduralSurfaces, DerivativeGridsMatchFiniteDifferences) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const double hu = 1e-4 * (kind.samples.max.x - kind.samples.min.x);
        const double hv = 1e-4 * (kind.samples.max.y - kind.samples.min.y);
        for (const Point2& uv : SampleParameters(kind.samples)) {
            Point3 g[4];
            ASSERT_EQ(surface->Evaluate(uv, 1, nullptr, 0, g), 0) << kind.name;
            const double tol = 1e-6 * rkgtest::Size(g[0]) *
                               (1.0 + std::sqrt(Vector3Dot(g[2], g[2])) + std::sqrt(Vector3Dot(g[1], g[1])));
            rkgtest::ExpectGridMatchesDifferences(*surface, uv, hu, hv, tol, true, kind.name);
        }
    }
}

TEST(RkgProceduralSurfaces, AnswerTheirIdsAndBases) {
    const std::uint32_t others[] = {RkgTypeBSplineSurface, RkgTypePlane,     RkgTypeSphere,
                                    RkgTypeSurfOfRevolution, RkgTypeCurve,   RkgTypeOffsetSurface,
                                    RkgTypeRuledSurface,   RkgTypeCylindricalSurface, RkgTypeTransformedSurface};
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        EXPECT_EQ(surface->GetType(), kind.type) << kind.name;
        EXPECT_TRUE(surface->IsOfType(RkgTypeSurface));
        EXPECT_TRUE(surface->IsOfType(RkgTypeParamSurface));
        for (std::uint32_t other : others) {
            if (other != kind.type) {
                EXPECT_FALSE(surface->IsOfType(other)) << kind.name << " " << other;
            }
        }
    }
}

TEST(RkgProceduralSurfaces, ProjectingAnEvaluatedPointGivesItsPoint) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        for (const Point2& uv : SampleParameters(kind.samples)) {
            const Point3 p = At(*surface, uv.x, uv.y);
            RkgArray<SurfaceProjectionResult> feet;
            ASSERT_EQ(surface->ProjectPoint(p, 0, nullptr, nullptr, 0, feet), 0) << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name;
            EXPECT_LT(feet.data[0].distance, 1e-9 * rkgtest::Size(p)) << kind.name;
            EXPECT_NEAR(feet.data[0].uv.x, uv.x, 1e-7 * (1.0 + std::fabs(uv.x))) << kind.name;
            EXPECT_NEAR(feet.data[0].uv.y, uv.y, 1e-7 * (1.0 + std::fabs(uv.y))) << kind.name;
        }
    }
    // Off the offset sphere: (10, 0, 0) is 6 from (4, 0, 0) and 14 from the far side.
    RkgCountedPtr<RkgSurface> offset = OffsetSphere();
    RkgArray<SurfaceProjectionResult> feet;
    ASSERT_EQ(offset->ProjectPoint(Point3(10, 0, 0), 1, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 2u);
    EXPECT_NEAR(feet.data[0].distance, 6.0, 1e-12);
    EXPECT_NEAR(feet.data[1].distance, 14.0, 1e-12);
}

TEST(RkgProceduralSurfaces, InversionGivesRandomParametersBackWithinTheLimit) {
    rkgtest::UnitRandom next(9001);
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        std::vector<Point2> uvs;
        for (int i = 0; i < 50; ++i) {
            uvs.push_back(Box2PointAt(kind.samples, next(), next()));
        }
        if (surface->IsPeriodic(1)) {
            uvs.emplace_back(359.9999, 20.0);
        }
        if (kind.type == RkgTypeOffsetSurface || kind.type == RkgTypeTransformedSurface) {
            // Near both poles of the sphere they are built on.
            uvs.emplace_back(123.0, 89.999);
            uvs.emplace_back(10.0, -89.999);
        }
        for (const Point2& uv : uvs) {
            RkgArray<SurfaceProjectionResult> feet;
            ASSERT_EQ(surface->ProjectPoint(At(*surface, uv.x, uv.y), 0, nullptr, nullptr, 0, feet), 0) << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name;
            double du = feet.data[0].uv.x - uv.x;
            if (surface->IsPeriodic(1)) {
                du -= surface->GetPeriod(1) * std::round(du / surface->GetPeriod(1));
            }
            EXPECT_NEAR(du, 0.0, 1e-9 * (1.0 + std::fabs(uv.x))) << kind.name << " " << uv.x << "," << uv.y;
            EXPECT_NEAR(feet.data[0].uv.y, uv.y, 1e-9 * (1.0 + std::fabs(uv.y))) << kind.name << " " << uv.x << ","
                                                                                  << uv.y;
        }
    }
}

TEST(RkgProceduralSurfaces, TransformsCommuteAndSpareTheSharedBasis) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const SurfaceKind& kind : Kinds()) {
        for (const Point3& scale : rkgtest::kScales) {
            RkgCountedPtr<RkgSurface> surface = kind.make();
            RkgCountedPtr<RkgSurface> moved;
            ASSERT_EQ(surface->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            for (const Point2& uv : SampleParameters(kind.samples)) {
                const Point3 expected = rkgtest::MapPoint(frame, scale, At(*surface, uv.x, uv.y));
                EXPECT_TRUE(Near(At(*moved, uv.x, uv.y), expected, 1e-11 * rkgtest::Size(expected))) << kind.name;
            }
        }
    }
    RkgCountedPtr<RkgSurface> basis = Sphere(3.0);
    RkgCountedPtr<RkgSurface> offset;
    ASSERT_EQ(MakeOffsetSurface(basis.GetPointer(), 1.0, offset), 0);
    const Point3 scale(2.5, 2.5, 2.5);
    ASSERT_EQ(offset->Transform(frame, &scale), 0);
    EXPECT_TRUE(Near(At(*basis, 0, 0), Point3(3, 0, 0), 1e-15));
    EXPECT_TRUE(Near(At(*offset, 0, 0), rkgtest::MapPoint(frame, scale, Point3(4, 0, 0)), 1e-11));
}

TEST(RkgProceduralSurfaces, BoxesHoldTheSurfaceAndClonesAreIndependent) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        ASSERT_EQ(surface->Transform(rkgtest::TiltedFrame(), nullptr), 0);
        Box3 box;
        ASSERT_EQ(surface->ComputeBoundingBox(kind.samples, box), 0) << kind.name;
        for (const Point2& uv : SampleParameters(kind.samples)) {
            const Point3 p = At(*surface, uv.x, uv.y);
            const double tol = 1e-12 * rkgtest::Size(p);
            EXPECT_TRUE(p.x >= box.min.x - tol && p.y >= box.min.y - tol && p.z >= box.min.z - tol &&
                        p.x <= box.max.x + tol && p.y <= box.max.y + tol && p.z <= box.max.z + tol)
                << kind.name;
        }
        const Point3 before = At(*surface, kind.samples.min.x, kind.samples.min.y);
        RkgCountedPtr<RkgSurface> copy;
        ASSERT_EQ(surface->Clone(copy), 0);
        ASSERT_EQ(copy->GetType(), kind.type);
        ASSERT_EQ(copy->Transform(rkgtest::TiltedFrame(), nullptr), 0);
        EXPECT_TRUE(Near(At(*surface, kind.samples.min.x, kind.samples.min.y), before, 0.0)) << kind.name;
    }
}

TEST(RkgProceduralSurfaces, MakersRefuseBadInputWithANullOut) {
    RkgCountedPtr<RkgSurface> sphere = Sphere(1.0);
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(), Point3(1, 0, 0));
    RkgCountedPtr<RkgCurve> segment2d;
    ASSERT_EQ(MakeLineSegment(Point3(), Point3(1, 0, 0), 2, segment2d), 0);
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::function<std::int32_t(RkgCountedPtr<RkgSurface>&)> make;
    };
    const Case cases[] = {
        {"offset null basis", [&](auto& out) { return MakeOffsetSurface(nullptr, 1.0, out); }},
        {"offset NaN distance", [&](auto& out) { return MakeOffsetSurface(sphere.GetPointer(), nan, out); }},
        {"ruled null curve", [&](auto& out) { return MakeRuledSurface(segment.GetPointer(), nullptr, out); }},
        {"ruled 2D curve",
         [&](auto& out) { return MakeRuledSurface(segment.GetPointer(), segment2d.GetPointer(), out); }},
        {"cylindrical null basis", [&](auto& out) { return MakeCylindricalSurface(nullptr, 1e-6, out); }},
        {"cylindrical negative tolerance",
         [&](auto& out) { return MakeCylindricalSurface(sphere.GetPointer(), -1.0, out); }},
        {"transformed null basis", [&](auto& out) { return MakeTransformedSurface(nullptr, Squash(), out); }},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<RkgSurface> out = Sphere(1.0);
        EXPECT_EQ(c.make(out), RkgStatusBadArgument) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
    // Rulings of lines extend; a polyline's end bounds u (v always extends).
    RkgCountedPtr<RkgSurface> ruled = Ruled();
    EXPECT_EQ(ruled->SetDomain(Box2(Point2(0, 0), Point2(3, 1))), RkgStatusSuccess);
    RkgArray<Point3> points;
    points.Append(Point3());
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(2, 0, 0));
    RkgCountedPtr<RkgCurve> polyline;
    ASSERT_EQ(MakePolyline(points, 3, polyline), 0);
    RkgCountedPtr<RkgSurface> bounded;
    ASSERT_EQ(MakeRuledSurface(polyline.GetPointer(), segment.GetPointer(), bounded), 0);
    EXPECT_EQ(bounded->SetDomain(Box2(Point2(0, 0), Point2(3, 1))), RkgStatusEmptyInterval);
    EXPECT_EQ(bounded->GetDomain().max.x, 2.0);
    EXPECT_EQ(bounded->SetDomain(Box2(Point2(0.5, -1), Point2(1.5, 2))), RkgStatusSuccess);
}

TEST(RkgSurfaceMakers, EveryRawFormHandsOutAnUncountedObject) {
    RkgCountedPtr<RkgSurface> sphere = Sphere(1.0);
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(), Point3(1, 0, 0));
    RkgArray<Point3> net;
    for (int i = 0; i < 4; ++i) {
        net.Append(Point3(i / 2, i % 2, 0));
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    multiplicities.Append(2);
    multiplicities.Append(2);
    struct Case {
        const char* name;
        std::function<std::int32_t(RkgSurface*&)> make;
    };
    const RkgAxis2Placement frame;
    const Case cases[] = {
        {"sphere", [&](RkgSurface*& out) { return MakeSphere(frame, 1.0, out); }},
        {"torus", [&](RkgSurface*& out) { return MakeTorus(frame, 5.0, 1.0, out); }},
        {"cylinder", [&](RkgSurface*& out) { return MakeCylinder(frame, 2.0, out); }},
        {"cone", [&](RkgSurface*& out) { return MakeCone(frame, 1.0, 30.0, out); }},
        {"extrusion", [&](RkgSurface*& out) { return MakeSurfOfExtrusion(segment.GetPointer(), Point3(0, 0, 1), out); }},
        {"bspline",
         [&](RkgSurface*& out) {
             return MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 1, 1, 0, 0, out);
         }},
        {"offset", [&](RkgSurface*& out) { return MakeOffsetSurface(sphere.GetPointer(), 1.0, out); }},
        {"ruled",
         [&](RkgSurface*& out) { return MakeRuledSurface(segment.GetPointer(), segment.GetPointer(), out); }},
        {"cylindrical", [&](RkgSurface*& out) { return MakeCylindricalSurface(sphere.GetPointer(), 1e-6, out); }},
        {"transformed", [&](RkgSurface*& out) { return MakeTransformedSurface(sphere.GetPointer(), Squash(), out); }},
    };
    for (const Case& c : cases) {
        RkgSurface* raw = nullptr;
        ASSERT_EQ(c.make(raw), 0) << c.name;
        ASSERT_NE(raw, nullptr) << c.name;
        EXPECT_EQ(raw->GetReferenceCount(), 0u) << c.name;
        RkgCountedPtr<RkgSurface> adopted(raw);
        EXPECT_EQ(adopted->GetReferenceCount(), 1u);
    }
    RkgSurface* raw = nullptr;
    ASSERT_EQ(MakeSphere(frame, 1.0, raw), 0);
    RkgCountedPtr<RkgSurface> kept(raw);
    EXPECT_EQ(MakeSphere(frame, 0.0, raw), RkgStatusBadArgument);
    EXPECT_EQ(raw, nullptr);
}
