// The topology solves on the cube: nearest points of a point, a curve or a
// second B-rep with the items they lie on and their parameters, rays along a
// direction, the order of the answers, a B-rep without trim curves answered
// through a copy, and the inputs refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "IwTopologyFixtures.h"
#include "iw/solvers/IwTopologySolver.h"

namespace {

using iwtopo::BrepHolder;

// The context is a fixture member, so it is built before the test body and outlives the B-reps and
// curves made there, which are released while it still exists.
struct TopologySolver : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

enum class Kind { Vertex, Edge, Face, Curve };

// Vertex, edge and face are tested first, and what is left must be a curve. The check is
// non-fatal, so an unexpected object is reported and then treated as a curve.
Kind KindOf(const IwObject* object) {
    if (object->IsKindOf(IwVertex::kTypeId)) return Kind::Vertex;
    if (object->IsKindOf(IwEdge::kTypeId)) return Kind::Edge;
    if (object->IsKindOf(IwFace::kTypeId)) return Kind::Face;
    EXPECT_TRUE(object->IsKindOf(IwCurve::kTypeId));
    return Kind::Curve;
}

// The point of object i of the solution, from its parameters.
IwVector3d PointOf(const IwSolution& s, std::uint32_t index) {
    // Parameters are packed in object order without offsets: a vertex takes none, an edge or curve
    // one, a face two. The walk therefore starts at object 0 to find where the wanted one begins.
    // For a curve paired with a face, the curve reads parameters[0] and the face parameters[1] and
    // [2].
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < s.objects.GetSize(); ++i) {
        const IwObject* const o = s.objects[i];
        IwVector3d p{0, 0, 0};
        switch (KindOf(o)) {
            case Kind::Vertex:
                if (i == index) return static_cast<const IwVertex*>(o)->GetPoint();
                break;
            case Kind::Edge:
                if (i == index) {
                    EXPECT_EQ(static_cast<const IwEdge*>(o)->GetCurve()->EvaluatePoint(s.parameters[k], p), 1000u);
                }
                // The count moves on for objects before the wanted one too, otherwise a later
                // object would read its predecessor's parameters.
                ++k;
                break;
            case Kind::Curve:
                if (i == index) {
                    EXPECT_EQ(static_cast<const IwCurve*>(o)->EvaluatePoint(s.parameters[k], p), 1000u);
                }
                ++k;
                break;
            case Kind::Face:
                if (i == index) {
                    EXPECT_EQ(static_cast<const IwFace*>(o)->GetSurface()->EvaluatePoint(
                                  {s.parameters[k], s.parameters[k + 1]}, p),
                              1000u);
                }
                k += 2;
                break;
        }
        if (i == index) return p;
    }
    // Reached when index is not below the object count. The failure is non-fatal, so the caller
    // goes on with the origin as its point.
    ADD_FAILURE() << "no object " << index;
    return {0, 0, 0};
}

std::uint32_t ParameterCount(const IwSolution& s) {
    // Counted from the kinds of the objects, not from s.parameterCount, so that the tests can
    // compare the two. A single vertex gives 0, a curve with a face 1 + 2 = 3.
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < s.objects.GetSize(); ++i) {
        const Kind kind = KindOf(s.objects[i]);
        n += kind == Kind::Face ? 2 : kind == Kind::Vertex ? 0 : 1;
    }
    return n;
}

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

std::uint32_t FaceIndex(const IwBrep& brep, const IwObject* face) {
    // 99 lies outside the cube's six face indices, so it cannot pass for a real one. The object
    // must already be known to be a face, because the static_cast below does not check it.
    std::uint32_t index = 99;
    EXPECT_TRUE(brep.GetFaces().FindElement(static_cast<IwFace*>(const_cast<IwObject*>(face)), index));
    return index;
}

