// The marching intersector on a cylinder adapter and tilted planes: start
// points, the queue, tracing both ways with branch reversal, the on-branch
// test and the extracted curves, checked against both surfaces' equations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "IwNativeRevolutionFixture.h"
#include "IwSurfaceFixtures.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/solvers/IwAdvSurfaceIntersector.h"

namespace {

using iwtest::kDegree;

// Marches along the meeting of two surfaces and judges the result by evaluation, not against
// stored curves. Most tests take one path: Make builds the cylinder and plane, Seed turns an angle
// into a start point, Trace walks from it, ExtractCurves hands out the space curve with its two UV
// curves, and ExpectOnBoth samples them. One Trace goes one way from its start, so an interior
// seed needs Trace, ReverseBranch, direction -1 and Trace again to cover both sides. Calls answer
// with a status, 1000 being the one the tests expect on success.
constexpr double kTolerance = 1e-6;

// Owns what ExtractCurves fills in: the destructor destroys each curve of the three lists, so a
// test must not destroy one itself. Being a local of the test body, it is gone before TearDown
// destroys the surfaces.
struct Curves {
    IwTA<IwCurve*> curves, onA, onB;
    IwTA<IwTsectCurveType> types;
    IwTA<double> tolerances;
    ~Curves() {
        for (IwTA<IwCurve*>* list : {&curves, &onA, &onB})
            for (std::uint32_t i = 0; i < list->GetSize(); ++i) (*list)[i]->Destroy(1);
    }
};

// A failed evaluation is reported but does not stop the test, so a sampling loop goes on to its
// last parameter.
IwVector3d At(const IwCurve& c, double t) {
    IwVector3d p{};
    EXPECT_EQ(c.EvaluatePoint(t, p), 1000u);
    return p;
}

// Takes the UV as a 3D vector because UV curves are evaluated through the overload above: x is u,
// y is v, and z is dropped.
IwVector3d At(const IwSurface& s, const IwVector3d& uv) {
    IwVector3d p{};
    EXPECT_EQ(s.EvaluatePoint({uv.x, uv.y}, p), 1000u);
    return p;
}

struct IwAdvSurfaceIntersectorTest : ::testing::Test {
    // The surfaces are made with this context, so it must outlive them; TearDown destroys them
    // while the fixture's members still exist.
    IwContext context{0, 0, 0, 0};
    IwSurface* cylinder = nullptr;
    IwPlane* plane = nullptr;

