// UVs for loop samples taken from 3D curves: the start coedge of the walk,
// the projection of each coedge from the previous one's end, and the seam
// handling on surfaces closed in u.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgConic.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkLoop.h"
#include "triangulation/ExactSurfaces.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/loops/ProjectLoopSamples.h"

namespace {

using exact::kTwoPi;

// (u, v, 0), closed in neither direction.
class UnitPlane : public exact::ExactSurface {
public:
    // The sides at 10 keep the test samples, whose coordinates run from 0 to 3, well inside the
    // domain.
    UnitPlane() { domain = Box2(Point2(-10, -10), Point2(10, 10)); }
    Point3 At(const Point2& uv) const override { return Point3(uv.x, uv.y, 0); }
    // The one image is the point's own x and y, without rounding, so tests on this plane can
    // compare UVs with EXPECT_EQ.
    void BaseImages(const Point3& p, std::vector<Point2>& out) const override { out.push_back(Point2(p.x, p.y)); }
    bool ClosedU() const override { return false; }
    bool ClosedV() const override { return false; }
};

// A loop of n coedges without curves on their own edges, and the sampling
// context over it; samples are set per coedge.
struct Loop {
    // The closedU flag goes to the context separately from the surface, so the caller has to pass
    // one that fits it: 1 with the cylinder, 0 with the plane. The context is handed the surface's
    // address, so the surface is declared before the Loop and outlives it.
    Loop(RkgSurface& surface, std::uint8_t closedU, std::uint32_t n, const std::vector<RkgCurve*>& curves = {}) {
        loop = palvex::test::LoopPtr(new RkLoop(2));
        for (std::uint32_t i = 0; i < n; ++i) {
            // Curves may be shorter than n: a coedge past its end gets an edge with a null curve,
            // and so does a null entry.
            loop->AddCoEdge(palvex::test::CoEdge(palvex::test::Edge(i < curves.size() ? curves[i] : nullptr)));
        }
        context = std::make_unique<LoopSamplingContext>(&surface, 0, closedU, 0, surface.GetDomain(),
                                                        &loop->CoEdges(), &parameters, &pool, 1, 1e-6);
        // One sample list and one curve flag per coedge, in coedge order, because the tests index
        // them with the coedge's number. The flag is 1 even where the edge's curve is null.
        for (std::uint32_t i = 0; i < n; ++i) {
            context->coEdgeSamples.Append(CoEdgeSamples());
            context->hasCurve3d.Append(1);
        }
    }
    // Samples of the points, UVs unknown.
    void Set(std::uint32_t i, const std::vector<Point3>& points) {
        RkgArray<RkTessSamplePoint>& samples = context->coEdgeSamples.data[i].samples;
        // Emptying the list first lets a coedge be set again. The coedge's uvKnown flag is left
        // alone, so a test that supplies UVs sets it separately.
        samples.size = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            RkTessSamplePoint s;
            // The parameter is just the sample's position 0, 1, 2, and the point has no place in
            // the pool yet.
            s.SetWithoutUV(static_cast<double>(k), points[k], RkTessSamplePoint::kNoPoolIndex);
            samples.Append(s);
        }
    }
    const Point2& UV(std::uint32_t i, std::uint32_t k) const { return context->coEdgeSamples.data[i].samples.data[k].uv; }

    // Members are destroyed in reverse order, so the context goes before the parameters, the pool
    // and the loop whose addresses it was given. Keep it declared last.
    RkGraphicParameters parameters;
    RkPoolOfPoints pool;
    palvex::test::LoopPtr loop;
    std::unique_ptr<LoopSamplingContext> context;
};

// Radius 1, with period 2 pi in u: an angle of -0.2 gives the same point as 2 pi - 0.2, which is
// how samples are placed on both sides of the seam.
Point3 OnCylinder(double u, double v) { return Point3(std::cos(u), std::sin(u), v); }