TEST_F(TopologySolver, PointsFindTheirNearestItemsWithinTheTolerance) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    struct Case {
        const char* what;
        IwVector3d point;
        double tolerance;
        // 1 asks for the full set of answers and 0 for the first one; RefusedInputs shows that 2
        // is rejected.
        std::uint32_t value;
        // The length is also the expected number of solutions, so an empty list means a successful
        // solve without an answer.
        std::vector<Kind> kinds;             // of each solution's one object
        std::vector<IwVector3d> points;      // where each lies
        // Compared per solution found, so it has no effect in a row that expects none.
        double distance;
    };
    // The point (1.1, 1.1, 1.1) is 0.1 away from the corner (1, 1, 1) along each axis, which gives
    // sqrt(3 · 0.1²), about 0.173.
    const double nearCorner = std::sqrt(3 * 0.01);
    // The tolerance is the reach of the search. A point 0.5 above the top face finds nothing with
    // 1e-3 and the face with 1.0. Beyond the edge y = z = 1 the offsets are 0.2 and 0.2, hence
    // sqrt(0.04 + 0.04) = sqrt(0.08).
    const Case cases[] = {
        {"on the top face", {0.5, 0.5, 1}, 1e-6, 1, {Kind::Face}, {{0.5, 0.5, 1}}, 0.0},
        {"above the top face, small tolerance", {0.5, 0.5, 1.5}, 1e-3, 1, {}, {}, 0.0},
        {"above the top face, large tolerance", {0.5, 0.25, 1.5}, 1.0, 1, {Kind::Face}, {{0.5, 0.25, 1}}, 0.5},
        {"beyond a corner", {1.1, 1.1, 1.1}, 1.0, 1, {Kind::Vertex}, {{1, 1, 1}}, nearCorner},
        {"beyond an edge", {0.3, 1.2, 1.2}, 1.0, 1, {Kind::Edge}, {{0.3, 1, 1}}, std::sqrt(0.08)},
        // Inside the solid: the boundary's nearest points, not the point.
        {"near the bottom inside", {0.5, 0.4, 0.1}, 1.0, 1, {Kind::Face}, {{0.5, 0.4, 0}}, 0.1},
        {"first only", {0.5, 0.25, 1.5}, 1.0, 0, {Kind::Face}, {{0.5, 0.25, 1}}, 0.5},
        // Within the face's tolerance (1e-6) of its edge x = 1: still the face.
        {"on the top face by its edge", {1 - 5e-7, 0.5, 1}, 1e-9, 1, {Kind::Face}, {{1 - 5e-7, 0.5, 1}}, 0.0},
    };
    for (const Case& c : cases) {
        IwSolutionArray solutions;
        // The 1e20 is an upper bound on the distance, large enough here to leave the limit to the
        // tolerance. The null pointer stands where a ray would pass its direction.
        ASSERT_EQ(IwTopologySolver::SolvePoint(c.point, *cube.brep, IwTopologySolver::kNearest, c.value, c.tolerance,
                                               1e20, nullptr, solutions),
                  1000u)
            << c.what;
        // Fatal, because the loop below indexes the expected lists by the solution's number.
        ASSERT_EQ(solutions.GetSize(), c.kinds.size()) << c.what;
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            const IwSolution& s = solutions[i];
            ASSERT_EQ(s.objects.GetSize(), 1u) << c.what;
            EXPECT_EQ(KindOf(s.objects[0]), c.kinds[i]) << c.what;
            EXPECT_EQ(s.parameterCount, ParameterCount(s)) << c.what;
            EXPECT_EQ(s.kind, IW_SK_POINT) << c.what;
            EXPECT_NEAR(s.distance, c.distance, 1e-7) << c.what;
            // The point is rebuilt from the object and its parameters, so a right object with
            // wrong parameters fails here.
            ExpectNear(PointOf(s, 0), c.points[i], 1e-7, c.what);
        }
    }
}

