// The surface adapter over RKGEOM surfaces: kit parameters are RKGEOM's
// caller parameters (degrees stay degrees), the native operations ask the
// RKGEOM surface, and the adapter holds one counted reference on it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwRkgFixtures.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwBridgeProbe.h"
#include "iw/geometry/IwSurfaceProjectionProbe.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

using namespace iwrkg;

// Checks IwRkgSurface against closed-form points of simple shapes and against RKGEOM's own answers
// at the same parameters. A test wraps a surface, may change its parametrisation on the kit side
// by a swap, reversal, rescaling or restriction, and then looks at what the public and the Native
// methods return. Adapters, copies and resulting surfaces or curves belong to the test and are
// ended with Destroy(1). Status 1000 is success, 1001 a derivative order past the limit, 1006 an
// adapter without a surface and 1008 an operation that is not provided.
constexpr double kPi = 3.14159265358979323846;

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct IwRkgSurfaceTest : AdapterSession {};

TEST_F(IwRkgSurfaceTest, CylinderAnswersInDegrees) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    IwRkgSurface* const a = Adapt(cylinder);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetReferenceCount(), 0u);
    EXPECT_EQ(a->GetContext(), &context);
    for (std::uint32_t id : {15063u, 15031u, 15001u, 12061u, 12060u, 11001u}) EXPECT_TRUE(a->IsKindOf(id)) << id;
    for (std::uint32_t id : {15002u, 15011u, 14300u}) EXPECT_FALSE(a->IsKindOf(id)) << id;
    EXPECT_EQ(a->GetTypeId(), 15063u);
    EXPECT_EQ(a->GetRkgSurface(), cylinder.GetPointer());

    IwVector3d point{};
    ASSERT_EQ(a->EvaluatePoint({90, 5}, point), 1000u);
    ExpectNear(point, {0, 2, 5}, 1e-12);
    IwTA<IwVector3d> d;
    // Orders (1, 1) give four vectors, with order i in u and j in v at index 2i + j: d[1] is the
    // derivative by v and d[2] the one by u. The latter is per degree, 2 pi / 180 or about 0.0349
    // long, where radians would give 2.
    ASSERT_EQ(a->Evaluate({90, 5}, 1, 1, false, false, d), 1000u);
    ASSERT_EQ(d.GetSize(), 4u);
    ExpectNear(d[2], {-2 * kPi / 180, 0, 0}, 1e-12);
    ExpectNear(d[1], {0, 0, 1}, 1e-12);
    IwVector3d normal{};
    ASSERT_EQ(a->EvaluateNormal({90, 5}, false, false, normal), 1000u);
    ExpectNear(normal, {0, 1, 0}, 1e-12);
    double period = 0;
    EXPECT_TRUE(a->IsPeriodic(0, period));
    EXPECT_EQ(period, 360.0);
    EXPECT_FALSE(a->IsPeriodic(1, period));
    // The angle's domain is one period. The height, unbounded on a cylinder, is reported as the
    // finite range -12345 to 12345.
    EXPECT_EQ(a->GetUVDomain(), (IwExtent2d{{0, 360}, {-12345, 12345}}));

    // The swap changes the adapter in place: the same point is now at (5, 90), and the normal
    // turns round because exchanging the two tangents changes the sign of their cross product.
    ASSERT_EQ(a->SwapUV(), 1000u);
    ASSERT_EQ(a->EvaluatePoint({5, 90}, point), 1000u);
    ExpectNear(point, {0, 2, 5}, 1e-12);
    ASSERT_EQ(a->EvaluateNormal({5, 90}, false, false, normal), 1000u);
    ExpectNear(normal, {0, -1, 0}, 1e-12);
    a->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, ReferencesAreHeldOncePerAdapterAndShared) {
    const RkgCountedPtr<RkgSurface> torus = Torus();
    // The local torus pointer keeps its own reference through the test, so the count can still be
    // read after both adapters are gone.
    const std::uint32_t before = torus.GetPointer()->GetReferenceCount();
    IwRkgSurface* const a = Adapt(torus);
    EXPECT_EQ(torus.GetPointer()->GetReferenceCount(), before + 1);
    IwSurface* copy = nullptr;
    ASSERT_EQ(a->Copy(&context, copy), 1000u);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsKindOf(15063));
    EXPECT_EQ(static_cast<IwRkgSurface*>(copy)->GetRkgSurface(), torus.GetPointer());
    EXPECT_EQ(static_cast<IwRkgSurface*>(copy)->GetSurfaceFlag(), 1u);
    EXPECT_EQ(a->GetSurfaceFlag(), 1u);
    EXPECT_EQ(torus.GetPointer()->GetReferenceCount(), before + 2);
    // A change of the copy's parametrisation leaves the source as it was.
    ASSERT_EQ(copy->ReverseParameter(0), 1000u);
    IwVector3d p{}, q{};
    ASSERT_EQ(a->EvaluatePoint({30, 40}, p), 1000u);
    // Reversing u over [0, 360] sends u to 360 - u, so 330 on the copy is 30 on the source.
    ASSERT_EQ(copy->EvaluatePoint({330, 40}, q), 1000u);
    ExpectNear(p, q, 1e-12);
    Point3 native;
    ASSERT_EQ(torus.GetPointer()->EvaluatePoint(Point2(30, 40), native), 0);
    EXPECT_LT(Distance(native, p), 1e-12);
    copy->Destroy(1);
    a->Destroy(1);
    EXPECT_EQ(torus.GetPointer()->GetReferenceCount(), before);
}

