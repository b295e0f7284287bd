// Part definitions in PRC: the empty layout, items, views and own-format
// items in both user-data modes, items of unknown kind, a cancel during the
// items, and damaged or unbound streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "model/RkFileStructure.h"
#include "model/RkPartDefinition.h"
#include "geometry/RkCoordinateSystem.h"
#include "model/RkView.h"
#include "model/logs/RkWriteLogManager.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "support/PrcEntityStreams.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::WriteInFileStructure;

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;
// Written directly behind a part. Reading it back intact proves that the part took exactly its own
// bits, neither more nor fewer.
constexpr std::uint32_t kSentinel = 0x5A5A5;
constexpr std::uint32_t kUnknownCode = 9999;

// Preparing and writing must use the same context, in that order. Callers leave the sentinel out
// when they compare with a stream built by hand or cut the bytes.
std::vector<std::uint8_t> WritePart(RkPartDefinition& part, bool sentinel = true) {
    PrcEntityWriter writer;
    part.PrepareWritePRC(writer.context);
    return WriteInFileStructure(writer, [&](RkSerialization& s) {
        part.WritePRC(s);
        if (sentinel) {
            s.WriteUnsignedInteger(kSentinel);
        }
    });
}

// The read happens in the constructor, so a test only looks at the results. `into` lets it read
// over a part that already holds something, and the default gives each read a new part.
struct PartRead {
    PartRead(std::vector<std::uint8_t> bytes, bool bitArrayOnly, bool bound = true,
             RkgCountedPtr<RkPartDefinition> into = RkgCountedPtr<RkPartDefinition>(new RkPartDefinition()))
        : reader(std::move(bytes), kVersion, bitArrayOnly), part(into) {
        // Without an owner the stream belongs to no file structure, which is the case the last
        // test needs.
        if (bound) {
            reader.stream.SetOwner(reader.context.FileStructureRecord().FileStructure());
        }
        // The entity code is read here because ReadPRC starts behind it. A part has the code 311.
        reader.stream.ReadUnsignedInteger(code);
        result = part->ReadPRC(reader.stream);
        // This is read even if the part failed, so its value means something only when `result` is
        // 1.
        reader.stream.ReadUnsignedInteger(sentinel);
    }
    PrcEntityReader reader;
    RkgCountedPtr<RkPartDefinition> part;
    std::uint32_t code = 0;
    std::uint32_t result = 0;
    std::uint32_t sentinel = 0;
};

RkgCountedPtr<RkRepresentationItem> Points(double x) {
    RkgArray<Point3> points;
    points.Append(Point3(x, 0, 0));
    points.Append(Point3(x, 1, 0));
    return RkgCountedPtr<RkRepresentationItem>(new RkPointSet(points));
}

RkgCountedPtr<RkPartDefinition> FilledPart() {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    part->SetName(u"part");
    part->AddPointToBox(-1, -2, -3);
    part->AddPointToBox(4, 5, 6);
    part->AddRepresentationItem(Points(1), false);
    part->AddRepresentationItem(Points(2), false);
    part->AddView(RkgCountedPtr<RkView>(new RkView()));
    // The empty entry in front is there to show that a gap keeps its place and does not move the
    // coordinate system to index 0.
    part->OwnFormatItems().Append(RkgCountedPtr<RkStep>());
    part->OwnFormatItems().Append(RkgCountedPtr<RkStep>(new RkCoordinateSystem()));
    return part;
}

TEST(PrcPartDefinition, AnEmptyPartWritesTheBoxZeroCountsTheEmptyMarkupsAndItsUserData) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    const std::vector<std::uint8_t> bytes = WritePart(*part, false);
    PrcEntityWriter writer;
    // The expected stream spells out the layout: code, base content, box, item count, markups,
    // view count, and last the user data block with the count of own-format items inside it.
    const std::vector<std::uint8_t> expected = writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(311);
        part->WriteBaseContent(s);
        part->BoundingBox().Serialize(s);
        s.WriteUnsignedInteger(0);
        RkPartDefinitionMarkupSerializationHelper(part.GetPointer()).WritePrc(s);
        s.WriteUnsignedInteger(0);
        palvex::detail::WritePrcUserData(s, *part, [](RkSerialization& block) { block.WriteUnsignedInteger(0); });
    });
    EXPECT_EQ(bytes, expected);
}