TEST(NearestUVPoint, TakesTheOnlyOrTheFirstNearest) {
    RkgArray<Point2> list;
    Point2 out;
    list.Append(Point2(9, 9));
    // A single candidate is returned however far away it is.
    EXPECT_EQ(NearestUVPoint(out, Point2(0, 0), list).x, 9.0);
    list.Append(Point2(-1, 0));
    list.Append(Point2(1, 0));
    // (-1, 0) and (1, 0) are both at distance 1 from the origin, so the order of the list decides
    // the tie.
    EXPECT_EQ(NearestUVPoint(out, Point2(0, 0), list).x, -1.0);
    // Moving the reference to 0.9 breaks the tie: the distances are now 1.9 and 0.1, and the later
    // entry wins.
    EXPECT_EQ(NearestUVPoint(out, Point2(0.9, 0), list).x, 1.0);
}

TEST(IsNearBoxSide, AnySideWithinTheTolerance) {
    const Box2 box(Point2(0, 0), Point2(1, 2));
    // The last case is exactly 0.1 from the low u side and is not near: the comparison with the
    // tolerance is strict.
    const struct {
        Point2 uv;
        std::uint8_t near;
    } cases[] = {{Point2(0.5, 1), 0}, {Point2(0.05, 1), 1}, {Point2(0.95, 1), 1}, {Point2(0.5, 0.05), 1},
                 {Point2(0.5, 1.95), 1}, {Point2(0.1, 1), 0}};
    for (const auto& c : cases) EXPECT_EQ(IsNearBoxSide(c.uv, box, 0.1), c.near) << c.uv.x << ", " << c.uv.y;
}

TEST(SeamTests, OnSeamByThe3DDistanceToTheNearerBound) {
    exact::UnitCylinder cylinder;
    Loop loop(cylinder, 1, 1);
    // Set is not called here, so this is an empty list: the answer has to come from the UV and the
    // context alone.
    const RkgArray<RkTessSamplePoint>& none = loop.context->coEdgeSamples.data[0].samples;
    // At radius 1 a small angle and its 3D distance are practically equal: 1e-7 from either bound
    // lies within the tolerance of 1e-6, 1e-3 does not, and pi is the far side of the cylinder, 2
    // away.
    const struct {
        double u;
        std::uint8_t onSeam;
    } cases[] = {{0.0, 1}, {kTwoPi, 1}, {1e-7, 1}, {kTwoPi - 1e-7, 1}, {1e-3, 0}, {std::numbers::pi, 0}};
    for (const auto& c : cases) EXPECT_EQ(IsUVOnSeam(none, *loop.context, Point2(c.u, 0.2), 1e-6), c.onSeam) << c.u;
    // Not closed: never on a seam.
    loop.context->closedU = 0;
    // The same surface and the same u = 0 that counted as on the seam above: the context's flag
    // decides, not the geometry.
    EXPECT_EQ(IsUVOnSeam(none, *loop.context, Point2(0, 0.2), 1e-6), 0);
}

TEST(SeamTests, SnapMovesASeamPointToItsNeighboursSide) {
    exact::UnitCylinder cylinder;
    Loop loop(cylinder, 1, 1);
    const RkgArray<RkTessSamplePoint>& none = loop.context->coEdgeSamples.data[0].samples;
    // Rounding 2 pi to float gives a value about 1.7e-7 above the double, so the exact comparison
    // below needs the same round trip through float.
    const double high = static_cast<double>(static_cast<float>(kTwoPi));
    // Half a period is about 3.1416. From 0.1 to 2 pi the gap is about 6.18, so the point changes
    // side; from 3.2 it is about 3.08, so the point stays although it lies on the seam.
    const struct {
        double reference;
        double u;
        double expected;
    } cases[] = {
        {0.1, kTwoPi, 0.0},          // next to D.min.u: moves to it
        {kTwoPi - 0.1, 0.0, high},   // next to D.max.u: the bound as a float
        {0.1, 0.05, 0.05},           // the same side: untouched
        {3.2, kTwoPi, kTwoPi},       // less than half a period away
    };
    for (const auto& c : cases) {
        Point2 uv(c.u, 0.3);
        // The status is 0 whether or not the point moves, so a move shows only in uv.
        EXPECT_EQ(SnapToSeamSide(none, *loop.context, Point2(c.reference, 0.3), uv), 0);
        EXPECT_EQ(uv.x, c.expected) << c.reference << " " << c.u;
        EXPECT_EQ(uv.y, 0.3);
    }
}

