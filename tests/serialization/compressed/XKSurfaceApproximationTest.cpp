// The B-spline stand-in for surfaces no compressed face kind codes, and the
// parameter lists it is sampled on.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKUVFaces.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "serialization/compressed/conversion/RkXKSurfaceApproximation.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

using namespace xktest;

std::vector<double> Contents(const RkgArray<double>& list) { return {list.data, list.data + list.size}; }

RkgArray<double> List(std::initializer_list<double> values) {
    RkgArray<double> list;
    for (double v : values) {
        list.Append(v);
    }
    return list;
}

TEST(XKSurfaceApproximation, ParameterValuesInsertedApartFromTheirNeighbours) {
    struct Row {
        const char* name;
        std::initializer_list<double> start;
        double x;
        std::vector<double> expected;
    };
    const Row rows[] = {
        {"into an empty list", {}, 0.3, {0.3}},
        {"one entry: after it", {0.5}, 0.7, {0.5, 0.7}},
        {"one entry: before it", {0.5}, 0.3, {0.3, 0.5}},
        {"one entry: within t", {0.5}, 0.55, {0.5}},
        {"between two entries", {0, 1}, 0.5, {0, 0.5, 1}},
        {"within t after the first", {0, 1}, 0.05, {0, 1}},
        {"within t before the last", {0, 1}, 0.95, {0, 1}},
        {"before the first", {0, 1}, -0.2, {-0.2, 0, 1}},
        {"after the last", {0, 1}, 1.2, {0, 1, 1.2}},
        {"equal to an entry", {0, 1}, 1.0, {0, 1}},
        {"into the second gap", {0, 1, 2, 3}, 2.5, {0, 1, 2, 2.5, 3}},
        {"a gap narrower than 2t takes nothing", {0, 0.15, 1}, 0.075, {0, 0.15, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgArray<double> list = List(row.start);
        EXPECT_EQ(InsertSortedWithTolerance(row.x, list, 0.1), 0);
        EXPECT_EQ(Contents(list), row.expected);
    }
}

TEST(XKSurfaceApproximation, ListStaysAscendingWhateverTheOrderOfInsertion) {
    RkgArray<double> list;
    for (double x : {0.9, 0.1, 0.5, 0.52, 0.3, 0.0, 1.0, 0.7, 0.31, -0.5}) {
        InsertSortedWithTolerance(x, list, 0.05);
    }
    EXPECT_EQ(Contents(list), (std::vector<double>{-0.5, 0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0}));
}

// z = sin u sin v over [0, 6]^2, a kind RKGEOM knows nothing about. It can
// refuse derivatives above an order, refuse every evaluation beyond a u, and
// report first or second derivatives scaled away from its points (its own
// conversion, which follows them, then misses the points).
class WaveSurface : public RkgParamSurface {
public:
    struct Faults {
        std::uint32_t maxOrder = 2;
        double failBeyondU = 1e300;
        double tangentScale = 1.0;
        double secondScale = 1.0;
        // z = (0.9 + u / 60) sin v instead: straight along u, so little
        // twisted that the cells need no line of constant u for it.
        bool ruled = false;
        // No box of its own: B-rep boxes of it come out empty.
        bool boxless = false;
    };
    explicit WaveSurface(const Faults& faults) : faults(faults) {
        MutableParam() = RkgParam2d(RkgParam1d(Interval(0.0, 6.0)), RkgParam1d(Interval(0.0, 6.0)));
    }
    std::uint32_t GetType() const override { return 15099; }

protected:
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override {
        if (order > faults.maxOrder || s.x > faults.failBeyondU) {
            return 9006;
        }
        // The k-th derivative of sin.
        auto d = [](double x, std::uint32_t k) {
            const double values[4] = {std::sin(x), std::cos(x), -std::sin(x), -std::cos(x)};
            return values[k % 4];
        };
        auto f = [&](double x, std::uint32_t k) {
            if (!faults.ruled) {
                return d(x, k);
            }
            return k == 0 ? 0.9 + x / 60.0 : (k == 1 ? 1.0 / 60.0 : 0.0);
        };
        const std::uint32_t n = order + 1;
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = 0; j < n; ++j) {
                Point3 p(0.0, 0.0, f(s.x, i) * d(s.y, j));
                if (i == 0 && j == 0) {
                    p.x = s.x;
                    p.y = s.y;
                } else if (i + j == 1) {
                    p = Point3(i, j, p.z);
                    p = Point3(p.x * faults.tangentScale, p.y * faults.tangentScale, p.z * faults.tangentScale);
                } else {
                    p.z *= faults.secondScale;
                }
                grid[i * n + j] = p;
            }
        }
        return 0;
    }
    RkgSurface* CreateCopy() const override { return new WaveSurface(*this); }
    void ScaleKind(double) override {}
    bool IsLengthParameter(std::uint8_t) const override { return true; }
    std::int32_t ComputeLocalBox(const Box2& b, Box3& out) const override {
        if (faults.boxless) {
            return RkgParamSurface::ComputeLocalBox(b, out);
        }
        out = Box3(Point3(b.min.x, b.min.y, -1.0), Point3(b.max.x, b.max.y, 1.0));
        return 0;
    }

private:
    Faults faults;
};

