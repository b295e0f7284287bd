// What copies of tessellation parameters and records share and keep, and
// the graphics-record comparison the writers use.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/attributes/RkPointerAttribute.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"

namespace {

// The key is what Marked searches by later. The payload pointer is null, as the tests ask whether
// an entry is present and not what it holds.
void Mark(RkgObjectWithAdditionalData& object, std::uint32_t key) {
    object.AddAdditionalData(new RkPointerAttribute(key, nullptr, 1, 0));
}

// The lookup gives an index, so 0 is already a hit and a negative result means the key is absent.
bool Marked(const RkgObjectWithAdditionalData& object, std::uint32_t key) { return object.FindAdditionalData(key) >= 0; }

TEST(TessellationParameterCopies, AdditionalDataStayWithTheirObject) {
    RkGraphicParameters source(300.0, 20.0, 5);
    Mark(source, 201);
    const RkGraphicParameters copy(source);
    EXPECT_FALSE(Marked(copy, 201));
    EXPECT_EQ(copy.GetAdditionalDataList(), nullptr);
    EXPECT_EQ(copy.Results.GetPointer(), source.Results.GetPointer());
    EXPECT_EQ(copy.SizeToChordRatio, 300.0);

    RkGraphicParameters target;
    Mark(target, 202);
    // Assignment replaces the parameters but neither clears the target's own list nor brings over
    // the source's: 202 stays and 201 does not arrive.
    target = source;
    EXPECT_TRUE(Marked(target, 202));
    EXPECT_FALSE(Marked(target, 201));
    EXPECT_EQ(target.Results.GetPointer(), source.Results.GetPointer());
    EXPECT_EQ(target.Angle, 20.0);
    // Going through a reference makes this a self-assignment; an operator that dropped its old
    // state before reading the other side would lose marker 202 here.
    RkGraphicParameters& alias = target;
    target = alias;
    EXPECT_TRUE(Marked(target, 202));

    RkTessellationRecord record;
    record.ReadMode = 2;
    // A real map is needed for the pointer comparison below; with null on both sides it would hold
    // even if the copy dropped the map.
    record.EdgeMap = new RkEdgeTessellationMap;
    Mark(record, 203);
    const RkTessellationRecord recordCopy(record);
    EXPECT_FALSE(Marked(recordCopy, 203));
    EXPECT_EQ(recordCopy.ReadMode, 2u);
    EXPECT_EQ(recordCopy.Results.GetPointer(), record.Results.GetPointer());
    EXPECT_EQ(recordCopy.EdgeMap.GetPointer(), record.EdgeMap.GetPointer());
    RkTessellationRecord assigned;
    Mark(assigned, 204);
    assigned = record;
    EXPECT_TRUE(Marked(assigned, 204));
    EXPECT_FALSE(Marked(assigned, 203));
    EXPECT_EQ(assigned.ReadMode, 2u);
}

TEST(TessellationParameterCopies, GraphicsRecordsCompareTheLowFourteenBehaviourBits) {
    struct Row {
        RkGraphics a;
        RkGraphics b;
        bool equal;
    };
    // 0x0005 against 0xC005 differs in bits 14 and 15, which are ignored, while 0x2005 differs in
    // bit 13, the highest one compared. The last two rows keep the behaviour equal and change one
    // of the other arguments.
    const Row rows[] = {{RkGraphics(1, 2, 0x0005), RkGraphics(1, 2, 0xC005), true},
                        {RkGraphics(1, 2, 0x4005), RkGraphics(1, 2, 0x8005), true},
                        {RkGraphics(1, 2, 0x2005), RkGraphics(1, 2, 0x0005), false},
                        {RkGraphics(1, 2, 0x0005), RkGraphics(1, 3, 0x0005), false},
                        {RkGraphics(0, 2, 0x0005), RkGraphics(1, 2, 0x0005), false}};
    for (const Row& row : rows) {
        EXPECT_EQ(GraphicsRecordEquals(row.a, row.b), row.equal)
            << row.a.GetBehaviour() << " " << row.b.GetBehaviour();
    }
}

}  // namespace
