// Surfaces from RKGEOM into the toolkit and back: exact planes and
// B-splines where asked, adapters otherwise, and back either the very
// RKGEOM surface or a clone that matches what the toolkit made of it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "IwRkgFixtures.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/core/RkgParam.h"

namespace {

using namespace iwrkg;

using IwRkSurfaceConversions = KitSession;

// The kit point at every node of an n × n grid of the kit domain equals the
// RKGEOM point at the same parameters.
void ExpectSamePoints(const IwSurface& kit, const RkgSurface& rkg, double tolerance, int n = 7) {
    // The grid comes from the kit's domain and the same pair goes to both surfaces, so a surface
    // of the right shape with shifted, reversed or exchanged parameters fails too. A failing
    // ASSERT leaves only this helper; the calling test goes on.
    const IwExtent2d d = kit.GetUVDomain();
    // Unbounded directions are sampled near their middle.
    const auto range = [](const IwExtent1d& r) {
        // A range of {-10000, 10000} is sampled over {-5, 5}, while {0, 360} is kept whole. The
        // substitute assumes that a range this wide contains {-5, 5}.
        return r.max - r.min > 1000 ? IwExtent1d{-5, 5} : r;
    };
    const IwExtent1d u = range(d.u), v = range(d.v);
    for (const Point2& uv : Grid(Box2(Point2(u.min, v.min), Point2(u.max, v.max)), n)) {
        IwVector3d p{};
        // The two libraries report success differently: kit calls answer 1000, RKGEOM calls and
        // the conversions answer 0.
        ASSERT_EQ(kit.EvaluatePoint({uv.x, uv.y}, p), 1000u) << uv.x << "," << uv.y;
        Point3 q;
        ASSERT_EQ(rkg.EvaluatePoint(uv, q), 0);
        EXPECT_LT(Distance(q, p), tolerance) << uv.x << "," << uv.y;
    }
}

TEST_F(IwRkSurfaceConversions, EveryKindRoundTripsThroughTheKit) {
    struct Row {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> make;
        // One value is passed for both switches of the conversion. Cylinder and torus become
        // adapters (15063) even when exact forms are asked for; plane and B-spline do so only when
        // they are not.
        bool exact;
        std::uint32_t kitKind;
    };
    const Row rows[] = {
        {"cylinder", Cylinder, true, 15063}, {"torus", Torus, true, 15063},
        {"plane", Plane, true, 15011},       {"plane adapted", Plane, false, 15063},
        {"bspline", [] { return BSpline(); }, true, 15002},
        {"bspline adapted", [] { return BSpline(); }, false, 15063},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgSurface> surface = row.make();
        IwSurface* kit = nullptr;
        ASSERT_EQ(ConvertRkgSurfaceToKit(surface, row.exact, row.exact, &kit), 0);
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(kit->GetTypeId(), row.kitKind);
        ExpectSamePoints(*kit, *surface.GetPointer(), 1e-12);
        RkgCountedPtr<RkgSurface> back;
        ASSERT_EQ(ConvertKitSurfaceToRkg(kit, back), 0);
        ASSERT_NE(back.GetPointer(), nullptr);
        // The way back is measured against the kit surface, which was itself just measured against
        // the original, so the two checks together cover the whole round trip.
        ExpectSamePoints(*kit, *back.GetPointer(), 1e-12);
        if (row.kitKind == 15063) {
            // Untouched: the adapter's own surface, one more reference.
            EXPECT_EQ(back.GetPointer(), surface.GetPointer());
            EXPECT_EQ(GetAdapterSurface(kit), surface.GetPointer());
        } else {
            // An exact plane or B-spline holds no RKGEOM surface, so the lookup answers null and
            // the way back has to build a new one.
            EXPECT_EQ(GetAdapterSurface(kit), nullptr);
        }
        kit->Destroy(1);
    }
}

TEST_F(IwRkSurfaceConversions, ResultCodesOfInputsWithoutConversion) {
    // The pointer starts as a non-null value that is never dereferenced, which shows that a
    // failing conversion clears its output. Filling out with a torus before the calls below serves
    // the same end.
    IwSurface* kit = reinterpret_cast<IwSurface*>(this);
    EXPECT_EQ(ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(), true, true, &kit), 200);
    EXPECT_EQ(kit, nullptr);
    RkgCountedPtr<RkgSurface> out = Torus();
    EXPECT_EQ(ConvertKitSurfaceToRkg(nullptr, out), 200);
    EXPECT_EQ(out.GetPointer(), nullptr);
    // A kit surface of another kind: 20, and nothing handed out.
    IwSurface* base = nullptr;
    ASSERT_EQ(ConvertRkgSurfaceToKit(BSpline(), true, true, &base), 0);
    IwOffsetSurface* offset = nullptr;
    // The local kit hides the fixture's member of the same name, so the context has to be reached
    // through this->kit.
    ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(this->kit, base, 0.5, offset), 1000u);
    out = Torus();
    EXPECT_EQ(ConvertKitSurfaceToRkg(offset, out), 20);
    EXPECT_EQ(out.GetPointer(), nullptr);
    EXPECT_EQ(ConvertIwSurfaceToSurface(offset, out), 20);
    offset->Destroy(1);
    base->Destroy(1);
    // A plane wider than the toolkit's unbounded box has no toolkit plane:
    // -1, and the plane made on the way is gone (LeakSanitizer).
    const RkgCountedPtr<RkgSurface> wide = Plane();
    ASSERT_EQ(wide.GetPointer()->SetDomain(Box2(Point2(-20000, 0), Point2(20000, 1))), 0);
    EXPECT_EQ(ConvertRkgSurfaceToKit(wide, true, true, &kit), -1);
    EXPECT_EQ(kit, nullptr);
    // An adapter without a surface has nothing to give back.
    IwRkgSurface* const empty = new (this->kit) IwRkgSurface();
    out = Torus();
    // The adapter exists but holds no surface, and the answer is the 200 of a null input, not the
    // 20 of an unsuitable kind.
    EXPECT_EQ(ConvertKitSurfaceToRkg(empty, out), 200);
    EXPECT_EQ(out.GetPointer(), nullptr);
    EXPECT_EQ(GetAdapterSurface(empty), nullptr);
    empty->Destroy(1);
    EXPECT_EQ(ConvertRkgSurfaceAdapterToRkg(nullptr, out), 200);
    // The single-kind entries refuse other kinds.
    EXPECT_EQ(ConvertRkgPlaneToKit(Torus().GetPointer(), &kit), 20);
    EXPECT_EQ(ConvertRkgBSplineSurfaceToKit(Plane().GetPointer(), &kit), 20);
    EXPECT_EQ(kit, nullptr);
}

