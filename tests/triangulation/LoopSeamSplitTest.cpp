// Splitting loop UV polygons at the seams of closed faces: the crossing of
// one step, the seam samples put into the sample array, the partner face's
// UV pairs kept in step, the walk over a coedge's samples and the stripes
// written from them, on hand-made sample arrays and exact surfaces.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/ExactSurfaces.h"
#include "triangulation/loops/LoopPolygonState.h"
#include "triangulation/loops/LoopSeamWalk.h"
#include "triangulation/loops/SeamCrossing.h"
#include "triangulation/stripes/RefinementFaceContext.h"

namespace {

using exact::kTwoPi;

struct UV {
    double u;
    double v;
};

RkgCountedPtr<RkgCurve> Segment(double u0, double v0, double u1, double v1) {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLineFromPoints(Point3(u0, v0, 0), Point3(u1, v1, 0), 2, line), 0);
    return line;
}
// The seams as the polygon driver builds them: u = umax, v = vmax.
RkgCountedPtr<RkgCurve> USeam(const Box2& d) { return Segment(d.max.x, d.min.y, d.max.x, d.max.y); }
RkgCountedPtr<RkgCurve> VSeam(const Box2& d) { return Segment(d.min.x, d.max.y, d.max.x, d.max.y); }

Point3 On(const RkgSurface& surface, double u, double v) {
    Point3 grid[1];
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 0, grid), 0);
    return grid[0];
}

// Samples on the surface at the UVs, parameters 10, 20, 30, ...
RkgArray<RkTessSamplePoint> Samples(const RkgSurface& surface, const std::vector<UV>& uvs) {
    RkgArray<RkTessSamplePoint> out;
    for (std::size_t k = 0; k < uvs.size(); ++k) {
        RkTessSamplePoint s;
        s.parameter = 10.0 * static_cast<double>(k + 1);
        s.uv = Point2(uvs[k].u, uvs[k].v);
        s.point = On(surface, uvs[k].u, uvs[k].v);
        out.Append(s);
    }
    return out;
}

float F(double x) { return static_cast<float>(x); }

RkgCountedPtr<RkgSurface> RealSphere() {
    RkgAxis2Placement frame;
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(frame, 1.0, out), 0);
    return out;
}
RkgCountedPtr<RkgSurface> RealCylinder() {
    RkgAxis2Placement frame;
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(frame, 1.0, out), 0);
    return out;
}
RkgCountedPtr<RkgSurface> RealTorus() {
    RkgAxis2Placement frame;
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTorus(frame, 3.0, 1.0, out), 0);
    return out;
}

// The seam lines are degree-1 B-splines: the info keeps clones, also when
// handed its own copy back, and frees the copies it replaces.
TEST(LoopSeamInfoTest, SetKeepsItsOwnCopiesOfTheSeamLines) {
    LoopSeamInfo info;
    const RkgCountedPtr<RkgCurve> u = Segment(4, 0, 4, 1);
    const RkgCountedPtr<RkgCurve> v = Segment(0, 1, 4, 1);
    info.Set(0.0f, 4.0f, 0.0f, 1.0f, 1, 0, u.Get(), nullptr);
    ASSERT_NE(info.uSeamLine, nullptr);
    EXPECT_NE(info.uSeamLine, u.Get());
    EXPECT_EQ(info.vSeamLine, nullptr);
    EXPECT_EQ(info.uPeriod, 4.0f);
    EXPECT_EQ(info.vPeriod, 1.0f);

    info.Set(-1.0f, 2.0f, 0.5f, 1.0f, 1, 1, info.uSeamLine, v.Get());
    ASSERT_NE(info.uSeamLine, nullptr);
    ASSERT_NE(info.vSeamLine, nullptr);
    Point3 a;
    Point3 b;
    ASSERT_EQ(info.uSeamLine->GetEndPoints(a, b), 0);
    EXPECT_NEAR(a.x, 4.0, 1e-12);
    EXPECT_NEAR(b.y, 1.0, 1e-12);
    ASSERT_EQ(info.vSeamLine->GetEndPoints(a, b), 0);
    EXPECT_NEAR(b.x, 4.0, 1e-12);
    EXPECT_EQ(info.uPeriod, 3.0f);
    EXPECT_EQ(info.vPeriod, 0.5f);
    EXPECT_EQ(info.closedV, 1);
}

// ---------------------------------------------------------------------------
// The crossing of one step.

struct CrossingCase {
    const char* name;
    std::uint8_t direction;
    Box2 domain;
    float pair[4];
    std::int32_t result;
    float u;
    float v;
    double fraction;
};

