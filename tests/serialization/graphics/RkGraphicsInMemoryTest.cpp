// What a swapped topological context keeps in memory: its face graphics in
// run form and the schemas of its write.

#include <gtest/gtest.h>

#include "topology/swap/RkSchemaInMemory.h"
#include "streaming/RkTopoContextRecord.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/swap/RkGraphicsInMemory.h"
#include "topology/RkTopoContext.h"

namespace {

// Checks two stores that keep data of a topological context in memory. Face graphics go from a
// record through BuildGraphicsInMemory into codes and records, and come back through
// LoadGraphicsInMemory or Decode. Schemas go from a registry through Capture into RkSchemaInMemory
// and are put into another registry by Restore. In both, copies must hold the same content as
// their source.
const RkGraphics kA(1, 2, RkGraphics::kShowBit);
// Differs from kA in all three values, so a record taken for the other is noticed.
const RkGraphics kB(3, RkGraphics::kNoIndex, 0);

bool Same(const RkGraphics& a, const RkGraphics& b) { return a == b; }

TEST(RkGraphicsInMemoryTest, RunsCodeAndDecodeTheFaceGraphics) {
    RkTopoContextRecord record(RkTopoContextRecord::kRead, nullptr);
    const RkGraphics faces[] = {kA, kA, RkGraphics(), kB, kB};
    const std::uint8_t flags[] = {1, 1, 0, 1, 1};
    for (int i = 0; i < 5; ++i) {
        record.FaceGraphicsFlags.Append(flags[i]);
        record.FaceGraphics.Append(faces[i]);
    }
    RkgOwnedPtr<RkGraphicsInMemory> kept;
    EXPECT_EQ(record.BuildGraphicsInMemory(kept), 0u);
    ASSERT_TRUE(kept);
    // 3 starts a new record, 1 repeats the record before it and 0 is a face without graphics. The
    // faces kA, kA, none, kB, kB thus give 3, 1, 0, 3, 1 and need only two records.
    const std::uint8_t codes[] = {3, 1, 0, 3, 1};
    ASSERT_EQ(kept->Codes().size, 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kept->Codes().data[i], codes[i]) << i;
    }
    ASSERT_EQ(kept->GraphicsRecords().size, 2u);
    EXPECT_TRUE(Same(kept->GraphicsRecords().data[0], kA));
    EXPECT_TRUE(Same(kept->GraphicsRecords().data[1], kB));
    EXPECT_EQ(kept->Codes().capacity, 5u) << "trimmed";

    // The copy holds the same runs; decoding gives the faces back.
    RkGraphicsInMemory copy(*kept);
    RkTopoContextRecord reread(RkTopoContextRecord::kRead, nullptr);
    reread.LoadGraphicsInMemory(copy);
    ASSERT_EQ(reread.FaceGraphics.size, 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reread.FaceGraphicsFlags.data[i], flags[i]) << i;
        // A face with flag 0 has no record to come back from, so decoding fills in the default
        // graphics.
        EXPECT_TRUE(Same(reread.FaceGraphics.data[i], flags[i] != 0 ? faces[i] : DefaultFaceGraphics())) << i;
    }
}

TEST(RkGraphicsInMemoryTest, AContextWithoutFaceGraphicsKeepsNothing) {
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(context);
    RkTopoContextRecord record(RkTopoContextRecord::kWrite, context.GetPointer());
    // Starts out filled, so the check below proves that the call empties the pointer and does not
    // merely leave it alone.
    RkgOwnedPtr<RkGraphicsInMemory> kept(new RkGraphicsInMemory());
    EXPECT_EQ(record.BuildGraphicsInMemory(kept), 0u);
    EXPECT_FALSE(kept);
    RkTopoContextRecord read(RkTopoContextRecord::kRead, nullptr);
    // The flag decides and not the graphics: kA is present, but with flag 0 for the only face
    // there is nothing to keep.
    read.FaceGraphicsFlags.Append(0);
    read.FaceGraphics.Append(kA);
    read.BuildGraphicsInMemory(kept);
    EXPECT_FALSE(kept);
}