// A copy converts and solves through what its source was made with: it
// approximates and cuts as the source does.
TEST_F(IwRkgSurfaceTest, ACopyApproximatesAndCutsAsItsSource) {
    // The counted pointer passed in is a temporary, so after this statement the adapter's own
    // reference is what keeps the torus alive.
    IwRkgSurface* const torus = Adapt(Torus());
    IwSurface* copy = nullptr;
    ASSERT_EQ(torus->Copy(&context, copy), 1000u);
    IwSurface* approximation = nullptr;
    ASSERT_EQ(static_cast<IwRkgSurface*>(copy)->ApproximateAsBSplineNative(&context, {{10, 100}, {-40, 80}}, 1e-5,
                                                                           approximation),
              1000u);
    ASSERT_NE(approximation, nullptr);
    EXPECT_TRUE(approximation->IsKindOf(15002));
    approximation->Destroy(1);
    copy->Destroy(1);
    torus->Destroy(1);

    IwRkgSurface* const cylinder = Adapt(Cylinder());
    ASSERT_EQ(cylinder->Copy(&context, copy), 1000u);
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 3}, {1, 0, 0}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, frame, plane), 1000u);
    bool fallback = true, second = true;
    IwTA<IwCurve*> curves;
    IwTA<IwVector3d> seeds;
    IwTA<bool> closed;
    ASSERT_EQ(static_cast<IwRkgSurface*>(copy)->IntersectPlaneNative(copy->GetUVDomain(), *plane, nullptr, nullptr,
                                                                     fallback, second, curves, seeds, closed,
                                                                     nullptr, nullptr),
              1000u);
    ASSERT_EQ(curves.GetSize(), 1u);
    ASSERT_NE(curves[0], nullptr);
    IwVector3d p{};
    ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetInterval().min, p), 1000u);
    EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-7);
    EXPECT_NEAR(p.z, 3, 1e-7);
    curves[0]->Destroy(1);
    plane->Destroy(1);
    copy->Destroy(1);
    cylinder->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, NativeDerivativesAreRkgeomsGridRows) {
    const RkgCountedPtr<RkgSurface> surfaces[] = {Cylinder(), Torus(), BSpline()};
    // One point per surface, matched by index. The B-spline's point lies off the inner knots at
    // 0.8 and 1, where the third derivative of a cubic may jump.
    const Point2 at[] = {Point2(40, 3), Point2(50, 70), Point2(0.9, 1.7)};
    struct Row {
        std::uint32_t o1, o2;
        std::uint32_t status;
    };
    // The limit is order 4 in either direction: (4, 4) passes, while a 5 in one of them alone is
    // refused with 1001.
    const Row rows[] = {{0, 0, 1000}, {2, 0, 1000}, {0, 2, 1000}, {1, 1, 1000}, {3, 1, 1000},
                        {4, 4, 1000}, {5, 0, 1001}, {0, 5, 1001}, {9, 9, 1001}};
    for (int s = 0; s < 3; ++s) {
        IwRkgSurface* const a = Adapt(surfaces[s]);
        // Order 4 fills a 5 by 5 table: entry 5i + j holds order i in u and j in v.
        Point3 grid[25];
        ASSERT_EQ(surfaces[s].GetPointer()->Evaluate(at[s], 4, nullptr, 0, grid), 0);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "surface " << s << " orders " << row.o1 << "," << row.o2);
            // Filled with sevens so that an entry the call leaves unwritten shows up as a wrong
            // vector.
            std::vector<IwVector3d> out((row.o1 + 1) * (row.o2 + 1), IwVector3d{7, 7, 7});
            ASSERT_EQ(a->EvaluateNative({at[s].x, at[s].y}, row.o1, row.o2, false, false, 0, 1e-9, 0, out.data()),
                      row.status);
            if (row.status != 1000) continue;
            // The adapter packs its output tightly, o2 + 1 entries to a row, while the grid keeps
            // rows of 5. For orders (3, 1) with i 2 and j 1 that compares out[5] with grid[11].
            // The tolerance grows with the vector's length and stays at 1e-9 for derivatives that
            // are zero.
            for (std::uint32_t i = 0; i <= row.o1; ++i)
                for (std::uint32_t j = 0; j <= row.o2; ++j)
                    EXPECT_LT(Distance(grid[i * 5 + j], out[i * (row.o2 + 1) + j]),
                              1e-9 * (1 + std::sqrt(grid[i * 5 + j].x * grid[i * 5 + j].x +
                                                    grid[i * 5 + j].y * grid[i * 5 + j].y +
                                                    grid[i * 5 + j].z * grid[i * 5 + j].z)))
                        << i << "," << j;
        }
        a->Destroy(1);
    }
}