TEST(FindSeamCrossingTest, PlacesTheCrossingAndItsFractionFromThePreviousSample) {
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    // Near zero the 1e-6 floor misses a chord 0.1 above the seam's end; at a
    // magnitude of 1e6 the tolerance (about 0.24) reaches it.
    const Box2 farNegative(Point2(-1000001.0, 0), Point2(-1000000.0, 1));
    const CrossingCase cases[] = {
        {"forward", 1, unit, {0.9f, 0.5f, 0.2f, 0.5f}, 0, 1.0f, 0.5f, 1.0 / 3.0},
        {"backward", 1, unit, {0.2f, 0.5f, 0.9f, 0.5f}, 0, 1.0f, 0.5f, 2.0 / 3.0},
        {"slanted", 1, unit, {0.8f, 0.2f, 0.1f, 0.5f}, 0, 1.0f, 0.4f, 2.0 / 3.0},
        {"v seam", 0, unit, {0.5f, 0.9f, 0.5f, 0.2f}, 0, 0.5f, 1.0f, 1.0 / 3.0},
        {"one period apart", 1, Box2(Point2(0, 0), Point2(2, 1)), {2.0f, 0.7f, 0.0f, 0.7f}, 0, 2.0f, 0.7f, 0.0},
        {"one period apart in v", 0, unit, {0.3f, 1.0f, 0.3f, 0.0f}, 0, 0.3f, 1.0f, 0.0},
        {"chord above the seam", 1, unit, {0.75f, 1.1f, 0.25f, 1.1f}, -1, 0, 0, 0},
        {"large negative", 1, farNegative, {-1000000.25f, 1.1f, -1000000.75f, 1.1f}, 0, -1000000.0f, 1.1f, 0.5},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgCurve> seam = c.direction == 1 ? USeam(c.domain) : VSeam(c.domain);
        UVFloatPair crossing{-7.0f, -7.0f};
        double fraction = -7.0;
        EXPECT_EQ(FindSeamCrossing(c.direction, c.domain, seam.Get(), c.pair, crossing, nullptr, fraction, nullptr),
                  c.result);
        if (c.result != 0) {
            // Nothing written on failure.
            EXPECT_EQ(crossing.u, -7.0f);
            EXPECT_EQ(fraction, -7.0);
            continue;
        }
        EXPECT_NEAR(crossing.u, c.u, 1e-6 * (1.0 + std::fabs(c.u)));
        EXPECT_NEAR(crossing.v, c.v, 1e-6);
        EXPECT_NEAR(fraction, c.fraction, 1e-6);
    }
}

TEST(FindSeamCrossingTest, WithoutSeamLineFindsNothing) {
    const float pair[4] = {0.9f, 0.5f, 0.2f, 0.5f};
    UVFloatPair crossing;
    double fraction = 0.0;
    EXPECT_EQ(FindSeamCrossing(1, Box2(Point2(0, 0), Point2(1, 1)), nullptr, pair, crossing, nullptr, fraction,
                               nullptr),
              -1);
}

