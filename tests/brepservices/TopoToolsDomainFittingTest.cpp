// Surface domains fitted to the union of their faces' UV domains.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "brepservices/RkTopoContextTools.h"
#include "brepservices/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/UVToolsBuilders.h"
#include "topology/RkBrepData.h"

namespace palvex::test {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectBox(const Box2& actual, const Box2& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance);
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance);
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance);
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance);
}

TEST(TopoToolsDomainFitting, SurfacesTakeTheUnionOfTheirFaces) {
    const struct {
        std::string name;
        SurfacePtr surface;
        std::vector<Box2> faces;
        Box2 expected;
    } cases[] = {
        {"a cylinder face over a quarter turn", UnitCylinder(), {Box2(Point2(0, 0), Point2(kPi / 2, 1))},
         Box2(Point2(0, 0), Point2(kPi / 2, 1))},
        {"two faces on one plane", Plane(), {Box2(Point2(0, 0), Point2(1, 1)), Box2(Point2(2, 0), Point2(3, 1))},
         Box2(Point2(0, 0), Point2(3, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FacePtr> faces;
        for (const Box2& box : c.faces) {
            faces.push_back(UVRectangleFace(c.surface, box, false));
        }
        const ContextPtr context(new RkTopoContext);
        const BrepPtr data(new RkBrepData);
        ShellPtr shell(new RkShell(0));
        for (const FacePtr& face : faces) {
            ASSERT_EQ(shell->AddFace(face, 1), 0);
        }
        data->AddConnex(Connex({shell}));
        ASSERT_EQ(data->SetTopoContext(context), 0);
        ASSERT_EQ(RkTopoTools::UpdateUVDomain(*context, nullptr), 0);
        ExpectBox(c.surface->GetDomain(), c.expected);
        // Each face's recomputed domain is its rectangle, and its loops still
        // carry the surface.
        for (std::size_t i = 0; i < faces.size(); ++i) {
            Box2 domain;
            faces[i]->GetUVDomain(domain);
            ExpectBox(domain, c.faces[i]);
            EXPECT_EQ(faces[i]->Loops().data[0]->GetSurface(), c.surface.GetPointer());
        }
    }
}

// A torus (domain in degrees) that takes a domain reaching at most `step`
// beyond its current one in each direction and answers 20 (not in one step)
// otherwise; it counts the requests.
class SteppingTorus : public RkgTorus {
public:
    SteppingTorus(double step) : RkgTorus(RkgAxis2Placement(), 10.0, 1.0), step(step) {}
    std::int32_t SetDomain(const Box2& box) override {
        ++requests;
        const Box2 now = GetDomain();
        if (box.min.x < now.min.x - step || box.max.x > now.max.x + step || box.min.y < now.min.y - step ||
            box.max.y > now.max.y + step) {
            return 20;
        }
        return RkgTorus::SetDomain(box);
    }
    double step;
    int requests = 0;

protected:
    RkgSurface* CreateCopy() const override { return new SteppingTorus(*this); }
};

TEST(TopoToolsDomainFitting, ToriWidenStepByStepWithinTenAttempts) {
    const Box2 start(Point2(0, 0), Point2(90, 360));
    const Box2 face(Point2(60, 90), Point2(120, 270));
    const struct {
        std::string name;
        double step;
        std::int32_t expected;
        Box2 domainAfter;  // (start when only partly widened)
        int maxRequests;
    } cases[] = {
        {"taken at once", 1000.0, 0, face, 1},
        // Each attempt asks once, and once more for the whole box after a step
        // was taken.
        {"reached through accepted halves", 12.0, 0, face, 21},
        {"partly widened in ten attempts", 8.0, -1, start, 21},
        {"refused every time: ten attempts", 0.0, -1, start, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<SteppingTorus> torus(new SteppingTorus(1e9));
        ASSERT_EQ(torus->SetDomain(start), 0);
        torus->step = c.step;
        torus->requests = 0;
        const SurfacePtr surface(torus.GetPointer());
        FaceSet set = FacesInOneBody({UVRectangleFace(surface, face)});
        EXPECT_EQ(RkTopoTools::UpdateUVDomain(*set.context, set.data.GetPointer(), 1), c.expected);
        EXPECT_LE(torus->requests, c.maxRequests);
        EXPECT_EQ(torus->requests > 1, c.step < 1000.0);  // a refusal leads to attempts
        if (c.step > 0.0 && c.expected != 0) {
            // The last step taken stays: wider than before, short of the face.
            EXPECT_GT(torus->GetDomain().max.x, start.max.x);
            EXPECT_LT(torus->GetDomain().max.x, face.max.x);
        } else {
            ExpectBox(torus->GetDomain(), c.domainAfter);
        }
        if (c.step == 0.0) {
            EXPECT_EQ(torus->requests, c.maxRequests);
        }
    }
}

TEST(TopoToolsDomainFitting, BodiesOfASharedContext) {
    // Two bodies on one plane, a third on a plane of its own.
    const ContextPtr context(new RkTopoContext);
    const SurfacePtr shared = Plane();
    const SurfacePtr apart = Plane();
    const FacePtr mine = UVRectangleFace(shared, Box2(Point2(0, 0), Point2(1, 1)), false);
    const FacePtr theirs = UVRectangleFace(shared, Box2(Point2(2, 0), Point2(3, 1)), false);
    const FacePtr elsewhere = UVRectangleFace(apart, Box2(Point2(5, 5), Point2(6, 6)), false);
    const BrepPtr first = Brep(context, {mine}, 0);
    const BrepPtr second = Brep(context, {theirs}, 0);
    const BrepPtr third = Brep(context, {elsewhere}, 0);
    const Box2 untouched = apart->GetDomain();

    ASSERT_EQ(RkTopoTools::UpdateUVDomain(*context, first.GetPointer()), 0);
    // The second body's face on the same plane is fitted with the first's.
    ExpectBox(shared->GetDomain(), Box2(Point2(0, 0), Point2(3, 1)));
    ExpectBox(theirs->StoredUVDomain(), Box2(Point2(2, 0), Point2(3, 1)));
    ExpectBox(apart->GetDomain(), untouched, 0.0);
    // The third body's face, on a plane of its own, is not even recomputed.
    EXPECT_GT(elsewhere->StoredUVDomain().min.x, elsewhere->StoredUVDomain().max.x);

    // A body of another context without faces: refused.
    const ContextPtr otherContext(new RkTopoContext);
    const BrepPtr empty(new RkBrepData);
    ASSERT_EQ(empty->SetTopoContext(otherContext), 0);
    EXPECT_EQ(RkTopoTools::UpdateUVDomain(*context, empty.GetPointer()), 20);
    // A context without faces: nothing to do.
    EXPECT_EQ(RkTopoTools::UpdateUVDomain(*otherContext, nullptr), 0);
}

TEST(TopoToolsDomainFitting, TheContextToolsPassTheExactFlag) {
    // A square of 3D curves only: the exact domain is its box, the other one
    // is widened by a margin.
    const struct {
        std::uint8_t exact;
        Box2 expected;
    } cases[] = {
        {1, Box2(Point2(0, 0), Point2(1, 1))},
        {0, Box2(Point2(-0.1, -0.1), Point2(1.1, 1.1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.exact));
        const SurfacePtr plane = Plane();
        FaceSet set = FacesInOneBody({SquareFace(plane, 0, 1, false, true)});
        ASSERT_EQ(RkTopoContextTools::UpdateUVDomains(*set.context, set.data.GetPointer(), c.exact), 0);
        Box2 domain;
        set.faces[0]->GetUVDomain(domain);
        ExpectBox(domain, c.expected);
        ExpectBox(plane->GetDomain(), c.expected);
    }
}

}  // namespace
}  // namespace palvex::test