TEST(ChooseStartCoEdge, OpenSurfaceStartsAtZero) {
    const exact::ScopedExactProjection projection;
    UnitPlane plane;
    Loop loop(plane, 0, 3);
    // A stale start, so that the 0 expected below proves that the call writes the field.
    loop.context->startCoEdge = 2;
    EXPECT_EQ(ChooseStartCoEdge(*loop.context), 0);
    EXPECT_EQ(loop.context->startCoEdge, 0);
    EXPECT_EQ(loop.context->startResolved, 0);
    // With no seam there is nothing ambiguous to resolve, so the choice costs no projection.
    EXPECT_TRUE(exact::Calls().empty());
}

TEST(ChooseStartCoEdge, ClosedSurfacePrefersUVCurvesThenAnUnambiguousMiddle) {
    const exact::ScopedExactProjection projection;
    exact::UnitCylinder cylinder;
    // Coedge 0 has its middle sample on the seam (two images a period
    // apart), coedge 1 lies off it.
    const std::vector<Point3> onSeam = {OnCylinder(-0.2, 0), OnCylinder(0, 0), OnCylinder(0.2, 0)};
    const std::vector<Point3> offSeam = {OnCylinder(1, 0), OnCylinder(1.5, 0), OnCylinder(2, 0)};
    {
        Loop loop(cylinder, 1, 3);
        loop.Set(0, onSeam);
        loop.Set(1, offSeam);
        loop.Set(2, offSeam);
        const RkgCountedPtr<RkgCurve> line(new exact::UVLine(Point2(0, 0), Point2(1, 0)));
        // Coedge 1 would qualify by its middle sample, but the UV curve on coedge 2 takes
        // precedence even though it comes later in the loop.
        loop.loop->CoEdges().data[2]->SetCurveUV(line.GetPointer());
        EXPECT_EQ(ChooseStartCoEdge(*loop.context), 0);
        EXPECT_EQ(loop.context->startCoEdge, 2);
        // Choosing by UV curve leaves the start unresolved: its samples have not been given their
        // UVs by this call.
        EXPECT_EQ(loop.context->startResolved, 0);
    }
    {
        Loop loop(cylinder, 1, 2);
        loop.Set(0, onSeam);
        loop.Set(1, offSeam);
        EXPECT_EQ(ChooseStartCoEdge(*loop.context), 0);
        EXPECT_EQ(loop.context->startCoEdge, 1);
        // Coedge 0 is passed over because its middle has the images 0 and 2 pi. The middle of
        // coedge 1 has the single image 1.5, and testing it also places the whole coedge, hence
        // the UVs 1, 1.5 and 2 before any walk.
        EXPECT_EQ(loop.context->startResolved, 1);
        for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(loop.UV(1, k).x, 1.0 + 0.5 * k, 1e-6) << k;
    }
    {
        Loop loop(cylinder, 1, 2);
        loop.Set(0, onSeam);
        loop.Set(1, onSeam);
        // With both middles ambiguous the call still succeeds and falls back to coedge 0,
        // unresolved. The return value is therefore no sign that a sound start was found.
        EXPECT_EQ(ChooseStartCoEdge(*loop.context), 0);
        EXPECT_EQ(loop.context->startCoEdge, 0);
        EXPECT_EQ(loop.context->startResolved, 0);
    }
}

