// The samples of one coedge in its face's UV space: the working tolerance,
// the three ways to the samples, reuse of the samples of the edge map, the
// final order and the outputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ExactSurfaces.h"
#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/uv/SampleCoEdgeUV.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace {

using exact::kTwoPi;
using Samples = RkgArray<RkTessSamplePoint>;

// Rounds to the precision in which the sampler hands out UVs. Expected values go through it before
// an exact comparison.
float F(double value) { return static_cast<float>(value); }

// The arc (cos s, sin s, z) of the unit cylinder over [a, b].
class CylinderArc : public RkgCurve {
public:
    // The parameter is the angle in radians, so on the unit cylinder a curve parameter and the u
    // of its point are the same number. The tests rely on this when they compare uv.x with a
    // parameter.
    CylinderArc(double a, double b, double height) : RkgCurve(3), z(height) {
        SetParametrization(RkgParam1d(Interval(a, b)));
    }

protected:
    // Writes order + 1 entries, the point first and then the derivatives, so the caller's buffer
    // must have room for them. The return value 0 means success.
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const override {
        out[0] = Point3(std::cos(s), std::sin(s), z);
        if (order >= 1) out[1] = Point3(-std::sin(s), std::cos(s), 0.0);
        if (order >= 2) out[2] = Point3(-std::cos(s), -std::sin(s), 0.0);
        for (std::uint32_t k = 3; k <= order; ++k) out[k] = Point3();
        return 0;
    }
    RkgCurve* CreateCopy() const override { return new CylinderArc(*this); }

private:
    double z;
};

// Each call makes a new vertex, so two calls with equal points give two vertices that coincide in
// place but are different objects. The collapsed edges are built this way.
RkgCountedPtr<RkVertex> Vertex(const Point3& p) { return RkgCountedPtr<RkVertex>(new RkUniqueVertex(p, 1e-6)); }

// One face on the surface with one loop; coedges are added to the loop.
struct Face {
    RkgCountedPtr<RkgSurface> surface;
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkLoop> loop;

    // The loop has to be attached to the face, because the sampler is given only the loop and
    // reaches the surface through it. A loop left unattached makes it return -1.
    explicit Face(const RkgCountedPtr<RkgSurface>& on, std::uint8_t loopOrientation = 1)
        : surface(on), face(new RkFace(on.GetPointer())), loop(new RkLoop(loopOrientation)) {
        loop->AttachToFace(*face);
    }

    // Without a uvCurve the coedge has only what its edge offers: a 3D curve, or nothing for a
    // collapsed edge. With one, the sampler follows the UV curve, and orientationUV gives the
    // sense in which it is run.
    RkgCountedPtr<RkCoEdge> Add(const RkgCountedPtr<RkEdge>& edge, std::uint8_t orientation,
                                RkgCurve* uvCurve = nullptr, std::uint8_t orientationUV = 1) {
        RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(orientation, nullptr, uvCurve, orientationUV, edge));
        loop->AddCoEdge(coedge);
        return coedge;
    }
};

// The flags start at 9, a value the sampler is never expected to give, so that a flag it left
// untouched cannot pass for a 0 or a 1.
struct Outputs {
    std::uint8_t registered = 9;
    std::uint8_t reversed = 9;
    std::uint8_t fresh = 9;
    std::uint8_t offSeam = 9;
    RkgArray<UVFloatPair> floats;
    // Starts just past the array, which is neither null nor &floats. Both results the tests expect
    // therefore show that the sampler wrote the pointer. It is only compared, never dereferenced.
    RkgArray<UVFloatPair>* floatOut = reinterpret_cast<RkgArray<UVFloatPair>*>(&floats + 1);
};

// The UVs are stored as doubles but must hold float values: rounding to float and back may not
// change them. A v of 0.25 passes, while the double 1.1 would fail, as its nearest float is about
// 1.10000002.
void ExpectFloatUVs(const Samples& samples, const std::string& at) {
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        EXPECT_EQ(samples.data[i].uv.x, static_cast<double>(F(samples.data[i].uv.x))) << at << " sample " << i;
        EXPECT_EQ(samples.data[i].uv.y, static_cast<double>(F(samples.data[i].uv.y))) << at << " sample " << i;
    }
}

// Compares without a tolerance, so points 1e-9 apart count as different, and a NaN coordinate
// never matches.
bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The exact projection stays in place for the whole of a test, and its list of calls, read through
// exact::Calls(), grows until a test clears it.
class SampleCoEdgeUVTest : public ::testing::Test {
protected:
    exact::ScopedExactProjection projection;
    RkGraphicParameters parameters;

    // The tessellation settings are global, so they are set before each test and do not depend on
    // what ran earlier. The edge map is new as well, which keeps the records of one test out of
    // the next.
    void SetUp() override {
        SetTessContextFlag(0);
        SetTessGranularity(0.001);
        SetTessSmallestThickness(0.1);
        parameters.ChordHeight = 0.01;
        parameters.Angle = 20.0;
        parameters.EdgeMap = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
        parameters.EdgeMap->CreateMaps();
    }
    // Puts back the two global settings that the tolerance test changes row by row.
    void TearDown() override {
        SetTessContextFlag(0);
        SetTessSmallestThickness(0.1);
    }

