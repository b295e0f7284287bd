// A closed face whose edge-uses lack trim curves cannot be cut in UV: the
// cut refuses it before changing anything, instead of passing it uncut.

#include <gtest/gtest.h>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"
#include "iw/topology/IwFaceSplit.h"

namespace {

using iwtopo::BrepHolder;

struct ClosedSplitTrimCurves : iwrkg::AdapterSession {};

TEST_F(ClosedSplitTrimCurves, ClosedFaceWithoutTrimCurvesIsRefusedUnchanged) {
    struct Row {
        const char* name;
        bool closed;
        bool middle;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {"closed band, seam cut", true, false, 1001u},
        {"closed band, middle cut", true, true, 1001u},
        // Nothing to cut on an open band: no trim curve is needed.
        {"open band", false, true, 1000u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IwSurface* cylinder = Adapt(iwrkg::Cylinder());
        ASSERT_NE(cylinder, nullptr);
        BrepHolder band(iwtopo::BuildBand(&context, cylinder, 0, row.closed ? 360 : 90, 0, 10, row.closed, 1e-6));
        IwFace* face = band->GetFaces()[0];
        IwTA<IwEdgeuse*> uses;
        face->GetFaceuse(0)->GetEdgeuses(uses);
        for (std::uint32_t k = 0; k < uses.GetSize(); ++k)
            for (IwEdgeuse* u : {uses[k], uses[k]->GetMate()})
                if (IwCurve* held = u->ReleaseTrimCurve(); held != nullptr) held->Destroy(1);
        const std::uint32_t edges = band->GetEdges().GetSize();
        IwTA<IwFace*> newFaces;
        EXPECT_EQ(SplitClosedIwFace(&context, 1e-6, face, newFaces, row.middle, nullptr), row.expected);
        EXPECT_EQ(newFaces.GetSize(), 0u);
        EXPECT_EQ(band->GetFaces().GetSize(), 1u);
        EXPECT_EQ(band->GetEdges().GetSize(), edges);
        // The band keeps its one loop, the seam used twice when closed.
        IwTA<IwEdgeuse*> after;
        face->GetFaceuse(0)->GetEdgeuses(after);
        EXPECT_EQ(after.GetSize(), uses.GetSize());
    }
}

}  // namespace
