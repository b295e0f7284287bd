// Plane sections of the surface adapter: RKGEOM's own section per native
// box, seeds traced by the marching intersector, placement and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "IwRkNativeFixtures.h"
#include "IwRkgFixtures.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkAnalyticSurface.h"
#include "iw/rk/IwRkgSurface.h"

namespace {

using iwnative::ExpectNear;

// Output of one intersection call, and the owner of the curves it receives. The destructor
// destroys the curves in all three lists when the Section goes out of scope, which in these tests
// is after the plane has been destroyed. The UV lists may hold null entries, so each entry is
// tested first.
struct Section {
    IwTA<IwCurve*> curves, onPlane, onThis;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    // Starts at a value no test expects, so a 0 or 1 read afterwards must have been written by the
    // call.
    std::uint32_t fallback = 99;
    ~Section() {
        for (IwTA<IwCurve*>* list : {&curves, &onPlane, &onThis})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i)
                if ((*list)[i] != nullptr) (*list)[i]->Destroy(1);
    }
};

// Fixture holding the context that every surface, plane and intersection is made with. The helpers
// hand out raw pointers: each test destroys its own surfaces and planes before it ends, while
// curves belong to a Section.
struct IwRkPlaneIntersection : iwrkg::KitSession {
    IwContext context{0, 0, 0, 0};

    // Wraps a kit surface in an adapter whose reference count starts at 0; the caller ends it with
    // Destroy(1).
    IwRkgSurface* Adapt(const RkgCountedPtr<RkgSurface>& s) {
        IwSurface* made = nullptr;
        EXPECT_EQ(IwRkgSurface::Create(&context, s, &made), 1000u);
        return static_cast<IwRkgSurface*>(made);
    }
    // The plane through the origin with the normal, bounded by ±20.
    IwPlane* MakePlane(const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y) {
        // The normal is x cross y: (1, 0, 0) and (0, 0, 1) give (0, -1, 0), so with the origin (0,
        // 1, 0) the plane is y = 1.
        IwAxis2Placement frame;
        EXPECT_EQ(frame.Set(origin, x, y), 1000u);
        IwPlane* plane = nullptr;
        EXPECT_EQ(IwPlane::CreatePlane(&context, frame, plane), 1000u);
        // Cut passes the plane's UV domain on, so the plane needs finite bounds; ±20 reaches past
        // all the sections expected here.
        EXPECT_EQ(plane->RestrictDomain({{-20, 20}, {-20, 20}}), 1000u);
        return plane;
    }
    std::uint32_t Cut(const IwRkSurface& s, const IwPlane& plane, Section& out, double tolerance = 1e-7) {
        // The UV list of the plane comes before that of the surface. IntersectSurface and
        // MarchIntersectionFromSeeds take these two the other way round, and since both have the
        // same type a swap would compile.
        return s.IntersectPlane(&context, s.GetUVDomain(), plane, plane.GetUVDomain(), 0, tolerance, 1e-3,
                                out.fallback, out.curves, out.onPlane, out.onThis, out.types, out.tolerances);
    }
};