    // Takes the domain from the face's own surface and returns the sampler's status, 0 or -1. All
    // calls within a test share the parameters and so the edge map: a record made before the call
    // can be found by it. Tests that need another domain call SampleCoEdgeUV directly.
    std::int32_t Sample(const Face& face, const RkCoEdge& coedge, std::uint8_t closedU, std::uint8_t closedV,
                        Samples& samples, Outputs& out, double tolerance = 1e-4,
                        const Point2* previousEnd = nullptr) {
        Box2 domain;
        face.surface->GetDomain(domain);
        return SampleCoEdgeUV(face.loop.Get(), &coedge, &parameters, &domain, closedU, closedV, 1, previousEnd,
                              samples, &out.registered, &out.reversed, &out.fresh, 1, tolerance, &out.offSeam,
                              out.floats, &out.floatOut);
    }
};

RkgCountedPtr<RkgSurface> Cylinder() { return RkgCountedPtr<RkgSurface>(new exact::UnitCylinder); }

// The working tolerance is not an output, so the test reads it from the tolerance passed to the
// recorded projections. Each row takes one of two setups, chosen by its closure flags.
TEST_F(SampleCoEdgeUVTest, TheWorkingToleranceFollowsTheFaceAndTheEdge) {
    // On a closed face the pole path projects once with the working
    // tolerance, which the exact projection records. On a face closed in
    // neither direction a 3D-curve coedge projects with the UV tolerance of
    // the working one.
    struct Row {
        const char* name;
        std::uint8_t contextFlag;
        std::uint8_t closedU;
        std::uint8_t closedV;
        double smallest;
        double request;
        double edgeTolerance;
        double expected;
    };
    // The request of 0.05 under the context flag lies above the 0.001 cap, so that row also shows
    // that the cap does not apply there. In the capped row 100 * 2e-5 = 0.002 becomes 0.001. A
    // request equal to the smallest thickness is not multiplied: 0.0005 stays as it is, although
    // the edge's tolerance of 1e-3 is larger, while 0.1 is cut to 0.001.
    const Row rows[] = {
        {"context flag: the request", 1, 1, 0, 0.1, 0.05, 1e-6, 0.05},
        {"below the edge's: the edge's", 0, 1, 0, 0.1, 1e-7, 1e-6, 1e-6},
        {"equal to the edge's: 100 times", 0, 1, 0, 0.1, 1e-6, 1e-6, 1e-4},
        {"above the edge's: 100 times", 0, 1, 0, 0.1, 3e-6, 1e-6, 3e-4},
        {"100 times capped at 0.001", 0, 1, 0, 0.1, 2e-5, 1e-6, 0.001},
        {"the edge's capped at 0.001", 0, 1, 0, 0.1, 1e-7, 0.5, 0.001},
        {"the smallest thickness unchanged", 0, 1, 0, 0.0005, 0.0005, 1e-3, 0.0005},
        {"the smallest thickness capped", 0, 1, 0, 0.1, 0.1, 1e-6, 0.001},
        {"closed in v", 0, 0, 1, 0.1, 3e-6, 1e-6, 3e-4},
        {"closed in neither: the smallest thickness", 0, 0, 0, 0.04, 3e-6, 1e-6, 0.04},
    };
    for (const Row& row : rows) {
        SetTessContextFlag(row.contextFlag);
        SetTessSmallestThickness(row.smallest);
        Samples samples;
        Outputs out;
        // The list of calls lives as long as the fixture, so without this the count below would
        // include the projections of earlier rows.
        exact::Calls().clear();
        if (row.closedU != 0 || row.closedV != 0) {
            Face face(RkgCountedPtr<RkgSurface>(new exact::UnitSphere));
            // No curve and two vertices at the pole of the sphere: this makes the edge a collapsed
            // one and leads the sampler to the pole path.
            const RkgCountedPtr<RkEdge> edge(new RkEdge(Vertex(Point3(0, 0, 1)), Vertex(Point3(0, 0, 1)), nullptr,
                                                        Interval(0, 1), row.edgeTolerance));
            const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, 1);
            ASSERT_EQ(Sample(face, *coedge, row.closedU, row.closedV, samples, out, row.request), 0) << row.name;
            // Asserted before element 0 is read; the sampler must project the pole once, not once
            // for each sample.
            ASSERT_EQ(exact::Calls().size(), 1u) << row.name;
            EXPECT_DOUBLE_EQ(exact::Calls()[0].tolerance, row.expected) << row.name;
            EXPECT_FALSE(exact::Calls()[0].hasGuess) << row.name;
        } else {
            Face face(Cylinder());
            const RkgCountedPtr<RkgCurve> curve(new CylinderArc(1.0, 2.0, 0.25));
            const RkgCountedPtr<RkEdge> edge(new RkEdge(Vertex(Point3(std::cos(1.0), std::sin(1.0), 0.25)),
                                                        Vertex(Point3(std::cos(2.0), std::sin(2.0), 0.25)),
                                                        curve.Get(), Interval(1.0, 2.0), row.edgeTolerance));
            const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, 1);
            ASSERT_EQ(Sample(face, *coedge, 0, 0, samples, out, row.request), 0) << row.name;
            Box2 domain;
            face.surface->GetDomain(domain);
            // The projections get a UV tolerance and not the 3D one, so the expected 0.04 is
            // converted with the same domain and closure flags that the sampler was given.
            const double uvTolerance = SurfaceUVTolerance(*face.surface, row.expected, domain, 0, 0);
            // Without this the loop below would pass when nothing had been projected at all.
            ASSERT_FALSE(exact::Calls().empty()) << row.name;
            for (const exact::ProjectionCall& call : exact::Calls()) {
                EXPECT_DOUBLE_EQ(call.tolerance, uvTolerance) << row.name;
            }
        }
    }
}

