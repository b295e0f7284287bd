// Closing the UV gap between two edge-uses when the later use's trim curve is
// a trimmed part of a longer curve: the curve's end poles are not the use's
// ends, so the gap is left open and the curve as it was.

#include <gtest/gtest.h>

#include "IwTopologyFixtures.h"

namespace {

using iwtopo::BrepHolder;

struct TrimmedGap : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

TEST_F(TrimmedGap, TrimmedTrimCurveKeepsItsPointsAndTheGapStays) {
    struct Row {
        const char* name;
        double reachBefore, reachAfter;  // how far the whole curve runs past the use's ends
        std::uint32_t expected;
    };
    const Row rows[] = {
        {"whole curve", 0.0, 0.0, 1000u},
        {"trimmed at both ends", 0.2, 0.2, 1001u},
        {"trimmed at the far end only", 0.0, 0.3, 1001u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwPlane* plane = iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        BrepHolder brep(iwtopo::BuildFace(&context, plane, {{0, 1}, {0, 1}}, {iwtopo::Rectangle(0, 0, 1, 1)}, 1e-6));
        IwEdgeuse* previous = brep->GetFaces()[0]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
        IwEdgeuse* use = previous->GetNext();
        IwVector3d end{}, far{};
        ASSERT_EQ(previous->EvaluateEndPoint(true, true, end), 1000u);
        ASSERT_EQ(use->EvaluateEndPoint(true, true, far), 1000u);
        // The use's curve starts 1e-3 off the previous end; the whole line
        // reaches past both of the use's ends by the row's amounts.
        const IwVector3d start{end.x + 1e-3, end.y, 0};
        const IwVector3d along = far - start;
        const IwVector3d from = start - along * row.reachBefore;
        const IwVector3d to = far + along * row.reachAfter;
        const IwExtent1d t = use->GetEdge()->GetInterval();
        const double length = t.max - t.min;
        IwCurve* line = iwtopo::Line(&context, 2, from, to, t.min - row.reachBefore * length,
                                     t.max + row.reachAfter * length);
        ASSERT_EQ(line->TrimWithInterval(t), 1000u);
        use->SetTrimCurve(line, 0.0);
        IwVector3d before{};
        ASSERT_EQ(use->EvaluateEndPoint(true, false, before), 1000u);
        ASSERT_NEAR((before - start).Length(), 0.0, 1e-12);
        EXPECT_EQ(use->CloseUVGap(previous, use->GetStartVertex()->GetPoint(), 1e-3,
                                  brep->GetFaces()[0]->GetUVDomain(), false),
                  row.expected);
        IwVector3d moved{}, still{};
        ASSERT_EQ(use->EvaluateEndPoint(true, false, moved), 1000u);
        ASSERT_EQ(use->EvaluateEndPoint(true, true, still), 1000u);
        EXPECT_NEAR((moved - (row.expected == 1000u ? end : start)).Length(), 0.0, 1e-12);
        EXPECT_NEAR((still - far).Length(), 0.0, 1e-12) << "the far end stays";
        EXPECT_EQ(use->GetTrimCurveOfPair()->GetInterval(), t);
    }
}

}  // namespace