TEST_F(TopologySolver, EqualDistancesComeInFaceOrderAndValueZeroKeepsTheFirst) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    for (const std::uint32_t value : {1u, 0u}) {
        IwSolutionArray solutions;
        // The centre of the unit cube is 0.5 from its six faces, so distance alone cannot order
        // the answers.
        ASSERT_EQ(IwTopologySolver::SolvePoint({0.5, 0.5, 0.5}, *cube.brep, IwTopologySolver::kNearest, value, 1.0,
                                               1e20, nullptr, solutions),
                  1000u);
        ASSERT_EQ(solutions.GetSize(), value == 1 ? 6u : 1u);
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            // Solution i must lie on face i of the B-rep's face array. With value 0 the one answer
            // must therefore be face 0, not just one of the six.
            EXPECT_EQ(FaceIndex(*cube.brep, solutions[i].objects[0]), i) << "value " << value;
            EXPECT_NEAR(solutions[i].distance, 0.5, 1e-9);
        }
    }
    // A bound below the distance drops what the tolerance allows.
    IwSolutionArray bounded;
    // The tolerance of 1.0 would admit the distance 0.5, but the bound of 0.4 does not. The solve
    // still succeeds, with an empty result.
    ASSERT_EQ(IwTopologySolver::SolvePoint({0.5, 0.5, 0.5}, *cube.brep, IwTopologySolver::kNearest, 1, 1.0, 0.4,
                                           nullptr, bounded),
              1000u);
    EXPECT_EQ(bounded.GetSize(), 0u);
}

TEST_F(TopologySolver, RaysGiveTheFacesTheyMeetByDistance) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    struct Case {
        const char* what;
        IwVector3d point, direction;
        // Runs parallel to distances: entry i of both describes the same hit, nearest first.
        std::vector<IwVector3d> hits;
        std::vector<double> distances;
    };
    // Distances are lengths, not multiples of the direction vector: from z = -1 along (0, 0, 2)
    // the faces at z = 0 and z = 1 are at 1 and 2, not 0.5 and 1. A ray does not look backwards,
    // so from x = 0.25 inside the cube it gives x = 1 at 0.75 and not the face at x = 0.
    const Case cases[] = {
        {"up through the cube", {0.5, 0.25, -1}, {0, 0, 2}, {{0.5, 0.25, 0}, {0.5, 0.25, 1}}, {1, 2}},
        {"down from above", {0.5, 0.25, 3}, {0, 0, -1}, {{0.5, 0.25, 1}, {0.5, 0.25, 0}}, {2, 3}},
        {"from inside", {0.25, 0.5, 0.5}, {1, 0, 0}, {{1, 0.5, 0.5}}, {0.75}},
        {"away from the cube", {0.5, 0.5, -1}, {0, 0, -1}, {}, {}},
        {"past the cube", {2, 2, -1}, {0, 0, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        IwSolutionArray solutions;
        // The solver takes the direction as an element of an array, the same argument that the
        // nearest solves leave null.
        const IwTA<IwVector3d> start{c.direction};
        ASSERT_EQ(IwTopologySolver::SolvePoint(c.point, *cube.brep, IwTopologySolver::kAlongDirection, 1, 1e-6, 1e20,
                                               &start, solutions),
                  1000u)
            << c.what;
        ASSERT_EQ(solutions.GetSize(), c.hits.size()) << c.what;
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            ASSERT_EQ(solutions[i].objects.GetSize(), 1u);
            EXPECT_EQ(KindOf(solutions[i].objects[0]), Kind::Face) << c.what;
            EXPECT_EQ(solutions[i].parameterCount, 2u);
            ExpectNear(PointOf(solutions[i], 0), c.hits[i], 1e-7, c.what);
            EXPECT_NEAR(solutions[i].distance, c.distances[i], 1e-7) << c.what;
        }
    }
}