// A collapsed edge has a single point in space but a whole side of the domain in UV. The sampler
// must return three samples along that side: one bound, the middle and the other bound.
TEST_F(SampleCoEdgeUVTest, ACollapsedEdgeRunsAlongTheDomainBoundary) {
    const double half = std::numbers::pi / 2;
    struct Row {
        const char* name;
        std::uint8_t closedU;
        std::uint8_t closedV;
        std::uint8_t orientation;
        std::int32_t status;
        std::uint8_t reversed;
    };
    // Only orientation 1 counts as the same sense; both 0 and 2 come out as reversed. With no
    // closed direction there is no side to run along, so the coedge fails with -1.
    const Row rows[] = {
        {"closed in u, same sense", 1, 0, 1, 0, 0},
        {"closed in u, reversed", 1, 0, 0, 0, 1},
        {"closed in u, orientation unset", 1, 0, 2, 0, 1},
        {"closed in v, same sense", 0, 1, 1, 0, 0},
        {"closed in v, reversed", 0, 1, 0, 0, 1},
        {"closed in neither", 0, 0, 1, -1, 9},
    };
    auto sphere = RkgCountedPtr<RkgSurface>(new exact::UnitSphere);
    const Box2 box = static_cast<exact::UnitSphere&>(*sphere).domain;
    for (const Row& row : rows) {
        Face face(sphere);
        const Point3 pole(0, 0, 1);
        // The end vertex is 1e-9 away from the pole. That is well within the edge's 1e-6, so the
        // edge still counts as collapsed, yet SamePoint can tell which vertex a sample was given.
        const Point3 end(0, 0, 1 + 1e-9);
        const RkgCountedPtr<RkEdge> edge(new RkEdge(Vertex(pole), Vertex(end), nullptr, Interval(0, 1), 1e-6));
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, row.orientation);
        Samples samples;
        Outputs out;
        ASSERT_EQ(Sample(face, *coedge, row.closedU, row.closedV, samples, out), row.status) << row.name;
        // Checked before the failed row is left: these two outputs must be set on failure too, and
        // not keep their starting values.
        EXPECT_EQ(out.registered, 0) << row.name;
        EXPECT_EQ(out.floatOut, nullptr) << row.name;
        if (row.status != 0) {
            continue;
        }
        EXPECT_EQ(out.fresh, 1) << row.name;
        EXPECT_EQ(out.reversed, row.reversed) << row.name;
        ASSERT_EQ(samples.size, 3u) << row.name;
        // The pole's first image is (0.5, pi/2).
        std::vector<Point2> expected;
        // The expected samples depend on the closed direction alone. They run from the domain's
        // maximum to its minimum for either orientation, and only the reversed flag tells the
        // senses apart. The coordinate that stays fixed comes from the projected pole: v = pi/2
        // when closed in u, u = 0.5 when closed in v.
        if (row.closedU != 0) {
            expected = {Point2(box.max.x, half), Point2((box.max.x + box.min.x) / 2, half), Point2(box.min.x, half)};
        } else {
            expected = {Point2(0.5, box.max.y), Point2(0.5, (box.max.y + box.min.y) / 2), Point2(0.5, box.min.y)};
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(samples.data[i].uv.x, F(expected[i].x)) << row.name << " " << i;
            EXPECT_EQ(samples.data[i].uv.y, F(expected[i].y)) << row.name << " " << i;
            // An edge without a curve has no parameter to run through, so all three samples carry
            // 0, and none of them has a pool point yet.
            EXPECT_EQ(samples.data[i].parameter, 0.0) << row.name;
            EXPECT_EQ(samples.data[i].poolIndex, RkTessSamplePoint::kNoPoolIndex) << row.name;
        }
        EXPECT_TRUE(SamePoint(samples.data[0].point, end)) << row.name << ": the end bound holds the end vertex";
        EXPECT_TRUE(SamePoint(samples.data[1].point, pole)) << row.name;
        EXPECT_TRUE(SamePoint(samples.data[2].point, pole)) << row.name;
    }
}