// Every sample of every curve satisfies the test; the lists are one entry
// per curve with null UV curves.
template <typename Check>
void ExpectCurves(const Section& s, std::uint32_t count, Check check) {
    // Fatal, because the loop below indexes every list up to count. It leaves only this helper,
    // and the calling test runs on.
    ASSERT_EQ(s.curves.GetSize(), count);
    EXPECT_EQ(s.onPlane.GetSize(), count);
    EXPECT_EQ(s.onThis.GetSize(), count);
    EXPECT_EQ(s.types.GetSize(), count);
    EXPECT_EQ(s.tolerances.GetSize(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(s.onPlane[i], nullptr);
        EXPECT_EQ(s.onThis[i], nullptr);
        const IwExtent1d range = s.curves[i]->GetInterval();
        // 33 samples, both ends of the interval included: k = 0 gives the minimum and k = 32 the
        // maximum.
        for (int k = 0; k <= 32; ++k) {
            IwVector3d p{};
            ASSERT_EQ(s.curves[i]->EvaluatePoint(range.min + range.GetLength() * k / 32, p), 1000u);
            check(i, p);
        }
    }
}

// The expected sections follow from the shapes: the cylinder has radius 2 about the z axis, the
// torus has radii 5 and 1.
TEST_F(IwRkPlaneIntersection, AnalyticSectionsOfCylinderAndTorus) {
    IwRkgSurface* const cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_EQ(cylinder->RestrictDomain({{0, 360}, {0, 10}}), 1000u);
    {
        IwPlane* const z3 = MakePlane({0, 0, 3}, {1, 0, 0}, {0, 1, 0});
        Section s;
        ASSERT_EQ(Cut(*cylinder, *z3, s), 1000u);
        EXPECT_EQ(s.fallback, 0u);
        ExpectCurves(s, 1, [](std::uint32_t, const IwVector3d& p) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-7);
            EXPECT_NEAR(p.z, 3.0, 1e-7);
        });
        z3->Destroy(1);
    }
    {
        // At y = 1 a circle of radius 2 has x = ±sqrt(4 - 1), so the plane cuts the cylinder in
        // two straight lines at x = ±1.732.
        IwPlane* const y1 = MakePlane({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        Section s;
        ASSERT_EQ(Cut(*cylinder, *y1, s), 1000u);
        std::vector<double> xs;
        ExpectCurves(s, 2, [&](std::uint32_t i, const IwVector3d& p) {
            EXPECT_NEAR(p.y, 1.0, 1e-7);
            EXPECT_NEAR(std::fabs(p.x), std::sqrt(3.0), 1e-7);
            // Keeps the x of the first sample of each curve. Curves arrive in index order, so the
            // size equals i exactly when curve i begins.
            if (xs.size() <= i) xs.push_back(p.x);
        });
        ASSERT_EQ(xs.size(), 2u);
        // The check on |x| would also accept the same line twice; opposite signs prove that both
        // sides were found.
        EXPECT_LT(xs[0] * xs[1], 0.0);
        y1->Destroy(1);
    }
    cylinder->Destroy(1);

    IwRkgSurface* const torus = Adapt(iwrkg::Torus());
    // At height 0.5 the tube of radius 1 is cut at sqrt(1 - 0.25) = 0.866 on either side of its
    // centre, giving circles of radius 5.866 and 4.134.
    IwPlane* const z05 = MakePlane({0, 0, 0.5}, {1, 0, 0}, {0, 1, 0});
    Section s;
    ASSERT_EQ(Cut(*torus, *z05, s), 1000u);
    // Only a lower bound, so a circle may come back in several pieces; the radii seen are
    // collected instead of counting curves.
    ASSERT_GE(s.curves.GetSize(), 2u);
    std::vector<bool> radii(2, false);
    ExpectCurves(s, s.curves.GetSize(), [&](std::uint32_t, const IwVector3d& p) {
        const double r = std::hypot(p.x, p.y);
        EXPECT_NEAR(p.z, 0.5, 1e-7);
        const bool outer = std::fabs(r - (5 + std::sqrt(0.75))) < 1e-7;
        const bool inner = std::fabs(r - (5 - std::sqrt(0.75))) < 1e-7;
        EXPECT_TRUE(outer || inner) << r;
        // Slot 0 records the outer circle and slot 1 the inner one. A sample on neither circle
        // falls to slot 1 but adds false, so it cannot mark a circle as seen.
        radii[outer ? 0 : 1] = radii[outer ? 0 : 1] || outer || inner;
    });
    EXPECT_TRUE(radii[0] && radii[1]);
    z05->Destroy(1);
    torus->Destroy(1);
}

// Tells two empty results apart. A plane that misses the surface is a success with fallback 0,
// while a surface without its own plane section returns 1008 with fallback 1.
TEST_F(IwRkPlaneIntersection, DisjointBoxesAndNoNativeSection) {
    IwRkgSurface* const cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_EQ(cylinder->RestrictDomain({{0, 360}, {0, 10}}), 1000u);
    IwPlane* const z30 = MakePlane({0, 0, 30}, {1, 0, 0}, {0, 1, 0});
    Section far;
    EXPECT_EQ(Cut(*cylinder, *z30, far), 1000u);
    EXPECT_EQ(far.fallback, 0u);
    EXPECT_EQ(far.curves.GetSize(), 0u);
    cylinder->Destroy(1);

    // The scripted native surface has no plane section of its own.
    auto* const plain = new (&context) iwnative::ScriptedCylinder();
    ASSERT_EQ(plain->SetMappers(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 1, 0)), 1000u);
    IwPlane* const z3 = MakePlane({0, 0, 3}, {1, 0, 0}, {0, 1, 0});
    Section none;
    EXPECT_EQ(Cut(*plain, *z3, none), 1008u);
    EXPECT_EQ(none.fallback, 1u);
    EXPECT_EQ(none.curves.GetSize(), 0u);
    // Through IntersectSurface the toolkit's general intersection answers.
    Section general;
    // The same surface and plane that gave 1008 above now yield curves, so that status concerns
    // only the direct plane section and does not mean there is no intersection.
    ASSERT_EQ(plain->IntersectSurface(&context, plain->GetUVDomain(), *z3, z3->GetUVDomain(), 0, 1e-7, 1e-3,
                                      general.curves, general.onThis, general.onPlane, general.types,
                                      general.tolerances),
              1000u);
    EXPECT_GE(general.curves.GetSize(), 1u);
    plain->Destroy(1);
    z3->Destroy(1);
    z30->Destroy(1);
}