// Only a sphere moves the crossing onto its 3D chord, and only when the chord
// strays more than the chord height and one is given.
TEST(FindSeamCrossingTest, SphereRefinementFollowsThe3DChord) {
    struct Case {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        double chordHeight;
        bool withHeight;
        bool refined;
    };
    const Case cases[] = {
        {"sphere", RealSphere(), 1e-3, true, true},
        {"sphere, no chord height", RealSphere(), 0.0, false, false},
        {"sphere, chord within height", RealSphere(), 10.0, true, false},
        {"cylinder", RealCylinder(), 1e-3, true, false},
        // A torus's iso-curves are circles too: the kind decides.
        {"torus", RealTorus(), 1e-3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgSurface& surface = *c.surface.Get();
        Box2 domain;
        surface.GetUVDomain(domain);
        // The kinds run in degrees or radians: k takes radians into their unit.
        const double k = (domain.max.x - domain.min.x) / kTwoPi;
        domain.min.y = -1.5 * k;
        domain.max.y = 1.5 * k;
        const RkgCountedPtr<RkgCurve> seam = USeam(domain);
        const double umax = domain.max.x;
        const float pair[4] = {F(umax - 0.4 * k), F(0.1 * k), F(domain.min.x + 0.4 * k), F(0.9 * k)};
        UVFloatPair crossing;
        double fraction = 0.0;
        ASSERT_EQ(FindSeamCrossing(1, domain, seam.Get(), pair, crossing, &surface, fraction,
                                   c.withHeight ? &c.chordHeight : nullptr),
                  0);
        EXPECT_FLOAT_EQ(crossing.u, F(umax));
        if (!c.refined) {
            EXPECT_NEAR(crossing.v, 0.5 * k, 1e-5 * k);
            EXPECT_NEAR(fraction, 0.5, 1e-5);
            continue;
        }
        // The chord point at the fraction lies in the seam's meridian plane,
        // and the crossing is its foot on the unit sphere.
        const Point3 p = On(surface, pair[0], pair[1]);
        const Point3 q = On(surface, pair[2], pair[3]);
        const Point3 y(p.x + fraction * (q.x - p.x), p.y + fraction * (q.y - p.y), p.z + fraction * (q.z - p.z));
        const double r = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
        const Point3 foot = On(surface, crossing.u, crossing.v);
        EXPECT_NEAR(foot.x, y.x / r, 1e-5);
        EXPECT_NEAR(foot.y, y.y / r, 1e-5);
        EXPECT_NEAR(foot.z, y.z / r, 1e-5);
        EXPECT_GT(std::fabs(crossing.v - 0.5 * k), 1e-3 * k);
        EXPECT_GT(fraction, 0.0);
        EXPECT_LT(fraction, 1.0);
    }
}

// ---------------------------------------------------------------------------
// The partner face's pairs.

RkgArray<UVFloatPair> Pairs(const std::vector<UV>& uvs) {
    RkgArray<UVFloatPair> out;
    for (const UV& p : uvs) out.Append(UVFloatPair{F(p.u), F(p.v)});
    return out;
}

RkgArray<RkTessSamplePoint> PointSamples(const std::vector<Point3>& points) {
    RkgArray<RkTessSamplePoint> out;
    for (const Point3& p : points) {
        RkTessSamplePoint s;
        s.point = p;
        out.Append(s);
    }
    return out;
}

TEST(InsertPartnerUVTest, KeepsOnePairPerSample) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        std::uint32_t i;
        Point3 inserted;
        UV expected;
    };
    const Case cases[] = {
        {"halfway along the chord", {Point3(0, 0, 0), Point3(2, 0, 0)}, 1, Point3(1, 0, 0), {0.3, 0.3}},
        {"a quarter along", {Point3(0, 0, 0), Point3(2, 0, 0)}, 1, Point3(0.5, 1, 0), {0.25, 0.3}},
        {"at 0, whatever the point", {Point3(0, 0, 0), Point3(2, 0, 0)}, 0, Point3(5, 5, 5), {0.2, 0.3}},
        // Neighbours on one 3D point: the pair before stands in.
        {"coincident neighbours", {Point3(1, 1, 1), Point3(1, 1, 1)}, 1, Point3(1, 1, 1), {0.2, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgArray<RkTessSamplePoint> samples = PointSamples(c.points);
        RkgArray<UVFloatPair> pairs = Pairs({{0.2, 0.3}, {0.4, 0.3}});
        EXPECT_EQ(InsertPartnerUV(samples, c.i, c.inserted, pairs, nullptr, 1e-8), 0);
        ASSERT_EQ(pairs.size, 3u);
        EXPECT_NEAR(pairs.data[c.i].u, c.expected.u, 1e-6);
        EXPECT_NEAR(pairs.data[c.i].v, c.expected.v, 1e-6);
        // The neighbours moved up unchanged.
        EXPECT_FLOAT_EQ(pairs.data[c.i == 0 ? 1 : 0].u, 0.2f);
        EXPECT_FLOAT_EQ(pairs.data[2].u, 0.4f);
    }
}

// Pairs on both sides of the partner's u seam: the guess keeps the side of
// the pair before, and the projection refines it there (a foot beyond the
// partner's domain leaves the guess).
TEST(InsertPartnerUVTest, StaysOnThePartnersSideOfItsSeam) {
    exact::UnitCylinder partner;
    struct Case {
        double u;
        double lowest;
        double highest;
    };
    for (const Case& c : {Case{0.02, 0.02 - 1e-5, 0.02 + 1e-5}, Case{kTwoPi - 0.01, -0.01 - 1e-5, 0.1 + 1e-5}}) {
        SCOPED_TRACE(c.u);
        const RkgArray<RkTessSamplePoint> samples =
            PointSamples({partner.At(Point2(0.1, 0.2)), partner.At(Point2(6.2, 0.2))});
        RkgArray<UVFloatPair> pairs = Pairs({{0.1, 0.2}, {6.2, 0.2}});
        const Point3 point = partner.At(Point2(c.u, 0.2));
        EXPECT_EQ(InsertPartnerUV(samples, 1, point, pairs, &partner, 1e-8), 0);
        ASSERT_EQ(pairs.size, 3u);
        EXPECT_GE(pairs.data[1].u, c.lowest);
        EXPECT_LE(pairs.data[1].u, c.highest);
        EXPECT_NEAR(pairs.data[1].v, 0.2, 1e-5);
    }
}

TEST(InsertPartnerUVTest, UnwrapsByWholePeriodsAndRefusesUnusableValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        double reference;
        double period;
        std::int32_t result;
        double expected;
    };
    const Case cases[] = {
        {6.2, 0.1, kTwoPi, 0, 6.2 - kTwoPi},
        {0.1, 6.2, kTwoPi, 0, 0.1 + kTwoPi},
        {0.1 + 1e6 * 4.0, 0.3, 4.0, 0, 0.1},
        {0.1 - 1e6 * 4.0, 0.3, 4.0, 0, 0.1},
        // Exactly half a period away stays.
        {2.0, 0.0, 4.0, 0, 2.0},
        {-2.0, 0.0, 4.0, 0, -2.0},
        {3.0, 0.0, 0.0, -1, 3.0},
        {3.0, 0.0, -4.0, -1, 3.0},
        {3.0, 0.0, inf, -1, 3.0},
        {3.0, nan, 4.0, -1, 3.0},
        {inf, 0.0, 4.0, -1, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " towards " << c.reference << " by " << c.period);
        double value = c.value;
        EXPECT_EQ(palvex::detail::UnwrapTowards(value, c.reference, c.period), c.result);
        if (std::isfinite(c.expected)) {
            EXPECT_NEAR(value, c.expected, 1e-6);
        } else {
            EXPECT_EQ(value, c.expected);
        }
    }
}

// ---------------------------------------------------------------------------
// The walk and the split.

// A loop state over the surface's domain with its seams, tolerance 1e-4.
struct Walk {
    const exact::ExactSurface& surface;
    RkPoolOfPoints pool;
    RkgArray<RkTessSamplePoint> samples;
    LoopPolygonState state;
    RkgCountedPtr<RkgCurve> uSeam;
    RkgCountedPtr<RkgCurve> vSeam;

    Walk(const exact::ExactSurface& s, const std::vector<UV>& uvs, std::uint8_t loopWithSurface = 1)
        : surface(s),
          samples(Samples(s, uvs)),
          state(&s, s.domain, 1e-8, &pool, loopWithSurface),
          uSeam(USeam(s.domain)),
          vSeam(VSeam(s.domain)) {
        state.points = &samples;
    }
    float UMin() const { return state.uMin; }
    float UMax() const { return state.uMax; }
    void Run(std::uint8_t first, std::uint8_t suppress = 0, RkgArray<UVFloatPair>* partner = nullptr) {
        WalkLoopSeams(state, first, suppress, state.uMin, state.uMax, state.vMin, state.vMax, state.uMax - state.uMin,
                      state.vMax - state.vMin, surface.ClosedU() ? 1 : 0, surface.ClosedV() ? 1 : 0, uSeam.Get(),
                      vSeam.Get(), partner, nullptr, nullptr);
    }
    std::vector<UV> UVs() const {
        std::vector<UV> out;
        for (std::uint32_t k = 0; k < samples.size; ++k) out.push_back({samples.data[k].uv.x, samples.data[k].uv.y});
        return out;
    }
};

