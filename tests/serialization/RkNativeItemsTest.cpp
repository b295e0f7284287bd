// The own-format item base content: its version gates, the tessellation
// reference, the coordinate system by prepared position or inline and its
// read into the session table, and the old markup links below 3101.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "support/NativeRecordReads.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "tessellation/containers/RkAnyTessData.h"

namespace {

using palvex::test::Boolean;
using palvex::test::SkipEmptyBase;
using palvex::test::Unsigned;

using palvex::test::SerializedBits;
using palvex::test::SessionTest;

// Follows the item content in each stream that Written makes. Reading it back intact shows that
// the read took exactly the bits the write produced; one field too many or too few would shift it.
constexpr std::uint32_t kSentinel = 0x2468A;

// An item whose emptiness the test chooses.
class Item : public RkRepresentationItem {
public:
    explicit Item(bool isEmpty = false) : empty(isEmpty) {}
    bool IsEmpty() const override { return empty; }
    RkRepresentationItem* Clone() const override { return new Item(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new Item(*this); }

private:
    bool empty;
};

// The origin is (x, 0, 0), the axes are unturned and the scale is 1, so two systems made here
// differ in nothing but the shift along X. The caller takes ownership by wrapping the result in a
// counted pointer.
RkCoordinateSystem* Shift(double x) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0));
}