TEST(PrcPartDefinition, ItemsViewsAndOwnFormatItemsComeBackInTheirModes) {
    RkgCountedPtr<RkPartDefinition> written = FilledPart();
    const std::vector<std::uint8_t> bytes = WritePart(*written);
    // The same bytes are read in both modes, which differ only in whether the user data block is
    // decoded or kept as bits.
    for (bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly);
        PartRead read(bytes, bitArrayOnly);
        EXPECT_EQ(read.code, 311u);
        ASSERT_EQ(read.result, 1u);
        // In the second mode this also shows that the block was passed over by its exact length.
        EXPECT_EQ(read.sentinel, kSentinel);
        RkPartDefinition& part = *read.part;
        EXPECT_EQ(RkString(part.GetName()), RkString(u"part"));
        EXPECT_EQ(part.BoundingBox().min.x, -1.0);
        EXPECT_EQ(part.BoundingBox().max.z, 6.0);
        ASSERT_EQ(part.RepresentationItems().size, 2u);
        EXPECT_EQ(part.RepresentationItems().data[1]->GetType(), written->RepresentationItems().data[1]->GetType());
        EXPECT_EQ(part.Views().size, 1u);
        if (bitArrayOnly) {
            // The items are not decoded in this mode, yet they are not lost: the block is held as
            // additional data, and writing the part again gives the same bytes.
            EXPECT_EQ(part.OwnFormatItems().size, 0u);
            EXPECT_GE(part.FindAdditionalData(kPrcUserDataKey), 0);
            EXPECT_EQ(WritePart(part), bytes);
        } else {
            ASSERT_EQ(part.OwnFormatItems().size, 2u);
            // The gap comes back as an empty entry, so the coordinate system is still at index 1.
            EXPECT_FALSE(part.OwnFormatItems().data[0]);
            ASSERT_TRUE(part.OwnFormatItems().data[1]);
            EXPECT_TRUE(part.OwnFormatItems().data[1]->IsOfType(kRkCoordinateSystemType));
        }
    }
}

// A part by hand: base content, box, `items`, the empty markups, no view,
// then `userData`.
std::vector<std::uint8_t> HandWritten(const std::function<void(RkSerialization&)>& items,
                                      const std::function<void(RkSerialization&)>& userData) {
    PrcEntityWriter writer;
    RkPartDefinition part;
    return WriteInFileStructure(writer, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(311);
        part.WriteBaseContent(s);
        part.BoundingBox().Serialize(s);
        items(s);
        // A helper without a part writes the empty markups, as there is none to take them from.
        RkPartDefinitionMarkupSerializationHelper(nullptr).WritePrc(s);
        s.WriteUnsignedInteger(0);
        userData(s);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// The callback writes the item count as well as the items, so a list without items is a single
// zero.
void NoItems(RkSerialization& s) { s.WriteUnsignedInteger(0); }

TEST(PrcPartDefinition, AnEmptyExtensionBlockLeavesTheOwnFormatItemsAsTheyWere) {
    RkgCountedPtr<RkPartDefinition> into(new RkPartDefinition());
    // An entry is put in beforehand so that a reader which clears the list would be noticed.
    into->OwnFormatItems().Append(RkgCountedPtr<RkStep>(new RkCoordinateSystem()));
    // The zero stands in place of the whole block. That is different from a block holding a count
    // of zero, which is what an empty part writes.
    PartRead read(HandWritten(NoItems, [](RkSerialization& s) { s.WriteUnsignedInteger(0); }), false, true, into);
    ASSERT_EQ(read.result, 1u);
    EXPECT_EQ(read.sentinel, kSentinel);
    EXPECT_EQ(read.part->OwnFormatItems().size, 1u);
}

TEST(PrcPartDefinition, AnItemOfUnknownKindIsConsumedAndNotAppended) {
    RkgCountedPtr<RkRepresentationItem> points = Points(3);
    PartRead read(HandWritten(
                      [&](RkSerialization& s) {
                          // The count of 2 includes the unknown entry. Its code 9999 has no
                          // content behind it, so a reader taking more than that one number would
                          // start the point set at the wrong place.
                          s.WriteUnsignedInteger(2);
                          s.WriteUnsignedInteger(kUnknownCode);
                          points->WritePRC(s);
                      },
                      [](RkSerialization& s) { s.WriteUnsignedInteger(0); }),
                  true);
    ASSERT_EQ(read.result, 1u);
    EXPECT_EQ(read.sentinel, kSentinel);
    // Two entries were announced and one is kept, with no empty slot left for the other.
    ASSERT_EQ(read.part->RepresentationItems().size, 1u);
    EXPECT_EQ(read.part->RepresentationItems().data[0]->GetType(), points->GetType());
}

int endPhaseCalls = 0;
// The callback takes no arguments, so it counts in a global that is reset just before the write.
void CountEndPhase() { ++endPhaseCalls; }

TEST(PrcPartDefinition, ACancelDuringTheItemsStopsTheWriteAfterTheCountedItem) {
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    // Coordinate systems have a statistics row of their own.
    for (int i = 0; i < 3; ++i) {
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()), false);
    }
    PrcEntityWriter writer;
    part->PrepareWritePRC(writer.context);
    RkModelFileWriterDataPrc data;
    data.WriteLog = new RkWriteLogManager();
    // The cancel is up from the start, and still one item gets through, because the flag is looked
    // at after an item has been written and counted.
    std::int32_t cancel = 1;
    RkOutputFunctions observer = DefaultOutputFunctions();
    observer.notify11 = CountEndPhase;
    // The observer holds the address of the local flag, which therefore has to live as long as the
    // stream uses it.
    observer.context = &cancel;
    endPhaseCalls = 0;
    RkSerialization stream(writer.structure.GetPointer());
    stream.SetWriterData(&data);
    stream.Progress().observer = &observer;
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) { part->WritePRC(s); });
    EXPECT_EQ(endPhaseCalls, 1);
    std::uint32_t counted = 0;
    // The sum runs over all rows, so it does not matter which one the coordinate systems have. Of
    // the three items only one may have been counted.
    for (const RkLogTypeRecord& row : data.WriteLog->Records) {
        counted += row.ToBeProcessed;
    }
    EXPECT_EQ(counted, 1u);

    // The stream ends after the first item.
    PrcEntityWriter plain;
    const std::vector<std::uint8_t> expected = plain.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(311);
        part->WriteBaseContent(s);
        part->BoundingBox().Serialize(s);
        // The count is written before the items, so the stream still announces 3 although one
        // follows and the markups, views and user data are absent.
        s.WriteUnsignedInteger(3);
        part->RepresentationItems().data[0]->WritePRC(s);
    });
    EXPECT_EQ(bytes, expected);
}