void ExpectSeamPair(const RkgArray<RkTessSamplePoint>& s, std::uint32_t k, bool alongU, double period) {
    SCOPED_TRACE(testing::Message() << "seam pair at " << k);
    ASSERT_LT(k + 1, s.size);
    EXPECT_EQ(s.data[k].poolIndex, s.data[k + 1].poolIndex);
    EXPECT_NE(s.data[k].poolIndex, RkTessSamplePoint::kNoPoolIndex);
    EXPECT_EQ(s.data[k].point.x, s.data[k + 1].point.x);
    EXPECT_EQ(s.data[k].point.y, s.data[k + 1].point.y);
    EXPECT_EQ(s.data[k].point.z, s.data[k + 1].point.z);
    EXPECT_EQ(s.data[k].parameter, s.data[k + 1].parameter);
    const double ds = alongU ? s.data[k].uv.x - s.data[k + 1].uv.x : s.data[k].uv.y - s.data[k + 1].uv.y;
    EXPECT_NEAR(std::fabs(ds), period, 1e-5);
    const double other = alongU ? s.data[k].uv.y - s.data[k + 1].uv.y : s.data[k].uv.x - s.data[k + 1].uv.x;
    EXPECT_EQ(other, 0.0);
}

TEST(WalkLoopSeamsTest, SplitsACylinderLoopAtItsSeam) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{5.8, 0.25}, {6.1, 0.25}, {0.2, 0.25}, {0.5, 0.25}});
    RkgArray<UVFloatPair> partner = Pairs({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    w.Run(1, 0, &partner);

    ASSERT_EQ(w.samples.size, 6u);
    EXPECT_EQ(w.state.seamCrossed, 1);
    EXPECT_EQ(w.samples.data[2].uv.x, static_cast<double>(w.UMax()));
    EXPECT_EQ(w.samples.data[3].uv.x, static_cast<double>(w.UMin()));
    EXPECT_NEAR(w.samples.data[2].uv.y, 0.25, 1e-6);
    ExpectSeamPair(w.samples, 2, true, w.UMax() - w.UMin());
    // The seam's 3D point, the parameter at the crossing's fraction.
    const Point3 seam = cylinder.At(Point2(kTwoPi, 0.25));
    EXPECT_NEAR(Point3Distance(w.samples.data[2].point, seam), 0.0, 1e-6);
    const double t = (kTwoPi - 6.1f) / (0.2f + kTwoPi - 6.1f);
    EXPECT_NEAR(w.samples.data[2].parameter, 20.0 + 10.0 * t, 1e-4);
    // The untouched samples moved up in order; the walk ends past the last.
    EXPECT_NEAR(w.samples.data[4].uv.x, 0.2, 1e-12);
    EXPECT_EQ(w.state.index, 6u);
    EXPECT_EQ(w.state.previousUV.u, 0.5f);
    // The partner pairs stay one per sample.
    EXPECT_EQ(partner.size, w.samples.size);
    // The first coedge leaves the box, periods, seam copies and closing sample.
    const LoopSeamInfo& info = w.state.seamInfo;
    EXPECT_EQ(info.uPeriod, w.UMax() - w.UMin());
    EXPECT_EQ(info.closedU, 1);
    EXPECT_EQ(info.closedV, 0);
    ASSERT_NE(info.uSeamLine, nullptr);
    EXPECT_NE(info.uSeamLine, w.uSeam.Get());
    Point3 a;
    Point3 b;
    ASSERT_EQ(info.uSeamLine->GetEndPoints(a, b), 0);
    EXPECT_NEAR(a.x, kTwoPi, 1e-12);
    EXPECT_NEAR(b.y, 1.0, 1e-12);
    ASSERT_EQ(info.closingSamples.size, 1u);
    EXPECT_EQ(info.closingSamples.data[0].uv.x, 5.8);
    EXPECT_NE(w.samples.data[0].poolIndex, RkTessSamplePoint::kNoPoolIndex);
    EXPECT_EQ(info.closingSamples.data[0].poolIndex, w.samples.data[0].poolIndex);
}

// Closed in neither direction: no step is tested, even a jump of almost the
// whole domain, yet the first coedge still sets up the loop.
TEST(WalkLoopSeamsTest, WithoutClosedDirectionOnlyTheFirstCoedgeSetsUp) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{6.1, 0.0}, {0.2, 0.0}, {3.0, 0.5}});
    WalkLoopSeams(w.state, 1, 0, w.state.uMin, w.state.uMax, w.state.vMin, w.state.vMax, w.UMax() - w.UMin(),
                  w.state.vMax - w.state.vMin, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(w.samples.size, 3u);
    EXPECT_EQ(w.state.seamCrossed, 0);
    EXPECT_EQ(w.state.index, 3u);
    EXPECT_EQ(w.state.previousUV.u, 3.0f);
    EXPECT_EQ(w.state.seamInfo.closedU, 0);
    EXPECT_EQ(w.state.seamInfo.uSeamLine, nullptr);
    EXPECT_NE(w.samples.data[0].poolIndex, RkTessSamplePoint::kNoPoolIndex);
    ASSERT_EQ(w.state.seamInfo.closingSamples.size, 1u);
    EXPECT_EQ(w.state.seamInfo.closingSamples.data[0].poolIndex, w.samples.data[0].poolIndex);
}

TEST(WalkLoopSeamsTest, SuppressedSplitsLeaveThePolygonAlone) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{6.1, 0.0}, {0.2, 0.0}});
    const std::vector<UV> before = w.UVs();
    w.Run(1, 1);
    ASSERT_EQ(w.samples.size, 2u);
    EXPECT_EQ(w.UVs()[1].u, before[1].u);
    EXPECT_EQ(w.state.seamCrossed, 0);
    EXPECT_EQ(w.state.wrappedAboveMax, 1);
}