TEST_F(TopologySolver, CurvesPairTheirPointsWithTheBrepsItems) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    // Along z through (0.5, 0.25), z = -1 + t over [0, 3].
    IwBSplineCurve* line = iwtopo::Line(&context, 3, {0.5, 0.25, -1}, {0.5, 0.25, 2}, 0.0, 3.0);
    struct Case {
        const char* what;
        IwExtent1d interval;
        std::uint32_t status;
        // Expected curve parameters in order; their number is also the expected number of
        // solutions.
        std::vector<double> parameters;
    };
    // With z = t - 1 the line meets the bottom face at t = 1 and the top face at t = 2. Starting
    // at 1.5 leaves the top one, and an interval ending exactly at 1 still counts the bottom one.
    // An empty interval succeeds without answers, while [0, 4] leaves the curve's [0, 3] and is
    // refused.
    const Case cases[] = {
        {"whole line", {0, 3}, 1000, {1, 2}},
        {"from inside the cube", {1.5, 3}, 1000, {2}},
        {"ending on the bottom face", {0, 1}, 1000, {1}},
        {"short of the cube", {0, 0.5}, 1000, {}},
        {"empty interval", IwExtent1d{}, 1000, {}},
        {"beyond the curve", {0, 4}, 1007, {}},
    };
    for (const Case& c : cases) {
        IwSolutionArray solutions;
        ASSERT_EQ(IwTopologySolver::SolveCurve(*line, c.interval, *cube.brep, IwTopologySolver::kNearest, 1, 1e-6,
                                               1e20, nullptr, solutions),
                  c.status)
            << c.what;
        ASSERT_EQ(solutions.GetSize(), c.parameters.size()) << c.what;
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            const IwSolution& s = solutions[i];
            ASSERT_EQ(s.objects.GetSize(), 2u);
            // Object 0 is the very curve passed in, not a copy, and its parameter comes before the
            // face's two.
            EXPECT_EQ(s.objects[0], line) << c.what;
            EXPECT_EQ(KindOf(s.objects[1]), Kind::Face) << c.what;
            EXPECT_EQ(s.parameterCount, 3u) << c.what;
            EXPECT_NEAR(s.parameters[0], c.parameters[i], 1e-7) << c.what;
            // The line crosses the face, so both halves of the pair must evaluate to the same
            // point.
            ExpectNear(PointOf(s, 0), PointOf(s, 1), 1e-7, c.what);
        }
    }
    // No holder owns the line, so the test destroys it, after the loop whose solutions point to
    // it.
    line->Destroy(1);
}

TEST_F(TopologySolver, TwoBrepsGiveTheirNearestPairs) {
    BrepHolder a(iwtopo::BuildCube(&context));
    struct Case {
        const char* what;
        IwVector3d shift;
        double tolerance;
        std::uint32_t count;
        double distance;
    };
    // The second cube spans from the shift to the shift plus 1. At 1.5 its nearest corner is 0.5
    // off (1, 1, 1) along each axis, so the distance is sqrt(3 · 0.25), about 0.866: within 1.0
    // but beyond 0.5.
    const Case cases[] = {
        {"corners touching", {1, 1, 1}, 1e-6, 1, 0.0},
        {"corners apart, tolerance covers", {1.5, 1.5, 1.5}, 1.0, 1, std::sqrt(0.75)},
        {"corners apart, tolerance short", {1.5, 1.5, 1.5}, 0.5, 0, 0.0},
    };
    for (const Case& c : cases) {
        // Built anew for each case because Transform moves the B-rep in place, and shifts would
        // otherwise add up.
        BrepHolder b(iwtopo::BuildCube(&context));
        IwAxis2Placement shift;
        // The axes stay x and y, so the placement is a pure translation.
        ASSERT_EQ(shift.Set(c.shift, {1, 0, 0}, {0, 1, 0}), 1000u);
        ASSERT_EQ(b->Transform(shift), 1000u);
        IwSolutionArray solutions;
        ASSERT_EQ(IwTopologySolver::SolveBreps(*a.brep, *b.brep, IwTopologySolver::kNearest, 1, c.tolerance, 1e20,
                                               nullptr, solutions),
                  1000u)
            << c.what;
        ASSERT_EQ(solutions.GetSize(), c.count) << c.what;
        for (std::uint32_t i = 0; i < solutions.GetSize(); ++i) {
            const IwSolution& s = solutions[i];
            ASSERT_EQ(s.objects.GetSize(), 2u);
            EXPECT_EQ(KindOf(s.objects[0]), Kind::Vertex) << c.what;
            EXPECT_EQ(KindOf(s.objects[1]), Kind::Vertex) << c.what;
            // Objects follow the argument order: the first belongs to the first B-rep, the second
            // to the other.
            EXPECT_EQ(static_cast<IwVertex*>(s.objects[0])->GetBrep(), a.brep);
            EXPECT_EQ(static_cast<IwVertex*>(s.objects[1])->GetBrep(), b.brep);
            ExpectNear(PointOf(s, 0), {1, 1, 1}, 1e-9, c.what);
            ExpectNear(PointOf(s, 1), c.shift, 1e-9, c.what);
            EXPECT_NEAR(s.distance, c.distance, 1e-9) << c.what;
        }
    }
}