SurfaceRef Wave(const WaveSurface::Faults& faults) { return SurfaceRef(new WaveSurface(faults)); }

CurveRef Cubic(std::initializer_list<Point3> points) {
    CurveRef out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(Points(points), nullptr, Values({0, 0, 0, 0, 1, 1, 1, 1}), 3, 3, out), 0);
    return out;
}

// A tube of radius 2 about a planar S-shaped cubic.
SurfaceRef Pipe() {
    const CurveRef centre = Cubic({Point3(0, 0, 0), Point3(10, 10, 0), Point3(20, -10, 0), Point3(30, 0, 0)});
    const CurveRef origin = Cubic({Point3(0, 0, 5), Point3(10, 10, 5), Point3(20, -10, 5), Point3(30, 0, 5)});
    SurfaceRef out;
    EXPECT_EQ(MakePipeSurface(centre.GetPointer(), origin.GetPointer(), 2.0, out), 0);
    return out;
}

// A cubic swept along z: its own conversion is exact, a 4 x 2 net.
SurfaceRef Extrusion() {
    const CurveRef base = Cubic({Point3(0, 0, 0), Point3(3, 4, 0), Point3(6, -4, 0), Point3(9, 0, 0)});
    SurfaceRef out;
    EXPECT_EQ(MakeSurfOfExtrusion(base.GetPointer(), Point3(0, 0, 5), out), 0);
    return out;
}

// A cubic profile in the xz plane turned about z: exact as a rational
// B-spline only in other parameters than its own.
SurfaceRef Revolution() {
    const CurveRef profile = Cubic({Point3(5, 0, 0), Point3(8, 0, 3), Point3(3, 0, 6), Point3(6, 0, 9)});
    RkgAxis2Placement axis;
    EXPECT_EQ(axis.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return SurfaceRef(new RkgSurfOfRevolution(axis, profile.GetPointer()));
}

double Distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The largest distance between the two surfaces at equal parameters, over a
// 41 x 41 grid of the first one's domain.
double Deviation(const RkgSurface& s, const RkgSurface& b) {
    const Box2 d = s.GetDomain();
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            const Point2 uv(d.min.x + (d.max.x - d.min.x) * i / 40.0, d.min.y + (d.max.y - d.min.y) * j / 40.0);
            worst = std::fmax(worst, Distance(At(s, uv), At(b, uv)));
        }
    }
    return worst;
}

// The same with the second surface's domain mapped linearly onto the
// first's.
double MappedDeviation(const RkgSurface& s, const RkgSurface& b) {
    const Box2 d = s.GetDomain();
    const Box2 e = b.GetDomain();
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            const Point2 uv(d.min.x + (d.max.x - d.min.x) * i / 40.0, d.min.y + (d.max.y - d.min.y) * j / 40.0);
            const Point2 mapped(e.min.x + (e.max.x - e.min.x) * i / 40.0, e.min.y + (e.max.y - e.min.y) * j / 40.0);
            worst = std::fmax(worst, Distance(At(s, uv), At(b, mapped)));
        }
    }
    return worst;
}

struct Approximation {
    std::int32_t result = 99;
    std::uint8_t ok = 9;
    SurfaceRef surface;
};