    // The cylinder of radius 2 about Z over z in the range, and the plane
    // z = slope · x over [-4, 4]².
    void Make(const IwExtent1d& heights, double slopeDegrees, bool unbounded = false) {
        cylinder = iwtest::MakeRevolution(context, 2.0, 0.0, heights);
        ASSERT_NE(cylinder, nullptr);
        IwAxis2Placement placement;
        const double a = slopeDegrees * kDegree;
        // The plane's first axis is tilted in XZ and its second is the world Y, so it passes
        // through the origin with z = x tan(slope). At 30° the first axis is (0.866, 0, 0.5).
        ASSERT_EQ(placement.Set({0, 0, 0}, {std::cos(a), 0, std::sin(a)}, {0, 1, 0}), 1000u);
        ASSERT_EQ(IwPlane::CreatePlane(&context, placement, plane), 1000u);
        if (!unbounded) {
            // Wide enough to hold the whole section: at 30° the ellipse reaches 2 / cos 30° = 2.31
            // along the first axis and 2 along the second, both below 4.
            ASSERT_EQ(plane->RestrictDomain({{-4, 4}, {-4, 4}}), 1000u);
        }
    }
    void TearDown() override {
        if (cylinder != nullptr) cylinder->Destroy(1);
        if (plane != nullptr) plane->Destroy(1);
    }
    // The start point at the angle on the meeting of the two.
    IwTsectPnt* Seed(IwAdvSurfaceIntersector& x, double theta, double slopeDegrees) {
        const double c = std::cos(theta * kDegree), s = std::sin(theta * kDegree);
        // On the cylinder by its radius and on the plane by its height. For theta 30 and slope 30
        // this is (1.732, 1, 1), as 1.732 · tan 30° = 1.
        const IwVector3d p{2 * c, 2 * s, 2 * c * std::tan(slopeDegrees * kDegree)};
        IwVector2d onPlane{};
        EXPECT_EQ(plane->PointToUV(p, onPlane), 1000u);
        // The point has to come from x itself: SetStartPoint answers 1007 for one built elsewhere.
        IwTsectPnt* point = x.NewStartPoint();
        // The cylinder's parameters are the angle in degrees and the height, so theta goes in
        // unconverted while the sines above need radians.
        EXPECT_EQ(x.SetStartPoint(*point, {theta, p.z}, onPlane), 1000u);
        return point;
    }
    // The largest distance of the curve from the cylinder and from the
    // plane, and of its UV curves' images from it, at 200 parameters.
    void ExpectOnBoth(const Curves& out, std::uint32_t i, double slopeDegrees, double within) {
        const IwCurve& c = *out.curves[i];
        const IwExtent1d range = c.GetInterval();
        // All three curves must share one interval, since the loop below feeds the same t to each
        // of them.
        EXPECT_EQ(out.onA[i]->GetInterval(), range);
        EXPECT_EQ(out.onB[i]->GetInterval(), range);
        double radial = 0, planar = 0, imageA = 0, imageB = 0;
        for (int k = 0; k <= 200; ++k) {
            const double t = range.min + range.GetLength() * k / 200;
            const IwVector3d p = At(c, t);
            radial = std::max(radial, std::fabs(std::hypot(p.x, p.y) - 2.0));
            const double a = slopeDegrees * kDegree;
            // Signed distance to the plane, whose unit normal is (-sin a, 0, cos a). The point
            // (1.732, 1, 1) at 30° gives 0.866 - 0.866 = 0.
            planar = std::max(planar, std::fabs(p.z * std::cos(a) - p.x * std::sin(a)));
            // Checks that the UV curve runs in step with the space curve, not merely that it
            // covers the same set of points.
            imageA = std::max(imageA, (At(*cylinder, At(*out.onA[i], t)) - p).Length());
            imageB = std::max(imageB, (At(*plane, At(*out.onB[i], t)) - p).Length());
        }
        EXPECT_LE(radial, within);
        EXPECT_LE(planar, within);
        EXPECT_LE(imageA, within);
        EXPECT_LE(imageB, within);
    }
};

// The plane over [-4, 4]², and over the unbounded box a plane section
// hands the intersector.
class IwAdvSurfaceIntersectorPlanes : public IwAdvSurfaceIntersectorTest,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(IwAdvSurfaceIntersectorPlanes, TwoSeedsOfAnEllipseGiveOneClosedCurve) {
    // The section's heights stay within ±2 tan 30° = ±1.155, far inside [-5, 5], so no edge of the
    // cylinder's range cuts the ellipse open.
    Make({-5, 5}, 30, GetParam());
    IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
    ASSERT_EQ(x.SetTolerances(&kTolerance, nullptr), 1000u);
    x.SetContext(&context);
    IwTsectPnt* first = Seed(x, 30, 30);
    IwTsectPnt* second = Seed(x, 200, 30);
    // A second point object at the same place as the first. Queue must refuse it by position,
    // which leaves the size at 2.
    IwTsectPnt* again = Seed(x, 30, 30);
    EXPECT_TRUE(x.Queue(first));
    EXPECT_TRUE(x.Queue(second));
    EXPECT_FALSE(x.Queue(again));
    EXPECT_EQ(x.GetQueueSize(), 2u);

    int traced = 0, skipped = 0;
    while (IwTsectPnt* head = x.GetQueueHead()) {
        // Removed before the branch test, as the skipping path goes straight back to the loop head
        // and would otherwise meet the same point for ever. The point stays usable after its
        // removal.
        x.RemoveQueueHead();
        if (x.IsOnTracedBranch(*head)) {
            ++skipped;
            continue;
        }
        ++traced;
        ASSERT_EQ(x.Trace(*head), 1000u);
        // Turns the branch round so that the seed's side becomes its end, where the second trace
        // carries on with the opposite direction.
        ASSERT_EQ(x.ReverseBranch(), 1000u);
        ASSERT_EQ(x.SetMarchingDirection(-1), 1000u);
        ASSERT_EQ(x.Trace(*head), 1000u);
        // Puts back the direction, and the next reversal puts back the branch's sense, so that
        // another seed from the queue would start under the same conditions as this one.
        ASSERT_EQ(x.SetMarchingDirection(1), 1000u);
        ASSERT_EQ(x.ReverseBranch(), 1000u);
    }
    EXPECT_EQ(traced, 1);
    EXPECT_EQ(skipped, 1);
    // The second trace must extend or leave the branch of the first, never open one of its own.
    ASSERT_EQ(x.GetBranchCount(), 1u);
    EXPECT_TRUE(x.IsBranchClosed(0));

