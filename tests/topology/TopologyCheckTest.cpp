/*
 * Builds small faulty topologies and compares the status, the report records and any repair of the
 * validity checks at each level, from coedge through loop, face, shell and connex to the brep
 * data. Checks below the brep data get a report whose record 0 is already there, and failures are
 * appended behind it; the brep data's check takes a report without such a record. Most cases are
 * tables of orientation bytes, where 0 and 1 are known values and 2 is unknown. Flag 0x04 asks for
 * repair and 0x20 for an early stop. The last tests replace the loops' polygons with fixed answers
 * to steer the orientation repair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/SessionTest.h"
#include "support/FaceServiceBuilders.h"
#include "support/TopologyBuilders.h"
#include "tessellation/TessSettings.h"
#include "topology/swap/RkSwapState.h"
#include "topology/checks/RkTopoCheckRecord.h"

using namespace palvex::test;

namespace {

using VertexPtr = RkgCountedPtr<RkVertex>;

// A line whose every evaluation fails.
class UnevaluableLine : public RkgLine {
public:
    // The line itself is well formed, from (0, 0, 0) to (1, 0, 0) over [0, 1], so a failure can
    // only come from evaluating it.
    UnevaluableLine() : RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)) {}

protected:
    // The code 9004 never shows up in the expected results: the coedge check answers 6, as it does
    // for a curve that misses its vertices.
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override { return 9004; }
};

RkShell& OnlyShell(const SolidFixture& solid) {
    return *solid.data->Connexes().data[0]->Shells().data[0].GetPointer();
}

VertexPtr Unique(const Point3& point, double tolerance) { return VertexPtr(new RkUniqueVertex(point, tolerance)); }

// Without a curve argument the edge has vertices only. Passing the same vertex twice gives a
// closed edge, which several tests use as a singular one.
EdgePtr EdgeBetween(const VertexPtr& start, const VertexPtr& end, const CurvePtr& curve = CurvePtr()) {
    return EdgePtr(new RkEdge(start, end, curve.GetPointer(), Interval(), 0.0));
}

// The orientation is set after construction so that a test can also give 2, the unknown sense,
// which the checks answer with status 2.
CoEdgePtr Oriented(const EdgePtr& edge, std::uint8_t orientation, const CurvePtr& curveUV = CurvePtr()) {
    const CoEdgePtr coedge = CoEdge(edge, curveUV.GetPointer());
    coedge->SetOrientationWithLoop(orientation);
    return coedge;
}

// A unique vertex of tolerance 0.1, or a multiple one of the one point.
VertexPtr StartAtOrigin(bool multiple) {
    if (!multiple) {
        return Unique(Point3(0, 0, 0), 0.1);
    }
    RkMultipleVertex* const vertex = new RkMultipleVertex;
    vertex->ModifiablePoints().Append(Point3(0, 0, 0));
    return VertexPtr(vertex);
}

// Record 0 carries the current position while a check descends. Afterwards the tests find its
// fields back at -1, so it must not be counted as a failure.
RkgArray<RkTopoCheckRecord> FreshReport() {
    RkgArray<RkTopoCheckRecord> report;
    report.Append(RkTopoCheckRecord());
    return report;
}

// The statuses of the records after record 0.
std::vector<std::int32_t> Reported(const RkgArray<RkTopoCheckRecord>& report) {
    std::vector<std::int32_t> out;
    // Starting at 1 skips the position record. A report holding that record alone gives an empty
    // list, which is what a passing check leaves.
    for (std::uint32_t i = 1; i < report.size; ++i) {
        out.push_back(report[i].status);
    }
    return out;
}

// The coedges of one edge, each alone in a loop of its own face of one open
// shell; unless meeting, the edge's vertices lie far from its curve and from
// the coedges' UV curves, so every geometric test misses.
struct EdgeInShell {
    // The context is a member because the checks take its address; it lives as long as the shell
    // and the edge.
    RkTopoContext context;
    EdgePtr edge;
    std::vector<CoEdgePtr> coedges;
    ShellPtr shell{new RkShell(0)};

    // The three byte lists run in parallel, entry i describing the coedge, face and loop i, so the
    // face and loop lists must be at least as long as the senses.
    EdgeInShell(std::vector<std::uint8_t> senses, std::vector<std::uint8_t> faceBytes,
                std::vector<std::uint8_t> loopBytes, bool meeting = false) {
        // The curve starts at the origin while the vertex lies at (5, 5, 5), about 8.7 away with a
        // tolerance of 0.001, so an unwanted geometric test is sure to show up as status 6.
        const Point3 start = meeting ? Point3(0, 0, 0) : Point3(5, 5, 5);
        edge = EdgeBetween(Unique(start, 0.001), Unique(Vector3Add(start, Point3(1, 0, 0)), 0.001),
                           Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3));
        for (std::size_t i = 0; i < senses.size(); ++i) {
            coedges.push_back(Oriented(edge, senses[i]));
            // Meeting UV curves run along the edge.
            coedges[i]->SetCurveUVAndOrientation(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 2).GetPointer(),
                                                 meeting ? senses[i] : 1);
            // All further coedges are linked to the first. With two senses this gives a plain
            // pair, with three an edge that has no single opposite coedge.
            if (i > 0) {
                coedges[0]->AddNeighbour(coedges[i].GetPointer());
            }
            // Each loop holds one coedge on an open edge. Its two ends differ, yet such a loop
            // passes the shell checks below as long as its curves meet the vertices.
            shell->AddFace(Face(Plane().GetPointer(), {Loop({coedges[i]}, loopBytes[i])}), faceBytes[i]);
        }
    }
};

}  // namespace

TEST(RkCoEdgeCheck, StructuralFaults) {
    RkTopoContext context;
    RkgArray<RkTopoCheckRecord> report = FreshReport();

    // A coedge outside any loop is refused with -1 before anything is reported, so the report
    // still holds only record 0.
    const CoEdgePtr loopless = Oriented(Edge(), 1);
    EXPECT_EQ(loopless->CheckValidity(&context, nullptr, nullptr, 0, &report), -1);
    EXPECT_EQ(report.size, 1u);

    // The returned status and the reported one differ here: the caller gets 200 for the absent
    // edge while the record says -1.
    const CoEdgePtr edgeless(new RkCoEdge);
    const LoopPtr edgelessLoop = Loop({edgeless}, 1);
    EXPECT_EQ(edgeless->CheckValidity(&context, nullptr, nullptr, 0, &report), 200);
    EXPECT_EQ(Reported(report), std::vector<std::int32_t>({-1}));

    const VertexPtr point = Unique(Point3(0, 0, 0), 0.001);
    // An edge that starts and ends at one vertex may do without a curve, but only while its coedge
    // is alone in the loop. Adding a second coedge changes the answer from 0 to 3.
    const CoEdgePtr closed = Oriented(EdgeBetween(point, point), 1);
    const LoopPtr alone = Loop({closed}, 1);
    report = FreshReport();
    EXPECT_EQ(closed->CheckValidity(&context, nullptr, nullptr, 0, &report), 0);
    EXPECT_EQ(alone->AddCoEdge(Oriented(EdgeBetween(point, point), 1)), 0);
    EXPECT_EQ(closed->CheckValidity(&context, nullptr, nullptr, 0, &report), 3);

    // With two different vertices the edge needs a curve, and this one has neither a 3D nor a UV
    // curve: -1. The record lands behind the 3 left by the previous check, since the report is not
    // renewed.
    const CoEdgePtr open = Oriented(EdgeBetween(point, Unique(Point3(1, 0, 0), 0.001)), 1);
    const LoopPtr openLoop = Loop({open}, 1);
    EXPECT_EQ(open->CheckValidity(&context, nullptr, nullptr, 0, &report), -1);
    EXPECT_EQ(Reported(report), std::vector<std::int32_t>({3, -1}));
}

// Two neighbours agree when sense xor face byte xor loop byte differs between them. Senses 1 and 1
// with all other bytes 1 give 1 and 1, a conflict; senses 1 and 0 give 1 and 0, which is
// consistent. Changing one face or loop byte turns the answer round. Flag 8 switches this test on,
// flag 1 leaves out the geometric one and flag 16 tells that the shell is closed.
TEST(RkCoEdgeCheck, SenseAgainstTheNeighbourInTheShell) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> senses, faceBytes, loopBytes;
        std::uint8_t flags;
        std::int32_t status;
    };
    const Case cases[] = {
        {"equal bytes, same sense: conflict", {1, 1}, {1, 1}, {1, 1}, 8 | 1, 2},
        {"equal bytes, opposite senses", {1, 0}, {1, 1}, {1, 1}, 8 | 1, 0},
        {"one face byte differs, same sense", {1, 1}, {1, 0}, {1, 1}, 8 | 1, 0},
        {"one face byte differs, opposite senses: conflict", {1, 0}, {1, 0}, {1, 1}, 8 | 1, 2},
        {"one loop byte differs, opposite senses: conflict", {0, 1}, {1, 1}, {0, 1}, 8 | 1, 2},
        {"a conflict without the neighbour test", {1, 1}, {1, 1}, {1, 1}, 1, 0},
        {"three coedges skip the neighbour test", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 8 | 1, 0},
        {"no conflict, the geometric test runs", {1, 0}, {1, 1}, {1, 1}, 8, 6},
        {"a conflict left unrepaired", {1, 1}, {1, 1}, {1, 1}, 8, 2},
        {"closed shell, a lone coedge off a singular loop", {1}, {1}, {1}, 8 | 16 | 1, -1},
        {"unknown sense", {2, 0}, {1, 1}, {1, 1}, 8 | 1, 2},
    };
    for (const Case& c : cases) {
        EdgeInShell fixture(c.senses, c.faceBytes, c.loopBytes);
        // The map is a ready-made lookup from coedges to faces. With or without it the check must
        // find the same face bytes and so give the same answer.
        for (const bool withMap : {false, true}) {
            RkMapPtrToPtr map;
            fixture.shell->MapCoEdgesToFaces(map);
            // The report is renewed for each run, because the checks append and the records of the
            // first run would otherwise count in the second.
            RkgArray<RkTopoCheckRecord> report = FreshReport();
            EXPECT_EQ(fixture.coedges[0]->CheckValidity(&fixture.context, fixture.shell.GetPointer(),
                                                        withMap ? &map : nullptr, c.flags, &report),
                      c.status)
                << c.name;
            // Exactly one record is expected for a failure. A conflict therefore hides the
            // geometric miss of the same coedge: with flags 8 the answer is 2 alone, not 2 and 6.
            EXPECT_EQ(Reported(report), c.status == 0 ? std::vector<std::int32_t>()
                                                      : std::vector<std::int32_t>({c.status}))
                << c.name;
        }
    }

    // A singular loop has no neighbour to need in a closed shell.
    RkTopoContext context;
    const VertexPtr point = Unique(Point3(0, 0, 0), 0.001);
    // Start and end are the same vertex and the coedge is alone in its loop, the one arrangement
    // that passes flags 8 and 16 without a neighbour.
    const CoEdgePtr singular = Oriented(EdgeBetween(point, point), 1);
    const ShellPtr shell = Shell({Face(Plane().GetPointer(), {Loop({singular}, 1)})});
    EXPECT_EQ(singular->CheckValidity(&context, shell.GetPointer(), nullptr, 8 | 16, nullptr), 0);
}

TEST(RkCoEdgeCheck, RepairTurnsACoEdgeOnAClosedEdgeRoundAndMergesItsVertices) {
    for (const std::uint8_t sense : {std::uint8_t(1), std::uint8_t(0)}) {
        RkTopoContext context;
        const VertexPtr start = Unique(Point3(0, 0, 0), 0.001);
        // The vertices are two objects 0.0002 apart, well within their tolerances of 0.001, so the
        // edge counts as closed although start and end differ.
        const VertexPtr end = Unique(Point3(0.0002, 0, 0), 0.001);
        const EdgePtr edge = EdgeBetween(start, end, Segment(Point3(0, 0, 0), Point3(0.0002, 0, 0), 3));
        // Equal senses in equal faces conflict. Both starting senses are tried, since the repair
        // has to turn 1 into 0 as well as 0 into 1.
        const CoEdgePtr first = Oriented(edge, sense), second = Oriented(edge, sense);
        first->AddNeighbour(second.GetPointer());
        const ShellPtr shell =
            Shell({Face(Plane().GetPointer(), {Loop({first}, 1)}), Face(Plane().GetPointer(), {Loop({second}, 1)})});
        RkgArray<RkTopoCheckRecord> report = FreshReport();
        // The repaired conflict counts as passed: the status is 0 and no record is added.
        EXPECT_EQ(first->CheckValidity(&context, shell.GetPointer(), nullptr, 8 | 4, &report), 0) << int(sense);
        EXPECT_EQ(first->GetOrientationWithLoop(), sense == 1 ? 0 : 1);
        EXPECT_EQ(edge->StartVertex(), start);
        EXPECT_EQ(edge->EndVertex(), start);
        EXPECT_EQ(report.size, 1u);
        // The merged start covers the end: distance plus the end's tolerance.
        EXPECT_NEAR(start->Tolerance(), 0.0012, 1e-12);
    }
}

// When the 3D curve misses, repair drops it only if the coedge has a neighbour in the shell; a
// lone coedge keeps it and fails with 6. Without repair, the 3D miss inside the shell still
// passes. A UV curve that misses is dropped by repair and otherwise gives 6, and one that cannot
// be evaluated is treated the same way.
TEST(RkCoEdgeCheck, CurveEndsMissingTheVertices) {
    const CurvePtr offUV = Segment(Point3(0, 0.5, 0), Point3(1, 0.5, 0), 2);
    struct Case {
        const char* name;
        bool move3d, moveUV, inShell, unevaluableUV;
        std::uint8_t flags;
        std::int32_t status;
        bool keeps3d, keepsUV;
    };
    const Case cases[] = {
        {"3D misses, neighbour with UV, repair", true, false, true, false, 4 | 8, 0, false, true},
        {"3D misses, no neighbour, repair", true, false, false, false, 4, 6, true, true},
        {"3D misses, no repair", true, false, true, false, 8, 0, true, true},
        {"UV misses, repair", false, true, true, false, 4 | 8, 0, true, false},
        {"UV misses, no repair", false, true, true, false, 8, 6, true, true},
        {"both meet", false, false, true, false, 4 | 8, 0, true, true},
        {"UV evaluation fails, no repair", false, false, true, true, 8, 6, true, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new cube, because a repair removes curves and would change the starting
        // point of the next case.
        SolidFixture cube = UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        RkShell& shell = OnlyShell(cube);
        RkCoEdge& coedge = *cube.faces[0]->Loops().data[0]->CoEdges().data[0];
        RkEdge& edge = *coedge.Edge();
        if (c.move3d) {
            // The first face's first edge runs from (0, 0, 0) to (0, 0, 1).
            edge.SetCurve(Segment(Point3(0.5, 0, 0), Point3(0.5, 0, 1), 3).GetPointer());
        }
        if (c.moveUV) {
            coedge.SetCurveUV(offUV.GetPointer());
        }
        if (c.unevaluableUV) {
            coedge.SetCurveUV(new UnevaluableLine);
        }
        // These pointers serve for comparison only. A dropped curve may be gone after the check,
        // and in that case the expectation is null and the old address is not used.
        RkgCurve* const curve3d = edge.Curve().GetPointer();
        RkgCurve* const curveUV = coedge.CurveUV().GetPointer();
        EXPECT_EQ(coedge.CheckValidity(cube.context.GetPointer(), c.inShell ? &shell : nullptr, nullptr, c.flags,
                                       nullptr),
                  c.status)
            << c.name;
        EXPECT_EQ(edge.Curve().GetPointer(), c.keeps3d ? curve3d : nullptr) << c.name;
        EXPECT_EQ(coedge.CurveUV().GetPointer(), c.keepsUV ? curveUV : nullptr) << c.name;
    }
}

// A vertex whose tolerance does not reach the curve end grows to 1.1 times the distance: 0.5 gives
// 0.55 and 0.2 gives 0.22. Status 7 tells that something was widened, 0 that all ends were already
// covered. Tolerances only grow, so the 0.22 needed by the UV end leaves the 0.55 of the 3D end in
// place.
TEST(RkCoEdgeCheck, FitVertexTolerancesWidensTheVerticesToTheCurveEnds) {
    struct Case {
        const char* name;
        Point3 start3d;        // the 3D curve runs from here to (1.5, 0, 0)
        const Point3* startUV;  // the UV curve (when any) from here to (1.5, 0)
        bool multipleStart;
        std::int32_t status;
        double startTolerance;  // of the unique start vertex
        std::uint32_t startPoints;  // of the multiple start vertex
    };
    const Point3 farUV(0.2, 0, 0), nearUV(0, 0, 0);
    const Case cases[] = {
        {"3D end 0.5 away", Point3(0.5, 0, 0), nullptr, false, 7, 0.55, 0},
        // A later, smaller widening keeps what the earlier one needed.
        {"3D end 0.5 away, UV end 0.2 away", Point3(0.5, 0, 0), &farUV, false, 7, 0.55, 0},
        {"UV end 0.2 away", Point3(0, 0, 0), &farUV, false, 7, 0.22, 0},
        {"both meet", Point3(0, 0, 0), &nearUV, false, 0, 0.1, 0},
        {"a multiple start takes the end point", Point3(0.5, 0, 0), nullptr, true, 7, 0.0, 2},
    };
    for (const Case& c : cases) {
        const VertexPtr start = StartAtOrigin(c.multipleStart);
        // The end vertex sits exactly where both curves end, so its tolerance must still be 0.1
        // afterwards; only the start is at stake.
        const VertexPtr end = Unique(Point3(1.5, 0, 0), 0.1);
        const CoEdgePtr coedge = Oriented(EdgeBetween(start, end, Segment(c.start3d, Point3(1.5, 0, 0), 3)), 1);
        if (c.startUV != nullptr) {
            coedge->SetCurveUVAndOrientation(Segment(*c.startUV, Point3(1.5, 0, 0), 2).GetPointer(), 1);
        }
        // The UV end becomes a point in space through the face's surface, so the coedge has to
        // stand in a loop of a face that stays alive during the call.
        const FacePtr face = Face(Plane().GetPointer(), {Loop({coedge}, 1)});
        EXPECT_EQ(coedge->FitVertexTolerances(0.001), c.status) << c.name;
        if (c.multipleStart) {
            // The vertex began with one point, the origin. The curve end is added behind it as
            // point 1 instead of replacing it.
            ASSERT_EQ(start->Points().size, c.startPoints) << c.name;
            EXPECT_LT(Point3Distance(start->Points()[1], c.start3d), 1e-12) << c.name;
        } else {
            EXPECT_NEAR(start->Tolerance(), c.startTolerance, 1e-12) << c.name;
        }
        EXPECT_EQ(end->Tolerance(), 0.1) << c.name;
    }
}

// The end vertex is replaced by the start in every edge of the shell that used it, so no edge is
// left on the vertex given up. The start's tolerance then has to cover the lost vertex with its
// whole tolerance ball, 0.2 + 0.05 = 0.25.
TEST(RkCoEdgeCheck, MergeEndVertexMovesTheShellOntoTheStartAndCoversTheEnd) {
    RkTopoContext context;
    struct Case {
        const char* name;
        bool multipleStart;
        double expectedTolerance;
    };
    // A multiple start widens by a point on the far side of the end vertex,
    // at its distance plus its tolerance: 0.2 + 0.05.
    const Case cases[] = {{"unique start", false, 0.25}, {"multiple start", true, 0.25}};
    for (const Case& c : cases) {
        const VertexPtr start = StartAtOrigin(c.multipleStart);
        const VertexPtr end = Unique(Point3(0.2, 0, 0), 0.05);
        const VertexPtr other = Unique(Point3(1, 0, 0), 0.001);
        const EdgePtr closing = EdgeBetween(start, end);
        // Another edge of the shell ends at the end vertex.
        const EdgePtr arriving = EdgeBetween(other, end);
        const CoEdgePtr first = Oriented(closing, 1), second = Oriented(arriving, 1);
        const ShellPtr shell = Shell({Face(Plane().GetPointer(), {Loop({first, second}, 1)})});
        EXPECT_EQ(first->MergeEndVertex(&context, *shell), 0) << c.name;
        EXPECT_EQ(closing->StartVertex(), start) << c.name;
        EXPECT_EQ(closing->EndVertex(), start) << c.name;
        EXPECT_EQ(arriving->StartVertex(), other) << c.name;
        EXPECT_EQ(arriving->EndVertex(), start) << c.name;
        EXPECT_NEAR(start->Tolerance(), c.expectedTolerance, 1e-12) << c.name;
    }
    // Merging needs both vertices. An edge without an end vertex ends in a strong assertion, not
    // in a status code.
    const CoEdgePtr open = Oriented(EdgeBetween(Unique(Point3(), 0.1), VertexPtr()), 1);
    const ShellPtr shell = Shell({Face(Plane().GetPointer(), {Loop({open}, 1)})});
    EXPECT_THROW(open->MergeEndVertex(&context, *shell), RkStrongAssertFailed);
}

namespace {

// Coedges on segment edges between the vertices, in order and sense 1.
std::vector<CoEdgePtr> Chain(const std::vector<std::pair<VertexPtr, VertexPtr>>& ends) {
    std::vector<CoEdgePtr> out;
    for (const auto& [from, to] : ends) {
        // Each segment runs exactly from vertex to vertex, so no curve end misses and only the
        // order of the coedges can make a chain fail.
        Point3 a, b;
        out.push_back(Oriented(EdgeBetween(from, to, Segment(from->Point(a), to->Point(b), 3)), 1));
    }
    return out;
}

// Adding a coedge also makes this loop the one the coedge points back to. A coedge put into a
// second loop therefore belongs to the later one, even though the first still lists it.
LoopPtr LoopOf(const std::vector<CoEdgePtr>& coedges, std::uint8_t orientation) {
    LoopPtr loop(new RkLoop(orientation));
    for (const CoEdgePtr& coedge : coedges) {
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    }
    return loop;
}

}  // namespace

TEST(RkLoopCheck, ChainOrientationAndBackPointers) {
    RkTopoContext context;
    const VertexPtr a = Unique(Point3(0, 0, 0), 0.001), b = Unique(Point3(1, 0, 0), 0.001),
                    c = Unique(Point3(1, 1, 0), 0.001), d = Unique(Point3(0, 1, 0), 0.001);

    RkgArray<RkTopoCheckRecord> report = FreshReport();
    // The loop is empty and of unknown orientation as well; the answer is the single status 4.
    EXPECT_EQ(LoopOf({}, 2)->CheckValidity(&context, nullptr, nullptr, 0, &report), 4);
    EXPECT_EQ(Reported(report), std::vector<std::int32_t>({4}));

    const LoopPtr closed = LoopOf(Chain({{a, b}, {b, c}, {c, a}}), 1);
    report = FreshReport();
    EXPECT_EQ(closed->CheckValidity(&context, nullptr, nullptr, 0, &report), 0);
    EXPECT_EQ(report.size, 1u);

    // A gap is charged to the coedge that does not fit. In a-b, c-d, d-a the second starts at c
    // instead of b, giving index 1; in a-b, b-c, c-d the last ends at d instead of a, giving index
    // 2.
    struct Case {
        const char* name;
        std::vector<std::pair<VertexPtr, VertexPtr>> ends;
        std::int32_t coedgeField;
    };
    const Case broken[] = {
        {"second coedge starts elsewhere", {{a, b}, {c, d}, {d, a}}, 1},
        {"last coedge ends elsewhere", {{a, b}, {b, c}, {c, d}}, 2},
    };
    for (const Case& k : broken) {
        const LoopPtr loop = LoopOf(Chain(k.ends), 1);
        report = FreshReport();
        EXPECT_EQ(loop->CheckValidity(&context, nullptr, nullptr, 0, &report), 2) << k.name;
        ASSERT_EQ(report.size, 2u) << k.name;
        EXPECT_EQ(report[1].coedge, k.coedgeField) << k.name;
        // The index must be taken back out of record 0 after the walk, or later records would
        // inherit a stale coedge position.
        EXPECT_EQ(report[0].coedge, -1) << k.name;
    }

    // A coedge listed here but pointing to another loop.
    const std::vector<CoEdgePtr> shared = Chain({{a, b}, {b, a}});
    const LoopPtr listing = LoopOf(shared, 1);
    // This loop has to be built second: it takes over the back pointer of the second coedge, and
    // the first loop is left listing a coedge that is no longer its own.
    const LoopPtr owner = LoopOf({shared[1]}, 1);
    report = FreshReport();
    EXPECT_EQ(listing->CheckValidity(&context, nullptr, nullptr, 0, &report), -1);
    EXPECT_EQ(report.size, 1u);
}

// Status 6 is acceptable and does not end the walk even with 0x20, so both coedges are reported.
// Status 2 does end it, leaving one record instead of two. In every case the loop returns the
// status of its first failure.
TEST(RkLoopCheck, StopEarlyEndsAtTheFirstFailureUnlessItIsAcceptable) {
    RkTopoContext context;
    const VertexPtr a = Unique(Point3(0, 0, 0), 0.001), b = Unique(Point3(1, 0, 0), 0.001);
    struct Case {
        const char* name;
        bool unknownSense;  // else a UV curve that cannot be evaluated: 6
        std::uint8_t flags;
        std::vector<std::int32_t> reported;
    };
    const Case cases[] = {
        {"unknown senses, full walk", true, 0, {2, 2}},
        {"unknown senses, stop early", true, 0x20, {2}},
        {"acceptable misses, stop early", false, 0x20, {6, 6}},
    };
    for (const Case& c : cases) {
        const std::vector<CoEdgePtr> coedges = Chain({{a, b}, {b, a}});
        for (const CoEdgePtr& coedge : coedges) {
            if (c.unknownSense) {
                coedge->SetOrientationWithLoop(2);
            } else {
                // Each coedge gets its own curve object that fails on evaluation, so both can fail
                // with 6 independently.
                coedge->SetCurveUVAndOrientation(new UnevaluableLine, 1);
            }
        }
        const LoopPtr loop = LoopOf(coedges, 1);
        RkgArray<RkTopoCheckRecord> report = FreshReport();
        EXPECT_EQ(loop->CheckValidity(&context, nullptr, nullptr, c.flags, &report), c.reported[0]) << c.name;
        EXPECT_EQ(Reported(report), c.reported) << c.name;
    }
}

TEST(RkFaceCheck, ALoopOnAnotherSurfaceFailsUnlessTheTestIsSkipped) {
    RkTopoContext context;
    const VertexPtr a = Unique(Point3(0, 0, 0), 0.001), b = Unique(Point3(1, 0, 0), 0.001);
    const FacePtr face = Face(Plane().GetPointer(), {LoopOf(Chain({{a, b}, {b, a}}), 1)});
    RkgArray<RkTopoCheckRecord> report = FreshReport();
    EXPECT_EQ(face->CheckValidity(&context, nullptr, nullptr, 0, &report), 0);
    // The loop stands on another face's surface.
    const FacePtr other = Face(Plane(1.0).GetPointer());
    // This changes only the loop's own link to a face. The first face still lists the loop, which
    // now answers with the surface of the other one.
    face->Loops().data[0]->AttachToFace(*other);
    EXPECT_EQ(face->CheckValidity(&context, nullptr, nullptr, 0, &report), -1);
    // Flag 0x01 leaves out the surface comparison, and the same mismatched pair passes.
    EXPECT_EQ(face->CheckValidity(&context, nullptr, nullptr, 0x01, &report), 0);
    // The mismatch was returned as -1 but not recorded, so record 0 is still alone.
    EXPECT_EQ(report.size, 1u);
    EXPECT_EQ(report[0].loop, -1);
}

// Consistency across an edge means that the two senses, two loop bytes and two face bytes add up
// to an odd number. Given five of them, the sixth is fixed: five zeros give 1, five ones give 0.
// The 32 rounds cover every combination of the five inputs.
TEST(RkShellCheck, PropagateFaceOrientationMakesTheSixBitsOfAnEdgeOdd) {
    for (std::uint32_t bits = 0; bits < 32; ++bits) {
        const auto bit = [&](std::uint32_t k) { return static_cast<std::uint8_t>((bits >> k) & 1); };
        const std::uint8_t r = PropagateFaceOrientation(bit(0), {bit(1), bit(2)}, {bit(3), bit(4)});
        ASSERT_LE(r, 1) << bits;
        EXPECT_EQ(bit(0) ^ r ^ bit(1) ^ bit(2) ^ bit(3) ^ bit(4), 1) << bits;
    }
}

TEST(RkShellCheck, FaceBytesConnectivityAndTheReport) {
    // Opposite senses are consistent across equal faces, equal senses across
    // faces of different bytes.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> senses;
        std::uint8_t secondFaceByte;
        bool shared;  // else each face has an edge of its own
        std::int32_t status;
        std::vector<std::int32_t> reported;
        std::int32_t reportedFace;
    };
    // The order of the failures matters to a caller: a byte such as 7 is refused with -1, while
    // the unknown byte 2 gives 5 on a face that otherwise passes. Lost connectivity gives 21 and
    // names no face, as it concerns the shell as a whole.
    const Case cases[] = {
        {"consistent faces", {1, 0}, 1, true, 0, {}, -1},
        {"a byte out of range", {1, 1}, 7, true, -1, {-1}, 1},
        {"an unknown byte on a passing face", {1, 1}, 2, true, 5, {5}, 1},
        {"faces without a shared edge", {1, 0}, 1, false, 21, {21}, -1},
    };
    for (const Case& c : cases) {
        EdgeInShell fixture(c.senses, {1, 1}, {1, 1}, true);
        if (!c.shared) {
            // Both coedges still stand on the same edge. Cutting their neighbour link alone
            // separates the faces, so connectivity follows these links and not shared edge
            // pointers.
            fixture.coedges[1]->ClearNeighbours();
        }
        // The byte is changed only after the fixture is complete, so every case starts from two
        // faces with byte 1.
        ASSERT_EQ(fixture.shell->SetFace(1, fixture.shell->Faces().data[1], c.secondFaceByte), 0);
        RkgArray<RkTopoCheckRecord> report = FreshReport();
        EXPECT_EQ(fixture.shell->CheckValidity(&fixture.context, 0, &report), c.status) << c.name;
        EXPECT_EQ(Reported(report), c.reported) << c.name;
        if (!c.reported.empty()) {
            EXPECT_EQ(report[1].face, c.reportedFace) << c.name;
        }
        EXPECT_EQ(report[0].face, -1) << c.name;
    }
}

TEST(RkShellCheck, ConnectivityMarksTheFacesReached) {
    EdgeInShell joined({1, 0}, {1, 1}, {1, 1});
    EdgeInShell apart({1, 0}, {1, 1}, {1, 1});
    apart.coedges[1]->ClearNeighbours();
    RkgArray<std::uint8_t> visited;
    RkMapPtrToPtr map;
    joined.shell->MapCoEdgesToFaces(map);
    EXPECT_EQ(joined.shell->CheckConnectivity(map, &visited), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(visited.data, visited.data + visited.size), std::vector<std::uint8_t>({1, 1}));
    RkMapPtrToPtr apartMap;
    apart.shell->MapCoEdgesToFaces(apartMap);
    // The array still holds {1, 1} from the joined shell. The result {1, 0} shows that the marks
    // are reset at the start, and that the walk begins at face 0 and cannot reach face 1.
    EXPECT_EQ(apart.shell->CheckConnectivity(apartMap, &visited), 21);
    EXPECT_EQ(std::vector<std::uint8_t>(visited.data, visited.data + visited.size), std::vector<std::uint8_t>({1, 0}));
}

// An unknown loop byte is whatever makes the six bits across the edge odd. For senses 1 and 0,
// faces 1 and 1 and a neighbour loop of 1 the sum is 4, so the byte is 1; for senses 1 and 1 it is
// 5, so the byte is 0. This needs exactly one neighbour with a known loop byte. Otherwise the
// answer is -1 and the byte stays 2, but a byte known beforehand is kept and passes.
TEST(RkShellCheck, DeriveLoopOrientationsFromTheOnlyNeighbour) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> senses, faceBytes, loopBytes;
        std::int32_t status;
        std::uint8_t derived;
    };
    const Case cases[] = {
        {"opposite senses across equal faces", {1, 0}, {1, 1}, {2, 1}, 0, 1},
        {"equal senses across equal faces", {1, 1}, {1, 1}, {2, 1}, 0, 0},
        {"equal senses across opposite faces", {1, 1}, {1, 0}, {2, 1}, 0, 1},
        {"a neighbour loop of unknown orientation", {1, 0}, {1, 1}, {2, 2}, -1, 2},
        {"an edge used three times", {1, 0, 1}, {1, 1, 1}, {2, 1, 1}, -1, 2},
        {"a known loop without usable coedge keeps its byte", {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        EdgeInShell fixture(c.senses, c.faceBytes, c.loopBytes);
        EXPECT_EQ(fixture.shell->DeriveLoopOrientations(0), c.status) << c.name;
        EXPECT_EQ(fixture.coedges[0]->GetLoop()->GetOrientationWithSurface(), c.derived) << c.name;
    }
}

// Face 0 is the fixed point and the others follow from it, even those already known. With senses 1
// and 0, loops 1 and 1 and face 0 at 1 the sum is 4, so face 1 becomes 1 although it held 0. If no
// byte is known, face 0 is given 1 first. An unknown sense stops the work with -1 and leaves the
// bytes as they were.
TEST(RkShellCheck, ComputeCoEdgeOrientationsPropagatesFromTheFirstKnownFace) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> senses, faceBytes;
        std::int32_t status;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"face 1 from face 0", {1, 1}, {1, 2}, 0, {1, 0}},
        {"a later known byte is derived again", {1, 0}, {1, 0}, 0, {1, 1}},
        {"none known: face 0 takes 1", {1, 1}, {2, 2}, 0, {1, 0}},
        {"a coedge of unknown sense", {1, 2}, {1, 2}, -1, {1, 2}},
    };
    for (const Case& c : cases) {
        EdgeInShell fixture(c.senses, c.faceBytes, {1, 1}, true);
        EXPECT_EQ(fixture.shell->ComputeCoEdgeOrientations(&fixture.context), c.status) << c.name;
        const RkgArray<std::uint8_t>& bytes = fixture.shell->FaceOrientations();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size), c.bytes) << c.name;
    }

    // Two faces that share no edge: the second takes its own byte back.
    EdgeInShell apart({1, 1}, {1, 0}, {1, 1}, true);
    apart.coedges[1]->ClearNeighbours();
    EXPECT_EQ(apart.shell->ComputeCoEdgeOrientations(&apart.context), 0);
    EXPECT_EQ(apart.shell->FaceOrientations()[1], 0);
}

namespace {

// A shell of one face whose one coedge gives the status asked: 6 (a UV curve
// that cannot be evaluated) or 2 (an unknown sense).
ShellPtr ShellFailingWith(std::int32_t status) {
    // The 3D curve meets both vertices and the loop byte is known, so the requested failure is the
    // only one the shell can produce. Values other than 2 and 6 have no branch here.
    const CoEdgePtr coedge = Oriented(EdgeBetween(Unique(Point3(0, 0, 0), 0.001), Unique(Point3(1, 0, 0), 0.001),
                                                  Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3)),
                                      status == 2 ? 2 : 1);
    if (status == 6) {
        coedge->SetCurveUVAndOrientation(new UnevaluableLine, 1);
    }
    return Shell({Face(Plane().GetPointer(), {Loop({coedge}, 1)})}, 0);
}

// Pairing the status with the shell index shows not only which failures were found but also how
// far the walk over the shells got.
std::vector<std::pair<std::int32_t, std::int32_t>> StatusAndShell(const RkgArray<RkTopoCheckRecord>& report) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::uint32_t i = 1; i < report.size; ++i) {
        out.emplace_back(report[i].status, report[i].shell);
    }
    return out;
}

}  // namespace

TEST(RkConnexCheck, StopEarlyGoesOnPastAnAcceptableShell) {
    using Records = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::int32_t first, second;
        std::uint8_t flags;
        std::int32_t status;
        Records reported;
    };
    // A 6 lets the walk go on even with 0x20, while a 2 stops it before the second shell. The
    // result is 2 in all three rows: it replaces an earlier 6 and is not replaced by a later one.
    const Case cases[] = {
        {"6 then 2, stop early", 6, 2, 0x20, 2, {{6, 0}, {2, 1}}},
        {"2 then 6, stop early", 2, 6, 0x20, 2, {{2, 0}}},
        {"2 then 6, full walk", 2, 6, 0, 2, {{2, 0}, {6, 1}}},
    };
    for (const Case& c : cases) {
        RkTopoContext context;
        const ConnexPtr connex = Connex({ShellFailingWith(c.first), ShellFailingWith(c.second)});
        RkgArray<RkTopoCheckRecord> report = FreshReport();
        EXPECT_EQ(connex->CheckValidity(&context, c.flags, &report), c.status) << c.name;
        EXPECT_EQ(StatusAndShell(report), c.reported) << c.name;
        EXPECT_EQ(report[0].shell, -1) << c.name;
    }
}

namespace {

struct Position {
    std::int32_t status, connex, shell, face, loop, coedge, last;
    // Sorting looks at face, coedge and status only, while equality compares all seven fields.
    // That is enough for the cube, where each face has one loop in the one shell and equal keys do
    // not occur.
    bool operator<(const Position& o) const {
        return std::tie(face, coedge, status) < std::tie(o.face, o.coedge, o.status);
    }
    bool operator==(const Position&) const = default;
};

std::vector<Position> Positions(const RkgArray<RkTopoCheckRecord>& report) {
    std::vector<Position> out;
    // Unlike the helpers above this starts at 0, since the brep data's check leaves no position
    // record in front of its failures.
    for (std::uint32_t i = 0; i < report.size; ++i) {
        const RkTopoCheckRecord& r = report[i];
        out.push_back({r.status, r.connex, r.shell, r.face, r.loop, r.coedge, r.last});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The cube's coedges on face 3's edges: face 3's own and their neighbours,
// as (face, coedge index in its loop).
std::vector<std::pair<std::int32_t, std::int32_t>> CoEdgesOnEdgesOfFace(const SolidFixture& cube, std::uint32_t face) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    const auto positionOf = [&](const RkCoEdge* coedge) {
        for (std::uint32_t f = 0; f < cube.faces.size(); ++f) {
            const RkLoop& loop = *cube.faces[f]->Loops().data[0];
            // The list is searched by pointer, and Find wants a counted pointer to a non-const
            // coedge; the cast serves the lookup and nothing is changed.
            const std::int32_t k = loop.CoEdges().Find(CoEdgePtr(const_cast<RkCoEdge*>(coedge)));
            if (k >= 0) {
                return std::make_pair(static_cast<std::int32_t>(f), k);
            }
        }
        // A coedge outside the cube's first loops, or a null neighbour, ends here as (-1, -1) and
        // makes the later comparison fail visibly.
        return std::make_pair(-1, -1);
    };
    const RkLoop& loop = *cube.faces[face]->Loops().data[0];
    // Each of the four edges yields the face's own coedge and the one across it, eight positions
    // in all.
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        out.push_back(positionOf(loop.CoEdges().data[c].GetPointer()));
        out.push_back(positionOf(loop.CoEdges().data[c]->GetNeighbour()));
    }
    return out;
}

}  // namespace

TEST(RkBrepDataCheck, TheCoreSolidsPassWithAnEmptyReport) {
    for (const bool cylinder : {false, true}) {
        SolidFixture solid = cylinder ? ClosedCylinder() : UnitCube();
        ASSERT_EQ(solid.data->BuildVertices(), 0);
        RkgArray<RkTopoCheckRecord> report;
        EXPECT_EQ(solid.data->CheckValidity(0, &report), 0u) << cylinder;
        // The check may use a position record while it runs, but a passing solid must give the
        // caller's empty report back empty.
        EXPECT_EQ(report.size, 0u) << cylinder;
        EXPECT_EQ(solid.data->CheckValidity(0x04 | 0x20), 0u) << cylinder;
        EXPECT_EQ(solid.data->FitVertexTolerances(), 0) << cylinder;
    }
}

TEST(RkBrepDataCheck, ATurnedCubeFaceIsLocatedAndRepaired) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkShell& shell = OnlyShell(cube);
    // Face 3 now has byte 0 among faces of byte 1, so each of its four edges conflicts. Either
    // coedge of an edge reports this, which makes eight records.
    ASSERT_EQ(shell.SetFace(3, cube.faces[3], 0), 0);

    std::vector<Position> expected;
    for (const auto& [face, coedge] : CoEdgesOnEdgesOfFace(cube, 3)) {
        expected.push_back({2, 0, 0, face, 0, coedge, -1});
    }
    // Both lists are sorted before the comparison, so the test does not depend on the order in
    // which the faces are walked.
    std::sort(expected.begin(), expected.end());
    RkgArray<RkTopoCheckRecord> report;
    EXPECT_EQ(cube.data->CheckValidity(0, &report), 2u);
    EXPECT_EQ(Positions(report), expected);

    // Each loop stops at its first failing coedge; the shell still checks
    // every face: face 3 and its four neighbours.
    report.Clear();
    EXPECT_EQ(cube.data->CheckValidity(0x20, &report), 2u);
    ASSERT_EQ(report.size, 5u);
    std::vector<std::int32_t> faces;
    for (std::uint32_t i = 0; i < report.size; ++i) {
        EXPECT_EQ(report[i].status, 2);
        faces.push_back(report[i].face);
    }
    std::sort(faces.begin(), faces.end());
    // In a sorted list equal faces would be adjacent; finding none proves that each of the five
    // faces reported just once.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), 3), faces.end());

    // The bytes are derived afresh from face 0, which was never changed, so face 3 returns to 1
    // and the next check passes.
    EXPECT_EQ(cube.data->ComputeCoEdgeOrientations(), 0);
    EXPECT_EQ(shell.FaceOrientations()[3], 1);
    report.Clear();
    EXPECT_EQ(cube.data->CheckValidity(0, &report), 0u);
    EXPECT_EQ(report.size, 0u);
}

namespace {
class RkBrepDataRepair : public SessionTest {};
}  // namespace

TEST_F(RkBrepDataRepair, RepairDerivesAnUnknownLoopFromItsNeighbours) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkLoop& loop = *cube.faces[3]->Loops().data[0];
    loop.SetOrientationWithSurface(2);
    // Without 0x04 the check only looks: it fails with 2 and the unknown byte is still 2
    // afterwards.
    EXPECT_EQ(cube.data->CheckValidity(0), 2u);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 2);
    // The mark is cleared first, so finding it set afterwards shows that the repair itself
    // reported the change to the context.
    SetEntityModified(*cube.context, false);
    EXPECT_EQ(cube.data->CheckValidity(0x04), 0u);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 1);
    EXPECT_TRUE(IsEntityModified(*cube.context));

    // A loop turned the wrong way is no unknown one: the repair has nothing
    // to derive from and the failure stays.
    loop.SetOrientationWithSurface(0);
    RkgArray<RkTopoCheckRecord> report;
    EXPECT_EQ(cube.data->CheckValidity(0x04, &report), 2u);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 0);
    EXPECT_FALSE(report.size == 0);
}

TEST(RkBrepDataCheck, AReportKeepsWhatItHeld) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    cube.faces[0]->Loops().data[0]->CoEdges().data[0]->SetOrientationWithLoop(2);
    RkgArray<RkTopoCheckRecord> report;
    RkTopoCheckRecord earlier;
    earlier.status = 99;
    // The brep data's check must treat a record already present as the caller's data, not as the
    // position record that the lower checks expect at index 0.
    report.Append(earlier);
    EXPECT_EQ(cube.data->CheckValidity(0x20, &report), 2u);
    // One new record only: the coedge whose own sense is 2 is reported, while its neighbour across
    // the edge does not fail on account of it.
    ASSERT_EQ(report.size, 2u);
    EXPECT_EQ(report[0], earlier);
    EXPECT_EQ(report[1].status, 2);
    EXPECT_EQ(report[1].face, 0);
    EXPECT_EQ(report[1].coedge, 0);
}

TEST(RkBrepDataCheck, FitVertexTolerancesWidensAVertexOffItsCurves) {
    SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    cube.context->SetTolerance(0.001);
    // The first edge's curve now ends 0.5 away from its end vertex.
    RkEdge& edge = *cube.edges[0];
    Point3 start, end;
    edge.StartVertex()->Point(start);
    edge.EndVertex()->Point(end);
    // Only the end moves; the curve still leaves from the start vertex, so the end vertex is the
    // one that has to grow.
    edge.SetCurve(Segment(start, Vector3Add(end, Point3(0.5, 0.0, 0.0)), 3).GetPointer());
    const double before = edge.EndVertex()->Tolerance();
    EXPECT_EQ(cube.data->FitVertexTolerances(), 7);
    EXPECT_GT(edge.EndVertex()->Tolerance(), before);
    // A second run finds every curve end covered and answers 0, so the widening reaches its goal
    // in one pass.
    EXPECT_EQ(cube.data->FitVertexTolerances(), 0);
}

namespace {

// A loop whose parameter-space polygon answers as told.
class PolygonLoop : public RkLoop {
public:
    PolygonLoop(std::uint8_t orientation, std::int32_t status, std::int8_t answer, double measure)
        : RkLoop(orientation), status(status), answer(answer), measure(measure) {}

    // The answer is written even when the status says failure, so a caller that ignored the status
    // would pick up a wrong byte. The measure is written only if the caller passed somewhere to
    // put it.
    std::int32_t GetUVPolygon(RkTopoContext*, const RkgSurface*, std::uint32_t, const Box2&, RkPoolOfPoints*,
                              RkGraphicParameters*, bool, RkArrayOfStripes*, std::int8_t& orientation,
                              const std::uint8_t*, double* out) override {
        orientation = answer;
        if (out != nullptr) {
            *out = measure;
        }
        return status;
    }

private:
    std::int32_t status;
    std::int8_t answer;
    double measure;
};

}  // namespace

// A polygon's answer becomes the loop's byte, and the minimum is the smallest absolute measure
// among the polygons that succeeded: -3 and 2 give 2. Failed ones count for neither, so in the
// last row the 1.0 is ignored and 4.0 remains. If all fail, the minimum is the largest double.
TEST(RkFaceLoopOrientations, PolygonsSetTheLoopsAndAFailedOneKeepsItsByte) {
    struct LoopCase {
        std::uint8_t before;
        std::int32_t status;
        std::int8_t answer;
        double measure;
        std::uint8_t after;
    };
    struct Case {
        const char* name;
        bool bit0;
        std::vector<LoopCase> loops;
        bool changed;
        double minimum;
    };
    constexpr double kNone = std::numeric_limits<double>::max();
    const Case cases[] = {
        {"behaviour bit 0 clear", false, {{1, 0, 0, -3.0, 1}}, false, -1.0},
        {"failing polygons keep every byte", true, {{1, -1, 2, 0.0, 1}, {0, -1, 2, 0.0, 0}}, false, kNone},
        {"answers set the loops", true, {{1, 0, 0, -3.0, 0}, {2, 0, 1, 2.0, 1}}, true, 2.0},
        {"no answer leaves the loop unknown", true, {{1, 0, 2, 5.0, 2}}, true, 5.0},
        {"the same answer changes nothing", true, {{1, 0, 1, 4.0, 1}, {0, -1, 1, 1.0, 0}}, false, 4.0},
    };
    for (const Case& c : cases) {
        for (const double granularity : {0.0005, 0.01}) {
            // Bit 0 of the behaviour decides whether polygons are asked at all. When it is clear
            // the loops and the minimum are left alone.
            RkTopoContext context(c.bit0 ? 1 : 0);
            context.SetContextParameters(granularity, 0.001, 0.1, 1.0);
            const FacePtr face = Face(Plane().GetPointer());
            for (const LoopCase& l : c.loops) {
                face->AddLoop(LoopPtr(new PolygonLoop(l.before, l.status, l.answer, l.measure)));
            }
            // The flag starts as the opposite of what is expected, so the call has to write it in
            // every case, including those where nothing changes. Likewise -1 shows whether the
            // minimum was touched.
            bool changed = !c.changed;
            double minimum = -1.0;
            EXPECT_EQ(face->ComputeLoopOrientations(context, changed, 0, &minimum), 0) << c.name;
            EXPECT_EQ(changed, c.changed) << c.name;
            EXPECT_EQ(minimum, c.minimum) << c.name;
            for (std::size_t i = 0; i < c.loops.size(); ++i) {
                EXPECT_EQ(face->Loops()[static_cast<std::int32_t>(i)]->GetOrientationWithSurface(), c.loops[i].after)
                    << c.name << " loop " << i;
            }
            // The stripe tessellator's granularity follows the context, capped.
            EXPECT_EQ(*GetTessGranularity(), std::min(granularity, 0.001)) << c.name;
        }
    }
}

TEST(RkFaceLoopOrientations, RealPolygonsOrientThePlanarSquaresLoops) {
    // The counter-clockwise square [0, 2]^2 as the outer loop, its byte 2; a
    // clockwise square inside it; a loop whose coedge has no curve at all.
    FaceFixture square = PlanarSquare(0, 2, true, true);
    square.context->SetBehaviour(1);
    square.context->SetContextParameters(0.0005, 0.001, 0.1, 1.0);
    RkLoop& outer = *square.face->Loops().data[0];
    // Byte 2 makes the result meaningful: the 1 found later must come from the polygon, not from
    // the fixture.
    outer.SetOrientationWithSurface(2);
    // The face has to know its outer loop, because the direction is judged by role: the
    // counter-clockwise outer square and the clockwise inner one both get 1.
    square.face->SetOuterLoopIndex(0);
    const LoopPtr clockwise(new RkLoop(2));
    const std::array<Point3, 4> inner = {Point3(0.5, 0.5, 0), Point3(0.5, 1.5, 0), Point3(1.5, 1.5, 0),
                                         Point3(1.5, 0.5, 0)};
    for (std::size_t k = 0; k < 4; ++k) {
        // The index wraps at 4, so the last edge returns from the fourth corner to the first and
        // the square is closed.
        const EdgePtr edge(new RkEdge(Segment(inner[k], inner[(k + 1) % 4], 3).GetPointer(), Interval()));
        ASSERT_EQ(clockwise->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
    }
    const LoopPtr broken(new RkLoop(1));
    ASSERT_EQ(broken->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, Edge()))), 0);
    square.face->AddLoop(clockwise);
    square.face->AddLoop(broken);
    bool changed = false;
    double minimum = -1.0;
    EXPECT_EQ(square.face->ComputeLoopOrientations(*square.context, changed, 0, &minimum), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(outer.GetOrientationWithSurface(), 1);
    EXPECT_EQ(clockwise->GetOrientationWithSurface(), 1) << "a clockwise inner loop runs with the face";
    EXPECT_EQ(broken->GetOrientationWithSurface(), 1) << "no polygon: the byte is kept";
    // S = -8 for the outer square, +2 for the inner one: the smallest |S|.
    EXPECT_DOUBLE_EQ(minimum, 2.0);

    // The outer square alone reports its own measure, 8; asked again it
    // changes nothing.
    FaceFixture alone = PlanarSquare(0, 2, true, true);
    alone.context->SetBehaviour(1);
    alone.context->SetContextParameters(0.0005, 0.001, 0.1, 1.0);
    alone.face->Loops().data[0]->SetOrientationWithSurface(2);
    alone.face->SetOuterLoopIndex(0);
    EXPECT_EQ(alone.face->ComputeLoopOrientations(*alone.context, changed, 0, &minimum), 0);
    EXPECT_TRUE(changed);
    EXPECT_EQ(alone.face->Loops().data[0]->GetOrientationWithSurface(), 1);
    EXPECT_DOUBLE_EQ(minimum, 8.0);
    // The byte is already 1 from the first call, so the polygon confirms it and the flag, still
    // true from before, must be reset.
    EXPECT_EQ(alone.face->ComputeLoopOrientations(*alone.context, changed, 0, &minimum), 0);
    EXPECT_FALSE(changed);
}

TEST(RkShellCheck, RepairGivesUpTheLoopsOfTheSmallestFaceOfAGroup) {
    struct Case {
        const char* name;
        double measure0, measure1;
        std::uint8_t loop0, loop1;
    };
    // Face 0's loop is 1, face 1's 0 and the senses opposite: the two faces
    // disagree, and the polygons confirm both loops. The smaller face's loop
    // is derived again from the other one.
    const Case cases[] = {
        {"face 1 is smaller", 5.0, 1.0, 1, 1},
        {"face 0 is smaller", -1.0, 3.0, 0, 0},
    };
    // When the polygons confirm both loops, the face with the smallest absolute measure gives way.
    // With 5 and 1 it is face 1, whose loop goes from 0 to 1; with -1 and 3 it is face 0, whose
    // loop goes from 1 to 0.
    for (const Case& c : cases) {
        RkTopoContext context(1);
        context.SetContextParameters(0.001, 0.001, 0.1, 1.0);
        const EdgePtr edge = EdgeBetween(Unique(Point3(0, 0, 0), 0.001), Unique(Point3(1, 0, 0), 0.001),
                                         Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3));
        const CoEdgePtr first = Oriented(edge, 1), second = Oriented(edge, 0);
        first->AddNeighbour(second.GetPointer());
        // The polygon's answer equals the byte the loop already has, here and in the other loop,
        // so asking the polygons cannot settle the conflict by itself.
        const LoopPtr loop0(new PolygonLoop(1, 0, 1, c.measure0));
        const LoopPtr loop1(new PolygonLoop(0, 0, 0, c.measure1));
        ASSERT_EQ(loop0->AddCoEdge(first), 0);
        ASSERT_EQ(loop1->AddCoEdge(second), 0);
        const ShellPtr shell = Shell({Face(Plane().GetPointer(), {loop0}), Face(Plane().GetPointer(), {loop1})}, 0);

        RkgArray<RkTopoCheckRecord> report = FreshReport();
        // The check without repair comes first and leaves both loops as they were, so the
        // repairing call starts from the same conflict.
        EXPECT_EQ(shell->CheckValidity(&context, 0, &report), 2) << c.name;
        EXPECT_EQ(Reported(report), std::vector<std::int32_t>({2, 2})) << c.name;
        report = FreshReport();
        // The status is that of the check after the repair, while the report keeps the records
        // from before it. After a repair a non-empty report does not mean that the shell failed.
        EXPECT_EQ(shell->CheckValidity(&context, 0x04, &report), 0) << c.name;
        EXPECT_EQ(loop0->GetOrientationWithSurface(), c.loop0) << c.name;
        EXPECT_EQ(loop1->GetOrientationWithSurface(), c.loop1) << c.name;
        // The first pass reported both faces; the second found them sound.
        EXPECT_EQ(Reported(report), std::vector<std::int32_t>({2, 2})) << c.name;
    }
}

TEST(RkShellCheck, ARepairNeverHidesAFaceByteOutOfRange) {
    // Faces 0 and 1 disagree across edge a-b; face 2, of byte 7, agrees with
    // face 0 across edge b-a. The repair derives face 1's loop again; the
    // second check still refuses face 2's byte.
    RkTopoContext context(1);
    context.SetContextParameters(0.001, 0.001, 0.1, 1.0);
    const VertexPtr a = Unique(Point3(0, 0, 0), 0.001), b = Unique(Point3(1, 0, 0), 0.001);
    const EdgePtr ab = EdgeBetween(a, b, Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3));
    // The second edge runs back from b to a. It closes the loop of face 0 and gives face 2 an edge
    // of its own to share with it.
    const EdgePtr ba = EdgeBetween(b, a, Segment(Point3(1, 0, 0), Point3(0, 0, 0), 3));
    const CoEdgePtr first = Oriented(ab, 1), back = Oriented(ba, 1);
    const CoEdgePtr across = Oriented(ab, 0), beside = Oriented(ba, 1);
    first->AddNeighbour(across.GetPointer());
    back->AddNeighbour(beside.GetPointer());
    // The measures 5, 1 and 3 make face 1 the smallest of the group, so its loop is the one to be
    // derived again.
    const LoopPtr loop0(new PolygonLoop(1, 0, 1, 5.0)), loop1(new PolygonLoop(0, 0, 0, 1.0)),
        loop2(new PolygonLoop(1, 0, 1, 3.0));
    ASSERT_EQ(loop0->AddCoEdge(first), 0);
    ASSERT_EQ(loop0->AddCoEdge(back), 0);
    ASSERT_EQ(loop1->AddCoEdge(across), 0);
    ASSERT_EQ(loop2->AddCoEdge(beside), 0);
    const ShellPtr shell = Shell({Face(Plane().GetPointer(), {loop0}), Face(Plane().GetPointer(), {loop1}),
                                  Face(Plane().GetPointer(), {loop2})},
                                 0);
    // The byte is put in after the shell is built; 7 is neither 0, 1 nor the unknown 2.
    ASSERT_EQ(shell->SetFace(2, shell->Faces().data[2], 7), 0);

    // Before the repair the conflict decides the result, 2, although the byte 7 is present as
    // well. With the conflict gone, the same byte turns the answer into -1. This call also shows
    // that a report is optional.
    EXPECT_EQ(shell->CheckValidity(&context, 0, nullptr), 2);
    RkgArray<RkTopoCheckRecord> report = FreshReport();
    EXPECT_EQ(shell->CheckValidity(&context, 0x04, &report), -1);
    EXPECT_EQ(loop1->GetOrientationWithSurface(), 1);
    // The first pass: the two disagreeing faces and the byte; the second:
    // the byte alone.
    EXPECT_EQ(Reported(report), std::vector<std::int32_t>({2, 2, -1, -1}));
    EXPECT_EQ(report[4].face, 2);
}