TEST_F(TopologySolver, ABrepWithoutTrimCurvesIsAnsweredWithItsOwnItems) {
    BrepHolder bare(iwtopo::BuildCube(&context, 1.0, false));
    IwSolutionArray solutions;
    ASSERT_EQ(IwTopologySolver::SolvePoint({0.5, 0.25, 1.5}, *bare.brep, IwTopologySolver::kNearest, 1, 1.0, 1e20,
                                           nullptr, solutions),
              1000u);
    ASSERT_EQ(solutions.GetSize(), 1u);
    const IwFace* face = static_cast<const IwFace*>(solutions[0].objects[0]);
    // The face must belong to the B-rep the caller passed, since an item of an internal copy would
    // be of no use to the caller.
    EXPECT_EQ(face->GetBrep(), bare.brep);
    ExpectNear(PointOf(solutions[0], 0), {0.5, 0.25, 1}, 1e-7, "bare cube");
    // The solve worked on a copy: the source still has no trim curves.
    EXPECT_EQ(bare->GetFaces()[0]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse()->GetTrimCurveOfPair(), nullptr);
}

TEST_F(TopologySolver, RefusedInputs) {
    BrepHolder cube(iwtopo::BuildCube(&context));
    // Comparisons with NaN are false, so a test for a negative tolerance alone would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const IwTA<IwVector3d> zero{{0, 0, 0}};
    const IwTA<IwVector3d> none;
    struct Case {
        const char* what;
        // Plain numbers, so that rows can pass values outside the solver's named constants.
        std::uint32_t type, value;
        double tolerance;
        const IwTA<IwVector3d>* start;
        std::uint32_t status;
    };
    // Unknown selectors give 1001; an unusable tolerance or ray direction gives 1007.
    const Case cases[] = {
        {"unknown type", 5, 1, 1e-6, nullptr, 1001},
        {"unknown value", 3, 2, 1e-6, nullptr, 1001},
        {"negative tolerance", 3, 1, -1.0, nullptr, 1007},
        {"NaN tolerance", 3, 1, nan, nullptr, 1007},
        {"ray without start", 8, 1, 1e-6, nullptr, 1007},
        {"ray with an empty start", 8, 1, 1e-6, &none, 1007},
        {"ray with a zero direction", 8, 1, 1e-6, &zero, 1007},
    };
    for (const Case& c : cases) {
        IwSolutionArray solutions;
        // The point lies on the top face, so a solve that ignored the bad input could find an
        // answer, and the empty array checked below means something.
        EXPECT_EQ(IwTopologySolver::SolvePoint({0.5, 0.5, 1}, *cube.brep, c.type, c.value, c.tolerance, 1e20, c.start,
                                               solutions),
                  c.status)
            << c.what;
        EXPECT_EQ(solutions.GetSize(), 0u) << c.what;
    }
    // The second argument is the dimension: 2 here, where the line of the curve test had 3.
    IwBSplineCurve* uv = iwtopo::Line(&context, 2, {0, 0, 0}, {1, 1, 0});
    IwSolutionArray solutions;
    EXPECT_EQ(IwTopologySolver::SolveCurve(*uv, {0, 1}, *cube.brep, 3, 1, 1e-6, 1e20, nullptr, solutions), 1001u)
        << "2D curve";
    // Type 8, the ray of the rows above, is not offered between two B-reps. The status is 1001,
    // not the 1007 that a point's ray without a start gets.
    EXPECT_EQ(IwTopologySolver::SolveBreps(*cube.brep, *cube.brep, 8, 1, 1e-6, 1e20, nullptr, solutions), 1001u);
    uv->Destroy(1);
}

}  // namespace