    Curves out;
    ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, &out.types, &out.tolerances), 1000u);
    ASSERT_EQ(out.curves.GetSize(), 1u);
    EXPECT_EQ(out.types, (IwTA<IwTsectCurveType>{IW_TCT_TRANSVERSAL}));
    ASSERT_EQ(out.tolerances.GetSize(), 1u);
    EXPECT_LE(out.tolerances[0], kTolerance);
    // Ten times the marching tolerance, because the samples fall between the walked points as well
    // as on them.
    ExpectOnBoth(out, 0, 30, 10 * kTolerance);
    IwVector3d start{}, end{};
    ASSERT_EQ(out.curves[0]->GetEndPoints(start, end), 1000u);
    EXPECT_LE((start - end).Length(), 10 * kTolerance);
    // Extracted once: a second extraction adds nothing.
    Curves none;
    ASSERT_EQ(x.ExtractCurves(none.curves, nullptr, nullptr, nullptr, nullptr), 1000u);
    EXPECT_EQ(none.curves.GetSize(), 0u);
}

// Bool() runs the test with false and with true, and Make takes the value as its unbounded
// argument.
INSTANTIATE_TEST_SUITE_P(BoundedAndUnbounded, IwAdvSurfaceIntersectorPlanes, ::testing::Bool());

TEST_F(IwAdvSurfaceIntersectorTest, ASeedOnTheDomainEdgeIsTracedOneWayAcrossTheWholeArc) {
    // z = -x tan 30° is above z = 0 for θ in [90°, 270°]; the cylinder
    // starts at z = 0, so the meeting is one arc with both ends on that edge.
    Make({0, 5}, -30);
    // Each end of the arc serves once as the seed. The direction stays at its initial 1 for both,
    // although the angle has to rise from 90° and fall from 270°.
    for (double theta : {90.0, 270.0}) {
        SCOPED_TRACE(theta);
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
        ASSERT_EQ(x.SetTolerances(&kTolerance, nullptr), 1000u);
        x.SetContext(&context);
        IwTsectPnt* edge = Seed(x, theta, -30);
        ASSERT_TRUE(x.Queue(edge));
        ASSERT_FALSE(x.IsOnTracedBranch(*edge));
        ASSERT_EQ(x.Trace(*edge), 1000u);
        // Reads the last branch, since this test does not demand that there is just one.
        const std::vector<IwWalkPoint>& arc = x.GetBranchPoints(x.GetBranchCount() - 1);
        ASSERT_GE(arc.size(), 3u);
        EXPECT_FALSE(x.IsBranchClosed(x.GetBranchCount() - 1));
        // From the seed through the whole arc to the other end.
        EXPECT_NEAR(arc.front().onA.x, theta, 1e-6);
        EXPECT_NEAR(arc.back().onA.x, 360.0 - theta, 1e-4);
        EXPECT_NEAR(arc.back().onA.y, 0.0, 1e-6);
        // The middle point must lie near the top of the arc at 180°, so a walk that jumped from
        // one end to the other would fail here.
        EXPECT_NEAR(arc[arc.size() / 2].onA.x, 180.0, 10.0);
        Curves out;
        ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, &out.types, &out.tolerances), 1000u);
        // The arc may come out in several pieces, so each is checked on its own below.
        ASSERT_GE(out.curves.GetSize(), 1u);
        ASSERT_EQ(out.types.GetSize(), out.curves.GetSize());
        ASSERT_EQ(out.tolerances.GetSize(), out.curves.GetSize());
        for (std::uint32_t i = 0; i < out.curves.GetSize(); ++i) {
            EXPECT_EQ(out.types[i], IW_TCT_TRANSVERSAL);
            EXPECT_GE(out.tolerances[i], 0.0);
            EXPECT_LE(out.tolerances[i], kTolerance);
            ExpectOnBoth(out, i, -30, 10 * kTolerance);
        }
        // The other end lies on what was traced.
        IwTsectPnt* other = Seed(x, 360.0 - theta, -30);
        EXPECT_TRUE(x.IsOnTracedBranch(*other));
    }
}

