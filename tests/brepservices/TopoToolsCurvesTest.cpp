// Curve removal and completion over the bodies of one context.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "support/UVToolsBuilders.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "topology/RkBrepData.h"
#include "topology/RkShell.h"

namespace palvex::test {
namespace {

enum class Operation { Delete3d, DeleteUV, Create };
enum class Target { Context, First, Second, Foreign };

struct Step {
    Operation operation;
    Target target;
    std::int32_t expected;
};

struct Curves {
    bool uv;
    bool curve3d;
};

struct CurveCase {
    std::string name;
    Curves first;
    Curves second;
    bool singularLoopOnFirst;
    bool bit1;
    std::vector<Step> steps;
    CurveCounts firstAfter;   // of the square's four coedges
    CurveCounts secondAfter;
    bool bit1After;
};

std::int32_t RunStep(const Step& step, TwoBodies& bodies, const BrepPtr& foreign) {
    const RkBody* body = nullptr;
    switch (step.target) {
        case Target::Context: break;
        case Target::First: body = bodies.first.GetPointer(); break;
        case Target::Second: body = bodies.second.GetPointer(); break;
        case Target::Foreign: body = foreign.GetPointer(); break;
    }
    switch (step.operation) {
        case Operation::Delete3d: return RkTopoTools::Delete3dCurves(*bodies.context, body);
        case Operation::DeleteUV: return RkTopoTools::DeleteUVCurves(*bodies.context, body);
        case Operation::Create: return RkTopoTools::CreateUVCurves(*bodies.context, body);
    }
    return -12345;
}

// The square's own coedges (a singular loop added to it is counted apart).
CurveCounts SquareCounts(const FacePtr& face) {
    CurveCounts counts;
    const RkLoop& loop = *face->Loops().data[0];
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        counts.uv += loop.CoEdges().data[c]->CurveUV().IsNull() ? 0 : 1;
        counts.curves3d += loop.CoEdges().data[c]->Curve3d().IsNull() ? 0 : 1;
    }
    return counts;
}

TEST(TopoToolsCurves, RemovalAndCompletionFollowTheCoverageAndTheBody) {
    using enum Operation;
    using enum Target;
    const Curves both{true, true}, uvOnly{true, false}, only3d{false, true};
    const std::vector<CurveCase> cases = {
        {"singular loop passes the 3D check", both, both, true, false, {{Delete3d, Context, 0}}, {4, 0}, {4, 0},
         false},
        {"singular loop passes the UV check", both, both, true, false, {{DeleteUV, Context, 0}}, {0, 4}, {0, 4},
         false},
        {"a coedge without UV curve keeps its 3D curve", only3d, only3d, false, false, {{Delete3d, Context, -1}},
         {0, 4}, {0, 4}, false},
        {"an edge without 3D curve keeps its UV curves", uvOnly, uvOnly, false, false, {{DeleteUV, Context, -1}},
         {4, 0}, {4, 0}, false},
        {"one bare coedge refuses the whole context", both, only3d, false, false, {{Delete3d, Context, -1}},
         {4, 4}, {0, 4}, false},
        {"second body: the first's bare coedges are not its concern", only3d, both, false, false,
         {{Delete3d, Second, 0}}, {0, 4}, {4, 0}, false},
        {"3D curves of a foreign body", both, both, false, false, {{Delete3d, Foreign, 20}}, {4, 4}, {4, 4},
         false},
        {"first body: UV curves of the first only", both, both, false, false, {{DeleteUV, First, 0}}, {0, 4},
         {4, 4}, false},
        {"UV curves of a foreign body: refused, nothing cleared", both, both, false, false,
         {{DeleteUV, Foreign, 20}}, {4, 4}, {4, 4}, false},
        {"3D curves twice", both, both, false, false, {{Delete3d, Context, 0}, {Delete3d, Context, 0}}, {4, 0},
         {4, 0}, false},
        {"UV curves twice", both, both, false, false, {{DeleteUV, Context, 0}, {DeleteUV, Context, 0}}, {0, 4},
         {0, 4}, false},
        {"after the 3D curves the UV curves must stay", both, both, false, false,
         {{Delete3d, Context, 0}, {DeleteUV, Context, -1}, {DeleteUV, First, -1}}, {4, 0}, {4, 0}, false},
        {"completion waits for bit 1", uvOnly, uvOnly, false, false, {{Create, Context, 0}}, {4, 0}, {4, 0}, false},
        {"completion of one body of two keeps the bit", uvOnly, uvOnly, false, true, {{Create, First, 0}},
         {4, 4}, {4, 0}, true},
        {"completion of the whole context clears the bit", uvOnly, uvOnly, false, true, {{Create, Context, 0}},
         {4, 4}, {4, 4}, false},
        {"completion of a foreign body", uvOnly, uvOnly, false, true, {{Create, Foreign, -1}}, {4, 0}, {4, 0},
         true},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TwoBodies bodies = TwoBodyContext(c.first.uv, c.first.curve3d, c.second.uv, c.second.curve3d);
        if (c.singularLoopOnFirst) {
            bodies.firstFace->AddLoop(SingularLoop(Point3(0.5, 0.5, 0)));
        }
        bodies.context->SetBehaviourBit1(c.bit1);
        const BrepPtr foreign = PlanarSquare(0, 1, true, true).data;
        for (const Step& step : c.steps) {
            EXPECT_EQ(RunStep(step, bodies, foreign), step.expected);
        }
        EXPECT_EQ(SquareCounts(bodies.firstFace), c.firstAfter);
        EXPECT_EQ(SquareCounts(bodies.secondFace), c.secondAfter);
        EXPECT_EQ(bodies.context->IsBehaviourBit1Set(), c.bit1After);
        // The foreign body is never touched.
        EXPECT_EQ(CountCurves(foreign->Connexes().data[0]->Shells().data[0]->Faces().data[0]), (CurveCounts{4, 4}));
    }
}

TEST(TopoToolsCurves, CompletedCurvesLieOnTheFace) {
    TwoBodies bodies = TwoBodyContext(true, false);
    bodies.context->SetBehaviourBit1(true);
    ASSERT_EQ(RkTopoTools::CreateUVCurves(*bodies.context, bodies.second.GetPointer()), 0);
    // The new 3D curve of the square's first side runs from (2, 2) to (3, 2).
    const RkCoEdge& bottom = *bodies.secondFace->Loops().data[0]->CoEdges().data[0];
    Point3 start, end;
    ASSERT_EQ(bottom.GetEndPoints3d(start, end), 0);
    EXPECT_NEAR(Point3Distance(start, Point3(2, 2, 0)), 0.0, 1e-9);
    EXPECT_NEAR(Point3Distance(end, Point3(3, 2, 0)), 0.0, 1e-9);
}

TEST(TopoToolsCurves, CompletionGoesOnPastAFailingFaceAndKeepsTheBit) {
    TwoBodies bodies = TwoBodyContext(true, false);
    bodies.context->SetBehaviourBit1(true);
    // A coedge of the first square with neither curve: its face cannot be
    // completed.
    bodies.firstFace->Loops().data[0]->CoEdges().data[0]->SetCurveUV(nullptr);
    // The face's status for a coedge with neither curve comes back.
    EXPECT_EQ(RkTopoTools::CreateUVCurves(*bodies.context, nullptr), 200);
    // The other face is completed all the same; the context still asks.
    EXPECT_EQ(SquareCounts(bodies.secondFace), (CurveCounts{4, 4}));
    EXPECT_TRUE(bodies.context->IsBehaviourBit1Set());
}

TEST(TopoToolsCurves, IntervalTestWidensByTheTolerance) {
    struct Row {
        Interval interval;
        double value;
        bool strict;
        double tolerance;
        bool expected;
    };
    const Row rows[] = {
        {Interval(), 0.0, false, 10.0, false},        // empty, whatever the tolerance
        {Interval(0, 1), 1.0, false, 0.0, true},      // the end belongs to it
        {Interval(0, 1), 1.0, true, 0.0, false},      // but not strictly
        {Interval(0, 1), 1.05, false, 0.1, true},     // widened at the top
        {Interval(0, 1), -0.05, true, 0.1, true},     // and at the bottom
        {Interval(0, 1), 1.2, false, 0.1, false},     // beyond the widening
        {Interval(2, 2), 2.0, true, 0.0, false},      // a point has no inside
        {Interval(2, 2), 2.0, true, 1e-9, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RkTopoTools::IsInInterval(row.interval, row.value, row.strict, row.tolerance), row.expected)
            << row.interval.min << ".." << row.interval.max << " " << row.value << " strict " << row.strict;
    }
}

}  // namespace
}  // namespace palvex::test