TEST(PrcPartDefinition, HostileCountsFailBeforeTheirListsGrow) {
    // 1,073,741,824 entries, far more than the few values in these streams could supply.
    constexpr std::uint32_t kHuge = 1u << 30;
    struct Case {
        const char* list;
        std::function<void(RkSerialization&)> items;
        std::function<void(RkSerialization&)> userData;
    };
    const Case cases[] = {
        {"items", [](RkSerialization& s) { s.WriteUnsignedInteger(kHuge); }, [](RkSerialization&) {}},
        {"own-format items", NoItems,
         [](RkSerialization& s) {
             // The holder is an empty part that only gives the call an object to write the block
             // for.
             RkPartDefinition holder;
             palvex::detail::WritePrcUserData(s, holder,
                                              [](RkSerialization& block) { block.WriteUnsignedInteger(kHuge); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Own-format items are decoded only when the stream is not in bit-array mode, so that mode
        // is off here.
        PartRead read(HandWritten(c.items, c.userData), false);
        EXPECT_EQ(read.result, 0u);
        EXPECT_EQ(read.reader.Status(), kRkgInputDamaged);
        // Capacity is tested and not size, since a list that had reserved room and then failed
        // would still have a size of 0.
        EXPECT_EQ(read.part->RepresentationItems().capacity, 0u);
        EXPECT_EQ(read.part->OwnFormatItems().capacity, 0u);
    }
}

TEST(PrcPartDefinition, EveryCutOfAPartFailsWithAStatus) {
    RkgCountedPtr<RkPartDefinition> written = FilledPart();
    // The sentinel is left out because a cut inside it would still leave a complete part, and that
    // read would succeed.
    const std::vector<std::uint8_t> whole = WritePart(*written, false);
    palvex::test::ExpectEveryCutFailsInBothModes(whole, 311, [](std::vector<std::uint8_t> bytes, bool bitArrayOnly) {
        PartRead read(std::move(bytes), bitArrayOnly);
        // Each cut reports the code, the result and the status, so a failure that sets no status
        // is noticed too.
        return palvex::test::CutRead{read.code, read.result, read.reader.Status()};
    });
}

TEST(PrcPartDefinition, OutsideAModelFileNothingTravelsAndTheFailureShows) {
    RkgCountedPtr<RkPartDefinition> part = FilledPart();
    PrcEntityWriter writer;
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bytes =
        palvex::test::WriteOutsideModelFile(writer, [&](RkSerialization& s) { part->WritePRC(s); }, status);
    // The writer reports the failure through the status and leaves no half-written entity behind.
    EXPECT_EQ(status, 1u);
    EXPECT_TRUE(bytes.empty());

    // These bytes come from a proper write and read well elsewhere, so the failure comes from the
    // unbound stream alone.
    PartRead read(WritePart(*part), false, false);
    EXPECT_EQ(read.result, 0u);
    EXPECT_EQ(read.reader.Status(), kRkgInputDamaged);
}

}  // namespace