// Each row spoils one vertex of a pole edge that would otherwise be sampled, so the -1 can only
// come from that vertex. The registered flag must be cleared all the same.
TEST_F(SampleCoEdgeUVTest, BadInputFailsTheCoEdge) {
    auto sphere = RkgCountedPtr<RkgSurface>(new exact::UnitSphere);
    // Ordered comparisons with NaN are false, so a distance test alone can give a wrong answer for
    // such a vertex. The coedge has to fail instead of taking one of the sampling paths.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        RkgCountedPtr<RkVertex> start;
        RkgCountedPtr<RkVertex> end;
    };
    const Row rows[] = {
        {"no start vertex", RkgCountedPtr<RkVertex>(), Vertex(Point3(0, 0, 1))},
        {"no end vertex", Vertex(Point3(0, 0, 1)), RkgCountedPtr<RkVertex>()},
        {"a NaN vertex", Vertex(Point3(nan, 0, 1)), Vertex(Point3(0, 0, 1))},
    };
    for (const Row& row : rows) {
        Face face(sphere);
        const RkgCountedPtr<RkEdge> edge(new RkEdge(row.start, row.end, nullptr, Interval(0, 1), 1e-6));
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, 1);
        Samples samples;
        Outputs out;
        EXPECT_EQ(Sample(face, *coedge, 1, 0, samples, out), -1) << row.name;
        EXPECT_EQ(out.registered, 0) << row.name;
    }
    // A loop without a surface, or no loop at all.
    Face face(sphere);
    // This coedge is a good one, a pole edge in a proper loop. It is passed together with other
    // loops below, so that the loop is the only cause of the failure.
    const RkgCountedPtr<RkCoEdge> coedge =
        face.Add(RkgCountedPtr<RkEdge>(new RkEdge(Vertex(Point3(0, 0, 1)), Vertex(Point3(0, 0, 1)), nullptr,
                                                  Interval(0, 1), 1e-6)),
                 1);
    RkLoop bare(1);
    Samples samples;
    Outputs out;
    const Box2 box = static_cast<exact::UnitSphere&>(*sphere).domain;
    EXPECT_EQ(SampleCoEdgeUV(&bare, coedge.Get(), &parameters, &box, 1, 0, 1, nullptr, samples, &out.registered,
                             &out.reversed, &out.fresh, 1, 1e-4, &out.offSeam, out.floats, &out.floatOut),
              -1);
    // The optional outputs are null here as well, so the failing path must test each pointer
    // before it writes. The null floatOut checked afterwards was set by the call before this one.
    EXPECT_EQ(SampleCoEdgeUV(nullptr, coedge.Get(), &parameters, &box, 1, 0, 1, nullptr, samples, nullptr, nullptr,
                             nullptr, 1, 1e-4, nullptr, out.floats, nullptr),
              -1);
    EXPECT_EQ(out.floatOut, nullptr);
}

// A 3D-curve coedge on the unit cylinder over u in [1, 2] at z = 0.25.
struct ArcEdge {
    // The curve must be declared before the edge, because members are initialised in order of
    // declaration and the edge's initialiser reads the curve. Each ArcEdge has an edge of its own,
    // and edge map records are looked up by edge.
    RkgCountedPtr<RkgCurve> curve{new CylinderArc(1.0, 2.0, 0.25)};
    RkgCountedPtr<RkEdge> edge{new RkEdge(Vertex(Point3(std::cos(1.0), std::sin(1.0), 0.25)),
                                          Vertex(Point3(std::cos(2.0), std::sin(2.0), 0.25)), curve.Get(),
                                          Interval(1.0, 2.0), 1e-6)};
};

TEST_F(SampleCoEdgeUVTest, ANewEdgeIsSampledAlongItsCurveAndTheCoEdgesDirection) {
    for (std::uint8_t orientation : {std::uint8_t{1}, std::uint8_t{0}}) {
        ArcEdge arc;
        Face face(Cylinder());
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(arc.edge, orientation);
        Samples samples;
        Outputs out;
        // The arc does not collapse and stays away from the seam, so being closed in u does not
        // send it down the pole path. The orientation is cast to int for the message, since a
        // uint8_t would be printed as a character.
        ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0) << int(orientation);
        EXPECT_EQ(out.fresh, 1);
        EXPECT_EQ(out.registered, 1) << "new samples of an edge the map does not know";
        EXPECT_EQ(out.reversed, orientation == 0 ? 1 : 0);
        EXPECT_EQ(out.floatOut, nullptr) << "no intersection curve";
        ASSERT_GT(samples.size, 2u);
        ExpectFloatUVs(samples, "arc");
        // In the coedge's direction: increasing u for orientation 1.
        const std::uint32_t last = samples.size - 1;
        // The arc covers u from 1 to 2, so the u of the other end is 3 minus that of the first: 2
        // for orientation 1, and 1 for orientation 0.
        const double first = orientation == 1 ? 1.0 : 2.0;
        EXPECT_NEAR(samples.data[0].uv.x, first, 1e-6);
        EXPECT_NEAR(samples.data[last].uv.x, 3.0 - first, 1e-6);
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            EXPECT_NEAR(samples.data[i].uv.y, 0.25, 1e-6);
            if (i != 0) {
                // Against the curve the parameters must fall strictly. Along the curve the check
                // only demands that they never fall.
                EXPECT_EQ(samples.data[i].parameter < samples.data[i - 1].parameter, orientation == 1 ? false : true);
            }
        }
        // The end samples sit on the vertices exactly.
        Point3 start;
        Point3 end;
        arc.edge->StartVertex()->Point(start);
        arc.edge->EndVertex()->Point(end);
        // The start vertex belongs to the start of the curve, not to the first sample: with
        // orientation 0 it is found at the last index and the end vertex at index 0.
        EXPECT_TRUE(SamePoint(samples.data[orientation == 1 ? 0 : last].point, start));
        EXPECT_TRUE(SamePoint(samples.data[orientation == 1 ? last : 0].point, end));
    }
}