TEST_F(IwAdvSurfaceIntersectorTest, AnInteriorSeedTracedBothWaysGivesOneBranchThroughIt) {
    Make({0, 5}, -30);
    IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
    ASSERT_EQ(x.SetTolerances(&kTolerance, nullptr), 1000u);
    x.SetContext(&context);
    // The arc covers 90° to 270°, so 150° has 60° of it on one side and 120° on the other, and
    // neither trace alone can cover it.
    IwTsectPnt* seed = Seed(x, 150, -30);
    ASSERT_EQ(x.Trace(*seed), 1000u);
    // A copy, not a reference as in the other tests: the reversals and the second trace change the
    // branch it was taken from.
    const std::vector<IwWalkPoint> forward = x.GetBranchPoints(0);
    ASSERT_GE(forward.size(), 2u);
    EXPECT_NEAR(forward.front().onA.x, 150.0, 1e-6);
    ASSERT_EQ(x.ReverseBranch(), 1000u);
    ASSERT_EQ(x.SetMarchingDirection(-1), 1000u);
    ASSERT_EQ(x.Trace(*seed), 1000u);
    ASSERT_EQ(x.SetMarchingDirection(1), 1000u);
    ASSERT_EQ(x.ReverseBranch(), 1000u);
    ASSERT_EQ(x.GetBranchCount(), 1u);
    EXPECT_FALSE(x.IsBranchClosed(0));
    // From the backward end through the seed to the forward end, where the
    // first trace stopped; the angle runs one way all along.
    const std::vector<IwWalkPoint>& branch = x.GetBranchPoints(0);
    ASSERT_GT(branch.size(), forward.size());
    // The two reversals cancel out, so the second trace has lengthened the front only and the back
    // is still where the first one stopped.
    EXPECT_NEAR(branch.back().onA.x, forward.back().onA.x, 1e-9);
    const double ends[2] = {branch.front().onA.x, branch.back().onA.x};
    // Which end lies at 90° depends on the marching sense, so the two are compared as smallest and
    // largest.
    EXPECT_NEAR(std::min(ends[0], ends[1]), 90.0, 1e-4);
    EXPECT_NEAR(std::max(ends[0], ends[1]), 270.0, 1e-4);
    const double sense = ends[1] > ends[0] ? 1.0 : -1.0;
    bool passesSeed = false;
    for (std::size_t i = 0; i + 1 < branch.size(); ++i) {
        // Strictly one way: a seed recorded twice where the two traces join would give a step of 0
        // and fail.
        EXPECT_GT(sense * (branch[i + 1].onA.x - branch[i].onA.x), 0.0) << i;
        passesSeed = passesSeed || std::fabs(branch[i].onA.x - 150.0) < 1e-6;
    }
    EXPECT_TRUE(passesSeed);
    Curves out;
    ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, &out.types, &out.tolerances), 1000u);
    ASSERT_EQ(out.curves.GetSize(), 1u);
    ExpectOnBoth(out, 0, -30, 10 * kTolerance);
}

