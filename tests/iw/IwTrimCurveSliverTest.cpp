// Trim curves of closed edges that start on a seam of a surface closed in
// both directions: the drop may give back a sliver at the start's other
// image, shorter than the tolerance it marched with, which is no part of
// the edge-use.

#include <gtest/gtest.h>

#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"

namespace {

using iwtopo::BrepHolder;

struct SliverTrimCurves : iwrkg::AdapterSession {};

TEST_F(SliverTrimCurves, TorusBandCirclesGetOneTrimCurveEach) {
    struct Row {
        const char* name;
        double v0, v1;
        double tolerance;
    };
    // The circles at v = 0 lie on the torus's second seam as well.
    const Row rows[] = {
        {"on both seams, tight tolerance", 0, 90, 1e-6},
        {"on both seams, loose tolerance", 0, 90, 1e-3},
        {"off the second seam", 20, 110, 1e-6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* torus = Adapt(iwrkg::Torus());
        ASSERT_NE(torus, nullptr);
        BrepHolder band(iwtopo::BuildBand(&context, torus, 0, 360, row.v0, row.v1, true, row.tolerance));
        IwFace* face = band->GetFaces()[0];
        IwTA<IwEdgeuse*> uses;
        face->GetFaceuse(0)->GetEdgeuses(uses);
        std::vector<std::pair<IwVector3d, IwVector3d>> ends;
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            IwVector3d p{}, q{};
            ASSERT_EQ(uses[k]->EvaluateEndPoint(true, false, p), 1000u);
            ASSERT_EQ(uses[k]->EvaluateEndPoint(true, true, q), 1000u);
            ends.push_back({p, q});
            for (IwEdgeuse* u : {uses[k], uses[k]->GetMate()})
                if (IwCurve* held = u->ReleaseTrimCurve(); held != nullptr) held->Destroy(1);
        }
        ASSERT_EQ(face->CreateTrimCurves(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  1000u);
        // Each use runs where it ran before, over the whole circle.
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k) {
            IwVector3d p{}, q{};
            ASSERT_EQ(uses[k]->EvaluateEndPoint(true, false, p), 1000u);
            ASSERT_EQ(uses[k]->EvaluateEndPoint(true, true, q), 1000u);
            EXPECT_NEAR((p - ends[k].first).Length(), 0.0, 1e-6) << k;
            EXPECT_NEAR((q - ends[k].second).Length(), 0.0, 1e-6) << k;
        }
    }
}

}  // namespace