TEST_F(SampleCoEdgeUVTest, AnEdgeTheOtherFaceSampledIsCopied) {
    // The edge map holds the other face's samples of the arc, with their pool
    // indices; this face copies them in its own direction.
    for (std::uint8_t orientation : {std::uint8_t{1}, std::uint8_t{0}}) {
        ArcEdge arc;
        Face other(Cylinder());
        Face face(Cylinder());
        const RkgCountedPtr<RkCoEdge> theirs = other.Add(arc.edge, 1);
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(arc.edge, orientation);
        // Links the two coedges that share the edge, so that this face's coedge has the other
        // face's as its neighbour.
        coedge->AddNeighbour(theirs.Get());
        Samples stored;
        // Five samples at 1.0, 1.25, 1.5, 1.75 and 2.0 with pool indices 100 to 104. Their uv is
        // left unset, so the UVs checked below must have been worked out on this face and cannot
        // be copies.
        for (int i = 0; i <= 4; ++i) {
            RkTessSamplePoint s;
            s.parameter = 1.0 + 0.25 * i;
            s.point = Point3(std::cos(s.parameter), std::sin(s.parameter), 0.25);
            s.poolIndex = 100 + static_cast<std::uint32_t>(i);
            stored.Append(s);
        }
        // Recorded under the other face's surface and with the UV curve flag 0, which marks the
        // points as the other face's work.
        ASSERT_EQ(parameters.EdgeMap->RecordEdge(arc.edge.Get(), stored, nullptr, other.surface.Get(), 0), 0);
        Samples samples;
        Outputs out;
        ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0);
        // Copied samples are neither fresh nor in need of registering, since the map already has
        // them.
        EXPECT_EQ(out.fresh, 0);
        EXPECT_EQ(out.registered, 0);
        EXPECT_EQ(out.reversed, orientation == 0 ? 1 : 0);
        ASSERT_EQ(samples.size, stored.size);
        ExpectFloatUVs(samples, "copied");
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            // With orientation 0 the copy runs backwards: sample 0 comes from stored sample 4,
            // with pool index 104 and u = 2. The pool indices must move with their points, as they
            // are what joins the two faces along the edge.
            const RkTessSamplePoint& from = stored.data[orientation == 1 ? i : stored.size - 1 - i];
            EXPECT_EQ(samples.data[i].poolIndex, from.poolIndex) << i;
            EXPECT_TRUE(SamePoint(samples.data[i].point, from.point)) << i;
            EXPECT_NEAR(samples.data[i].uv.x, from.parameter, 1e-6) << i;
        }
    }
}

// A UV line of the cylinder over u in [1, 2] at v = 0.25 on the arc's edge.
TEST_F(SampleCoEdgeUVTest, AUVCurveCoEdgeReadsTheMapOnlyWithOptionBit8) {
    struct Row {
        const char* name;
        std::uint32_t options;
        bool record;
        std::uint8_t fresh;
        std::uint8_t registered;
    };
    const Row rows[] = {
        {"bit 8 clear, a record", 1, true, 1, 0},
        {"bit 8 clear, no record", 1, false, 1, 0},
        {"bit 8 set, a record", 1 | 8, true, 0, 0},
        {"bit 8 set, no record", 1 | 8, false, 1, 1},
    };
    for (const Row& row : rows) {
        parameters.Options = row.options;
        // A new map for each row, so that a row without a record cannot find one left by an
        // earlier row.
        parameters.EdgeMap = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
        parameters.EdgeMap->CreateMaps();
        ArcEdge arc;
        Face face(Cylinder());
        Face other(Cylinder());
        const RkgCountedPtr<RkCoEdge> coedge =
            face.Add(arc.edge, 1, new exact::UVLine(Point2(1.0, 0.25), Point2(2.0, 0.25)), 1);
        Samples stored;
        // The indices 200 to 202 mark these samples as the stored ones. Their points lie on the
        // same arc as those of the UV line, so points alone would not show where a result came
        // from.
        for (int i = 0; i <= 2; ++i) {
            RkTessSamplePoint s;
            s.parameter = 1.0 + 0.5 * i;
            s.point = Point3(std::cos(s.parameter), std::sin(s.parameter), 0.25);
            s.poolIndex = 200 + static_cast<std::uint32_t>(i);
            stored.Append(s);
        }
        if (row.record) {
            // The other face has no coedge on this edge. It only lends a surface different from
            // this face's for the record.
            ASSERT_EQ(parameters.EdgeMap->RecordEdge(arc.edge.Get(), stored, nullptr, other.surface.Get(), 0), 0);
        }
        Samples samples;
        Outputs out;
        ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0) << row.name;
        EXPECT_EQ(out.fresh, row.fresh) << row.name;
        EXPECT_EQ(out.registered, row.registered) << row.name;
        EXPECT_EQ(out.reversed, 0) << row.name;
        EXPECT_EQ(out.floatOut, nullptr) << row.name;
        ExpectFloatUVs(samples, row.name);
        const bool copied = row.fresh == 0;
        // Equal sizes are required first, which also keeps the loop from reading past the stored
        // samples. The loop then stops at the first index that differs.
        bool allFromStore = samples.size == stored.size;
        for (std::uint32_t i = 0; allFromStore && i < samples.size; ++i) {
            allFromStore = samples.data[i].poolIndex == stored.data[i].poolIndex;
        }
        EXPECT_EQ(allFromStore, copied) << row.name;
        if (!copied) {
            // The UV line's own samples: more than the stored three, no pool index.
            EXPECT_GT(samples.size, stored.size) << row.name;
            EXPECT_EQ(samples.data[0].poolIndex, RkTessSamplePoint::kNoPoolIndex) << row.name;
        }
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            EXPECT_NEAR(samples.data[i].uv.y, 0.25, 1e-6) << row.name;
        }
    }
}