TEST_F(IwRkPlaneIntersection, TracedSeedsLeaveTheCountAsItWas) {
    // A plane touching the cylinder along a line: RKGEOM answers with seeds,
    // traced on the adapter in native terms.
    IwRkgSurface* const cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_EQ(cylinder->RestrictDomain({{-90, 90}, {0, 10}}), 1000u);
    IwPlane* const x2 = MakePlane({2, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Runs once with the count at 0 and once with a reference held by the test; held is also the
    // count expected afterwards.
    for (std::uint32_t held : {0u, 1u}) {
        SCOPED_TRACE(held);
        if (held != 0) cylinder->AddReference();
        // The count is read only after twenty cuts, so a drift of even one reference per cut adds
        // up to 20.
        for (int i = 0; i < 20; ++i) {
            Section s;
            const std::uint32_t status = Cut(*cylinder, *x2, s, 1e-6);
            ASSERT_EQ(status, 1000u);
            EXPECT_GE(s.curves.GetSize(), 1u);
            ExpectCurves(s, s.curves.GetSize(), [](std::uint32_t, const IwVector3d& p) {
                EXPECT_NEAR(p.x, 2.0, 1e-5);
                // The y tolerance is much wider because the contact is tangential. On the cylinder
                // y² = 4 - x², so a point only 1e-6 short of x = 2 already has y of about 2e-3.
                EXPECT_NEAR(p.y, 0.0, 5e-3);
            });
        }
        // Alive (ASan would see a freed surface) and counted as before.
        EXPECT_EQ(cylinder->GetReferenceCount(), held);
        IwVector3d p{};
        EXPECT_EQ(cylinder->EvaluatePoint({0, 1}, p), 1000u);
    }
    // Gives back the reference taken in the second pass, so that Destroy meets a count of 0 again.
    cylinder->RemoveReference();
    cylinder->Destroy(1);
    x2->Destroy(1);
}

// Cuts the same cylinder at scale 1 and scale 3, moving the plane along so that both runs meet in
// the same native circle. Only the conversion back to model units can then make the results
// differ.
TEST_F(IwRkPlaneIntersection, UniformScaleScalesTheTolerances) {
    std::vector<double> reported;
    for (double k : {1.0, 3.0}) {
        SCOPED_TRACE(k);
        IwRkgSurface* const cylinder = Adapt(iwrkg::Cylinder());
        ASSERT_EQ(cylinder->RestrictDomain({{0, 360}, {0, 10}}), 1000u);
        // An origin at zero, three unit axes, then the scale factors. With k = 3 the radius
        // becomes 6 and the plane below moves to z = 9.
        const double record[15] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, k, k, k};
        ASSERT_EQ(cylinder->SetPlacementFromRecord(record), 1000u);
        IwPlane* const z3 = MakePlane({0, 0, 3 * k}, {1, 0, 0}, {0, 1, 0});
        Section s;
        ASSERT_EQ(Cut(*cylinder, *z3, s, 1e-6), 1000u);
        ExpectCurves(s, 1, [&](std::uint32_t, const IwVector3d& p) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0 * k, 1e-6 * k);
            EXPECT_NEAR(p.z, 3.0 * k, 1e-6 * k);
        });
        reported.push_back(s.tolerances[0]);
        z3->Destroy(1);
        cylinder->Destroy(1);
    }
    // The native section is the same in native units; its tolerance comes
    // back in model units.
    EXPECT_NEAR(reported[1], 3.0 * reported[0], 1e-12 + 1e-9 * reported[0]);
}

