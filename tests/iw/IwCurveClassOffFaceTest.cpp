// 3D curves without UV curve classified against a face: a piece whose middle
// lies beyond the face's domain is outside, although its projection into the
// domain lands on the boundary; one lifted off the surface over the face
// keeps the class of its projection.

#include <gtest/gtest.h>

#include <vector>

#include "IwTopologyFixtures.h"
#include "iw/topology/IwCurveClass.h"

namespace {

using iwtopo::BrepHolder;

TEST(CurveClassWithoutUV, PiecesBeyondTheFaceAreOutside) {
    IwContext context{0, 0, 0, 0};
    // The square [0, 10]² on z = 0, tolerance 1e-3.
    BrepHolder brep(iwtopo::BuildFace(&context, iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                      {{0, 10}, {0, 10}}, {iwtopo::Rectangle(0, 0, 10, 10)}, 1e-3));
    IwFace* face = brep->GetFaces()[0];
    struct Row {
        const char* name;
        IwVector3d a, b;  // the line over [0, 1]
        std::vector<double> splits;
        std::vector<std::uint32_t> kinds;
    };
    const Row rows[] = {
        {"across, beyond both sides", {-5, 5, 0}, {15, 5, 0}, {0.25, 0.75}, {IW_CC_OUT, IW_CC_FACE, IW_CC_OUT}},
        {"beside the face past v = 10", {2, 12, 0}, {8, 12, 0}, {}, {IW_CC_OUT}},
        {"beyond a corner", {11, 11, 0}, {13, 14, 0}, {}, {IW_CC_OUT}},
        {"beyond u = 10 and lifted", {11, 2, 1}, {13, 8, 1}, {}, {IW_CC_OUT}},
        {"just beyond u = 10, past the band", {10.002, 2, 0}, {10.002, 8, 0}, {}, {IW_CC_OUT}},
        {"just beyond u = 10, within the band", {10.0005, 2, 0}, {10.0005, 8, 0}, {}, {IW_CC_EDGE}},
        {"over the face, lifted", {2, 2, 1}, {8, 2, 1}, {}, {IW_CC_FACE}},
        {"along the edge y = 0", {2, 0, 0}, {8, 0, 0}, {}, {IW_CC_EDGE}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwCurve* line = iwtopo::Line(&context, 3, row.a, row.b);
        IwCurveClass c(line, {0, 1}, nullptr, 1e-3, 20);
        for (double t : row.splits) {
            bool added = false;
            ASSERT_EQ(c.AddSplitPoint(IwCurveClassRecord{}, t, added), 1000u);
            EXPECT_TRUE(added);
        }
        ASSERT_EQ(c.GetSegmentCount(), row.kinds.size());
        for (std::uint32_t i = 0; i < c.GetSegmentCount(); ++i) {
            ASSERT_EQ(c.ClassifySegment(i, 1, true, face, nullptr), 1000u) << i;
            EXPECT_EQ(c.GetSegment(i).middle.kind, row.kinds[i]) << i;
        }
        line->Destroy(1);
    }
}

}  // namespace