TEST(ProjectLoopSamples, OpenLoopWalksFromCoEdgeZeroGuessingFromThePreviousEnd) {
    const exact::ScopedExactProjection projection;
    UnitPlane plane;
    Loop loop(plane, 0, 3);
    // A closed triangle in which each coedge starts on the previous one's end point. Three samples
    // per coedge matter: a coedge of two samples also projects its midpoint, which would upset the
    // call count and the indices below.
    loop.Set(0, {Point3(0, 0, 0), Point3(0.5, 0, 0), Point3(1, 0, 0)});
    loop.Set(1, {Point3(1, 0, 0), Point3(0.5, 0.5, 0), Point3(0, 1, 0)});
    loop.Set(2, {Point3(0, 1, 0), Point3(0, 0.5, 0), Point3(0, 0, 0)});
    ASSERT_EQ(ChooseStartCoEdge(*loop.context), 0);
    ASSERT_EQ(ProjectLoopSamples(*loop.context), 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        for (std::uint32_t k = 0; k < 3; ++k) {
            const Point3& p = loop.context->coEdgeSamples.data[i].samples.data[k].point;
            EXPECT_EQ(loop.UV(i, k).x, p.x) << i << " " << k;
            EXPECT_EQ(loop.UV(i, k).y, p.y) << i << " " << k;
        }
    }
    // One projection per sample; the first of coedge 0 without guess, the
    // first of coedges 1 and 2 guessed from the previous coedge's end.
    ASSERT_EQ(exact::Calls().size(), 9u);
    EXPECT_FALSE(exact::Calls()[0].hasGuess);
    for (std::uint32_t i = 1; i < 3; ++i) {
        // Calls are recorded in walking order, three per coedge, so call 3 * i belongs to sample 0
        // of coedge i.
        const exact::ProjectionCall& call = exact::Calls()[3 * i];
        ASSERT_TRUE(call.hasGuess) << i;
        EXPECT_EQ(call.guess.x, loop.UV(i - 1, 2).x) << i;
        EXPECT_EQ(call.guess.y, loop.UV(i - 1, 2).y) << i;
    }
}

TEST(ProjectLoopSamples, KnownUVsAndResolvedStartAreNotProjectedAgain) {
    const exact::ScopedExactProjection projection;
    UnitPlane plane;
    Loop loop(plane, 0, 3);
    for (std::uint32_t i = 0; i < 3; ++i) loop.Set(i, {Point3(i, 0, 0), Point3(i + 1, 0, 0)});
    loop.context->coEdgeSamples.data[1].uvKnown = 1;
    // Projecting (1, 0, 0) on this plane could not give (7, 7), so finding it afterwards proves
    // that the known UV was kept.
    loop.context->coEdgeSamples.data[1].samples.data[0].uv = Point2(7, 7);
    loop.context->startCoEdge = 0;
    // This sets by hand what ChooseStartCoEdge leaves after resolving a start. A resolved coedge
    // is not projected, so its end UV has to be supplied as well.
    loop.context->startResolved = 1;
    loop.context->coEdgeSamples.data[0].samples.data[1].uv = Point2(1, 0);
    ASSERT_EQ(ProjectLoopSamples(*loop.context), 0);
    EXPECT_EQ(loop.UV(1, 0).x, 7.0);
    EXPECT_EQ(loop.UV(2, 0).x, 2.0);
    // Only coedge 2: its midpoint, then its two samples.
    EXPECT_EQ(exact::Calls().size(), 3u);
}

// The exact images, of which only the last (the highest u on a seam).
std::int32_t LastImageOnly(const RkgSurface& surface, const Point3& point, double tolerance, const Point2* guess,
                           RkgArray<Point2>& out, std::uint8_t option) {
    // Going through the exact projection keeps the call in the recorded list, so tests can still
    // count calls and inspect guesses.
    const std::int32_t status = exact::Project(surface, point, tolerance, guess, out, option);
    if (status == 0) {
        // Status 0 is taken to mean at least one image, since an empty list has no last entry. For
        // a seam point with images 0 and 2 pi, 2 pi remains.
        out.data[0] = out.data[out.size - 1];
        out.size = 1;
    }
    return status;
}

