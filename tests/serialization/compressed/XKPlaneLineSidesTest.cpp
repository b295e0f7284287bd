// Line sides of plane faces answered from their ends: the iso side test must
// give the answer of the projected sides for every plane and quad, near and
// far from its limits, on and off the plane, and the compressed bodies of
// such faces must keep every bit they have when each side is projected.

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "serialization/compressed/XKWriteTopology.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

using namespace xktest;

// The fixture sets this as the tolerance state, and the limit below follows from it: 0.01 / 1.3 is
// about 0.00769. Rows in Quads() are placed just under, on and just over that limit, so the two
// constants have to move together.
constexpr double kTolerance = 0.01;
// The side test's own limit on the carried offset.
constexpr double kSideLimit = kTolerance / 1.3;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Every side projected while it lives, as before the reading of line ends.
struct ProjectedSidesOnly {
    // The accessor returns a reference to the switch itself. The old value is kept rather than
    // assumed true, so nested guards restore correctly.
    ProjectedSidesOnly() : saved(palvex::detail::IsoSidesReadPlaneLines()) {
        palvex::detail::IsoSidesReadPlaneLines() = false;
    }
    ~ProjectedSidesOnly() { palvex::detail::IsoSidesReadPlaneLines() = saved; }
    ProjectedSidesOnly(const ProjectedSidesOnly&) = delete;
    ProjectedSidesOnly& operator=(const ProjectedSidesOnly&) = delete;
    bool saved;
};

// A failed placement or plane is reported by a non-fatal check, so the caller still receives
// whatever reference is left.
SurfaceRef PlaneOf(const Point3& origin, const Point3& x, const Point3& y, bool swapped = false) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, y, 0), 0);
    SurfaceRef plane;
    EXPECT_EQ(MakePlane(placement, plane), 0);
    if (swapped) {
        plane->SwapUV();
    }
    return plane;
}

struct PlaneCase {
    const char* name;
    SurfaceRef plane;
};

std::vector<PlaneCase> Planes() {
    // The tilted plane's axes are orthonormal: the x and y directions multiply to -s*c*c + s*c*c =
    // 0, and y has squared length c*c*(s*s + c*c) + s*s = 1. Its normal leans 30 degrees from the
    // z axis, so no coordinate of the plane is constant.
    const double c = std::cos(30 * kDegree);
    const double s = std::sin(30 * kDegree);
    return {
        {"world plane", PlaneOf(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0))},
        {"axis plane off the origin", PlaneOf(Point3(2, -1, 3), Point3(0, 1, 0), Point3(0, 0, -1))},
        {"tilted plane", PlaneOf(Point3(1, 2, 3), Point3(c, s, 0), Point3(-s * c, c * c, s))},
        {"exchanged parameters", PlaneOf(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0), true)},
    };
}

// A quad through four parameter points of the plane, its sides bounded
// line segments (or, `unbounded`, lines over the edges' intervals, which
// the side test projects); `lift` raises the third corner off the plane
// along its normal.
Quad QuadThrough(const SurfaceRef& plane, const Point2 (&uv)[4], double lift = 0.0, bool unbounded = false) {
    Point3 points[4];
    for (int k = 0; k < 4; ++k) {
        points[k] = At(*plane, uv[k]);
    }
    // Only the third corner moves, so the two sides that meet there leave the plane while the
    // first and last sides stay in it. This comes before the choice of side kind, so a lift works
    // for unbounded lines too.
    if (lift != 0.0) {
        Point3 normal;
        EXPECT_EQ(plane->EvaluateNormal(uv[2], nullptr, 1, normal), 0);
        points[2] = Point3(points[2].x + lift * normal.x, points[2].y + lift * normal.y, points[2].z + lift * normal.z);
    }
    if (unbounded) {
        return MakeQuad(points, plane.GetPointer());
    }
    Quad q;
    for (const Point3& p : points) {
        q.corners.push_back(Vertex(p));
    }
    // Side k runs from corner k to corner (k + 1) % 4, so side 3 closes the loop on the very
    // vertex object side 0 starts from. Neighbouring sides share vertices, not merely equal
    // points.
    for (int k = 0; k < 4; ++k) {
        const RkgCountedPtr<RkgCurve> segment = palvex::test::Segment(points[k], points[(k + 1) % 4], 3);
        q.edges.push_back(EdgeRef(new RkEdge(q.corners[k], q.corners[(k + 1) % 4], segment.GetPointer(),
                                             segment->GetInterval(), 1e-6)));
        q.coedges.push_back(Use(q.edges[k], 1));
    }
    q.loop = LoopOf({q.coedges[0], q.coedges[1], q.coedges[2], q.coedges[3]});
    q.face = FaceOf(plane.GetPointer(), {q.loop});
    return q;
}