// Tells from the state of the stored record, and not from the samples, that a lookup took place.
// The samples are fresh in both passes and would look the same without it.
TEST_F(SampleCoEdgeUVTest, TheFirstLookupIsMadeOnTheUVCurvePathToo) {
    // A record of an earlier run without a UV curve loses its pool indices
    // when it is looked up; one with a UV curve is deleted. Bit 8 clear: only
    // the first lookup can have done that.
    parameters.Options = 1;
    for (std::uint8_t hasUVCurve : {std::uint8_t{0}, std::uint8_t{1}}) {
        ArcEdge arc;
        Face face(Cylinder());
        const RkgCountedPtr<RkCoEdge> coedge =
            face.Add(arc.edge, 1, new exact::UVLine(Point2(1.0, 0.25), Point2(2.0, 0.25)), 1);
        // One sample with pool index 7 is enough: the test only asks whether that index outlives
        // the lookup.
        Samples stored;
        RkTessSamplePoint s;
        s.parameter = 1.0;
        s.poolIndex = 7;
        stored.Append(s);
        ASSERT_EQ(parameters.EdgeMap->RecordEdge(arc.edge.Get(), stored, nullptr, face.surface.Get(), hasUVCurve), 0);
        std::uint8_t found = 0;
        RkEdgeTessellationRecord* record = parameters.EdgeMap->FindEdge(arc.edge.Get(), found);
        ASSERT_NE(record, nullptr);
        // Raising the count after recording turns the record into one of an earlier run, which is
        // what makes the next lookup treat it as outdated.
        ++parameters.EdgeMap->UseCount;
        Samples samples;
        Outputs out;
        ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0);
        EXPECT_EQ(out.registered, 0);
        EXPECT_EQ(out.fresh, 1);
        std::uint8_t again = 5;
        RkEdgeTessellationRecord* const after = parameters.EdgeMap->FindEdge(arc.edge.Get(), again);
        if (hasUVCurve == 0) {
            // The same record must still be there, with its sample kept and only the pool index
            // reset.
            ASSERT_EQ(after, record);
            EXPECT_EQ(after->points.data[0].poolIndex, RkTessSamplePoint::kNoPoolIndex);
        } else {
            EXPECT_EQ(after, nullptr) << "the earlier run's record was removed by the lookup";
        }
        // The edge goes away at the end of the pass, so its entry is taken out of the shared map
        // first. In the second pass the sampler's lookup has already removed it.
        parameters.EdgeMap->RemoveEdge(arc.edge.Get());
    }
}

using Corner = exact::IdentifiedCorner;