TEST(ProjectCoEdgeSamples, TwoSamplesFollowTheirMidpointsSideOfTheSeam) {
    const exact::ScopedExactProjection projection;
    exact::UnitCylinder cylinder;
    const float high = static_cast<float>(kTwoPi);
    // From the seam point (images 0 and 2 pi) into either side.
    const struct {
        double to;
        double seamSide;
    } cases[] = {{0.3, 0.0}, {kTwoPi - 0.3, high}};
    for (const auto& c : cases) {
        // The projection scope spans both cases, so the record is emptied for call 0 to be this
        // case's midpoint.
        exact::Calls().clear();
        Loop loop(cylinder, 1, 1);
        loop.Set(0, {OnCylinder(0, 0.1), OnCylinder(c.to, 0.1)});
        ASSERT_EQ(ProjectCoEdgeSamples(loop.context->coEdgeSamples.data[0].samples, nullptr, *loop.context, 1e-6,
                                       1e-6),
                  0);
        ASSERT_FALSE(exact::Calls().empty());
        const Point3 a = OnCylinder(0, 0.1);
        const Point3 b = OnCylinder(c.to, 0.1);
        EXPECT_FALSE(exact::Calls()[0].hasGuess);
        // The midpoint is the mean of the two 3D points. It lies inside the cylinder, but by
        // symmetry at the angle halfway between them.
        EXPECT_DOUBLE_EQ(exact::Calls()[0].point.x, (a.x + b.x) / 2) << c.to;
        EXPECT_DOUBLE_EQ(exact::Calls()[0].point.y, (a.y + b.y) / 2) << c.to;
        EXPECT_NEAR(loop.UV(0, 0).x, c.seamSide, 1e-6) << c.to;
        EXPECT_NEAR(loop.UV(0, 1).x, c.to, 1e-9) << c.to;
        // Sample 0 lies on a domain side: placed again last, guessed half a
        // step (a tenth of midpoint -> sample 1) before sample 1.
        const exact::ProjectionCall& again = exact::Calls().back();
        ASSERT_TRUE(again.hasGuess) << c.to;
        EXPECT_DOUBLE_EQ(again.point.x, a.x) << c.to;
        const double middle = c.to < 3.0 ? c.to / 2 : (kTwoPi + c.to) / 2;
        // For 0.3 the guess is 0.3 - 0.05 * 0.15 = 0.2925, much nearer to 0 than to 2 pi, which
        // settles the side of the seam sample.
        EXPECT_NEAR(again.guess.x, c.to - 0.05 * (c.to - middle), 1e-9) << c.to;
    }
}