// The items prepared in one root context of `version`, then the last one's
// base content and the sentinel.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::vector<RkRepresentationItem*>& prepared,
                                  RkRepresentationItem& item, bool always = false) {
    RkSerializationWriteContext context(version);
    context.FileInfo().SetAlwaysWriteTessellation(always);
    // Preparation fills the context's tables in list order, and the positions that
    // SerializeItemData writes come from there. An item left out of the list is written without
    // such a position, which some tests want.
    for (RkRepresentationItem* other : prepared) {
        other->PrepareSerialize(context);
    }
    return SerializedBits(context, [&](RkSerialization& out) {
        item.SerializeItemData(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

void ExpectSentinel(RkDeserialization& stream) { EXPECT_EQ(Unsigned(stream), kSentinel); }

class NativeItems : public SessionTest {};

}  // namespace

// The tessellation of `first` takes index 0, so the item's own gets index 1 and is written as 1 +
// 1 = 2. A written 0 stands for no reference.
TEST_F(NativeItems, TheTessellationReferenceFollowsTheVersionAndTheItemsKind) {
    const RkgCountedPtr<RkAnyTessData> other(new RkAnyTessData());
    const RkgCountedPtr<RkAnyTessData> own(new RkAnyTessData());
    const struct {
        const char* what;
        std::uint32_t version;
        bool empty;
        bool always;
        bool prepared;
        // Tells a field that is missing from the stream, as at 4180, from one that is there and
        // holds 0.
        bool field;
        std::uint32_t reference;
    } rows[] = {
        {"none before 4181", 4180, true, false, true, false, 0},
        {"an empty item: 1 + its index", 4181, true, false, true, true, 2},
        {"an item with its geometry: none", 8227, false, false, true, true, 0},
        {"unless every tessellation is written", 8227, false, true, true, true, 2},
        {"a tessellation not in the table", 8227, true, false, false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Empty whatever the row says, so that its tessellation enters the table and the item's
        // own does not land on index 0, where a writer that ignored the index could pass.
        const RkgCountedPtr<Item> first(new Item(true));
        first->SetStoredTessellation(other.Get());
        const RkgCountedPtr<Item> item(new Item(row.empty));
        item->SetStoredTessellation(own.Get());
        std::vector<RkRepresentationItem*> prepared{first.Get()};
        // Without preparation the item's tessellation is in no table, so the reference comes out
        // as 0 although the item is empty and has one.
        if (row.prepared) {
            prepared.push_back(item.Get());
        }
        const std::vector<std::uint8_t> bytes = Written(row.version, prepared, *item, row.always);
        PlainReader decoded(bytes, row.version);
        SkipEmptyBase(decoded.stream);
        EXPECT_EQ(Boolean(decoded.stream), 0u);  // no coordinate system
        if (row.field) {
            EXPECT_EQ(Unsigned(decoded.stream), row.reference);
        }
        ExpectSentinel(decoded.stream);
    }
}

// The item holds 77 in each row. At 4350 with persistent 0 it arrives as 77; at 4349 it is lost
// and reads as 0; with persistent 5 that identifier arrives in its place and the CAD identifier
// reads as 0.
TEST_F(NativeItems, TheCadIdentifierTravelsFrom4350ForARecordWithoutPersistentOne) {
    const struct {
        std::uint32_t version;
        std::uint32_t persistent;
        std::uint32_t readCad;
    } rows[] = {{4350, 0, 77}, {4349, 0, 0}, {4350, 5, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " persistent " << row.persistent);
        Item item;
        auto* record = new RkSpecificBaseData();
        record->Identifiers().CadIdentifier = 77;
        record->Identifiers().CadPersistentIdentifier = row.persistent;
        item.SetSpecificBaseData(record);
        const std::vector<std::uint8_t> bytes = Written(row.version, {}, item);
        PlainReader reader(bytes, row.version);
        Item read;
        ASSERT_EQ(read.RkRepresentationItem::Deserialize(reader.stream), 1u);
        ExpectSentinel(reader.stream);
        ASSERT_NE(read.GetSpecificBaseData(), nullptr);
        EXPECT_EQ(read.GetSpecificBaseData()->Identifiers().CadIdentifier, row.readCad);
        EXPECT_EQ(read.GetSpecificBaseData()->Identifiers().CadPersistentIdentifier, row.persistent);
    }
}

TEST_F(NativeItems, APreparedSystemTravelsByPositionAnOtherInline) {
    RkStepSession& session = palvex::detail::RequireSession();
    const RkgCountedPtr<RkCoordinateSystem> system(Shift(3));
    const std::uint32_t entry = session.FindOrAddCoordinateSystem(system.Get(), 1e-12);
    const RkgCountedPtr<RkCoordinateSystem> before(Shift(1));

    // Prepared after another system: position 1, resolved through the map.
    Item placed;
    placed.SetCoordinateSystem(system.Get());
    Item earlier;
    earlier.SetCoordinateSystem(before.Get());
    std::vector<std::uint8_t> bytes = Written(8227, {&earlier, &placed}, placed);
    PlainReader decoded(bytes, 8227);
    SkipEmptyBase(decoded.stream);
    EXPECT_EQ(Boolean(decoded.stream), 1u);
    // Neither a valid position nor the -1 that marks inline content, so a read that left the
    // variable alone would show.
    std::int32_t index = -9;
    ASSERT_EQ(decoded.stream.ReadInteger(index), 1u);
    EXPECT_EQ(index, 1);
    PlainReader reader(bytes, 8227);
    // Position 0 is mapped to no entry, so a read that used the wrong position could not end up at
    // `system`.
    reader.context.GraphicsRemap().CoordinateSystems.Append(0xFFFFFFFFu);
    reader.context.GraphicsRemap().CoordinateSystems.Append(entry);
    Item read;
    ASSERT_EQ(read.RkRepresentationItem::Deserialize(reader.stream), 1u);
    ExpectSentinel(reader.stream);
    // Pointers are compared: the item must share the session's object instead of holding an equal
    // copy.
    EXPECT_EQ(read.GetCoordinateSystem(), system.Get());

    // Not prepared: -1 and the content; read as the equal session entry,
    // with no entry added. (From 6300 the system's base block is its PRC base
    // content, which always leaves a record, so equality wants an older form.)
    constexpr std::uint32_t kOldForm = 6000;
    // The shift differs from 3 by 1e-14, far less than the 1e-12 tolerance yet enough to survive
    // in a double. So this is another object with a slightly different value, and it still has to
    // resolve to the entry made for `system`.
    const RkgCountedPtr<RkCoordinateSystem> equal(Shift(3 + 1e-14));
    Item unprepared;
    unprepared.SetCoordinateSystem(equal.Get());
    bytes = Written(kOldForm, {}, unprepared);
    PlainReader inlineDecoded(bytes, kOldForm);
    SkipEmptyBase(inlineDecoded.stream);
    EXPECT_EQ(Boolean(inlineDecoded.stream), 1u);
    ASSERT_EQ(inlineDecoded.stream.ReadInteger(index), 1u);
    EXPECT_EQ(index, -1);
    // Taken just before the read, so a change in the count can come from the read alone.
    const std::uint32_t entries = session.CoordinateSystems().size;
    PlainReader inlineReader(bytes, kOldForm);
    Item inlineRead;
    ASSERT_EQ(inlineRead.RkRepresentationItem::Deserialize(inlineReader.stream), 1u);
    ExpectSentinel(inlineReader.stream);
    EXPECT_EQ(inlineRead.GetCoordinateSystem(), system.Get());
    EXPECT_EQ(session.CoordinateSystems().size, entries);

    // A system equal to none is added once.
    const RkgCountedPtr<RkCoordinateSystem> fresh(Shift(40));
    Item another;
    another.SetCoordinateSystem(fresh.Get());
    bytes = Written(kOldForm, {}, another);
    PlainReader freshReader(bytes, kOldForm);
    Item freshRead;
    ASSERT_EQ(freshRead.RkRepresentationItem::Deserialize(freshReader.stream), 1u);
    // No entry lies at a shift of 40, so this read has to grow the table by one. The item gets an
    // object rebuilt from the stream, which is why it differs from `fresh` by address and matches
    // it by value.
    EXPECT_EQ(session.CoordinateSystems().size, entries + 1);
    ASSERT_NE(freshRead.GetCoordinateSystem(), nullptr);
    EXPECT_NE(freshRead.GetCoordinateSystem(), fresh.Get());
    EXPECT_TRUE(RkCoordinateSystem::IsEqual(*freshRead.GetCoordinateSystem(), *fresh.Get(), 1e-12));
}

// The rows break the chain that leads from the stream's index through the context's map to the
// session table. Index 5 is the first one past a map of five entries, 0 to 4; -2 shows that a
// negative index does not count as inline unless it is -1.
TEST_F(NativeItems, BadSystemIndicesFailTheRead) {
    const struct {
        const char* what;
        std::int32_t index;
        std::vector<std::uint32_t> map;
    } rows[] = {
        {"index past the map", 5, {0, 0, 0, 0, 0}},
        {"map entry -1", 0, {0xFFFFFFFFu}},
        {"map entry past the session table", 0, {100000}},
        {"negative index other than -1", -2, {0}},
    };
    // Gives the session table at least one entry, so that the 0 entries in the maps point at
    // something real and a row fails for the reason it names.
    palvex::detail::RequireSession().FindOrAddCoordinateSystem(RkgCountedPtr<RkCoordinateSystem>(Shift(2)).Get(), 1e-12);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Laid out by hand in the order of the item content: the empty base block, the flag for a
        // coordinate system, its index, and a tessellation reference of 0.
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
                               out.WriteBoolean(0);
                               out.WriteUnsignedInteger(0);
                               out.WriteBoolean(1);
                               out.WriteInteger(row.index);
                               out.WriteUnsignedInteger(0);
                           }),
                           8227);
        for (std::uint32_t entry : row.map) {
            reader.context.GraphicsRemap().CoordinateSystems.Append(entry);
        }
        Item read;
        EXPECT_EQ(read.RkRepresentationItem::Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_EQ(read.GetCoordinateSystem(), nullptr);
    }
}

// 3100 and 3101 are the two sides of the gate. Below it, reading an item that has a markup as
// father makes one link from that markup to the item and raises the father's use count from 1 to
// 2; at 3101 the count stays 1 and no link appears.
TEST_F(NativeItems, Below3101AMarkupFatherGetsAnOldLinkAndCountsOnceMore) {
    for (const std::uint32_t version : {3100u, 3101u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        const RkgCountedPtr<Item> item(new Item());
        // Registered before the read, because the read looks for markups among the fathers the
        // item already has.
        AddCyclicReferenceFather(item.Get(), markup.Get());
        Item plain;
        // Written from an item without fathers, so the stream says nothing of the markup and the
        // link must come from the reading item's own fathers.
        const std::vector<std::uint8_t> bytes = Written(version, {}, plain);
        PlainReader reader(bytes, version);
        ASSERT_EQ(item->RkRepresentationItem::Deserialize(reader.stream), 1u);
        const RkArrayOfCyclicReferenceFathers* fathers = CyclicReferenceFathers(item.Get());
        ASSERT_NE(fathers, nullptr);
        ASSERT_EQ(fathers->GetCount(), 1u);
        EXPECT_EQ(fathers->GetUseCount(0), version < 3101 ? 2u : 1u);
        RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> links;
        CopyOldMarkupLinkedItems(markup.Get(), links);
        ASSERT_EQ(links.size, version < 3101 ? 1u : 0u);
        if (links.size == 1) {
            EXPECT_EQ(links.data[0]->GetTarget(), item.Get());
        }
        RemoveOldMarkupLinkedItems(markup.Get());
    }
}