// The sampler must recognise which of the curve's two surfaces is the face's own and which is the
// neighbour's, in either order. A mix-up would show in both UV sets at once.
TEST_F(SampleCoEdgeUVTest, ABlendSideTakesItsFacesUVsFromTheCurveInEitherIntersectionOrder) {
    // The blend's side 1 as the edge; the face on one of the spine's planes,
    // its neighbour on the blend. The face's v on the wall plane is -2.5, on
    // the floor plane 0.5, whichever the side's intersection order.
    struct Row {
        const char* name;
        std::uint32_t order;
        bool onWall;
    };
    const Row rows[] = {
        {"order 0, wall", 0, true},
        {"order 1, wall", 1, true},
        {"order 0, floor", 0, false},
        {"order 1, floor", 1, false},
    };
    for (const Row& row : rows) {
        Corner corner;
        const auto& blend = static_cast<const RkgBlendSurface&>(*corner.blend);
        auto* side = new RkgBoundaryCurve(blend, 1);
        // Set through the raw pointer before the counted pointer takes the curve over. Both refer
        // to the same object, so the edge built below sees this order.
        side->intersectionOrder = row.order;
        const RkgCountedPtr<RkgCurve> curve(side);
        const Interval range = curve->GetInterval();
        Point3 a;
        Point3 b;
        // The vertices are evaluated from the curve itself, so they lie on its ends and the edge
        // does not count as collapsed.
        ASSERT_EQ(curve->EvaluatePoint(range.min, nullptr, 0, a), 0);
        ASSERT_EQ(curve->EvaluatePoint(range.max, nullptr, 0, b), 0);
        const RkgCountedPtr<RkEdge> edge(new RkEdge(Vertex(a), Vertex(b), curve.Get(), range, 1e-6));
        Face face(row.onWall ? corner.wallOffset : corner.floorOffset);
        Face across(corner.blend);
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, 1);
        const RkgCountedPtr<RkCoEdge> theirs = across.Add(edge, 0);
        // The neighbour link is what gives this coedge a second face, the one on the blend, for
        // which the float UVs are meant.
        coedge->AddNeighbour(theirs.Get());
        Samples samples;
        Outputs out;
        // Wide enough to hold both expected v values, -2.5 on the wall and 0.5 on the floor.
        Box2 domain(Point2(-100, -100), Point2(100, 100));
        ASSERT_EQ(SampleCoEdgeUV(face.loop.Get(), coedge.Get(), &parameters, &domain, 0, 0, 1, nullptr, samples,
                                 &out.registered, &out.reversed, &out.fresh, 1, 1e-4, &out.offSeam, out.floats,
                                 &out.floatOut),
                  0)
            << row.name;
        // The pointer must lead to the caller's own array, which then holds one UV for each sample
        // at the same index.
        ASSERT_EQ(out.floatOut, &out.floats) << row.name << ": the neighbour's UVs came with the curve";
        ASSERT_GT(samples.size, 1u) << row.name;
        ASSERT_EQ(out.floats.size, samples.size) << row.name;
        EXPECT_EQ(out.registered, 1) << row.name;
        ExpectFloatUVs(samples, row.name);
        const double v = row.onWall ? -2.5 : 0.5;
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            EXPECT_NEAR(samples.data[i].uv.y, v, 1e-6) << row.name << " " << i;
            // The blend's own side 1 on the neighbour: v = 1 of its implicit pair.
            const Point2 expected = RkgSurface::ConvertUV(
                blend.GetParametrization(), Point2(curve->MapParameter(samples.data[i].parameter), 1.0), 0);
            // Compared exactly: the neighbour's UVs come from the curve's parameter by conversion,
            // with no projection that could add an error.
            EXPECT_EQ(out.floats.data[i].u, F(expected.x)) << row.name << " " << i;
            EXPECT_EQ(out.floats.data[i].v, F(expected.y)) << row.name << " " << i;
        }
    }
}

// The counterpart of the test before: here the face is the blend and the neighbour is the plane.
// The blend's UVs must be the exact converted values, while the plane's are checked within a
// tolerance.
TEST_F(SampleCoEdgeUVTest, OnTheBlendItselfTheSideMapsExactlyAndTheSpinePlaneIsTheNeighbours) {
    for (std::uint32_t order : {0u, 1u}) {
        Corner corner;
        // Caller parameters of their own, so that the blend's implicit pair
        // and its face's UV differ.
        ASSERT_EQ(corner.blend->SetParameterDomain(Box2(Point2(10, 5), Point2(30, 7))), 0);
        const auto& blend = static_cast<const RkgBlendSurface&>(*corner.blend);
        auto* side = new RkgBoundaryCurve(blend, 0);
        side->intersectionOrder = order;
        const RkgCountedPtr<RkgCurve> curve(side);
        const Interval range = curve->GetInterval();
        const RkgCountedPtr<RkEdge> edge(new RkEdge(curve.Get(), range));
        Face face(corner.blend);
        Face across(corner.floorOffset);
        // Orientation 0 makes the sampler reverse its result, which the checks on pairing below
        // depend on.
        const RkgCountedPtr<RkCoEdge> coedge = face.Add(edge, 0);
        const RkgCountedPtr<RkCoEdge> theirs = across.Add(edge, 1);
        coedge->AddNeighbour(theirs.Get());
        Samples samples;
        Outputs out;
        Box2 domain;
        corner.blend->GetDomain(domain);
        ASSERT_EQ(SampleCoEdgeUV(face.loop.Get(), coedge.Get(), &parameters, &domain, 0, 0, 1, nullptr, samples,
                                 &out.registered, &out.reversed, &out.fresh, 1, 1e-4, &out.offSeam, out.floats,
                                 &out.floatOut),
                  0)
            << order;
        ASSERT_EQ(out.floatOut, &out.floats);
        ASSERT_EQ(out.floats.size, samples.size);
        ASSERT_GT(samples.size, 1u);
        EXPECT_EQ(out.reversed, 1);
        // Reversed together: sample i and its neighbour UV still belong together.
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            if (i != 0) {
                EXPECT_LT(samples.data[i].parameter, samples.data[i - 1].parameter);
            }
            // Implicit to caller (flag 0): the pair at which the blend gives
            // the sample's point.
            const Point2 implicit(curve->MapParameter(samples.data[i].parameter), 0.0);
            const Point2 expected = RkgSurface::ConvertUV(blend.GetParametrization(), implicit, 0);
            // Guards the test itself: if the implicit and the caller's pair were equal, a sampler
            // that skipped the conversion would pass too.
            ASSERT_GT(std::fabs(expected.x - implicit.x) + std::fabs(expected.y - implicit.y), 1e-3);
            EXPECT_EQ(samples.data[i].uv.x, static_cast<double>(F(expected.x))) << order << " " << i;
            EXPECT_EQ(samples.data[i].uv.y, static_cast<double>(F(expected.y))) << order << " " << i;
            Point3 at;
            // Goes the other way round: evaluating the blend at the sample's UV must lead back to
            // its point. The margin of 1e-5 leaves room for the rounding to float, as floats near
            // 30 are about 1.9e-6 apart.
            ASSERT_EQ(corner.blend->EvaluatePoint(samples.data[i].uv, at), 0);
            EXPECT_NEAR(at.x, samples.data[i].point.x, 1e-5) << order << " " << i;
            EXPECT_NEAR(at.y, samples.data[i].point.y, 1e-5) << order << " " << i;
            EXPECT_NEAR(at.z, samples.data[i].point.z, 1e-5) << order << " " << i;
            // The floor plane's uv is the spine point's (x, y) = (x, 0.5).
            EXPECT_NEAR(out.floats.data[i].v, 0.5, 1e-6) << order << " " << i;
            EXPECT_NEAR(out.floats.data[i].u, samples.data[i].point.x, 1e-5) << order << " " << i;
        }
    }
}