TEST(ProjectCoEdgeSamplesFromMiddle, MiddleMustProjectToOneUVOffTheSeams) {
    exact::UnitCylinder cylinder;
    // The second case shows that a single image is not enough: with 2 pi as the one answer the
    // middle is unambiguous but still on the seam, and is refused.
    const struct {
        const char* name;
        double middle;
        bool lastImageOnly;
        std::int32_t result;
    } cases[] = {
        {"two images a period apart", 0.0, false, -1},
        {"one image on the seam", 0.0, true, -1},
        {"one image off the seam", 1.0, false, 0},
    };
    for (const auto& c : cases) {
        // A new scope for each case starts the call record afresh and drops the projection
        // installed for the case before. LastImageOnly has to be installed after it, or the
        // scope's own projection would take its place.
        const exact::ScopedExactProjection projection;
        if (c.lastImageOnly) palvex::detail::InstallSurfaceProjectionAccess({&LastImageOnly});
        Loop loop(cylinder, 1, 1);
        loop.Set(0, {OnCylinder(c.middle - 0.2, 0), OnCylinder(c.middle, 0), OnCylinder(c.middle + 0.2, 0)});
        EXPECT_EQ(ProjectCoEdgeSamplesFromMiddle(loop.context->coEdgeSamples.data[0].samples, *loop.context, 1e-6,
                                                 1e-4),
                  c.result)
            << c.name;
        // The middle first, without guess; the others only once it is sound.
        ASSERT_FALSE(exact::Calls().empty()) << c.name;
        EXPECT_FALSE(exact::Calls()[0].hasGuess) << c.name;
        // A refused middle costs one projection and the outer samples are not tried; an accepted
        // one is followed by the two others.
        EXPECT_EQ(exact::Calls().size(), c.result == 0 ? 3u : 1u) << c.name;
        if (c.result == 0) {
            for (std::uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(loop.UV(0, k).x, 0.8 + 0.2 * k, 1e-6) << k;
        }
    }
}

TEST(ProjectLoopSamples, ResolvedStartOfAOneCoedgeLoopIsLeftAsItIs) {
    const exact::ScopedExactProjection projection;
    exact::UnitCylinder cylinder;
    Loop loop(cylinder, 1, 1);
    loop.Set(0, {OnCylinder(1, 0), OnCylinder(1.5, 0), OnCylinder(2, 0)});
    ASSERT_EQ(ChooseStartCoEdge(*loop.context), 0);
    ASSERT_EQ(loop.context->startResolved, 1);
    // Counted after the choice, which has already projected the samples while resolving the start.
    // The walk must add nothing to that.
    const std::size_t calls = exact::Calls().size();
    ASSERT_EQ(ProjectLoopSamples(*loop.context), 0);
    EXPECT_EQ(exact::Calls().size(), calls);
    EXPECT_NEAR(loop.UV(0, 2).x, 2.0, 1e-6);
}

TEST(ProjectCoEdgeSamples, SeamSampleNextToTheLowBoundMovesToIt) {
    const exact::ScopedExactProjection projection;
    // For the seam sample this returns 2 pi alone, the wrong end for a coedge coming down from
    // 0.4. Choosing the nearer of two images cannot help here, so the sample has to be moved.
    palvex::detail::InstallSurfaceProjectionAccess({&LastImageOnly});
    exact::UnitCylinder cylinder;
    Loop loop(cylinder, 1, 1);
    // Towards the seam from above u = 0: the seam sample joins D.min.u.
    loop.Set(0, {OnCylinder(0.4, 0), OnCylinder(0.2, 0), OnCylinder(0, 0)});
    // Stands for the end of the previous coedge, a little further up in u than the first sample.
    const Point2 previous(0.5, 0);
    ASSERT_EQ(ProjectCoEdgeSamples(loop.context->coEdgeSamples.data[0].samples, &previous, *loop.context, 1e-6,
                                   1e-6),
              0);
    EXPECT_NEAR(loop.UV(0, 0).x, 0.4, 1e-9);
    EXPECT_NEAR(loop.UV(0, 1).x, 0.2, 1e-9);
    // Exact, because the sample takes the bound itself: 2 pi is more than half a period from its
    // neighbour at 0.2.
    EXPECT_EQ(loop.UV(0, 2).x, 0.0);
}

std::int32_t NonFiniteProjection(const RkgSurface&, const Point3&, double, const Point2*, RkgArray<Point2>& out,
                                 std::uint8_t) {
    out.size = 0;
    // The status reports success, so the loop can fail only if the UV itself is checked for being
    // finite.
    out.Append(Point2(std::numeric_limits<double>::quiet_NaN(), 0));
    return 0;
}

TEST(ProjectLoopSamples, NonFiniteOrFailedProjectionFailsTheLoop) {
    UnitPlane plane;
    Loop loop(plane, 0, 1);
    loop.Set(0, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0)});
    // The projection is global and no scope guards this part, so it is saved here and put back by
    // hand for the tests that follow.
    const palvex::detail::SurfaceProjectionAccess saved = palvex::detail::SurfaceProjection();
    palvex::detail::InstallSurfaceProjectionAccess({&NonFiniteProjection});
    // EXPECT rather than ASSERT: a fatal failure would return from the test before the saved
    // projection is restored.
    EXPECT_EQ(ProjectLoopSamples(*loop.context), -1);
    palvex::detail::InstallSurfaceProjectionAccess(saved);
    {
        const exact::ScopedExactProjection projection;
        // The exact projection knows no RKGEOM plane: every projection fails.
        RkgCountedPtr<RkgSurface> real = palvex::test::Plane();
        Loop other(*real, 0, 1);
        other.Set(0, {Point3(0, 0, 0), Point3(1, 0, 0)});
        EXPECT_EQ(ProjectLoopSamples(*other.context), -1);
    }
}