// The out slot starts on a stale value, which must not survive the call.
Approximation Approximate(RkTopoContext& context, const FaceRef& face, RkgSurface& surface) {
    Approximation a;
    static RkgBSplineSurface* const stale = reinterpret_cast<RkgBSplineSurface*>(&a);
    RkgBSplineSurface* out = stale;
    a.result = ApproximateFaceSurfaceByBSpline(context, face, surface, a.ok, out);
    EXPECT_NE(out, stale);
    if (out != stale) {
        a.surface = out;
    }
    return a;
}

Point3 PointOf(const VertexPtr& vertex) {
    Point3 p;
    return vertex->Point(p);
}

class XKSurfaceApproximationFit : public ::testing::Test {
protected:
    void SetUp() override { SetXKToleranceState(kTolerance); }
    void TearDown() override { SetXKToleranceState(0.0); }
    static constexpr double kTolerance = 0.01;
    RkTopoContext context;
};

TEST_F(XKSurfaceApproximationFit, SurfacesOfOtherKindsBecomeBSplinesWithinTheTolerance) {
    enum class Path { OwnConversion, Interpolation, TwoColumnInterpolation };
    struct Row {
        const char* name;
        std::function<SurfaceRef()> make;
        Path path;
    };
    const Row rows[] = {
        {"a pipe, by its own conversion", Pipe, Path::OwnConversion},
        // As the face-kind choice hands it over: cut to a face's UV box.
        {"a pipe cut to part of its domain", [] {
             SurfaceRef pipe = Pipe();
             EXPECT_EQ(pipe->RestrictToBox(Box2(Point2(30, 0.2), Point2(120, 0.8))), 0);
             return pipe;
         },
         Path::OwnConversion},
        {"a wave, by its own conversion", [] { return Wave({}); }, Path::OwnConversion},
        // The face's curves are in the surface's parameters: the stand-in
        // must answer the same point at the same (u, v).
        {"a revolution, in its own parameters", Revolution, Path::OwnConversion},
        {"a wave whose second derivatives mislead, interpolated", [] { return Wave({2, 1e300, 1.0, -1.0}); },
         Path::Interpolation},
        // The tessellation gives no u inside: the grid keeps the two bounds.
        {"straight along u, interpolated on two columns", [] { return Wave({2, 1e300, 1.0, -1.0, true}); },
         Path::TwoColumnInterpolation},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SurfaceRef surface = row.make();
        const Quad quad = QuadOn(surface, surface->GetDomain(), true);
        const Approximation a = Approximate(context, quad.face, *surface);
        ASSERT_EQ(a.result, 0);
        ASSERT_EQ(a.ok, 1);
        ASSERT_TRUE(a.surface);
        ASSERT_EQ(a.surface->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
        EXPECT_LE(Deviation(*surface, *a.surface), kTolerance);
        ExpectBox(a.surface->GetDomain(), surface->GetDomain());
        const RkgBSplineSurface& bspline = static_cast<const RkgBSplineSurface&>(*a.surface);
        RkgArray<double> knots;
        RkgArray<std::uint32_t> multiplicities;
        bspline.GetKnots(1, knots, multiplicities);
        const bool bicubic = bspline.GetDegree(1) == 3 && bspline.GetDegree(0) == 3;
        // The interpolation's mark: bicubic, knots doubled inside.
        const bool hermite = bicubic && multiplicities.size > 2 && multiplicities.data[1] == 2;
        {
            // Coded as the compressed B-spline face codes it, on the t / 5
            // grid, and rebuilt as a reader rebuilds it over [0, 1]^2.
            RkXKAnaBSplineSurface encoded;
            ASSERT_TRUE(encoded.EncodeSurface(a.surface.GetPointer()));
            RkgCountedPtr<RkgSurface> rebuilt;
            ASSERT_TRUE(RebuildEncodedBSplineSurface(encoded, rebuilt));
            EXPECT_LE(MappedDeviation(*surface, *rebuilt), kTolerance);
        }
        switch (row.path) {
        case Path::OwnConversion:
            EXPECT_FALSE(hermite);
            break;
        case Path::Interpolation:
            EXPECT_TRUE(hermite);
            // Sampled on the tessellation's values, from bound to bound.
            EXPECT_GT(knots.size, 5u);
            EXPECT_DOUBLE_EQ(knots.data[0], 0.0);
            EXPECT_DOUBLE_EQ(knots.data[knots.size - 1], 6.0);
            break;
        case Path::TwoColumnInterpolation:
            EXPECT_TRUE(bicubic);
            EXPECT_EQ(Contents(knots), (std::vector<double>{0.0, 6.0}));
            break;
        }
    }
}

TEST_F(XKSurfaceApproximationFit, AnExactSmallConversionIsTakenAsItIs) {
    const SurfaceRef surface = Extrusion();
    const Quad quad = QuadOn(surface, surface->GetDomain(), false);
    const Approximation a = Approximate(context, quad.face, *surface);
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(a.ok, 1);
    const RkgBSplineSurface& bspline = static_cast<const RkgBSplineSurface&>(*a.surface);
    EXPECT_EQ(bspline.GetControlPointCount(1) * bspline.GetControlPointCount(0), 8u);
    EXPECT_LE(Deviation(*surface, bspline), 1e-9);
}

TEST_F(XKSurfaceApproximationFit, TheFaceKeepsItsEdgeCurvesAndLosesItsUVCurves) {
    const SurfaceRef surface = Pipe();
    Quad quad = QuadOn(surface, Box2(Point2(30, 0.2), Point2(120, 0.8)), true);
    // One side known by its UV curve only.
    quad.edges[1]->SetCurve(nullptr);
    const Approximation a = Approximate(context, quad.face, *surface);
    ASSERT_EQ(a.result, 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(quad.coedges[k]->CurveUV());
        ASSERT_TRUE(quad.edges[k]->Curve());
    }
    Point3 start;
    Point3 end;
    ASSERT_EQ(quad.edges[1]->Curve()->GetEndPoints(start, end), 0);
    ExpectPoint(start, PointOf(quad.corners[1]), 1e-6);
    ExpectPoint(end, PointOf(quad.corners[2]), 1e-6);
}

TEST_F(XKSurfaceApproximationFit, FailuresHandNothingOut) {
    struct Row {
        const char* name;
        std::function<SurfaceRef()> make;
        double tolerance;
        std::int32_t result;
    };
    const Row rows[] = {
        // The tessellator skips the face: its slot in the results stays empty.
        {"no evaluation anywhere", [] { return Wave({2, -1.0, 1.0}); }, kTolerance, -1},
        {"no evaluation beyond u = 3", [] { return Wave({2, 3.0, 1.0}); }, kTolerance, -1},
        {"no compressed tolerance", [] { return Wave({}); }, 0.0, -1},
        // No size to set the chord tolerance against.
        {"no box", [] { return Wave({2, 1e300, 1.0, 1.0, false, true}); }, kTolerance, -1},
        // Points but no derivatives: the grid's evaluation fails.
        {"no derivatives", [] { return Wave({0, 1e300, 1.0}); }, kTolerance, 9006},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetXKToleranceState(row.tolerance);
        const SurfaceRef surface = row.make();
        const Quad quad = QuadOn(Wave({}), Box2(Point2(1, 1), Point2(2, 2)), true);
        const Approximation a = Approximate(context, quad.face, *surface);
        EXPECT_EQ(a.result, row.result);
        EXPECT_EQ(a.ok, 0);
        EXPECT_FALSE(a.surface);
    }
}

TEST_F(XKSurfaceApproximationFit, ASurfaceHeldWithoutACountOutlivesTheCall) {
    WaveSurface held(WaveSurface::Faults{});
    const Quad quad = QuadOn(Wave({}), Box2(Point2(1, 1), Point2(2, 2)), true);
    const Approximation a = Approximate(context, quad.face, held);
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(a.ok, 1);
    EXPECT_EQ(held.GetReferenceCount(), 0u);
    EXPECT_LE(Deviation(held, *a.surface), kTolerance);
}

TEST_F(XKSurfaceApproximationFit, AnInterpolationWhoseNetRunsFarFromItsPointsIsRefused) {
    // Tangents 10^5 times too long pull the Hermite net far out of the grid
    // whatever the tessellation's spacing.
    const SurfaceRef surface = Wave({2, 1e300, 1e5, 1.0});
    const Quad quad = QuadOn(surface, surface->GetDomain(), true);
    const Approximation a = Approximate(context, quad.face, *surface);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.ok, 0);
    EXPECT_FALSE(a.surface);
}

}  // namespace