// Read: the ends alone decide, no side is projected. Projected: at least
// one side is, near a limit of the test. Either: the projection decides
// and may refuse.
enum class Road { Read, Projected, Either };

struct QuadCase {
    const char* name;
    Point2 uv[4];
    double lift;
    // Checked only on planes whose parameters are not exchanged; the answer itself is compared on
    // every plane.
    Road road;
    bool unbounded = false;
};

std::vector<QuadCase> Quads() {
    // The short sides span 0.01 in u and rise by 0.00158, 0.00176 and 0.00194 at 9, 10 and 11
    // degrees. All three stay well under kSideLimit, so it is the angle, not the offset, that
    // tells these rows apart.
    const double tan9 = std::tan(9 * kDegree);
    const double tan10 = std::tan(10 * kDegree);
    const double tan11 = std::tan(11 * kDegree);
    // Corners run counter-clockwise in the parameters, with the bottom side first in the
    // rectangular rows. A Read row may be accepted or refused: the bottom at 0.9 and at 1.1 times
    // the limit are both far enough from it for the ends to settle the answer.
    return {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.0, Road::Read},
        {"rectangle far out", {{900, -50}, {903, -50}, {903, -48}, {900, -48}}, 0.0, Road::Read},
        {"bottom rising within the limit", {{0, 0}, {1, 0.9 * kSideLimit}, {1, 1}, {0, 1}}, 0.0, Road::Read},
        {"bottom rising beyond the limit", {{0, 0}, {1, 1.1 * kSideLimit}, {1, 1}, {0, 1}}, 0.0, Road::Read},
        {"bottom rising to the limit", {{0, 0}, {1, kSideLimit}, {1, 1}, {0, 1}}, 0.0, Road::Projected},
        {"short side at 9 degrees", {{0, 0}, {0.01, 0.01 * tan9}, {0.01, 1}, {0, 1}}, 0.0, Road::Read},
        {"short side at 11 degrees", {{0, 0}, {0.01, 0.01 * tan11}, {0.01, 1}, {0, 1}}, 0.0, Road::Read},
        {"short side at 10 degrees", {{0, 0}, {0.01, 0.01 * tan10}, {0.01, 1}, {0, 1}}, 0.0, Road::Projected},
        {"diamond", {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, 0.0, Road::Read},
        {"third corner off the plane", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.5, Road::Either},
        {"third corner a hair off", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1e-9, Road::Read},
        {"at the domain's edge", {{12340, 0}, {12345, 0}, {12345, 1}, {12340, 1}}, 0.0, Road::Either},
        {"tiny square", {{0, 0}, {1e-9, 0}, {1e-9, 1e-9}, {0, 1e-9}}, 0.0, Road::Either},
        {"unbounded lines", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.0, Road::Either, true},
    };
}

// A side that was not projected leaves no curve behind, so the non-null entries count the
// projections made.
std::uint32_t ProjectedSides(const XKUVCurveSet& sides) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < sides.size; ++i) {
        for (std::uint32_t k = 0; k < sides.data[i].size; ++k) {
            n += sides.data[i].data[k].IsNull() ? 0 : 1;
        }
    }
    return n;
}

class XKPlaneLineSides : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Set after the base set-up, so that the tests run at the tolerance from which kSideLimit
        // was derived.
        SetXKToleranceState(kTolerance);
    }
};