// With a period of 4 half a period is exact in f32: a tie is no crossing.
TEST(WalkLoopSeamsTest, HalfAPeriodAtAnInnerSampleIsNoCrossing) {
    exact::UnitCylinder cylinder(Box2(Point2(0, 0), Point2(4, 1)));
    struct Case {
        double step;
        std::uint32_t size;
    };
    for (const Case& c : {Case{2.0, 2u}, Case{-2.0, 2u}, Case{2.25, 4u}, Case{-2.25, 4u}}) {
        SCOPED_TRACE(c.step);
        const double start = c.step > 0 ? 0.5 : 3.5;
        Walk w(cylinder, {{start, 0.5}, {start + c.step, 0.5}});
        w.Run(1);
        EXPECT_EQ(w.samples.size, c.size);
        EXPECT_EQ(w.state.seamCrossed, c.size == 4u ? 1 : 0);
    }
}

// Between two coedges a step of half a period along the top edge crosses by
// the loop's orientation: upwards (below the minimum) for a loop along its
// surface, downwards for one against it.
TEST(WalkLoopSeamsTest, JunctionRuleOnTheTopEdge) {
    exact::UnitCylinder cylinder(Box2(Point2(0, 0), Point2(4, 1)));
    struct Case {
        const char* name;
        UV previous;
        UV current;
        std::uint8_t loopWithSurface;
        std::uint8_t below;
        std::uint8_t above;
    };
    const Case cases[] = {
        {"up, along", {0.5, 1.0}, {2.5, 1.0}, 1, 1, 0},
        {"up, against", {0.5, 1.0}, {2.5, 1.0}, 0, 0, 0},
        {"down, against", {2.5, 1.0}, {0.5, 1.0}, 0, 0, 1},
        {"down, along", {2.5, 1.0}, {0.5, 1.0}, 1, 0, 0},
        {"previous off the edge", {0.5, 0.999}, {2.5, 1.0}, 1, 0, 0},
        {"current off the edge", {0.5, 1.0}, {2.5, 0.5}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w(cylinder, {c.current}, c.loopWithSurface);
        w.state.previousUV = UVFloatPair{F(c.previous.u), F(c.previous.v)};
        w.Run(0);
        EXPECT_EQ(w.state.wrappedBelowMin, c.below);
        EXPECT_EQ(w.state.wrappedAboveMax, c.above);
        const bool split = c.below != 0 || c.above != 0;
        EXPECT_EQ(w.state.seamCrossed, split ? 1 : 0);
        ASSERT_EQ(w.samples.size, split ? 3u : 1u);
        if (split) {
            // The seam sample on the previous sample's side comes first.
            EXPECT_EQ(w.samples.data[0].uv.x, c.below != 0 ? 0.0 : 4.0);
            EXPECT_EQ(w.samples.data[1].uv.x, c.below != 0 ? 4.0 : 0.0);
            ExpectSeamPair(w.samples, 0, true, 4.0);
        }
    }
}

TEST(WalkLoopSeamsTest, ATorusChordAcrossBothSeamsSplitsInUThenInV) {
    exact::Torus torus;
    Walk w(torus, {{6.25, 6.2}, {0.5, 0.1}});
    w.Run(1);
    ASSERT_EQ(w.samples.size, 6u);
    const RkgArray<RkTessSamplePoint>& s = w.samples;
    // u seam first: high side then low side, at the v of the u crossing.
    EXPECT_EQ(s.data[1].uv.x, static_cast<double>(w.state.uMax));
    EXPECT_EQ(s.data[2].uv.x, static_cast<double>(w.state.uMin));
    ExpectSeamPair(s, 1, true, w.state.uMax - w.state.uMin);
    // then the v seam on the pair the u split left.
    EXPECT_EQ(s.data[3].uv.y, static_cast<double>(w.state.vMax));
    EXPECT_EQ(s.data[4].uv.y, static_cast<double>(w.state.vMin));
    ExpectSeamPair(s, 3, false, w.state.vMax - w.state.vMin);
    EXPECT_NE(s.data[1].poolIndex, s.data[3].poolIndex);
    // Every seam sample lies on the torus at its UV.
    for (std::uint32_t k = 1; k <= 4; ++k) {
        EXPECT_NEAR(Point3Distance(s.data[k].point, torus.At(s.data[k].uv)), 0.0, 1e-5) << k;
    }
    EXPECT_EQ(s.data[5].uv.x, 0.5);
}

// Seam split cases on the twins and the snapping of neighbours already on
// the seam.
TEST(InsertSeamCrossingTest, ParametersOfTheSeamSamples) {
    exact::Torus torus;
    // Two samples: the u seam copies the parameter before, the v seam
    // interpolates.
    Walk u(torus, {{6.0, 1.0}, {0.3, 1.0}});
    u.Run(1);
    ASSERT_EQ(u.samples.size, 4u);
    EXPECT_EQ(u.samples.data[1].parameter, 10.0);

    Walk v(torus, {{1.0, 6.0}, {1.0, 0.3}});
    v.Run(1);
    ASSERT_EQ(v.samples.size, 4u);
    const double t = (kTwoPi - 6.0) / (0.3 + kTwoPi - 6.0);
    EXPECT_NEAR(v.samples.data[1].parameter, 10.0 + 10.0 * t, 1e-4);
    ExpectSeamPair(v.samples, 1, false, v.state.vMax - v.state.vMin);
}

TEST(InsertSeamCrossingTest, NeighboursOnTheSeamTakeTheSeamSamplesPlace) {
    exact::UnitCylinder cylinder;
    const float onSeam = F(kTwoPi);
    {
        SCOPED_TRACE("previous sample on the seam");
        Walk w(cylinder, {{5.9, 0.0}, {onSeam, 0.0}, {0.3, 0.0}});
        w.Run(1);
        ASSERT_EQ(w.samples.size, 4u);
        EXPECT_EQ(w.samples.data[1].uv.x, static_cast<double>(w.UMax()));
        EXPECT_EQ(w.samples.data[2].uv.x, static_cast<double>(w.UMin()));
        ExpectSeamPair(w.samples, 1, true, w.UMax() - w.UMin());
        EXPECT_EQ(w.samples.data[3].uv.x, 0.3);
    }
    {
        SCOPED_TRACE("both neighbours on the seam");
        Walk w(cylinder, {{5.9, 0.0}, {onSeam, 0.0}, {0.0, 0.0}, {0.3, 0.0}});
        w.Run(1);
        ASSERT_EQ(w.samples.size, 4u);
        ExpectSeamPair(w.samples, 1, true, w.UMax() - w.UMin());
    }
}

// At the junction the first seam sample is always inserted; it reuses sample
// 0's pool point only when that point is the seam point.
TEST(InsertSeamCrossingTest, TheJunctionAlwaysInsertsTheFirstSeamSample) {
    exact::UnitCylinder cylinder;
    struct Case {
        const char* name;
        UV first;
        bool reuses;
        std::uint32_t size;
    };
    const Case cases[] = {
        // The previous coedge ended on the seam at umax, this one starts there
        // at umin: a whole period in UV, one point in 3D.
        {"same point across the seam", {0.0, 0.0}, true, 2u},
        {"first sample off the seam", {0.3, 0.0}, false, 3u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w(cylinder, {c.first, {0.6, 0.0}});
        w.samples.data[0].poolIndex = w.pool.AddPoint3d(w.samples.data[0].point);
        const std::uint32_t own = w.samples.data[0].poolIndex;
        w.state.previousUV = UVFloatPair{w.UMax(), 0.0f};
        w.Run(0);
        ASSERT_EQ(w.samples.size, c.size + 1);
        EXPECT_EQ(w.samples.data[0].uv.x, static_cast<double>(w.UMax()));
        ExpectSeamPair(w.samples, 0, true, w.UMax() - w.UMin());
        EXPECT_EQ(w.samples.data[0].poolIndex == own, c.reuses);
    }
}

// ---------------------------------------------------------------------------
// The stripes.

const RkStripe& StripeAt(const RkArrayOfStripes& a, std::uint32_t k) { return *a.stripes.data[k].Get(); }

TEST(EmitLoopStripesTest, DistinctSamplesGiveOneStripeInBothArrays) {
    exact::UnitCylinder cylinder;
    for (const std::uint8_t computedHere : {std::uint8_t{1}, std::uint8_t{0}}) {
        SCOPED_TRACE(int(computedHere));
        Walk w(cylinder, {{1.0, 0.0}, {1.5, 0.0}, {2.0, 0.0}});
        w.Run(1);
        RkArrayOfStripes all;
        RkArrayOfStripes distinct;
        std::uint8_t merged = 7;
        std::uint8_t crossed = 7;
        EXPECT_EQ(EmitLoopStripes(w.state, 0, 0, computedHere, 0, all, distinct, &merged, &crossed, nullptr), 0);
        ASSERT_EQ(all.stripes.size, 1u);
        ASSERT_EQ(distinct.stripes.size, 1u);
        EXPECT_EQ(all.stripes.data[0].Get(), distinct.stripes.data[0].Get());
        EXPECT_EQ(StripeAt(all, 0).GetKind(), computedHere != 0 ? 1 : 2);
        EXPECT_EQ(merged, 7);
        EXPECT_EQ(crossed, 0);
        const RkStripe& s = StripeAt(all, 0);
        ASSERT_EQ(s.pointIndices.size, 3u);
        for (std::uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(s.pointIndices.data[k], w.samples.data[k].poolIndex);
            EXPECT_EQ(s.uvs.data[k].u, F(w.samples.data[k].uv.x));
        }
        EXPECT_NE(s.pointIndices.data[0], s.pointIndices.data[1]);
        EXPECT_EQ(w.state.lastPoolIndex, static_cast<std::int32_t>(s.pointIndices.data[2]));
    }
}

// Samples 1e-7 apart are one point, unless the refinement mesh lends them.
TEST(EmitLoopStripesTest, RepeatedPointsAreMergedOutsideTheRefinementMesh) {
    exact::UnitCylinder cylinder;
    for (const bool lent : {false, true}) {
        SCOPED_TRACE(lent ? "refinement mesh samples" : "own samples");
        Walk w(cylinder, {{1.0, 0.0}, {1.5, 0.0}, {1.5, 1e-7}, {2.0, 0.0}});
        w.Run(1);
        int slot = 0;
        palvex::detail::CurrentRefinementFaceContext().coEdgeSamples =
            lent ? reinterpret_cast<RkMapPtrToPtr*>(&slot) : nullptr;
        RkArrayOfStripes all;
        RkArrayOfStripes distinct;
        std::uint8_t merged = 0;
        std::uint8_t crossed = 0;
        EmitLoopStripes(w.state, 0, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
        palvex::detail::CurrentRefinementFaceContext().coEdgeSamples = nullptr;
        ASSERT_EQ(all.stripes.size, 1u);
        ASSERT_EQ(distinct.stripes.size, 1u);
        const RkStripe& a = StripeAt(all, 0);
        const RkStripe& d = StripeAt(distinct, 0);
        ASSERT_EQ(a.pointIndices.size, 4u);
        if (lent) {
            EXPECT_EQ(&a, &d);
            EXPECT_NE(a.pointIndices.data[1], a.pointIndices.data[2]);
            EXPECT_EQ(merged, 0);
            continue;
        }
        EXPECT_EQ(a.pointIndices.data[1], a.pointIndices.data[2]);
        EXPECT_EQ(w.samples.data[2].poolIndex, w.samples.data[1].poolIndex);
        // The repeated sample keeps its own UV in the full stripe.
        EXPECT_EQ(a.uvs.data[2].v, 1e-7f);
        ASSERT_EQ(d.pointIndices.size, 3u);
        EXPECT_EQ(d.pointIndices.data[2], a.pointIndices.data[3]);
        EXPECT_EQ(merged, 1);
        EXPECT_EQ(a.GetKind(), 3);
        EXPECT_EQ(d.GetKind(), 1);
    }
}

// Two coedges of a loop on a cylinder whose closing step crosses the seam.
TEST(EmitLoopStripesTest, ALoopClosedAcrossTheSeamEndsWithTheSeamSamplesAndTheFirstSample) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{0.5, 0.0}, {2.0, 0.3}, {4.0, 0.3}});
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    std::uint8_t merged = 0;
    std::uint8_t crossed = 0;
    w.Run(1);
    EmitLoopStripes(w.state, 0, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    const std::uint32_t firstIndex = w.samples.data[0].poolIndex;
    const std::uint32_t junction = w.samples.data[2].poolIndex;
    EXPECT_EQ(crossed, 0);

    RkgArray<RkTessSamplePoint> second = Samples(cylinder, {{4.0, 0.3}, {5.5, 0.0}, {6.1, 0.0}});
    RkgArray<UVFloatPair> partner = Pairs({{9, 0}, {8, 0}, {7, 0}});
    w.state.points = &second;
    w.Run(0);
    EXPECT_EQ(w.state.seamCrossed, 0);
    EmitLoopStripes(w.state, 1, 0, 1, 0, all, distinct, &merged, &crossed, &partner);

    ASSERT_EQ(second.size, 6u);
    EXPECT_EQ(second.data[3].uv.x, static_cast<double>(w.UMax()));
    EXPECT_EQ(second.data[4].uv.x, static_cast<double>(w.UMin()));
    ExpectSeamPair(second, 3, true, w.UMax() - w.UMin());
    EXPECT_EQ(second.data[5].uv.x, 0.5);
    EXPECT_EQ(second.data[5].poolIndex, firstIndex);
    EXPECT_EQ(partner.size, second.size);
    EXPECT_EQ(crossed, 1);
    EXPECT_EQ(merged, 1);

    ASSERT_EQ(all.stripes.size, 2u);
    ASSERT_EQ(distinct.stripes.size, 2u);
    const RkStripe& a = StripeAt(all, 1);
    const RkStripe& d = StripeAt(distinct, 1);
    EXPECT_NE(&a, &d);
    ASSERT_EQ(a.pointIndices.size, 6u);
    EXPECT_EQ(a.pointIndices.data[0], junction);
    EXPECT_EQ(a.pointIndices.data[3], a.pointIndices.data[4]);
    EXPECT_EQ(a.uvs.data[3].u, w.UMax());
    EXPECT_EQ(a.uvs.data[4].u, w.UMin());
    EXPECT_EQ(a.pointIndices.data[5], firstIndex);
    // The distinct stripe holds each 3D point once: the closing seam samples
    // repeat one point, which the last sample's side never enters.
    ASSERT_EQ(d.pointIndices.size, 4u);
    EXPECT_EQ(d.pointIndices.data[2], a.pointIndices.data[2]);
    EXPECT_EQ(d.pointIndices.data[3], firstIndex);
    EXPECT_EQ(d.GetKind(), 1);
}

// A loop whose last sample already lies on the seam (an iso-line from umin
// to umax): the closing step's seam sample on that side is the same point,
// so the last sample, both seam samples and the first sample are one pool
// point, and the pool holds no copy of it.
TEST(EmitLoopStripesTest, ALastSampleOnTheSeamSharesTheFirstSamplesPoolPoint) {
    exact::UnitCylinder cylinder;
    exact::UnitCylinder shifted(Box2(Point2(-1, -1), Point2(kTwoPi - 1, 1)));
    exact::Torus torus;
    struct Case {
        const char* name;
        const exact::ExactSurface& surface;
        std::vector<UV> uvs;
    };
    const Case cases[] = {
        {"cylinder", cylinder, {{0, 0.5}, {2, 0.5}, {4, 0.5}, {kTwoPi, 0.5}}},
        {"shifted domain", shifted, {{-1, 0.5}, {1, 0.5}, {3, 0.5}, {kTwoPi - 1, 0.5}}},
        {"running down", cylinder, {{kTwoPi, 0.5}, {4, 0.5}, {2, 0.5}, {0, 0.5}}},
        {"torus, across the v seam", torus, {{1, 0}, {1, 2}, {1, 4}, {1, kTwoPi}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walk w(c.surface, c.uvs);
        w.Run(1);
        RkArrayOfStripes all;
        RkArrayOfStripes distinct;
        std::uint8_t merged = 0;
        std::uint8_t crossed = 0;
        EmitLoopStripes(w.state, 1, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
        EXPECT_EQ(crossed, 1);
        ASSERT_EQ(all.stripes.size, 1u);
        const RkStripe& a = StripeAt(all, 0);
        const std::uint32_t n = a.pointIndices.size;
        ASSERT_EQ(n, 6u);
        const std::uint32_t first = a.pointIndices.data[0];
        for (std::uint32_t k : {3u, 4u, 5u}) {
            EXPECT_EQ(a.pointIndices.data[k], first) << k;
        }
        EXPECT_EQ(w.samples.data[3].poolIndex, first);
        // Three points on the circle, each once in the pool.
        EXPECT_EQ(w.pool.Coordinates.size, 9u);
        // The distinct stripe keeps the last sample on the seam and closes
        // on the first sample's point one period away.
        ASSERT_EQ(distinct.stripes.size, 1u);
        const RkStripe& d = StripeAt(distinct, 0);
        ASSERT_EQ(d.pointIndices.size, 4u);
        EXPECT_EQ(d.pointIndices.data[3], first);
        EXPECT_EQ(d.uvs.data[3].u, F(c.uvs[3].u));
        EXPECT_EQ(d.uvs.data[3].v, F(c.uvs[3].v));
        EXPECT_EQ(merged, 1);
    }
}

// Closed without crossing the seam: the last sample is the first one again
// and ends the stripe on its pool point; nothing is merged.
TEST(EmitLoopStripesTest, ALoopClosingOffTheSeamEndsOnItsFirstPoolPoint) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{1.0, 0.0}, {2.0, 0.0}, {2.0, 0.5}, {1.0, 0.0}});
    w.Run(1);
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    std::uint8_t merged = 0;
    std::uint8_t crossed = 0;
    EmitLoopStripes(w.state, 1, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    EXPECT_EQ(crossed, 0);
    EXPECT_EQ(merged, 0);
    ASSERT_EQ(all.stripes.size, 1u);
    EXPECT_EQ(all.stripes.data[0].Get(), distinct.stripes.data[0].Get());
    const RkStripe& a = StripeAt(all, 0);
    ASSERT_EQ(a.pointIndices.size, 4u);
    EXPECT_EQ(a.pointIndices.data[3], a.pointIndices.data[0]);
    EXPECT_EQ(w.samples.data[3].poolIndex, a.pointIndices.data[0]);
    EXPECT_EQ(w.pool.Coordinates.size, 9u);
}

// Two coedges meeting on the seam: the first ends at umax, the second
// starts at umin on the same point. The junction's seam samples are that
// point, and the pool holds each point of the loop once.
TEST(EmitLoopStripesTest, CoedgesMeetingOnTheSeamShareTheJunctionPoint) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{3.0, 0.5}, {5.0, 0.5}, {kTwoPi, 0.5}});
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    std::uint8_t merged = 0;
    std::uint8_t crossed = 0;
    w.Run(1);
    EmitLoopStripes(w.state, 0, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    const std::uint32_t junction = w.samples.data[2].poolIndex;
    RkgArray<RkTessSamplePoint> second = Samples(cylinder, {{0.0, 0.5}, {1.5, 0.5}, {3.0, 0.5}});
    w.state.points = &second;
    w.Run(0);
    EXPECT_EQ(w.state.seamCrossed, 1);
    EmitLoopStripes(w.state, 1, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    ASSERT_EQ(all.stripes.size, 2u);
    const RkStripe& a = StripeAt(all, 1);
    ASSERT_GE(a.pointIndices.size, 2u);
    EXPECT_EQ(a.pointIndices.data[0], junction);
    EXPECT_EQ(a.uvs.data[0].u, w.UMax());
    EXPECT_EQ(a.pointIndices.data[1], junction);
    EXPECT_EQ(a.uvs.data[1].u, w.UMin());
    EXPECT_EQ(a.pointIndices.data[a.pointIndices.size - 1], StripeAt(all, 0).pointIndices.data[0]);
    // 3, 5, the seam point and 1.5.
    EXPECT_EQ(w.pool.Coordinates.size, 12u);
}

// The next coedge starts on the previous one's last pool point, wherever its
// own first sample lies.
TEST(EmitLoopStripesTest, TheNextCoedgeStartsOnThePreviousLastPoolPoint) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{1.0, 0.0}, {2.0, 0.0}});
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    std::uint8_t merged = 0;
    std::uint8_t crossed = 0;
    w.Run(1);
    EmitLoopStripes(w.state, 0, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    const std::uint32_t end = w.samples.data[1].poolIndex;
    RkgArray<RkTessSamplePoint> next = Samples(cylinder, {{2.5, 0.5}, {3.0, 0.5}});
    w.state.points = &next;
    w.Run(0);
    EmitLoopStripes(w.state, 0, 0, 0, 0, all, distinct, &merged, &crossed, nullptr);
    ASSERT_EQ(all.stripes.size, 2u);
    const RkStripe& s = StripeAt(all, 1);
    EXPECT_EQ(s.pointIndices.data[0], end);
    EXPECT_EQ(next.data[0].poolIndex, end);
    EXPECT_EQ(s.uvs.data[0].u, 2.5f);
    EXPECT_NE(s.pointIndices.data[1], end);
    EXPECT_EQ(s.GetKind(), 2);
    EXPECT_EQ(merged, 0);
}

TEST(EmitLoopStripesTest, AClosingStepWithoutSeamAppendsNothing) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {{0.5, 0.0}, {2.0, 0.3}, {1.0, 0.6}});
    w.Run(1);
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    std::uint8_t merged = 0;
    std::uint8_t crossed = 0;
    EmitLoopStripes(w.state, 1, 0, 1, 0, all, distinct, &merged, &crossed, nullptr);
    EXPECT_EQ(w.samples.size, 3u);
    ASSERT_EQ(all.stripes.size, 1u);
    EXPECT_EQ(all.stripes.data[0].Get(), distinct.stripes.data[0].Get());
    EXPECT_EQ(merged, 0);
}

TEST(EmitLoopStripesTest, EmptySamplesRaise) {
    exact::UnitCylinder cylinder;
    Walk w(cylinder, {});
    RkArrayOfStripes all;
    RkArrayOfStripes distinct;
    EXPECT_THROW(EmitLoopStripes(w.state, 0, 0, 1, 0, all, distinct, nullptr, nullptr, nullptr),
                 RkStrongAssertFailed);
}

}  // namespace