TEST(ProjectLoopSamples, CircleEdgeOfABlendBetweenKnownCoedgesIsInterpolated) {
    const exact::ScopedExactProjection projection;
    RkgCountedPtr<RkgSurface> blend = exact::CornerBlend();
    ASSERT_TRUE(blend->IsOfType(RkgTypeBlendSurface));
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0.5, 0.5), Point3(0, 1, 0), Point3(0, 0, 1), 0);
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(frame, 0.5, circle), 0);
    const Interval range = circle->GetInterval();
    const double t0 = range.min;
    const double t1 = range.max;
    for (const std::uint8_t sense : {1, 0}) {
        exact::Calls().clear();
        Loop loop(*blend, 0, 3, {nullptr, circle.GetPointer(), nullptr});
        loop.loop->CoEdges().data[1]->SetOrientationWithLoop(sense);
        // The neighbours are marked as known, and the two UVs that touch coedge 1 are filled in
        // below: the end of coedge 0 and the start of coedge 2.
        for (std::uint32_t i : {0u, 2u}) {
            loop.Set(i, {Point3(0, 0, 0), Point3(1, 0, 0)});
            loop.context->coEdgeSamples.data[i].uvKnown = 1;
        }
        loop.context->coEdgeSamples.data[0].samples.data[1].uv = Point2(1, 0.2);
        loop.context->coEdgeSamples.data[2].samples.data[0].uv = Point2(1, 0.8);
        // The points stay at their default because interpolation works from the parameters; the
        // empty call record below confirms that no position was projected.
        loop.Set(1, {Point3(), Point3(), Point3()});
        RkgArray<RkTessSamplePoint>& own = loop.context->coEdgeSamples.data[1].samples;
        // Parameters at a quarter, a half and three quarters of the circle's range.
        for (std::uint32_t k = 0; k < 3; ++k) own.data[k].parameter = t0 + (t1 - t0) * (0.25 + 0.25 * k);
        ASSERT_EQ(ProjectLoopSamples(*loop.context), 0) << int(sense);
        EXPECT_TRUE(exact::Calls().empty()) << int(sense);
        EXPECT_EQ(loop.context->coEdgeSamples.data[1].uvKnown, 1);
        for (std::uint32_t k = 0; k < 3; ++k) {
            // Against the edge's direction the fraction is counted from the other end. v runs from
            // 0.2 to 0.8, so sense 1 gives 0.35, 0.5, 0.65 and sense 0 gives 0.65, 0.5, 0.35.
            const double s = sense == 1 ? 0.25 + 0.25 * k : 0.75 - 0.25 * k;
            EXPECT_NEAR(loop.UV(1, k).x, 1.0, 1e-12) << int(sense) << " " << k;
            EXPECT_NEAR(loop.UV(1, k).y, 0.2 + 0.6 * s, 1e-12) << int(sense) << " " << k;
        }
    }
}

}  // namespace