TEST_F(IwAdvSurfaceIntersectorTest, BadInputIsRefusedAndAPointOfItsOwnGivesNoCurve) {
    Make({-5, 5}, 30);
    IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
    // A tolerance must be finite and not negative. A refused call changes nothing, so the default
    // is still in force afterwards.
    const double negative = -1.0, infinite = INFINITY;
    EXPECT_EQ(x.SetTolerances(&negative, nullptr), 1007u);
    EXPECT_EQ(x.SetTolerances(nullptr, &infinite), 1007u);
    EXPECT_EQ(x.GetTolerance(), IwAdvSurfaceIntersector::kDefaultTolerance);
    EXPECT_EQ(x.SetMarchingDirection(0), 1007u);
    EXPECT_EQ(x.GetMarchingDirection(), 1);
    // A point that never got its parameters is turned down by Trace, Queue and IsOnTracedBranch
    // alike, and Queue also takes null.
    IwTsectPnt* unset = x.NewStartPoint();
    EXPECT_EQ(x.Trace(*unset), 1007u);
    EXPECT_FALSE(x.Queue(unset));
    EXPECT_FALSE(x.Queue(nullptr));
    EXPECT_FALSE(x.IsOnTracedBranch(*unset));
    IwTsectPnt foreign;
    EXPECT_EQ(x.SetStartPoint(foreign, {0, 0}, {0, 0}), 1007u);
    EXPECT_EQ(x.SetStartPoint(*unset, {NAN, 0}, {0, 0}), 1007u);
    // With nothing traced there is no branch to turn round, which has its own status, 1001, apart
    // from the 1007 for bad arguments.
    EXPECT_EQ(x.ReverseBranch(), 1001u);
    // Domains that hold nothing give no start point.
    for (const IwExtent2d& bad : {IwExtent2d{{5, 1}, {0, 1}}, IwExtent2d{{0, INFINITY}, {0, 1}}}) {
        IwAdvSurfaceIntersector empty(*cylinder, bad, *plane, plane->GetUVDomain());
        IwTsectPnt* p = empty.NewStartPoint();
        EXPECT_EQ(empty.SetStartPoint(*p, {1, 0}, {0, 0}), 1007u);
        EXPECT_EQ(empty.Trace(*p), 1007u);
    }
    Curves out;
    // No context has been set on x yet, and extraction answers 1006. Once SetContext has been
    // called below, the same object extracts with 1000.
    EXPECT_EQ(x.ExtractCurves(out.curves, nullptr, nullptr, nullptr, nullptr), 1006u);

    // A point recorded on its own is a branch without a curve.
    x.SetContext(&context);
    // Makes Trace record the start point and walk no further, hence the single point in the
    // branch.
    x.SetSinglePoint(true);
    IwTsectPnt* seed = Seed(x, 30, 30);
    ASSERT_EQ(x.Trace(*seed), 1000u);
    ASSERT_EQ(x.GetBranchCount(), 1u);
    EXPECT_EQ(x.GetBranchPoints(0).size(), 1u);
    // An index past the last branch gives an empty list.
    EXPECT_TRUE(x.GetBranchPoints(7).empty());
    ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, &out.types, &out.tolerances), 1000u);
    EXPECT_EQ(out.curves.GetSize(), 0u);
    EXPECT_EQ(out.types.GetSize(), 0u);
}

TEST_F(IwAdvSurfaceIntersectorTest, SurfacesThatDoNotMeetGiveNoBranch) {
    Make({-5, 5}, 30);
    IwPlane* high = nullptr;
    IwAxis2Placement above;
    // The plane z = 10 lies 5 above the cylinder's upper edge at z = 5.
    ASSERT_EQ(above.Set({0, 0, 10}, {1, 0, 0}, {0, 1, 0}), 1000u);
    ASSERT_EQ(IwPlane::CreatePlane(&context, above, high), 1000u);
    ASSERT_EQ(high->RestrictDomain({{-4, 4}, {-4, 4}}), 1000u);
    {
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *high, high->GetUVDomain());
        x.SetContext(&context);
        IwTsectPnt* seed = x.NewStartPoint();
        // The two parameter pairs give (2, 0, 5) and (2, 0, 10). The start point is accepted
        // although its images are 5 apart; it is Trace that finds no meeting.
        ASSERT_EQ(x.SetStartPoint(*seed, {0, 5}, {2, 0}), 1000u);
        EXPECT_NE(x.Trace(*seed), 1000u);
        Curves out;
        // A failed trace does not make extraction fail: it succeeds with an empty list.
        ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, nullptr, nullptr), 1000u);
        EXPECT_EQ(out.curves.GetSize(), 0u);
    }
    // TearDown knows only the fixture's own plane, so this one is destroyed here, after the
    // intersector's scope has ended.
    high->Destroy(1);
}