// A box whose native section fails is skipped; the curves of the others stay.
class FirstBoxFails : public IwRkgSurface {
public:
    explicit FirstBoxFails(const IwRkgSurface& other) : IwRkgSurface(other) {}
    // Mutable because the override that counts is const.
    mutable int calls = 0;
    std::uint32_t IntersectPlaneNative(const IwExtent2d& box, const IwSurface& plane, const double* t,
                                       const double* a, bool& fallback, bool& second, IwTA<IwCurve*>& curves,
                                       IwTA<IwVector3d>& seeds, IwTA<bool>& flags, IwTA<IwTsectCurveType>* types,
                                       IwTA<double>* tolerances) const override {
        // Only the first box fails. Clearing fallback makes this a plain failure, distinct from
        // the answer of a surface that has no native section; later boxes go to the real
        // implementation.
        if (calls++ == 0) {
            fallback = false;
            return 1001;
        }
        return IwRkgSurface::IntersectPlaneNative(box, plane, t, a, fallback, second, curves, seeds, flags, types,
                                                  tolerances);
    }
};

TEST_F(IwRkPlaneIntersection, AFailingBoxKeepsTheOthersCurves) {
    IwRkgSurface* const base = Adapt(iwrkg::Cylinder());
    // Across the seam the domain maps to two native boxes.
    ASSERT_EQ(base->RestrictDomain({{270, 450}, {0, 10}}), 1000u);
    // The domain is split at 360 into [270, 360] and [360, 450], so this plane gives at least one
    // arc in the quadrant y <= 0 and one in the quadrant y >= 0.
    IwPlane* const z3 = MakePlane({0, 0, 3}, {1, 0, 0}, {0, 1, 0});
    Section whole;
    ASSERT_EQ(Cut(*base, *z3, whole), 1000u);
    const std::uint32_t both = whole.curves.GetSize();
    ASSERT_GE(both, 2u);
    auto* const failing = new (&context) FirstBoxFails(*base);
    Section kept;
    ASSERT_EQ(Cut(*failing, *z3, kept), 1000u);
    // Two calls show that the loop went on after the failure and that the failed box was not tried
    // again.
    EXPECT_EQ(failing->calls, 2);
    EXPECT_GE(kept.curves.GetSize(), 1u);
    EXPECT_LT(kept.curves.GetSize(), both);
    ExpectCurves(kept, kept.curves.GetSize(), [](std::uint32_t, const IwVector3d& p) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-7);
        // The second native box is kit u in [360, 450]: the first quadrant.
        EXPECT_GE(p.x, -1e-7);
        EXPECT_GE(p.y, -1e-7);
    });
    failing->Destroy(1);
    z3->Destroy(1);
    base->Destroy(1);
}