TEST_F(XKPlaneLineSides, AnswersAsTheProjectedSidesDo) {
    int readOff = 0;
    int iso = 0;
    for (const PlaneCase& p : Planes()) {
        for (const QuadCase& q : Quads()) {
            SCOPED_TRACE(std::string(p.name) + ", " + q.name);
            const Quad quad = QuadThrough(p.plane, q.uv, q.lift, q.unbounded);
            XKUVCurveSet projected;
            bool expected = false;
            {
                // The guard must end with this block. If it lived on, the second call would
                // project as well and the comparison would prove nothing.
                const ProjectedSidesOnly only;
                expected = TestIsoFaceSides(nullptr, quad.face, projected, nullptr, nullptr);
            }
            XKUVCurveSet sides;
            // Both output pointers stay null here, because asking for either one makes the test
            // project the sides.
            EXPECT_EQ(TestIsoFaceSides(nullptr, quad.face, sides, nullptr, nullptr), expected);
            // With parameters exchanged the ends are not read off.
            if (p.name == std::string("exchanged parameters")) {
                // This branch is chosen by the row's name, compared as text. Renaming the row in
                // Planes() would send it into the branches below.
                EXPECT_EQ(ProjectedSides(sides), ProjectedSides(projected));
            } else if (q.road == Road::Read) {
                EXPECT_EQ(ProjectedSides(sides), 0u);
                // Shows that the reference run really projected, so the zero above comes from
                // reading the ends and not from a face that was never examined.
                EXPECT_GT(ProjectedSides(projected), 0u);
                // Eight Read quads on three planes give 24. The bound of 20 below therefore
                // survives the loss of one such row (21) but not of two (18).
                ++readOff;
            } else if (q.road == Road::Projected) {
                EXPECT_GT(ProjectedSides(sides), 0u);
            }
            iso += expected ? 1 : 0;
        }
    }
    // The table reaches both answers and both roads.
    EXPECT_GT(readOff, 20);
    EXPECT_GT(iso, 10);
}

TEST_F(XKPlaneLineSides, OutputsAskedForTakeTheProjection) {
    const SurfaceRef plane = Planes()[0].plane;
    const Point2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Quad quad = QuadThrough(plane, square);
    XKUVCurveSet sides;
    // 9 is no side's index, so an entry the test leaves unwritten shows up. The expected 3, 0, 1,
    // 2 is the loop order turned by one place.
    std::int32_t indices[4] = {9, 9, 9, 9};
    EXPECT_TRUE(TestIsoFaceSides(nullptr, quad.face, sides, indices, nullptr));
    EXPECT_EQ(ProjectedSides(sides), 4u);
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
    EXPECT_EQ(indices[3], 2);
    XKUVCurveSet measured;
    // Deviations are asked for without indices, to show that either output alone brings the
    // projection. The negative start values make an unwritten entry fail the check below.
    double deviations[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(TestIsoFaceSides(nullptr, quad.face, measured, nullptr, deviations));
    EXPECT_EQ(ProjectedSides(measured), 4u);
    for (double d : deviations) {
        EXPECT_GE(d, 0.0);
    }
}

// A body of the quads of every plane and quad above, one shell, each quad
// on its own edges.
RkgCountedPtr<RkBrepData> QuadsBody() {
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (const PlaneCase& p : Planes()) {
        for (const QuadCase& q : Quads()) {
            shell->AddFace(QuadThrough(p.plane, q.uv, q.lift, q.unbounded).face, 1);
        }
    }
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    const RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->AddConnex(connex);
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return body;
}

std::vector<std::uint8_t> Written156(RkBrepData& body, double requested, std::uint32_t& written) {
    MemoryWrite sink(8227);
    // The requested tolerance has to be on the write state before the body is written.
    sink.xk().SetTolerance(requested);
    written = WriteCompressedBrep(sink.stream, body);
    return sink.Bytes();
}

// The suite has its own name because googletest does not allow TEST and TEST_F in one suite. The
// fixture's tolerance is not set here; each write brings its own.
TEST(XKPlaneLineSidesBodies, WriteTheBitsOfTheProjectedSides) {
    struct Body {
        const char* name;
        RkgCountedPtr<RkBrepData> body;
    };
    palvex::test::SolidFixture grid = palvex::test::SquareGrid(5);
    grid.data->BuildVertices();
    palvex::test::SolidFixture cube = palvex::test::UnitCube(false);
    cube.data->BuildVertices();
    const Body bodies[] = {{"square grid", grid.data}, {"cube", cube.data}, {"quads", QuadsBody()}};
    for (const Body& b : bodies) {
        // Each body is written six times, twice per tolerance, without being rebuilt. The
        // comparison thus also relies on a write leaving nothing on the body that changes the next
        // one.
        for (const double requested : {0.01, 0.001, 0.3}) {
            SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(requested));
            std::uint32_t before = 0;
            std::vector<std::uint8_t> projected;
            {
                const ProjectedSidesOnly only;
                projected = Written156(*b.body, requested, before);
            }
            std::uint32_t after = 0;
            const std::vector<std::uint8_t> read = Written156(*b.body, requested, after);
            EXPECT_EQ(after, before);
            EXPECT_EQ(read, projected);
            // Two empty results would also be equal, so some real output is required.
            EXPECT_GT(read.size(), 8u);
        }
    }
}

}  // namespace
