/*
 * Checks a surface that runs through given sections, with quintic Hermite spans along the second
 * parameter and a Bernstein blend of the section's points along the first. Three known cubic rows
 * are sampled at the section parameters into a definition, the maker turns that into a surface,
 * and the results are compared with the closed form of the same rows. Further tests vary or spoil
 * the definition, trim it, move clones of the surface, project points back onto it and convert it
 * to a B-spline.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"

using rkgtest::Near;

namespace {

// Row j of the test fillet: the cubic A_j + B_j t + C_j t^2 + D_j t^3, which
// the quintic Hermite spans reproduce exactly.
struct Cubic {
    Point3 a, b, c, d;

    // The k-th derivative of the row at t. From the fourth on a cubic has none left, and the
    // default Point3 serves as the zero vector, as it does for the start of the sum in ClosedForm.
    Point3 Derivative(double t, int k) const {
        switch (k) {
            case 0:
                return Vector3Add(Vector3Add(a, Vector3Scale(b, t)),
                                  Vector3Add(Vector3Scale(c, t * t), Vector3Scale(d, t * t * t)));
            case 1:
                return Vector3Add(b, Vector3Add(Vector3Scale(c, 2 * t), Vector3Scale(d, 3 * t * t)));
            case 2:
                return Vector3Add(Vector3Scale(c, 2), Vector3Scale(d, 6 * t));
            case 3:
                return Vector3Scale(d, 6);
            default:
                return Point3();
        }
    }
};

const Cubic kRows[3] = {
    {Point3(0, 0, 0), Point3(1, 0, 0.2), Point3(0, 0.1, 0), Point3(0.05, 0, -0.02)},
    {Point3(0, 1, 0), Point3(1, 0.3, 0), Point3(-0.1, 0, 0.2), Point3(0, 0.03, 0)},
    {Point3(0, 1, 1), Point3(0.8, 0, 0.1), Point3(0.2, -0.1, 0), Point3(-0.02, 0, 0.04)},
};
// The spans are 1 and 1.5 long. With unequal lengths a derivative that is not scaled by its own
// span's length shows up in the comparison.
const double kSections[3] = {0.0, 1.0, 2.5};

// Derivative i of the quadratic Bernstein polynomial j at u.
double Bernstein(int j, int i, double u) {
    // Row j is the polynomial and column i the derivative. At u = 0.5 the values are 0.25, 0.5,
    // 0.25 and the slopes -1, 0, 1. Columns end at the second derivative, so the test on i below
    // must come before the lookup.
    const double table[3][3] = {
        {(1 - u) * (1 - u), -2 * (1 - u), 2}, {2 * u * (1 - u), 2 - 4 * u, -4}, {u * u, 2 * u, 2}};
    return i > 2 ? 0.0 : table[j][i];
}

Point3 ClosedForm(double u, double t, int i, int k) {
    // The derivative of order i in u and k in t: the derivatives in t of the rows, weighted by
    // those of the Bernstein polynomials in u. For u = 0.5, t = 1 and no derivative the rows give
    // (1.05, 0.1, 0.18), (0.9, 1.33, 0.2) and (0.98, 0.9, 1.14), and the sum is (0.9575, 0.915,
    // 0.43).
    Point3 sum;
    for (int j = 0; j < 3; ++j) {
        sum = Vector3Add(sum, Vector3Scale(kRows[j].Derivative(t, k), Bernstein(j, i, u)));
    }
    return sum;
}

RkgFilletDefinition CubicDefinition() {
    RkgFilletDefinition d;
    d.pointsPerSection = 3;
    // The arrays are flat and go section by section, so row j of section i sits at i * 3 + j in
    // each of the three, with 9 entries apiece.
    for (double t : kSections) {
        d.parameters.Append(t);
        for (const Cubic& row : kRows) {
            d.positions.Append(row.Derivative(t, 0));
            d.tangents.Append(row.Derivative(t, 1));
            d.secondDerivatives.Append(row.Derivative(t, 2));
        }
    }
    // A marker that AnswersItsKindAndKeepsItsFields reads back from the finished surface.
    d.reserved.Append(7.0);
    return d;
}

RkgCountedPtr<RkgSurface> CubicFillet() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeFilletSurface(CubicDefinition(), out), 0);
    return out;
}

}  // namespace

TEST(RkgFilletSurface, ReproducesCubicRowsWithEveryDerivative) {
    const RkgCountedPtr<RkgSurface> fillet = CubicFillet();
    ASSERT_TRUE(fillet);
    const Box2 domain = fillet->GetDomain();
    EXPECT_EQ(domain.min.x, 0.0);
    EXPECT_EQ(domain.max.x, 1.0);
    EXPECT_EQ(domain.min.y, 0.0);
    EXPECT_EQ(domain.max.y, 2.5);
    // Both spans, a section joint and the ends.
    const Point2 samples[] = {{0, 0}, {0.3, 0.4}, {0.5, 1.0}, {0.9, 1.7}, {1, 2.5}, {0.25, 2.2}};
    for (const Point2& uv : samples) {
        // Order 3 in both directions fills 4 x 4 entries, with the derivative in u as the row and
        // the one in v as the column. Even the third derivative is single-valued at the joint v =
        // 1, because both spans hold the same cubic.
        Point3 grid[16];
        ASSERT_EQ(fillet->Evaluate(uv, 3, nullptr, 0, grid), 0);
        for (int i = 0; i <= 3; ++i) {
            for (int k = 0; k <= 3; ++k) {
                EXPECT_TRUE(Near(grid[i * 4 + k], ClosedForm(uv.x, uv.y, i, k), 1e-12 * 10))
                    << "(" << uv.x << ", " << uv.y << ") d" << i << "/du d" << k << "/dv";
            }
        }
    }
}

TEST(RkgFilletSurface, InterpolatesItsSectionsAndStaysC2AcrossThem) {
    // Data that no single polynomial holds: the rows must still take every
    // section's point, tangent and second derivative.
    RkgFilletDefinition d;
    // With two points per section the blend across is linear, so u = 0 gives the first row and u =
    // 1 the second. That is why the evaluation below can use j itself as u.
    d.pointsPerSection = 2;
    const double t[3] = {0.0, 0.7, 2.0};
    for (int i = 0; i < 3; ++i) {
        d.parameters.Append(t[i]);
        for (int j = 0; j < 2; ++j) {
            d.positions.Append(Point3(i * 1.0, j * 2.0, std::sin(i + j)));
            d.tangents.Append(Point3(1.0 + j, 0.5 * i, -0.3));
            d.secondDerivatives.Append(Point3(0.2 * i, -j, 0.7));
        }
    }
    RkgCountedPtr<RkgSurface> fillet;
    ASSERT_EQ(MakeFilletSurface(d, fillet), 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Order 2 gives 3 x 3 entries, and the first three are the point and its first and
            // second derivative in v. These are the data stored per section, and the bounds widen
            // with the order.
            Point3 grid[9];
            ASSERT_EQ(fillet->Evaluate(Point2(j, t[i]), 2, nullptr, 0, grid), 0);
            const int index = i * 2 + j;
            EXPECT_TRUE(Near(grid[0], d.positions[index], 1e-12 * 4)) << i << ", " << j;
            EXPECT_TRUE(Near(grid[1], d.tangents[index], 1e-11)) << i << ", " << j;
            EXPECT_TRUE(Near(grid[2], d.secondDerivatives[index], 1e-10)) << i << ", " << j;
        }
    }
    // One sample in each span: v = 1.3 lies in 0.7..2 and v = 0.2 in 0..0.7.
    rkgtest::ExpectGridMatchesDifferences(*fillet, Point2(0.4, 1.3), 1e-5, 1e-5, 1e-6, true, "fillet");
    rkgtest::ExpectGridMatchesDifferences(*fillet, Point2(0.8, 0.2), 1e-5, 1e-5, 1e-6, true, "fillet");
}

TEST(RkgFilletSurface, AnswersItsKindAndKeepsItsFields) {
    const RkgCountedPtr<RkgSurface> fillet = CubicFillet();
    ASSERT_TRUE(fillet);
    EXPECT_EQ(fillet->GetType(), 15047u);
    for (std::uint32_t id : {15047u, 15031u, 15001u}) {
        EXPECT_TRUE(fillet->IsOfType(id)) << id;
    }
    for (std::uint32_t id : {15039u, 15040u, 15002u, 14300u}) {
        EXPECT_FALSE(fillet->IsOfType(id)) << id;
    }
    // A reference into the surface, usable only while the fillet lives. Three sections of three
    // points make the 9 positions.
    const RkgFilletDefinition& d = static_cast<const RkgFilletSurface&>(*fillet).GetDefinition();
    EXPECT_EQ(d.parameters.size, 3u);
    EXPECT_EQ(d.positions.size, 9u);
    ASSERT_EQ(d.reserved.size, 1u);
    EXPECT_EQ(d.reserved[0], 7.0);
}

TEST(RkgFilletSurface, TrimsBoundTheSecondParameter) {
    RkgFilletDefinition d = CubicDefinition();
    // The trim lies inside the sections' range 0..2.5 and becomes the domain in v, while the
    // sections outside it still shape the surface.
    d.trim = Interval(0.5, 2.0);
    RkgCountedPtr<RkgSurface> fillet;
    ASSERT_EQ(MakeFilletSurface(d, fillet), 0);
    const Box2 domain = fillet->GetDomain();
    EXPECT_EQ(domain.min.y, 0.5);
    EXPECT_EQ(domain.max.y, 2.0);
    // Not extendable: bounds beyond the sections are refused, inside accepted.
    EXPECT_EQ(fillet->SetDomain(Box2(Point2(0, 0.6), Point2(1, 1.5))), 0);
    // Each refused box has just one bound out of range: here v = -1, and below u = 1.5 past the
    // end of the blend at 1.
    EXPECT_EQ(fillet->SetDomain(Box2(Point2(0, -1), Point2(1, 1.5))), 9002);
    EXPECT_EQ(fillet->SetDomain(Box2(Point2(0, 0.6), Point2(1.5, 1.5))), 9002);
}

TEST(RkgFilletSurface, ProjectionsBoxesTransformsAndClones) {
    const RkgCountedPtr<RkgSurface> fillet = CubicFillet();
    ASSERT_TRUE(fillet);
    for (const Point2 uv : {Point2(0.3, 0.4), Point2(0.7, 1.9), Point2(0.5, 1.0)}) {
        Point2 found;
        // The last sample, v = 1.0, is a section joint, so the projection also has to settle where
        // two spans meet.
        ASSERT_EQ(fillet->ProjectPoint(rkgtest::At(*fillet, uv.x, uv.y), found, 0), 0);
        EXPECT_NEAR(found.x, uv.x, 1e-9);
        EXPECT_NEAR(found.y, uv.y, 1e-9);
    }
    Box3 box;
    ASSERT_EQ(fillet->ComputeBoundingBox(fillet->GetDomain(), box), 0);
    for (int i = 0; i <= 20; ++i) {
        for (int k = 0; k <= 50; ++k) {
            const Point3 p = rkgtest::At(*fillet, i / 20.0, 2.5 * k / 50.0);
            // No slack is given: the box must hold each of the 21 x 51 points outright, so it may
            // be too large but not too small.
            EXPECT_TRUE(p.x >= box.min.x && p.y >= box.min.y && p.z >= box.min.z && p.x <= box.max.x &&
                        p.y <= box.max.y && p.z <= box.max.z)
                << i << ", " << k << ": " << p.x << " " << p.y << " " << p.z << " box " << box.min.x << " "
                << box.min.y << " " << box.min.z << " " << box.max.x << " " << box.max.y << " " << box.max.z;
        }
    }
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const Point3& scale : rkgtest::kScales) {
        RkgCountedPtr<RkgSurface> moved;
        // Each scale starts from a fresh clone. Were the data shared with the source, the
        // transforms would move the fillet as well, and the closed form at the end would no longer
        // fit.
        ASSERT_EQ(fillet->Clone(moved), 0);
        ASSERT_EQ(moved->Transform(frame, &scale), 0);
        for (const Point2 uv : {Point2(0.1, 0.2), Point2(0.6, 2.1)}) {
            const Point3 expected = rkgtest::MapPoint(frame, scale, rkgtest::At(*fillet, uv.x, uv.y));
            EXPECT_TRUE(Near(rkgtest::At(*moved, uv.x, uv.y), expected, 1e-12 * rkgtest::Size(expected)));
        }
    }
    // The clones above left the source where it was.
    EXPECT_TRUE(Near(rkgtest::At(*fillet, 0.5, 1.0), ClosedForm(0.5, 1.0, 0, 0), 1e-12 * 10));
}

TEST(RkgFilletSurface, MakerRefusesBadDefinitions) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        // Changes one thing in an otherwise valid definition, so the status can be put down to
        // that change.
        std::function<void(RkgFilletDefinition&)> spoil;
        std::int32_t status;
    };
    // Wrong counts and non-finite points answer 9001, while parameters or trims out of order or
    // range answer 9002. The sections must increase strictly: 0, 0, 2.5 is refused just as 0, 1,
    // 0.5 is. A trim of 3..4 lies wholly past the last section at 2.5.
    const Case cases[] = {
        {"one section", [](RkgFilletDefinition& d) { d.parameters.SetCapacity(1); }, 9001},
        {"one point per section", [](RkgFilletDefinition& d) { d.pointsPerSection = 1; }, 9001},
        {"too many points", [](RkgFilletDefinition& d) { d.pointsPerSection = 33; }, 9001},
        {"missing tangent", [](RkgFilletDefinition& d) { d.tangents.RemoveAt(0); }, 9001},
        {"NaN position", [nan](RkgFilletDefinition& d) { d.positions[4] = Point3(nan, 0, 0); }, 9001},
        {"decreasing parameters", [](RkgFilletDefinition& d) { d.parameters[2] = 0.5; }, 9002},
        {"repeated parameter", [](RkgFilletDefinition& d) { d.parameters[1] = 0.0; }, 9002},
        {"trim beyond the sections", [](RkgFilletDefinition& d) { d.trim = Interval(3.0, 4.0); }, 9002},
        {"inverted trim", [](RkgFilletDefinition& d) { d.trim = Interval(2.0, 1.0); }, 9002},
    };
    for (const Case& c : cases) {
        RkgFilletDefinition d = CubicDefinition();
        c.spoil(d);
        // The output starts out holding a valid surface, so the empty pointer expected below
        // proves that a refusal clears it.
        RkgCountedPtr<RkgSurface> out = CubicFillet();
        EXPECT_EQ(MakeFilletSurface(d, out), c.status) << c.name;
        EXPECT_FALSE(out) << c.name;
    }
}

TEST(RkgFilletSurface, InvertsRandomPointsAndConvertsWithinTheTolerance) {
    const RkgCountedPtr<RkgSurface> fillet = CubicFillet();
    ASSERT_TRUE(fillet);
    const Box2 domain = fillet->GetDomain();
    rkgtest::UnitRandom next(1234);
    for (int i = 0; i < 50; ++i) {
        const Point2 uv(domain.min.x + next() * (domain.max.x - domain.min.x),
                        domain.min.y + next() * (domain.max.y - domain.min.y));
        RkgArray<SurfaceProjectionResult> feet;
        ASSERT_EQ(fillet->ProjectPoint(rkgtest::At(*fillet, uv.x, uv.y), 0, nullptr, nullptr, 0, feet), 0);
        // A point on the surface has to give exactly one foot. The check has to be fatal, because
        // the lines after it read the first entry.
        ASSERT_EQ(feet.size, 1u);
        EXPECT_NEAR(feet.data[0].uv.x, uv.x, 1e-9) << uv.x << "," << uv.y;
        EXPECT_NEAR(feet.data[0].uv.y, uv.y, 1e-9 * (1.0 + uv.y)) << uv.x << "," << uv.y;
    }
    for (double tolerance : {1e-6, 1e-3}) {
        RkgApproximationParameters parameters;
        parameters.tolerance = tolerance;
        // The parameters must be kept, since the loop below compares the two surfaces at equal u
        // and v.
        parameters.keepParameters = 1;
        RkgCountedPtr<RkgSurface> bspline;
        double reported = -1.0;
        ASSERT_EQ(fillet->ConvertToBSpline(nullptr, parameters, &reported, bspline), 0) << tolerance;
        ASSERT_EQ(bspline->GetType(), 15002u);
        double largest = 0.0;
        for (int i = 0; i <= 40; ++i) {
            for (int k = 0; k <= 25; ++k) {
                const double u = domain.min.x + (domain.max.x - domain.min.x) * i / 40.0;
                const double v = domain.min.y + (domain.max.y - domain.min.y) * k / 25.0;
                largest = std::max(largest, Point3Distance(rkgtest::At(*fillet, u, v), rkgtest::At(*bspline, u, v)));
            }
        }
        EXPECT_LT(largest, tolerance);
        // The reported deviation has to be a true upper bound for what is measured; 1e-15 only
        // allows for rounding. The starting value of -1 would fail here if the conversion left it
        // unset.
        EXPECT_LE(largest, reported + 1e-15);
    }
}