TEST_F(IwRkSurfaceConversions, PlanesKeepTheirParametrisation) {
    struct Row {
        const char* name;
        // Returns void because ASSERT_EQ leaves its function with a plain return. A failed step
        // therefore ends the lambda, not the test.
        std::function<void(RkgSurface&)> change;
    };
    const Row rows[] = {
        {"as made", [](RkgSurface&) {}},
        {"swapped", [](RkgSurface& s) { ASSERT_EQ(s.SwapUV(), 0); }},
        {"reparametrised", [](RkgSurface& s) {
             // The next two calls map {-2, 3} × {1, 4} onto {0, 1} × {0, 2}. Taken linearly, one
             // unit of the new u covers 5 old units and one unit of the new v covers 1.5, so new
             // (0.5, 1) is old (0.5, 2.5). Unequal factors catch a conversion that keeps a single
             // scale for both directions.
             ASSERT_EQ(s.SetDomain(Box2(Point2(-2, 1), Point2(3, 4))), 0);
             ASSERT_EQ(s.Reparametrize(Box2(Point2(0, 0), Point2(1, 2))), 0);
         }},
        {"reversed and swapped", [](RkgSurface& s) {
             ASSERT_EQ(s.SetDomain(Box2(Point2(-2, 1), Point2(3, 4))), 0);
             // Reversing before the exchange turns the plane's own second direction; after the
             // exchange the same index would mean the other one.
             ASSERT_EQ(s.Reverse(1), 0);
             ASSERT_EQ(s.SwapUV(), 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgSurface> plane = Plane();
        row.change(*plane.GetPointer());
        IwSurface* kit = nullptr;
        ASSERT_EQ(ConvertRkgSurfaceToKit(plane, true, true, &kit), 0);
        ASSERT_NE(kit, nullptr);
        // The kind must be settled here because the static_cast below does no check of its own.
        ASSERT_EQ(kit->GetTypeId(), 15011u);
        EXPECT_EQ(static_cast<IwPlane*>(kit)->IsParametrisationSwapped(), plane.GetPointer()->IsUVSwapped());
        ExpectSamePoints(*kit, *plane.GetPointer(), 1e-12);
        RkgCountedPtr<RkgSurface> back;
        ASSERT_EQ(ConvertKitSurfaceToRkg(kit, back), 0);
        ASSERT_TRUE(back.GetPointer()->IsOfType(15011));
        ExpectSamePoints(*kit, *back.GetPointer(), 1e-9);
        kit->Destroy(1);
    }
    // A swapped plane: its u runs along the plane's second axis.
    const RkgCountedPtr<RkgSurface> plane = Plane();
    ASSERT_EQ(plane.GetPointer()->SwapUV(), 0);
    IwSurface* kit = nullptr;
    ASSERT_EQ(ConvertRkgPlaneToKit(plane.GetPointer(), &kit), 0);
    IwVector3d o{}, u{};
    ASSERT_EQ(kit->EvaluatePoint({0, 0}, o), 1000u);
    ASSERT_EQ(kit->EvaluatePoint({1, 0}, u), 1000u);
    // One step in u has to move the point by (0, 0, 1). A conversion that dropped the exchange
    // would step along the plane's first axis instead.
    EXPECT_NEAR((u - o).x, 0, 1e-12);
    EXPECT_NEAR((u - o).y, 0, 1e-12);
    EXPECT_NEAR((u - o).z, 1, 1e-12);
    kit->Destroy(1);
}

TEST_F(IwRkSurfaceConversions, BSplinesLoseDegenerateEndSpansAndKeepTheirState) {
    // A first v span 1e-13 long is trimmed away in v only.
    const RkgCountedPtr<RkgSurface> thin = BSpline(0.0, 1e-13);
    IwSurface* kit = nullptr;
    ASSERT_EQ(ConvertRkgSurfaceToKit(thin, true, true, &kit), 0);
    ASSERT_EQ(kit->GetTypeId(), 15002u);
    // The v range starts at the second knot, 1e-13, while u keeps its 0. The comparison is exact,
    // so the new bound must be the knot value itself.
    EXPECT_EQ(kit->GetUVDomain(), (IwExtent2d{{0, 2}, {1e-13, 3}}));
    kit->Destroy(1);
    // Only two distinct knots: nothing is trimmed, whatever the span.
    RkgArray<Point3> points;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) points.Append(Point3(i, j, i * j));
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1e-13);
    RkgArray<double> wide;
    wide.Append(0.0);
    wide.Append(1.0);
    RkgArray<std::uint32_t> mult;
    // Two knots of multiplicity 2 at degree 1 give 4 - 1 - 1 = 2 poles in each direction, which
    // matches the four points appended above.
    mult.Append(2);
    mult.Append(2);
    RkgCountedPtr<RkgSurface> tiny;
    ASSERT_EQ(MakeBSplineSurface(points, nullptr, wide, knots, mult, mult, 1, 1, 0, 0, tiny), 0);
    ASSERT_EQ(ConvertRkgBSplineSurfaceToKit(tiny.GetPointer(), &kit), 0);
    // The v span is as short as the one trimmed before, but it is the only one; trimming it would
    // leave no surface.
    EXPECT_EQ(kit->GetUVDomain(), (IwExtent2d{{0, 1}, {0, 1e-13}}));
    kit->Destroy(1);
    // A swapped, restricted net converts with its exchange and its domain.
    const RkgCountedPtr<RkgSurface> net = BSpline();
    ASSERT_EQ(net.GetPointer()->SwapUV(), 0);
    // The box is set after the exchange, so it is already in exchanged directions. The kit must
    // report the same u and v ranges without turning them back.
    ASSERT_EQ(net.GetPointer()->SetDomain(Box2(Point2(0.5, 0.25), Point2(2.5, 1.5))), 0);
    ASSERT_EQ(ConvertRkgSurfaceToKit(net, true, true, &kit), 0);
    EXPECT_EQ(kit->GetUVDomain(), (IwExtent2d{{0.5, 2.5}, {0.25, 1.5}}));
    ExpectSamePoints(*kit, *net.GetPointer(), 1e-12);
    RkgCountedPtr<RkgSurface> back;
    ASSERT_EQ(ConvertKitSurfaceToRkg(kit, back), 0);
    Box2 domain;
    back.GetPointer()->GetDomain(domain);
    EXPECT_EQ(domain.min.x, 0.5);
    EXPECT_EQ(domain.max.y, 1.5);
    ExpectSamePoints(*kit, *back.GetPointer(), 1e-12);
    kit->Destroy(1);
}

// Whatever the toolkit did to an adapter, the surface it converts back to
// has the adapter's points at the same parameters.
TEST_F(IwRkSurfaceConversions, ChangedAdaptersComeBackAsMatchingClones) {
    struct Row {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> make;
        // Returns the kit's status for the test to assert. Steps that run one after another stop
        // at the first failure, since a later success would otherwise hide it.
        std::function<std::uint32_t(IwSurface&)> change;
    };
    const auto restrict = [](IwSurface& s) { return s.RestrictDomain({{20, 200}, {1, 4}}); };
    const auto swap = [](IwSurface& s) { return s.SwapUV(); };
    const auto swapReverse = [](IwSurface& s) {
        const std::uint32_t status = s.SwapUV();
        return status != 1000 ? status : s.ReverseParameter(0);
    };
    const auto reparam = [](IwSurface& s) {
        // The restricted {0, 1.5} × {0.5, 2.5} is then mapped onto {-1, 1} × {10, 20}: the new
        // point (0, 15) is the old (0.75, 1.5).
        const std::uint32_t status = s.RestrictDomain({{0, 1.5}, {0.5, 2.5}});
        return status != 1000 ? status : s.ReparametrizeWithDomain({{-1, 1}, {10, 20}});
    };
    const auto swapReparam = [](IwSurface& s) {
        std::uint32_t status = s.RestrictDomain({{0, 1.5}, {0.5, 2.5}});
        if (status == 1000) status = s.SwapUV();
        // After the exchange, direction 1 is the former u. With the new domain below, v from -2 to
        // 0 runs over the old u from 1.5 back to 0, and u from 3 to 5 runs over the old v from 0.5
        // to 2.5. Doing the steps in another order gives other pairs.
        if (status == 1000) status = s.ReverseParameter(1);
        return status != 1000 ? status : s.ReparametrizeWithDomain({{3, 5}, {-2, 0}});
    };
    const auto placed = [](IwSurface& s) {
        IwAxis2Placement frame;
        std::uint32_t status = frame.Set({1, -2, 3}, {0, 1, 0}, {-1, 0, 0});
        if (status != 1000) return status;
        // The scale is the same along all three axes, so a torus stays a torus; unequal factors
        // would turn it into another kind of surface.
        const IwVector3d scale{2, 2, 2};
        return s.Transform(frame, &scale);
    };
    const Row rows[] = {
        {"cylinder restricted", Cylinder, restrict},
        {"cylinder swapped", Cylinder, swap},
        // Square: only the exchange tells the adapter from its surface.
        {"square bspline swapped",
         [] {
             RkgCountedPtr<RkgSurface> s = BSpline();
             // The exchange turns {0, 2} × {0, 2} into itself, so a comparison of domains alone
             // would take the adapter for unchanged and hand back the original. EXPECT is used
             // because ASSERT cannot return from a lambda that yields a value.
             EXPECT_EQ(s.GetPointer()->SetDomain(Box2(Point2(0, 0), Point2(2, 2))), 0);
             return s;
         },
         swap},
        {"torus swapped, reversed", Torus, swapReverse},
        {"bspline reparametrised", [] { return BSpline(); }, reparam},
        {"bspline swapped, reversed, reparametrised", [] { return BSpline(); }, swapReparam},
        {"torus placed", Torus, placed},
        {"bspline placed", [] { return BSpline(); }, placed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkgSurface> surface = row.make();
        IwSurface* kit = nullptr;
        // Both switches are off so that the B-splines arrive as adapters too; the changes must
        // fall on an adapter in each row.
        ASSERT_EQ(ConvertRkgSurfaceToKit(surface, false, false, &kit), 0);
        ASSERT_EQ(row.change(*kit), 1000u);
        RkgCountedPtr<RkgSurface> back;
        ASSERT_EQ(ConvertKitSurfaceToRkg(kit, back), 0);
        ASSERT_NE(back.GetPointer(), nullptr);
        // The original is shared by reference count and must not take on the adapter's changes, so
        // a different object has to come back.
        EXPECT_NE(back.GetPointer(), surface.GetPointer());
        ExpectSamePoints(*kit, *back.GetPointer(), 1e-9, 5);
        // The domain comes along too.
        Box2 domain;
        back.GetPointer()->GetDomain(domain);
        IwExtent2d got;
        // The point check samples only inside the kit's domain and would accept a clone that still
        // has a wider one. Comparing the domains closes that gap, for instance for the restricted
        // cylinder.
        EXPECT_TRUE(KitExtentsAgree(KitExtent2dFromBox2(got, domain), kit->GetUVDomain()));
        kit->Destroy(1);
    }
}

}  // namespace