// Unlike the record copied from the other face, this one is stored under the face's own surface
// and with the flag 1, so its UVs are meant for this face. The use count is not raised, so the
// lookup keeps the record.
TEST_F(SampleCoEdgeUVTest, AStoredRecordWithItsFlagSetHandsTheFloatArrayOut) {
    ArcEdge arc;
    Face face(Cylinder());
    const RkgCountedPtr<RkCoEdge> coedge = face.Add(arc.edge, 1);
    Samples stored;
    for (int i = 0; i <= 2; ++i) {
        RkTessSamplePoint s;
        s.parameter = 1.0 + 0.5 * i;
        s.point = Point3(std::cos(s.parameter), std::sin(s.parameter), 0.25);
        // The stored u values are about 7.28, 7.78 and 8.28. On the face, which is passed as
        // closed in u, they must come back as 1, 1.5 and 2.
        s.uv = Point2(s.parameter + kTwoPi, 0.25);  // a period off: brought back
        stored.Append(s);
    }
    ASSERT_EQ(parameters.EdgeMap->RecordEdge(arc.edge.Get(), stored, nullptr, face.surface.Get(), 1), 0);
    Samples samples;
    Outputs out;
    // A leftover entry, as from a coedge sampled before. The array must be emptied even though
    // this path puts nothing into it.
    out.floats.Append(UVFloatPair{9.0f, 9.0f});
    ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0);
    EXPECT_EQ(out.floatOut, &out.floats);
    EXPECT_EQ(out.floats.size, 0u) << "nothing of an earlier coedge is handed out";
    EXPECT_EQ(out.fresh, 0);
    ASSERT_EQ(samples.size, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(samples.data[i].uv.x, stored.data[i].parameter, 1e-6) << i;
    }
    ExpectFloatUVs(samples, "corrected");
}

}  // namespace

namespace {

// Shows that the two orientations act separately: the curve's decides the order of the samples,
// and the coedge's decides only the reversed flag.
TEST_F(SampleCoEdgeUVTest, AUVCurveCoEdgeRunsAgainstItsCurveWhenTheCurveIsReversed) {
    // The samples follow the UV curve, reversed at the end when the curve's
    // orientation is 0; "reversed" comes out as the coedge's orientation with
    // its loop being 0.
    struct Row {
        std::uint8_t orientation;
        std::uint8_t orientationUV;
        double firstU;
        std::uint8_t reversed;
    };
    // The row {0, 0, 2.0, 1} starts at u = 2 because its curve is reversed, and reports reversed
    // because of the coedge. The row {0, 1, 1.0, 1} reports the same flag although its samples run
    // forwards along the curve.
    const Row rows[] = {{1, 1, 1.0, 0}, {0, 1, 1.0, 1}, {1, 0, 2.0, 0}, {0, 0, 2.0, 1}};
    for (const Row& row : rows) {
        ArcEdge arc;
        Face face(Cylinder());
        const RkgCountedPtr<RkCoEdge> coedge =
            face.Add(arc.edge, row.orientation, new exact::UVLine(Point2(1.0, 0.25), Point2(2.0, 0.25)),
                     row.orientationUV);
        Samples samples;
        Outputs out;
        ASSERT_EQ(Sample(face, *coedge, 1, 0, samples, out), 0);
        ASSERT_GT(samples.size, 2u);
        // The label joins the two orientations, so a failure marked "10" belongs to a coedge of
        // orientation 1 on a reversed curve.
        const std::string at = std::to_string(row.orientation) + std::to_string(row.orientationUV);
        // The edge has no record in the map, so the samples must be new in every row.
        EXPECT_EQ(out.fresh, 1) << at;
        EXPECT_EQ(out.reversed, row.reversed) << at;
        EXPECT_NEAR(samples.data[0].uv.x, row.firstU, 1e-6) << at;
        EXPECT_NEAR(samples.data[samples.size - 1].uv.x, 3.0 - row.firstU, 1e-6) << at;
        ExpectFloatUVs(samples, at);
    }
}

}  // namespace
