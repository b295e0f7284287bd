// Point solves of the surface adapter over a native cylinder of radius 2
// about Z whose first parameter runs in degrees (period 360). The native
// projection either answers from geometry or hands back scripted candidates,
// so the seam and selection rules can be driven case by case.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IwRkgFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/rk/IwRkSurface.h"
#include "iw/rk/IwRkgSurface.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// Exact at whole quarter turns, so that symmetric points tie exactly.
void CosSinDegrees(double theta, double& c, double& s) {
    const double quarters = theta / 90.0;
    if (quarters == std::floor(quarters)) {
        const int q = ((static_cast<int>(quarters) % 4) + 4) % 4;
        static constexpr double kc[4] = {1, 0, -1, 0}, ks[4] = {0, 1, 0, -1};
        c = kc[q];
        s = ks[q];
        return;
    }
    c = std::cos(theta * kDegree);
    s = std::sin(theta * kDegree);
}

IwVector3d CylinderDerivative(double radius, double theta, double z, std::uint32_t j, std::uint32_t i) {
    if (j > 0 && i > 0) return {0, 0, 0};
    if (i == 1) return {0, 0, 1};
    if (i > 1) return {0, 0, 0};
    double c = 0, s = 0;
    CosSinDegrees(theta + j * 90.0, c, s);
    const double f = radius * std::pow(kDegree, j);
    return {f * c, f * s, j == 0 ? z : 0.0};
}

class SolvedCylinder : public IwRkSurface {
public:
    double radius = 2.0;
    // When set, ProjectPointNative answers these native (θ, z) instead.
    bool scripted = false;
    std::vector<IwVector2d> candidates;
    mutable std::vector<double> askedTolerances;

    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double, std::uint32_t, IwVector3d& point) const override {
        point = CylinderDerivative(radius, uv.x, uv.y, 0, 0);
        return 1000;
    }
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool, bool, std::uint32_t,
                                 double, std::uint32_t, IwVector3d* values) const override {
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i)
                values[j * (o2 + 1) + i] = CylinderDerivative(radius, uv.x, uv.y, j, i);
        return 1000;
    }
    std::uint32_t ProjectPointNative(const IwExtent2d& box, std::uint32_t, const IwVector3d& p, double, double tolerance,
                                     std::uint32_t, std::uint32_t, IwSolutionArray& out, const void*) const override {
        askedTolerances.push_back(tolerance);
        out.RemoveAll();
        std::vector<IwVector2d> feet = candidates;
        if (!scripted) {
            double theta = std::atan2(p.y, p.x) / kDegree;
            if (theta < 0) theta += 360.0;
            const double z = std::fmin(std::fmax(p.z, box.v.min), box.v.max);
            feet = {{theta, z}, {theta < 180 ? theta + 180 : theta - 180, z}};
        }
        for (const IwVector2d& f : feet) {
            IwSolution s{};
            s.kind = 1;
            s.parameterCount = 2;
            s.parameters[0] = f.x;
            s.parameters[1] = f.y;
            out.Add(s);
        }
        return 1000;
    }
};

struct IwRkSurfaceSolvesTest : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    std::vector<IwRootObject*> made;
    void TearDown() override {
        for (IwRootObject* o : made) o->Destroy(1);
    }
    // u in degrees over [0, 360] (periodic), v over [0, 10].
    SolvedCylinder* Make(const IwExtent1d& u = {0, 360}) {
        SolvedCylinder* const c = new (&context) SolvedCylinder();
        made.push_back(c);
        EXPECT_EQ(c->SetMappers(IwRkPeriodicParam1d(u, 0, 360), IwRkParam1d({0, 10}, 1, 0)), 1000u);
        return c;
    }
    static IwVector3d At(double theta, double z, double r) {
        double c = 0, s = 0;
        CosSinDegrees(theta, c, s);
        return {r * c, r * s, z};
    }
};