// The walk on two surfaces of data (their OpenCASCADE forms underneath):
// the rational B-spline cylinder of radius 2 over z in [0, 10] and the plane
// z = 5 + x tan 30°, seeded from the model point alone.
TEST(IwAdvSurfaceIntersectorData, ABSplineCylinderAndAPlaneMeetInOneClosedCurve) {
    IwContext context(0, 0, 0, 0);
    IwBSplineSurface* cylinder = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::Cylinder(2.0, 10.0), cylinder), 1000u);
    IwAxis2Placement placement;
    const double a = 30 * kDegree;
    // Raised by 5 so that the section, between 3.85 and 6.15 in height, stays clear of both ends
    // of the cylinder.
    ASSERT_EQ(placement.Set({0, 0, 5}, {std::cos(a), 0, std::sin(a)}, {0, 1, 0}), 1000u);
    IwPlane* plane = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(&context, placement, plane), 1000u);
    ASSERT_EQ(plane->RestrictDomain({{-4, 4}, {-4, 4}}), 1000u);
    {
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
        ASSERT_EQ(x.SetTolerances(&kTolerance, nullptr), 1000u);
        x.SetContext(&context);
        const double t = 100 * kDegree;
        const IwVector3d seed{2 * std::cos(t), 2 * std::sin(t), 5 + 2 * std::cos(t) * std::tan(a)};
        IwSolutionArray onA, onB;
        // The B-spline's parameters are not angle and height, so the point is solved for on each
        // surface. Just one solution is expected on each, and it is used unchecked below.
        ASSERT_EQ(cylinder->GlobalPointSolve(cylinder->GetUVDomain(), 3, seed, kTolerance, nullptr, 0, onA), 1000u);
        ASSERT_EQ(plane->GlobalPointSolve(plane->GetUVDomain(), 3, seed, kTolerance, nullptr, 0, onB), 1000u);
        ASSERT_EQ(onA.GetSize(), 1u);
        ASSERT_EQ(onB.GetSize(), 1u);
        IwTsectPnt* start = x.NewStartPoint();
        ASSERT_EQ(x.SetStartPoint(*start, {onA[0].parameters[0], onA[0].parameters[1]},
                                  {onB[0].parameters[0], onB[0].parameters[1]}),
                  1000u);
        EXPECT_LE((start->GetPoint() - seed).Length(), kTolerance);
        ASSERT_EQ(x.Trace(*start), 1000u);
        ASSERT_EQ(x.ReverseBranch(), 1000u);
        ASSERT_EQ(x.SetMarchingDirection(-1), 1000u);
        ASSERT_EQ(x.Trace(*start), 1000u);
        ASSERT_EQ(x.GetBranchCount(), 1u);
        EXPECT_TRUE(x.IsBranchClosed(0));
        // The cylinder's quarter circles meet with a turn of the
        // parametrisation (double knots): one curve between each two, each
        // ending where the next begins.
        Curves out;
        ASSERT_EQ(x.ExtractCurves(out.curves, &out.onA, &out.onB, &out.types, &out.tolerances), 1000u);
        // One curve for each quarter circle of the section, which the index (c + 1) % 4 below
        // relies on.
        ASSERT_EQ(out.curves.GetSize(), 4u);
        ASSERT_EQ(out.tolerances.GetSize(), 4u);
        for (std::uint32_t c = 0; c < out.curves.GetSize(); ++c) {
            SCOPED_TRACE(c);
            const IwExtent1d range = out.curves[c]->GetInterval();
            double equations = 0, images = 0;
            for (int k = 0; k <= 200; ++k) {
                const double s = range.min + range.GetLength() * k / 200;
                const IwVector3d p = At(*out.curves[c], s), uv = At(*out.onA[c], s);
                equations = std::max({equations, std::fabs(std::hypot(p.x, p.y) - 2.0),
                                      std::fabs((p.z - 5) * std::cos(a) - p.x * std::sin(a))});
                images = std::max({images, (At(*cylinder, uv) - p).Length(),
                                   (At(*plane, At(*out.onB[c], s)) - p).Length()});
                // The UV curves stay in the domains.
                EXPECT_TRUE(cylinder->GetUVDomain().Contains({uv.x, uv.y}, 1e-9));
            }
            EXPECT_LE(equations, 10 * kTolerance);
            EXPECT_LE(images, 10 * kTolerance);
            // The tolerance handed out holds what the samples see.
            EXPECT_LE(images, 1.5 * out.tolerances[c] + 1e-12);
            IwVector3d start{}, end{}, next{}, last{};
            ASSERT_EQ(out.curves[c]->GetEndPoints(start, end), 1000u);
            // The successor of curve 3 is curve 0, so the last comparison also proves that the
            // chain closes.
            ASSERT_EQ(out.curves[(c + 1) % 4]->GetEndPoints(next, last), 1000u);
            EXPECT_LE((end - next).Length(), 10 * kTolerance);
        }
    }
    cylinder->Destroy(1);
    plane->Destroy(1);
}

}  // namespace