TEST_F(IwRkgSurfaceTest, KitOrdersAndScalesReachTheNativeSurface) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    // Order 2 gives a 3 by 3 table: grid[2] is the second derivative by height, grid[3] the first
    // and grid[6] the second by angle.
    Point3 grid[9];
    ASSERT_EQ(cylinder.GetPointer()->Evaluate(Point2(20, 3), 2, nullptr, 0, grid), 0);
    // Swapped: kit (u 2, v 0) is the second native derivative along the
    // angle, at kit index 2.
    IwRkgSurface* const swapped = Adapt(cylinder);
    ASSERT_EQ(swapped->SwapUV(), 1000u);
    IwTA<IwVector3d> d;
    // After the swap the kit's (3, 20) is the native (20, 3) and orders (0, 2) become (2, 0), so
    // the last of the three vectors is the second derivative by angle.
    ASSERT_EQ(swapped->Evaluate({3, 20}, 0, 2, false, false, d), 1000u);
    ASSERT_EQ(d.GetSize(), 3u);
    EXPECT_LT(Distance(grid[6], d[2]), 1e-12);
    ASSERT_EQ(swapped->Evaluate({3, 20}, 2, 0, false, false, d), 1000u);
    ASSERT_EQ(d.GetSize(), 3u);
    EXPECT_LT(Distance(grid[2], d[2]), 1e-12);
    swapped->Destroy(1);
    // Kit u over [0, 180] for the whole turn: scale 2 in native degrees per
    // kit unit; reversed, -2.
    IwRkgSurface* const scaled = Adapt(cylinder);
    ASSERT_EQ(scaled->ReparametrizeWithDomain(IwExtent2d{{0, 180}, {-12345, 12345}}), 1000u);
    ASSERT_EQ(scaled->ReverseParameter(0), 1000u);
    // Kit u 170 is 180 - 170 = 10 before the reversal and twice that, 20, in native degrees, the
    // point the grid was taken at. By the chain rule the first derivative is multiplied by -2 and
    // the second by the square of it, 4.
    ASSERT_EQ(scaled->Evaluate({170, 3}, 2, 0, false, false, d), 1000u);
    ASSERT_EQ(d.GetSize(), 3u);
    const Point3 first = grid[3], second = grid[6];
    ExpectNear(d[1], IwVector3d{first.x, first.y, first.z} * -2.0, 1e-12);
    ExpectNear(d[2], IwVector3d{second.x, second.y, second.z} * 4.0, 1e-12);
    scaled->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, NeedsConversionOnlyWhenTheKitChangedIt) {
    struct Row {
        const char* change;
        std::function<std::uint32_t(IwSurface&)> apply;
        bool needs;
    };
    // The B-spline's domain is [0, 2] by [0, 3]: the first restriction cuts it, while the last one
    // names it exactly and so counts as no change.
    const Row rows[] = {
        {"fresh", [](IwSurface&) { return 1000u; }, false},
        {"restrict", [](IwSurface& s) { return s.RestrictDomain({{0.2, 1.5}, {0, 3}}); }, true},
        {"reverse", [](IwSurface& s) { return s.ReverseParameter(1); }, true},
        {"reparametrise", [](IwSurface& s) { return s.ReparametrizeWithDomain({{0, 1}, {0, 1}}); }, true},
        // The exchange alone is a change, though the mappers stay identities.
        {"swap", [](IwSurface& s) { return s.SwapUV(); }, true},
        {"restrict to its own domain", [](IwSurface& s) { return s.RestrictDomain({{0, 2}, {0, 3}}); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        IwRkgSurface* const a = Adapt(BSpline());
        ASSERT_EQ(row.apply(*a), 1000u);
        EXPECT_EQ(a->NeedsConversion(), row.needs);
        a->Destroy(1);
    }
}

TEST_F(IwRkgSurfaceTest, ProjectionKeepsOneAnswerInModeZeroAndAllInTheOthers) {
    const RkgCountedPtr<RkgSurface> torus = Torus();
    // Above the centre: every point of the inner equator is as near, and
    // RKGEOM answers several of them.
    const Point3 query(0, 0, 0.5);
    RkgArray<SurfaceProjectionResult> direct;
    const double tolerance = 1e-9;
    ASSERT_EQ(torus.GetPointer()->ProjectPoint(query, 1, nullptr, &tolerance, 0, direct), 0);
    ASSERT_GE(direct.size, 2u);
    IwRkgSurface* const a = Adapt(torus);
    // Mode 0 keeps the nearest; 1, the kit's mode for every answer, and 3
    // keep all.
    for (std::uint32_t mode : {0u, 1u, 3u}) {
        IwSolutionArray found;
        // The leftover solution has to be gone afterwards, or the count would be one too high.
        found.Add(IwSolution{});
        ASSERT_EQ(a->ProjectPointNative(a->GetUVDomain(), 3, {0, 0, 0.5}, 0.5e-9, 1e-9, 0, mode, found, nullptr),
                  1000u);
        // The answers keep RKGEOM's order, and parameters and distances are compared for exact
        // equality, so the adapter may not round or rescale them here. In mode 0 the one answer
        // kept is compared with direct[0].
        ASSERT_EQ(found.GetSize(), mode == 0 ? 1u : direct.size) << mode;
        for (std::uint32_t k = 0; k < found.GetSize(); ++k) {
            EXPECT_EQ(found[k].kind, 1u);
            EXPECT_EQ(found[k].parameterCount, 2u);
            EXPECT_EQ(found[k].parameters[0], direct[static_cast<std::int32_t>(k)].uv.x);
            EXPECT_EQ(found[k].parameters[1], direct[static_cast<std::int32_t>(k)].uv.y);
            EXPECT_EQ(found[k].distance, direct[static_cast<std::int32_t>(k)].distance);
        }
    }
    // A guess reaches RKGEOM's search as one more seed.
    const Point2 guess(100, 170);
    // The same guess goes to RKGEOM directly and through the adapter, and the two lists have to
    // agree entry by entry.
    RkgArray<SurfaceProjectionResult> seeded;
    ASSERT_EQ(torus.GetPointer()->ProjectPoint(query, 1, &guess, &tolerance, 0, seeded), 0);
    ASSERT_GE(seeded.size, 1u);
    IwSolutionArray found;
    const IwVector2d kitGuess{guess.x, guess.y};
    ASSERT_EQ(a->ProjectPointNative(a->GetUVDomain(), 3, {0, 0, 0.5}, 0.5e-9, 1e-9, 0, 1, found, &kitGuess), 1000u);
    ASSERT_EQ(found.GetSize(), seeded.size);
    for (std::uint32_t k = 0; k < found.GetSize(); ++k) {
        EXPECT_EQ(found[k].parameters[0], seeded[static_cast<std::int32_t>(k)].uv.x);
        EXPECT_EQ(found[k].parameters[1], seeded[static_cast<std::int32_t>(k)].uv.y);
    }
    a->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, PolesAreNamedByTheCollapsedIsoCurve) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    IwRkgSurface* const a = Adapt(sphere);
    // 9 names no direction, so the value read afterwards must have been written by the call.
    std::uint32_t direction = 9;
    // At the north pole the line of constant v, along u, collapses.
    EXPECT_TRUE(a->IsPointDegenerate({40, 90}, direction, nullptr));
    EXPECT_EQ(direction, 0u);
    direction = 9;
    EXPECT_FALSE(a->IsPointDegenerate({40, 10}, direction, nullptr));
    // After the swap the pole is at kit u 90 and the line that collapses runs along kit v, so the
    // direction is given in kit terms and not in native ones.
    ASSERT_EQ(a->SwapUV(), 1000u);
    EXPECT_TRUE(a->IsPointDegenerate({90, 40}, direction, nullptr));
    EXPECT_EQ(direction, 1u);
    a->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, BoxesAndApproximationsFollowTheSurface) {
    IwRkgSurface* const a = Adapt(Torus());
    // The v range crosses the torus's seam at v 0, so both operations have to accept a box that
    // reaches past it.
    const IwExtent2d part{{10, 100}, {-40, 80}};
    IwExtent3d box;
    ASSERT_EQ(a->ComputeBoundingBox(part, &box, nullptr), 1000u);
    ASSERT_FALSE(box.IsEmpty());
    for (const Point2& uv : Grid(Box2(Point2(10, -40), Point2(100, 80)), 9)) {
        IwVector3d p{};
        ASSERT_EQ(a->EvaluatePoint({uv.x, uv.y}, p), 1000u);
        EXPECT_TRUE(box.Contains(p, 1e-9)) << uv.x << "," << uv.y;
    }
    // Over the native box, in native parameters, within the tolerance.
    IwSurface* approximation = nullptr;
    ASSERT_EQ(a->ApproximateAsBSplineNative(&context, part, 1e-5, approximation), 1000u);
    ASSERT_NE(approximation, nullptr);
    EXPECT_TRUE(approximation->IsKindOf(15002));
    // Sampled at cell centres strictly inside the patch. Both surfaces are evaluated at the same
    // (u, v), so the approximation has to keep the parametrisation and not just the shape. The
    // bound of 1e-4 leaves a factor of ten over the 1e-5 asked for.
    for (const Point2& uv : Grid(Box2(Point2(10, -40), Point2(100, 80)), 7, false)) {
        IwVector3d p{}, q{};
        ASSERT_EQ(a->EvaluatePoint({uv.x, uv.y}, p), 1000u);
        ASSERT_EQ(approximation->EvaluatePoint({uv.x, uv.y}, q), 1000u);
        EXPECT_LT((p - q).Length(), 1e-4) << uv.x << "," << uv.y;
    }
    approximation->Destroy(1);
    a->Destroy(1);
}

TEST_F(IwRkgSurfaceTest, AnAdapterWithoutSurfaceRefusesEveryNativeOperation) {
    // Built directly, because Create refuses to make an adapter without a surface, as the last
    // lines of the test show.
    auto* const empty = new (&context) IwRkgSurface();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRkgSurface(), nullptr);
    IwVector3d v{};
    IwVector3d values[4];
    IwSolutionArray solutions;
    std::uint32_t direction = 0;
    bool degenerate = false;
    IwOrientedBox box;
    IwSurface* surface = nullptr;
    EXPECT_EQ(empty->EvaluatePointNative({0, 0}, 0, 0, v), 1006u);
    EXPECT_EQ(empty->EvaluateNative({0, 0}, 1, 0, false, false, 0, 0, 0, values), 1006u);
    EXPECT_EQ(empty->EvaluateNormalNative({0, 0}, false, false, 0, 0, v), 1006u);
    EXPECT_EQ(empty->ProjectPointNative({}, 3, v, 0, 0, 0, 3, solutions, nullptr), 1006u);
    EXPECT_EQ(empty->IsPointDegenerateNative({0, 0}, 0, direction, degenerate), 1006u);
    EXPECT_EQ(empty->ComputeBoundingBoxNative({{0, 1}, {0, 1}}, box), 1006u);
    EXPECT_EQ(empty->ApproximateAsBSplineNative(&context, {{0, 1}, {0, 1}}, 1e-6, surface), 1006u);
    EXPECT_EQ(surface, nullptr);
    // The kit side sees a failed evaluation, not a crash.
    EXPECT_NE(empty->EvaluatePoint({0, 0}, v), 1000u);
    EXPECT_TRUE(empty->NeedsConversion());
    empty->Destroy(1);
    // Without a surface nothing is made.
    IwSurface* made = reinterpret_cast<IwSurface*>(&context);
    // The pointer made starts as a non-null address that is not dereferenced, so the null below
    // proves that Create clears its output on failure.
    EXPECT_EQ(IwRkgSurface::Create(&context, RkgCountedPtr<RkgSurface>(), &made), 1006u);
    EXPECT_EQ(made, nullptr);
}