TEST_F(IwRkSurfaceSolvesTest, LocalSolveCountsByTypeAndTolerance) {
    SolvedCylinder* const c = Make();
    const IwExtent2d domain = c->GetUVDomain();
    const IwVector2d guess{25, 4};
    struct Row {
        std::uint32_t type;
        double tolerance;
        std::uint32_t found;
    } rows[] = {{0, 0.5, 0}, {0, 1.5, 1}, {3, 0.5, 1}, {5, 1e-6, 1}};
    for (const Row& row : rows) {
        std::uint32_t found = 7;
        IwSolution s{};
        ASSERT_EQ(c->LocalPointSolveExtended(domain, row.type, At(30, 4, 3.0), &guess, row.tolerance, false, found,
                                             s, false),
                  1000u);
        EXPECT_EQ(found, row.found) << row.type << " " << row.tolerance;
        if (row.found == 0) continue;
        EXPECT_NEAR(s.distance, 1.0, 1e-12);
        EXPECT_NEAR(s.parameters[0], 30.0, 1e-9);
        EXPECT_NEAR(s.parameters[1], 4.0, 1e-12);
        EXPECT_EQ(s.parameterCount, 2u);
    }
}

// Candidates about half a period from the guess are the far side; the
// half-period filter includes both ends of [0.4 P, 0.6 P].
TEST_F(IwRkSurfaceSolvesTest, HalfPeriodFilter) {
    SolvedCylinder* const c = Make();
    c->scripted = true;
    const IwVector2d guess{10, 5};
    struct Row {
        double fraction;
        bool kept;
    } rows[] = {{0.4, false}, {0.6, false}, {0.5, false}, {0.39, true}, {-0.39, true}, {0.45, false}};
    for (const Row& row : rows) {
        c->candidates = {{10 + row.fraction * 360, 5}};
        std::uint32_t found = 0;
        IwVector2d result{-1, -1};
        ASSERT_EQ(c->LocalPointSolveNative(At(0, 0, 0), guess, {{0, 360}, {0, 10}}, 1e-9, 2e-9, false, found, result,
                                           false),
                  1000u);
        EXPECT_EQ(found, row.kept ? 1u : 0u) << row.fraction;
        if (row.kept) {
            EXPECT_EQ(result.x, 10 + row.fraction * 360);
        } else {
            EXPECT_EQ(result.x, -1) << "nothing written when the filter removes every candidate";
        }
    }
    // The filtered ones drop out of a list; the others decide.
    c->candidates = {{154, 5}, {226, 5}, {150.4, 5}};
    std::uint32_t found = 0;
    IwVector2d result{};
    ASSERT_EQ(c->LocalPointSolveNative(At(0, 0, 0), guess, {{0, 360}, {0, 10}}, 1e-9, 2e-9, false, found, result,
                                       false),
              1000u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(result.x, 150.4);
}

// Guess at 1°, candidates at 359° and 30°: without the seam flag the way
// across the seam does not count; with it 359° is 2° away.
TEST_F(IwRkSurfaceSolvesTest, SeamMeasureChoosesByFlag) {
    SolvedCylinder* const c = Make();
    c->scripted = true;
    c->candidates = {{359, 5}, {30, 5}};
    for (const bool seam : {false, true}) {
        std::uint32_t found = 0;
        IwVector2d result{};
        ASSERT_EQ(c->LocalPointSolveNative(At(0, 0, 0), {1, 5}, {{0, 360}, {0, 10}}, 1e-9, 2e-9, false, found, result,
                                           seam),
                  1000u);
        EXPECT_EQ(found, 1u);
        EXPECT_EQ(result.x, seam ? 359.0 : 30.0) << seam;
    }
}

// A single candidate 0.7 P away is kept by the filter but is a jump over
// half a period: the kit's own iteration from the guess answers.
TEST_F(IwRkSurfaceSolvesTest, HalfPeriodGuardRunsTheKitIteration) {
    SolvedCylinder* const c = Make();
    c->scripted = true;
    c->candidates = {{10 + 0.7 * 360, 5}};
    std::uint32_t found = 0;
    IwVector2d result{};
    ASSERT_EQ(c->LocalPointSolveNative(At(12, 5, 3.0), {10, 5}, {{0, 360}, {0, 10}}, 1e-9, 2e-9, false, found, result,
                                       false),
              1000u);
    EXPECT_EQ(found, 1u);
    EXPECT_NEAR(result.x, 12.0, 1e-6);
    EXPECT_NEAR(result.y, 5.0, 1e-6);
}

// A kit answer just beyond umax with equal distances to both u ends: the
// local solve's edge rule keeps umin, the global clamp umax.
TEST_F(IwRkSurfaceSolvesTest, EdgeTiesDifferBetweenLocalAndGlobal) {
    SolvedCylinder* const c = Make({0, 90});
    c->scripted = true;
    c->candidates = {{90.5, 5}};
    const IwExtent2d domain = c->GetUVDomain();
    const IwVector3d point{1.5, 1.5, 5};
    const IwVector2d guess{89, 5};
    std::uint32_t found = 0;
    IwSolution s{};
    ASSERT_EQ(c->LocalPointSolveExtended(domain, 3, point, &guess, 1e-6, false, found, s, false), 1000u);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(s.parameters[0], 0.0);
    EXPECT_EQ(s.parameters[1], 5.0);
    // The distance is the one measured before the move.
    EXPECT_NEAR(s.distance, (At(90.5, 5, 2) - point).Length(), 1e-12);

    IwSolutionArray all;
    ASSERT_EQ(c->GlobalPointSolveExtended(domain, 3, point, 1e-6, nullptr, 1, false, all), 1000u);
    ASSERT_EQ(all.GetSize(), 1u);
    EXPECT_EQ(all[0].parameters[0], 90.0);
    EXPECT_NEAR(all[0].distance, (At(90, 5, 2) - point).Length(), 1e-12);

    // With the outside flag the answer stays where it fell.
    ASSERT_EQ(c->GlobalPointSolveExtended(domain, 3, point, 1e-6, nullptr, 1, true, all), 1000u);
    ASSERT_EQ(all.GetSize(), 1u);
    EXPECT_NEAR(all[0].parameters[0], 90.5, 1e-12);
}

TEST_F(IwRkSurfaceSolvesTest, ClampSolutionToBoxTable) {
    SolvedCylinder* const c = Make();
    const IwExtent2d box{{0, 90}, {0, 10}};
    struct Row {
        IwVector2d in;
        IwVector3d point;
        IwVector2d out;
        bool moved;
    } rows[] = {
        {{45, 5}, {9, 9, 9}, {45, 5}, false},
        {{95, 5}, {1.5, 1.5, 5}, {90, 5}, true},    // u tie: upper end
        {{-5, 5}, {3, 0.1, 5}, {0, 5}, true},       // u nearer the lower end
        {{45, 12}, {1, 1, 5}, {45, 10}, true},      // v tie: upper end
        {{45, -1}, {1, 1, 2}, {45, 0}, true},       // v nearer the lower end
        {{95, 12}, {1.5, 1.5, 5}, {0, 0}, true},    // four equal corners: the first
        {{95, 12}, {0.1, 2, 9}, {90, 10}, true},
    };
    for (const Row& row : rows) {
        IwVector2d out{};
        double distance = 0;
        ASSERT_EQ(IwRkSurface::ClampSolutionToBox(*c, box, 1e-9, row.point, row.in, out, distance), 1000u);
        EXPECT_EQ(out, row.out) << row.in.x << " " << row.in.y;
        if (row.moved) {
            IwVector3d p{};
            ASSERT_EQ(c->EvaluatePoint(out, p), 1000u);
            EXPECT_NEAR(distance, (p - row.point).Length(), 1e-12);
        } else {
            EXPECT_EQ(distance, 1e20);
        }
    }
}

TEST_F(IwRkSurfaceSolvesTest, GlobalSolveSelectsAndOrders) {
    SolvedCylinder* const c = Make();
    c->scripted = true;
    const IwExtent2d domain = c->GetUVDomain();
    const double tol = 1e-3;
    // Distances 1, 1 + tol/2 and 1 + 2 tol from the point (3, 0, 5).
    auto zFor = [](double d) { return 5 + std::sqrt(d * d - 1.0); };
    c->candidates = {{0, zFor(1 + 2 * tol)}, {0, 5}, {0, zFor(1 + tol / 2)}};
    IwSolutionArray out;
    ASSERT_EQ(c->GlobalPointSolveExtended(domain, 3, {3, 0, 5}, tol, nullptr, 1, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_NEAR(out[0].distance, 1.0, 1e-12);
    EXPECT_NEAR(out[1].distance, 1 + tol / 2, 1e-12);
    ASSERT_EQ(c->GlobalPointSolveExtended(domain, 3, {3, 0, 5}, tol, nullptr, 0, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u) << "mode 0 keeps the nearest";
    EXPECT_NEAR(out[0].distance, 1.0, 1e-12);

    // Types 0 and 5: the same u band (within tol) orders by v.
    const double t = 0.1;
    c->candidates = {{0.5, 0.2}, {0.5 + t / 2, 0.1}};
    const IwVector3d point = At(0.5, 0.15, 2.0);
    for (const std::uint32_t type : {0u, 5u}) {
        ASSERT_EQ(c->GlobalPointSolveExtended(domain, type, point, t, nullptr, 1, false, out), 1000u);
        ASSERT_EQ(out.GetSize(), 2u) << type;
        EXPECT_EQ(out[0].parameters[0], 0.5 + t / 2) << type;
        EXPECT_EQ(out[0].parameters[1], 0.1) << type;
        EXPECT_EQ(out[1].parameters[1], 0.2) << type;
    }
    // Type 0 drops everything beyond the tolerance.
    ASSERT_EQ(c->GlobalPointSolveExtended(domain, 0, {3, 0, 0.15}, t, nullptr, 1, false, out), 1000u);
    EXPECT_EQ(out.GetSize(), 0u);
}

TEST_F(IwRkSurfaceSolvesTest, GlobalSolveRefusesOtherKindsAndModes) {
    SolvedCylinder* const c = Make();
    struct Row {
        std::uint32_t type, mode;
    } rows[] = {{4, 1}, {3, 2}, {1, 0}, {5, 7}};
    for (const Row& row : rows) {
        IwSolutionArray out;
        IwSolution stale{};
        stale.kind = 1;
        out.Add(stale);
        EXPECT_EQ(c->GlobalPointSolveExtended(c->GetUVDomain(), row.type, {3, 0, 5}, 1e-3, nullptr, row.mode, false,
                                              out),
                  1001u);
        EXPECT_EQ(out.GetSize(), 0u);
    }
}

// Uniform placement scale k: the native side sees tolerance / k (type 3;
// type 0 of the local solve divides by √2 more).
TEST_F(IwRkSurfaceSolvesTest, PlacementScaleDividesTheNativeTolerance) {
    for (const double k : {1.0, 2.0, 0.5, 4.0}) {
        SolvedCylinder* const c = Make();
        const double record[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, k, k, k};
        ASSERT_EQ(c->SetPlacementFromRecord(record), 1000u);
        EXPECT_EQ(c->HasPlacement(), k != 1.0);
        const double tol = 1e-3;
        const IwVector2d guess{30, 2};
        std::uint32_t found = 0;
        IwSolution s{};
        ASSERT_EQ(c->LocalPointSolveExtended(c->GetUVDomain(), 3, At(30, 2 * k, 3 * k), &guess, tol, false, found, s,
                                             false),
                  1000u);
        ASSERT_EQ(c->askedTolerances.size(), 1u);
        EXPECT_NEAR(c->askedTolerances[0], tol / k, 1e-15) << k;
        EXPECT_EQ(found, 1u);
        EXPECT_NEAR(s.distance, k, 1e-9) << "the distance is measured in model space";
        IwSolutionArray out;
        ASSERT_EQ(c->GlobalPointSolveExtended(c->GetUVDomain(), 3, At(30, 2 * k, 3 * k), tol, nullptr, 0, false, out),
                  1000u);
        ASSERT_EQ(c->askedTolerances.size(), 2u);
        EXPECT_NEAR(c->askedTolerances[1], tol / k, 1e-15) << k;
        ASSERT_EQ(out.GetSize(), 1u);
        EXPECT_NEAR(out[0].distance, k, 1e-9);
    }
}

// The plain adapter reports the native 1008 from both solves.
TEST_F(IwRkSurfaceSolvesTest, PlainAdapterReportsNativeAbsence) {
    struct Plain : IwRkSurface {};
    Plain* const p = new (&context) Plain();
    made.push_back(p);
    ASSERT_EQ(p->SetMappers(IwRkParam1d({0, 1}, 1, 0), IwRkParam1d({0, 1}, 1, 0)), 1000u);
    std::uint32_t found = 5;
    IwSolution s{};
    const IwVector2d guess{0.5, 0.5};
    EXPECT_EQ(p->LocalPointSolveExtended(p->GetUVDomain(), 3, {0, 0, 1}, &guess, 1e-6, false, found, s, false), 1008u);
    EXPECT_EQ(found, 0u);
    IwSolutionArray out;
    EXPECT_EQ(p->GlobalPointSolveExtended(p->GetUVDomain(), 3, {0, 0, 1}, 1e-6, nullptr, 0, false, out), 1008u);
    EXPECT_EQ(out.GetSize(), 0u);
}

struct IwRkgSurfaceSolvesTest : iwrkg::KitSession {
    IwContext context{0, 0, 0, 0};
};

// The RKGEOM cylinder takes the kit's local solve, and the global one
// through RKGEOM's projection.
TEST_F(IwRkgSurfaceSolvesTest, CylinderAdapterSolves) {
    IwSurface* made = nullptr;
    ASSERT_EQ(IwRkgSurface::Create(&context, iwrkg::Cylinder(), &made), 1000u);
    const IwExtent2d domain{{0, 360}, {-10, 10}};
    const IwVector3d point{0, 3, 4};  // 1 away from kit (90, 4)
    const IwVector2d guess{80, 3};
    struct Row {
        std::uint32_t type;
        double tolerance;
        std::uint32_t found;
    } rows[] = {{0, 0.5, 0}, {3, 0.5, 1}, {0, 1.5, 1}};
    for (const Row& row : rows) {
        std::uint32_t found = 9;
        IwSolution s{};
        ASSERT_EQ(made->LocalPointSolveExtended(domain, row.type, point, &guess, row.tolerance, false, found, s, false),
                  1000u);
        EXPECT_EQ(found, row.found) << row.type;
        if (found == 0) continue;
        EXPECT_NEAR(s.distance, 1.0, 1e-7);
        EXPECT_NEAR(s.parameters[0], 90.0, 1e-5);
        EXPECT_NEAR(s.parameters[1], 4.0, 1e-7);
    }
    IwSolutionArray out;
    ASSERT_EQ(made->GlobalPointSolveExtended(domain, 3, point, 1e-6, nullptr, 0, false, out), 1000u);
    ASSERT_EQ(out.GetSize(), 1u);
    EXPECT_NEAR(out[0].parameters[0], 90.0, 1e-6);
    EXPECT_NEAR(out[0].parameters[1], 4.0, 1e-9);
    EXPECT_NEAR(out[0].distance, 1.0, 1e-9);
    made->Destroy(1);
}

// The kit's global solve asks every answer with mode 1 and the nearest with
// mode 0, and the RKGEOM adapter answers as asked.
TEST_F(IwRkgSurfaceSolvesTest, GlobalSolveModesReachTheAdapter) {
    IwSurface* made = nullptr;
    ASSERT_EQ(IwRkgSurface::Create(&context, iwrkg::Cylinder(), &made), 1000u);
    const IwExtent2d domain{{0, 360}, {-10, 10}};
    // 1 away from (90, 4), 5 away from (270, 4).
    const IwVector3d point{0, 3, 4};
    struct Row {
        std::uint32_t type;
        std::uint32_t mode;
        std::vector<double> distances;
    } rows[] = {
        {5, 1, {1.0, 5.0}},
        {5, 0, {1.0}},
        {3, 1, {1.0}},
        {3, 0, {1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << ", mode " << row.mode);
        IwSolutionArray out;
        ASSERT_EQ(made->GlobalPointSolveExtended(domain, row.type, point, 1e-6, nullptr, row.mode, false, out), 1000u);
        ASSERT_EQ(out.GetSize(), row.distances.size());
        for (std::uint32_t k = 0; k < out.GetSize(); ++k) {
            EXPECT_NEAR(out[k].distance, row.distances[k], 1e-9);
            EXPECT_NEAR(out[k].parameters[0], row.distances[k] < 2 ? 90.0 : 270.0, 1e-6);
            EXPECT_NEAR(out[k].parameters[1], 4.0, 1e-9);
        }
    }
    made->Destroy(1);
}

}  // namespace