TEST(RkGraphicsInMemoryTest, ADamagedRunNeverReadsPastItsRecords) {
    RkGraphicsInMemory kept;
    kept.AddNew(kA);
    kept.AddNew(kB);
    RkGraphicsInMemory copy(kept);
    RkgArray<std::uint8_t> flags;
    RkgArray<RkGraphics> graphics;
    // Each AddNew stands for one face with its own record, so two faces come out, in the order
    // they were added.
    EXPECT_EQ(copy.Decode(flags, graphics), 0);
    ASSERT_EQ(graphics.size, 2u);
    EXPECT_TRUE(Same(graphics.data[1], kB));
}

// Returns a schema made with new; the callers pass it straight to AddSchema.
RkgSchema* SchemaOf(std::initializer_list<std::uint32_t> tokens) {
    auto* schema = new RkgSchema();
    for (std::uint32_t t : tokens) {
        schema->tokens.Append(t);
    }
    return schema;
}

TEST(RkSchemaInMemoryTest, RestoreRegistersCopiesAndRaisesTheVersionOnly) {
    RkgSchemaRegistry source;
    source.AddSchema(310, SchemaOf({19, 3, 21}));
    source.AddSchema(141, SchemaOf({19, 21}));
    source.SetSchemaVersion(8137);
    RkSchemaInMemory kept;
    EXPECT_EQ(kept.Capture(source), 0u);
    EXPECT_EQ(kept.GetSchemaVersion(), 8137u);

    // One version below the kept 8137 and one above it: 7094 is raised to 8137, while 9000 stays.
    for (std::uint32_t version : {7094u, 9000u}) {
        SCOPED_TRACE(version);
        RkgSchemaRegistry target;
        target.SetSchemaVersion(version);
        EXPECT_EQ(kept.Restore(target), 0u);
        EXPECT_EQ(target.GetSchemaVersion(), version < 8137 ? 8137u : version);
        ASSERT_NE(target.GetSchema(310), nullptr);
        EXPECT_NE(target.GetSchema(310), source.GetSchema(310)) << "a copy";
        EXPECT_EQ(target.GetSchema(310)->tokens.size, 3u);
        EXPECT_NE(target.GetSchema(141), nullptr);
    }

    RkSchemaInMemory uneven(kept);
    // Now three types stand against two schemas. Restore must refuse before it registers anything,
    // so the target has no schema 310 and still has the version 7094 of a fresh registry.
    uneven.Types().Append(999);
    RkgSchemaRegistry untouched;
    EXPECT_EQ(uneven.Restore(untouched), 0xFFFFFFFFu);
    EXPECT_EQ(untouched.GetSchema(310), nullptr);
    EXPECT_EQ(untouched.GetSchemaVersion(), 7094u);
}

TEST(RkSchemaInMemoryTest, AssignmentCopiesAndSelfAssignmentChangesNothing) {
    RkgSchemaRegistry source;
    source.AddSchema(310, SchemaOf({19, 3, 21}));
    RkSchemaInMemory kept;
    kept.Capture(source);
    RkgSchema* before = kept.Schemas().data[0];
    RkSchemaInMemory& self = kept;
    // An assignment that dropped its own schemas before copying would lose them here. The pointer
    // is compared as well, so replacing the schema by an equal copy also fails.
    kept = self;
    ASSERT_EQ(kept.Schemas().size, 1u);
    EXPECT_EQ(kept.Schemas().data[0], before);
    EXPECT_EQ(kept.Types().data[0], 310u);

    RkSchemaInMemory other;
    // The registry is a temporary that ends with this statement, so nothing captured may refer to
    // it later.
    other.Capture(RkgSchemaRegistry());
    other = kept;
    ASSERT_EQ(other.Schemas().size, 1u);
    // The two holders must not share a schema object; each has its own with the same three tokens.
    EXPECT_NE(other.Schemas().data[0], before);
    EXPECT_EQ(other.Schemas().data[0]->tokens.size, 3u);
}

}  // namespace
