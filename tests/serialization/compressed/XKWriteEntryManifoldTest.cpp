// A non-manifold body reaches the compressed form through the manifold
// repair of its copy: the caller's body stays as it was.
#include <gtest/gtest.h>

#include <cstdint>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/streams/RkXKBrepWriteEntry.h"
#include "support/HealerBuilders.h"
#include "support/TopologyCounts.h"

namespace {

using palvex::test::CountsOf;

class XKManifoldWrite : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKManifoldWrite, TouchingCubesAreRepairedOnTheCopyAndStoredCompressed) {
    for (std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const palvex::test::TouchingCubes cross = palvex::test::FourFaceCross();
        ASSERT_FALSE(cross.data->IsManifold(nullptr));
        const palvex::test::Counts before = CountsOf(*cross.data);
        EXPECT_EQ(before.edges, 23u);

        xktest::MemoryWrite out(version);
        ASSERT_EQ(WriteCompressedBrep(out.stream, *cross.data), 1u);
        // The caller's body is as it was: four coedges on the spine.
        EXPECT_EQ(CountsOf(*cross.data), before);
        EXPECT_FALSE(cross.data->IsManifold(nullptr));
        for (const palvex::test::CoEdgePtr& coedge : cross.spineCoEdges) {
            EXPECT_EQ(coedge->Edge(), cross.spine);
        }

        xktest::BodyRead back(out.Bytes(), version);
        back.context.FileInfo().CompressionVersion = GetXKWriteVersion();
        std::uint32_t header = 0;
        if (version < 6300) {
            back.stream.ReadBoolean(header);
        } else {
            back.stream.ReadUnsignedInteger(header);
        }
        EXPECT_EQ(header, version < 6300 ? 1u : 156u);
        ASSERT_EQ(back.Read(), 1u);
        // The repaired copy was written: the spine split in two.
        const palvex::test::Counts read = CountsOf(*back.body);
        EXPECT_EQ(read.faces, 12u);
        EXPECT_EQ(read.edges, 24u);
        EXPECT_TRUE(back.body->IsManifold(nullptr));
    }
}

}  // namespace