TEST_F(IwRkPlaneIntersection, MarchingFromSeeds) {
    IwRkgSurface* const cylinder = Adapt(iwrkg::Cylinder());
    ASSERT_EQ(cylinder->RestrictDomain({{0, 180}, {0, 10}}), 1000u);
    // The test's own reference. Once the analytic surface is destroyed the count must be back at
    // exactly this one, which shows that it returned whatever it took.
    cylinder->AddReference();
    IwRkAnalyticSurface* analytic = nullptr;
    ASSERT_EQ(IwRkAnalyticSurface::CreateAnalyticSurface(&context, IwRkCstPtr<IwRkSurface>(cylinder), analytic),
              1000u);
    IwPlane* const z3 = MakePlane({0, 0, 3}, {1, 0, 0}, {0, 1, 0});
    const double t = 1e-7;
    struct Row {
        const char* name;
        std::vector<IwVector3d> seeds;
        std::vector<bool> flags;
        std::uint32_t curves;
    };
    const double c45 = 2 * std::cos(iwnative::kPi / 4);
    // Seeds and flags run in parallel, one flag per seed; false marks an interior seed, which is
    // traced in both directions until the curve reaches the edges of the box.
    const std::vector<Row> rows = {
        {"one interior seed", {{0, 2, 3}}, {false}, 1},
        // A seed near neither surface is skipped, the others traced.
        {"a seed far away", {{0, 0, 50}, {c45, c45, 3}}, {false, false}, 1},
        {"a seed on the traced branch", {{0, 2, 3}, {c45, c45, 3}}, {false, false}, 1},
        {"no seed", {}, {}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        IwTA<IwVector3d> seeds;
        IwTA<bool> flags;
        for (const IwVector3d& p : r.seeds) seeds.Add(p);
        for (bool f : r.flags) flags.Add(f);
        Section s;
        ASSERT_EQ(IwRkSurface::MarchIntersectionFromSeeds(&context, *analytic, *z3, seeds, flags, &t, nullptr,
                                                          &s.curves, &s.onThis, &s.onPlane, &s.types, &s.tolerances),
                  1000u);
        ASSERT_EQ(s.curves.GetSize(), r.curves);
        EXPECT_EQ(s.types.GetSize(), r.curves);
        EXPECT_EQ(s.tolerances.GetSize(), r.curves);
        EXPECT_EQ(s.onThis.GetSize(), r.curves);
        for (std::uint32_t i = 0; i < r.curves; ++i) {
            // The half circle from one edge of the box to the other.
            IwVector3d a{}, b{};
            ASSERT_EQ(s.curves[i]->GetEndPoints(a, b), 1000u);
            for (const IwVector3d& end : {a, b}) {
                EXPECT_NEAR(std::fabs(end.x), 2.0, 1e-6);
                EXPECT_NEAR(end.y, 0.0, 1e-6);
                EXPECT_NEAR(end.z, 3.0, 1e-6);
            }
            // The ends may come in either order, (2, 0, 3) or (-2, 0, 3) first. The negative
            // product excludes a curve that starts and ends on the same side.
            EXPECT_LT(a.x * b.x, 0.0);
            // Unlike the native plane section, whose UV entries are null, marching supplies a
            // curve in the surface's parameters.
            EXPECT_EQ(s.onThis[i] != nullptr, true);
        }
    }

    // Two boundary seeds at the ends of one meeting, traced one way each
    // (the last found first): every list one entry per curve, every curve on
    // the meeting line.
    IwPlane* const y1 = MakePlane({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
    const double r3 = std::sqrt(3.0);
    // Both seeds lie on the line x = 1.732, y = 1, at its top and bottom. The plane also meets the
    // half cylinder at x = -1.732, but no seed is there, so no curve is expected there.
    IwTA<IwVector3d> seeds{{r3, 1, 10}, {r3, 1, 0}};
    IwTA<bool> flags{true, true};
    Section boundary;
    ASSERT_EQ(IwRkSurface::MarchIntersectionFromSeeds(&context, *analytic, *y1, seeds, flags, &t, nullptr,
                                                      &boundary.curves, &boundary.onThis, &boundary.onPlane,
                                                      &boundary.types, &boundary.tolerances),
              1000u);
    const std::uint32_t n = boundary.curves.GetSize();
    ASSERT_GE(n, 1u);
    EXPECT_EQ(boundary.types.GetSize(), n);
    EXPECT_EQ(boundary.tolerances.GetSize(), n);
    EXPECT_EQ(boundary.onThis.GetSize(), n);
    EXPECT_EQ(boundary.onPlane.GetSize(), n);
    // The number of curves is left open, since both seeds lie on one line. At least one curve must
    // run the full height from z = 0 to z = 10.
    double longest = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const IwExtent1d range = boundary.curves[i]->GetInterval();
        IwVector3d a{}, b{};
        ASSERT_EQ(boundary.curves[i]->GetEndPoints(a, b), 1000u);
        longest = std::max(longest, (a - b).Length());
        for (int k = 0; k <= 16; ++k) {
            IwVector3d p{};
            ASSERT_EQ(boundary.curves[i]->EvaluatePoint(range.min + range.GetLength() * k / 16, p), 1000u);
            EXPECT_NEAR(p.x, r3, 1e-6);
            EXPECT_NEAR(p.y, 1.0, 1e-6);
        }
    }
    // The line from the bottom edge to the top one.
    EXPECT_NEAR(longest, 10.0, 1e-6);
    y1->Destroy(1);
    analytic->Destroy(1);
    EXPECT_EQ(cylinder->GetReferenceCount(), 1u);
    cylinder->RemoveReference();
    cylinder->Destroy(1);
    z3->Destroy(1);
}

}  // namespace