TEST_F(IwRkgSurfaceTest, NotProvidedOperationsSayNotProvided) {
    // This adapter does have a surface, so 1008 here means that the operation itself is not
    // offered, unlike the 1006 of an empty adapter.
    IwRkgSurface* const a = Adapt(Cylinder());
    bool first = true, second = true;
    IwSurface* surface = nullptr;
    std::uint32_t found = 0;
    IwVector2d result{};
    EXPECT_EQ(a->ParameterScalesWithGeometryNative(&first, &second), 1008u);
    EXPECT_EQ(a->CreateOffsetSurfaceNative(&context, 1.0, surface), 1008u);
    EXPECT_EQ(a->ScaleNative(2.0), 1008u);
    EXPECT_EQ(a->RestrictNativeDomain({}), 1008u);
    EXPECT_EQ(a->ExtendNativeDomain({}, nullptr), 1008u);
    EXPECT_EQ(a->ReservedSurfaceOperationC(0, 0, 0), 1008u);
    EXPECT_EQ(a->LocalPointSolveNative({}, {}, {}, 0, 0, false, found, result, false), 1008u);
    EXPECT_TRUE(a->UsesKitLocalSolve(a->GetUVDomain(), 0, {}));
    a->Destroy(1);
}

// OpenCASCADE's projection and extrema over the adapter's bridge find the
// point in the adapter's kit parameters: degrees.
TEST_F(IwRkgSurfaceTest, DegreesStayDegreesThroughTheBridge) {
    IwRkgSurface* const a = Adapt(Cylinder());
    ASSERT_EQ(a->RestrictDomain({{0, 360}, {0, 10}}), 1000u);
    // The point lies on the cylinder at 30 degrees, about (1.732, 1, 7). Were radians to slip in
    // along the way, u would come back as about 0.524.
    const double c = 2 * std::cos(30 * kPi / 180), s = 2 * std::sin(30 * kPi / 180);
    const IwVector3d point{c, s, 7};
    IwTA<IwVector2d> projected, extrema;
    ASSERT_EQ(palvex::detail::ProbeGeomSurfaceProjection(*a, point, projected), 1000u);
    ASSERT_GE(projected.GetSize(), 1u);
    EXPECT_NEAR(projected[0].x, 30, 1e-6);
    EXPECT_NEAR(projected[0].y, 7, 1e-6);
    ASSERT_EQ(palvex::detail::ProbeSurfaceExtrema(*a, point, extrema), 1000u);
    // Extrema are not just the nearest point: the far side, at u 210, is one too. So the list is
    // searched for the expected answer and its order does not matter.
    bool seen = false;
    for (std::uint32_t k = 0; k < extrema.GetSize(); ++k)
        if (std::fabs(extrema[k].x - 30) < 1e-6 && std::fabs(extrema[k].y - 7) < 1e-6) seen = true;
    EXPECT_TRUE(seen);
    a->Destroy(1);
}

}  // namespace
