// The own-format item base content: its version gates, the tessellation
// reference and what the item takes from the read-side table, the coordinate
// system by prepared position or inline and its read into the session table,
// and the old markup links below 3101; the native records fuzz target's seeds
// of items with tessellations.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkGeometricSet.h"
#include "base/RkTypeIds.h"
#include "streaming/RkTessellationIndexTable.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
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

// Written after the content under test. Reading it back at the right place shows that the reader
// took exactly the bits that the writer produced; one field too many or too few would shift it.
constexpr std::uint32_t kSentinel = 0x2468A;

// An item whose emptiness the test chooses, holding a PRC tessellation as
// the faceted items do.
class Item : public RkRepresentationItem {
public:
    // The emptiness matters to the writer: an empty item gets a reference to its tessellation, one
    // with geometry gets none unless the file asks for every tessellation.
    explicit Item(bool isEmpty = false) : empty(isEmpty) {}
    bool IsEmpty() const override { return empty; }
    // Both kinds of copy use the implicit copy constructor, so the tessellation is handed on as
    // the counted pointer that base is.
    RkRepresentationItem* Clone() const override { return new Item(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new Item(*this); }
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override {
        base = tessellation;
        return 1;
    }
    std::uint32_t RemoveBaseTessData() override {
        base.Release();
        return 1;
    }
    RkBaseTessData* BaseTessData() const override { return base.GetPointer(); }

private:
    bool empty;
    RkgCountedPtr<RkBaseTessData> base;
};

// The tessellation an item holds: its PRC one, else its stored one.
const RkMemoryManageableObject* ItemTessellationOf(const RkRepresentationItem& item) {
    // The PRC form wins when an item has both. With neither, the answer is null, which is how the
    // tests below recognise an item whose tessellation was not kept.
    if (const RkBaseTessData* const base = item.BaseTessData(); base != nullptr) {
        return base;
    }
    return item.GetStoredTessellation().GetPointer();
}

// Only the origin moves, to (x, 0, 0), while the directions stay the same, so two systems differ
// by x alone. Tests can thus make nearly equal systems or clearly different ones. The result has
// no owner yet; each caller puts it into an RkgCountedPtr.
RkCoordinateSystem* Shift(double x) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0));
}

// The items prepared in one root context of `version`, then the last one's
// base content and the sentinel.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::vector<RkRepresentationItem*>& prepared,
                                  RkRepresentationItem& item, bool always = false) {
    // One context serves both steps, because the positions given out while preparing are the ones
    // that the content refers to when it is written.
    RkSerializationWriteContext context(version);
    context.FileInfo().SetAlwaysWriteTessellation(always);
    // The order of this list fixes the positions: the system or tessellation of the second item
    // lands at index 1 if the first item brought another one. The item to be written is not
    // prepared unless the caller puts it in the list, which is how tests get the case of an object
    // that is not in the table.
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

TEST_F(NativeItems, TheTessellationReferenceFollowsTheVersionAndTheItemsKind) {
    const RkgCountedPtr<RkAnyTessData> other(new RkAnyTessData());
    const RkgCountedPtr<RkAnyTessData> own(new RkAnyTessData());
    // The reference is 0 for none and otherwise the index in the table plus 1. The rows with a
    // reference have the tessellation of first at index 0 and the item's own at index 1, so they
    // expect 2.
    const struct {
        const char* what;
        std::uint32_t version;
        bool empty;
        bool always;
        bool prepared;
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
        // This item is prepared in each row and takes index 0. Without it the item's own
        // tessellation would be at 0, and a mix-up of the two could not be seen.
        const RkgCountedPtr<Item> first(new Item(true));
        first->SetStoredTessellation(other.Get());
        const RkgCountedPtr<Item> item(new Item(row.empty));
        item->SetStoredTessellation(own.Get());
        std::vector<RkRepresentationItem*> prepared{first.Get()};
        if (row.prepared) {
            prepared.push_back(item.Get());
        }
        const std::vector<std::uint8_t> bytes = Written(row.version, prepared, *item, row.always);
        PlainReader decoded(bytes, row.version);
        SkipEmptyBase(decoded.stream);
        EXPECT_EQ(Boolean(decoded.stream), 0u);  // no coordinate system
        // At 4180 the field is missing altogether and not written as 0: the sentinel follows
        // directly after the Boolean.
        if (row.field) {
            EXPECT_EQ(Unsigned(decoded.stream), row.reference);
        }
        ExpectSentinel(decoded.stream);
    }
}

TEST_F(NativeItems, TheCadIdentifierTravelsFrom4350ForARecordWithoutPersistentOne) {
    // The CAD identifier 77 comes back only in the first row. At 4349 the version is one too low,
    // and with the persistent identifier 5 the record has one already, so the CAD identifier stays
    // behind even at 4350.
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
        // The sentinel shows that the reader expects the identifier field under the same
        // conditions as the writer, and not only that the values came out right.
        ExpectSentinel(reader.stream);
        ASSERT_NE(read.GetSpecificBaseData(), nullptr);
        EXPECT_EQ(read.GetSpecificBaseData()->Identifiers().CadIdentifier, row.readCad);
        EXPECT_EQ(read.GetSpecificBaseData()->Identifiers().CadPersistentIdentifier, row.persistent);
    }
}

TEST_F(NativeItems, APreparedSystemTravelsByPositionAnOtherInline) {
    RkStepSession& session = palvex::detail::RequireSession();
    const RkgCountedPtr<RkCoordinateSystem> system(Shift(3));
    // The session table gets the system before anything is read, so that both the mapped index and
    // the inline content below have an entry to lead to.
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
    // The start value is neither of the indices expected below, 1 and -1, so it cannot pass for
    // one that was read.
    std::int32_t index = -9;
    ASSERT_EQ(decoded.stream.ReadInteger(index), 1u);
    EXPECT_EQ(index, 1);
    PlainReader reader(bytes, 8227);
    // The map turns a position in the stream into an index of the session table. Position 0 gets
    // no valid entry on purpose: a reader that looked up the wrong position would fail instead of
    // finding the system by chance.
    reader.context.GraphicsRemap().CoordinateSystems.Append(0xFFFFFFFFu);
    reader.context.GraphicsRemap().CoordinateSystems.Append(entry);
    Item read;
    ASSERT_EQ(read.RkRepresentationItem::Deserialize(reader.stream), 1u);
    ExpectSentinel(reader.stream);
    // The pointers are compared, so the item must share the session's own object and not hold an
    // equal copy.
    EXPECT_EQ(read.GetCoordinateSystem(), system.Get());

    // Not prepared: -1 and the content; read as the equal session entry,
    // with no entry added. (From 6300 the system's base block is its PRC base
    // content, which always leaves a record, so equality wants an older form.)
    constexpr std::uint32_t kOldForm = 6000;
    // The shift differs from 3 by 1e-14, far below the 1e-12 used for the session entry but more
    // than the spacing of doubles near 3. The system is therefore not identical to the entry, yet
    // equal to it within the tolerance.
    const RkgCountedPtr<RkCoordinateSystem> equal(Shift(3 + 1e-14));
    Item unprepared;
    unprepared.SetCoordinateSystem(equal.Get());
    bytes = Written(kOldForm, {}, unprepared);
    PlainReader inlineDecoded(bytes, kOldForm);
    SkipEmptyBase(inlineDecoded.stream);
    EXPECT_EQ(Boolean(inlineDecoded.stream), 1u);
    ASSERT_EQ(inlineDecoded.stream.ReadInteger(index), 1u);
    EXPECT_EQ(index, -1);
    // The size is taken after the write and before the read, so a change can only come from the
    // read. The same number serves the last part, which expects one entry more.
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
    EXPECT_EQ(session.CoordinateSystems().size, entries + 1);
    ASSERT_NE(freshRead.GetCoordinateSystem(), nullptr);
    // The item holds a new object made from the content in the stream; the next check compares
    // that object by value with the one written.
    EXPECT_NE(freshRead.GetCoordinateSystem(), fresh.Get());
    EXPECT_TRUE(RkCoordinateSystem::IsEqual(*freshRead.GetCoordinateSystem(), *fresh.Get(), 1e-12));
}

TEST_F(NativeItems, BadSystemIndicesFailTheRead) {
    // Each row breaks one step of the lookup from index to map to session table. Index 5 is the
    // first one past a map of five. Index 0 is within the map, but leads to an entry without a
    // system or to 100000, past the session table. Of the negative indices only -1 has a meaning,
    // content in the stream, so -2 fails.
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
    // The session needs an entry 0, because two rows have a map that points to it. The index
    // itself is then the only thing wrong in those rows.
    palvex::detail::RequireSession().FindOrAddCoordinateSystem(RkgCountedPtr<RkCoordinateSystem>(Shift(2)).Get(), 1e-12);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
                               // The content is put together by hand: no record, no additional
                               // data, a system present, its index, and the reference 0 for no
                               // tessellation. With the last field in place the stream is complete
                               // for a reader that accepts the index, so a failure comes from the
                               // index and not from the end of the data.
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

TEST_F(NativeItems, Below3101AMarkupFatherGetsAnOldLinkAndCountsOnceMore) {
    for (const std::uint32_t version : {3100u, 3101u}) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
        const RkgCountedPtr<Item> item(new Item());
        // The markup must be a father of the item before the read, since it is the item's fathers
        // that the read turns into old links. The bytes come from another item without fathers and
        // say nothing about the markup.
        AddCyclicReferenceFather(item.Get(), markup.Get());
        Item plain;
        const std::vector<std::uint8_t> bytes = Written(version, {}, plain);
        PlainReader reader(bytes, version);
        ASSERT_EQ(item->RkRepresentationItem::Deserialize(reader.stream), 1u);
        const RkArrayOfCyclicReferenceFathers* fathers = CyclicReferenceFathers(item.Get());
        ASSERT_NE(fathers, nullptr);
        ASSERT_EQ(fathers->GetCount(), 1u);
        // The set-up counts the markup once, and below 3101 the link made by the read counts it a
        // second time. It remains one father with a higher count, not two fathers.
        EXPECT_EQ(fathers->GetUseCount(0), version < 3101 ? 2u : 1u);
        RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> links;
        CopyOldMarkupLinkedItems(markup.Get(), links);
        ASSERT_EQ(links.size, version < 3101 ? 1u : 0u);
        if (links.size == 1) {
            EXPECT_EQ(links.data[0]->GetTarget(), item.Get());
        }
        // This runs in both passes, also at 3101, where the markup has no link.
        RemoveOldMarkupLinkedItems(markup.Get());
    }
}

namespace {

// The unit square in z = 0 as a PRC mesh of one face: two triangles, one
// normal, entries of a normal and a point each.
RkgCountedPtr<Rk3DTessData> Square() {
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    mesh->SetFlags(RkBaseTessData::kHasFaces);
    // The corners in order are (0, 0), (1, 0), (1, 1) and (0, 1), each with z = 0, as a flat row
    // of twelve numbers.
    for (const float c : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f}) {
        mesh->Coordinates().Append(c);
    }
    for (const float n : {0.f, 0.f, 1.f}) {
        mesh->normals.Append(n);
    }
    // The triangles are 0, 1, 2 and 0, 2, 3, sharing the diagonal. For each corner the index of
    // the normal comes first, then the place of the point's first coordinate in the flat row:
    // point 2 gives 3 * 2 = 6. Six corners make twelve indices.
    for (const std::uint32_t p : {0u, 1u, 2u, 0u, 2u, 3u}) {
        mesh->triangulatedIndices.Append(0);
        mesh->triangulatedIndices.Append(3 * p);
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(2);
    mesh->faceRecords.Append(face);
    return mesh;
}

RkgCountedPtr<RkAnyTessData> StoredSquare() {
    RkgCountedPtr<RkAnyTessData> stored;
    // The conversion answers 0 for success, unlike the read functions, which answer 1.
    EXPECT_EQ(ConvertToStoredTessellation(Square().Get(), stored), 0);
    EXPECT_TRUE(stored);
    return stored;
}

// From this version the list is the tessellation section's; below it the
// globals tables' list, which takes type ids. Stored face records written
// below 6284 do not read back (the reader takes their used-entity flags as
// one Character there): the globals list is tried above.
constexpr std::uint32_t kSectionList = 6300;

// The list of the tessellations `item` prepares (every one written), then its
// base content and the sentinel.
std::vector<std::uint8_t> ListThenItem(std::uint32_t version, RkRepresentationItem& item) {
    RkSerializationWriteContext context(version);
    // The items given to this function may have geometry, and such an item would otherwise be
    // written with reference 0 and leave nothing to look up when it is read.
    context.FileInfo().SetAlwaysWriteTessellation(true);
    item.PrepareSerialize(context);
    return SerializedBits(context, [&](RkSerialization& out) {
        // The list goes first, since the reader must have filled its table before the item's
        // reference can be looked up in it.
        context.Tessellations().Write(out);
        item.SerializeItemData(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

// The version decides how the list is read: 5000, 6200 and 6290 take the plain read, 8227 the one
// that also converts. The result is in the table of the context, where the item looks for it
// afterwards.
std::uint32_t ReadList(RkDeserialization& stream, RkDeserializationContext& context) {
    RkTessellationIndexTable& table = context.TessellationReferences();
    return stream.GetVersion() >= kSectionList ? table.ReadAndConvert(stream) : table.Read(stream);
}

}  // namespace

// What an item takes from the read-side table by its reference: with bit
// arrays only it keeps a PRC tessellation as it is and takes no stored one
// (the stored classes are no bit arrays); otherwise a stored one is taken as
// it is and a PRC mesh becomes its stored form.
TEST_F(NativeItems, TheItemTakesFromTheReadTableWhatItsModeKeeps) {
    // The form of the table's entry once the list has been read, which can differ from the form
    // written: at 8227 a stored tessellation comes back as kPrc when the PRC form is to be kept,
    // and as kStored when it is not.
    enum class Entry { kStored, kPrc };
    // How the item's stored tessellation relates to that entry: there is none, it is the very same
    // object, or it is a new one converted from it.
    enum class Takes { kNothing, kTheEntry, kItsStoredForm };
    const struct {
        const char* what;
        std::uint32_t version;
        bool storedWritten;
        std::uint8_t bitArraysOnly;
        std::uint8_t keepPrcForm;
        Entry entry;
        Takes stored;
        bool base;
    } rows[] = {
        {"a stored one in the globals list, bit arrays only: none", 6290, true, 1, 1, Entry::kStored, Takes::kNothing,
         false},
        {"a stored one in the globals list: taken", 6290, true, 0, 1, Entry::kStored, Takes::kTheEntry, false},
        {"a PRC mesh, bit arrays only: kept as the PRC form", 6200, false, 1, 1, Entry::kPrc, Takes::kNothing, true},
        {"a PRC mesh otherwise: its stored form", 6200, false, 0, 1, Entry::kPrc, Takes::kItsStoredForm, false},
        {"a PRC mesh below the compressed flag otherwise: its stored form", 5000, false, 0, 1, Entry::kPrc,
         Takes::kItsStoredForm, false},
        {"the section converts, bit arrays only: none", 8227, true, 1, 0, Entry::kStored, Takes::kNothing, false},
        {"the section converts: taken", 8227, true, 0, 0, Entry::kStored, Takes::kTheEntry, false},
        {"the section keeps the PRC form, bit arrays only: kept", 8227, true, 1, 1, Entry::kPrc, Takes::kNothing,
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const RkgCountedPtr<Item> written(new Item());
        if (row.storedWritten) {
            written->SetStoredTessellation(StoredSquare().Get());
        } else {
            written->SetBaseTessData(Square().Get());
        }
        // A conversion that failed in StoredSquare would leave the item without a tessellation,
        // and the rows that expect nothing could then pass for the wrong reason.
        ASSERT_NE(ItemTessellationOf(*written), nullptr);
        PlainReader reader(ListThenItem(row.version, *written), row.version);
        // Both options are set before the list is read, because the form of the entries depends on
        // them as well as what the item takes. The check of IsBitArrayOnly below confirms that the
        // stream sees the first one.
        reader.context.UserDataOpaque = row.bitArraysOnly;
        reader.context.TessellationOption = row.keepPrcForm;
        ASSERT_EQ(reader.stream.IsBitArrayOnly(), row.bitArraysOnly != 0);
        ASSERT_EQ(ReadList(reader.stream, reader.context), 1u);
        ASSERT_EQ(reader.context.TessellationReferences().GetCount(), 1u);
        RkMemoryManageableObject* const entry = reader.context.TessellationReferences().GetAt(0);
        ASSERT_NE(entry, nullptr);
        // The entry is checked to be of one form and not of the other before the item is read. A
        // failure further down then concerns the item's choice and not the reading of the list.
        ASSERT_EQ(entry->IsOfType(kRkAnyTessDataType), row.entry == Entry::kStored);
        ASSERT_EQ(entry->IsOfType(kRkBaseTessDataType), row.entry == Entry::kPrc);

        Item read;
        ASSERT_EQ(read.RkRepresentationItem::Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        ExpectSentinel(reader.stream);
        RkAnyTessData* const stored = read.GetStoredTessellation().GetPointer();
        switch (row.stored) {
            case Takes::kNothing: EXPECT_EQ(stored, nullptr); break;
            case Takes::kTheEntry: EXPECT_EQ(stored, entry); break;
            case Takes::kItsStoredForm:
                ASSERT_NE(stored, nullptr);
                // The PRC mesh stays in the table as it was, and the item gets an object of its
                // own with the stored form.
                EXPECT_NE(static_cast<RkMemoryManageableObject*>(stored), entry);
                EXPECT_EQ(stored->GetType(), kRkStoredSCalcTessDataType);
                break;
        }
        // Where the PRC form is kept, the item shares the object of the table; in the other rows
        // it must have no PRC tessellation at all, also where a stored one was made from it.
        EXPECT_EQ(read.BaseTessData(), row.base ? entry : nullptr);
    }
}

namespace {

// The seeds of the native records fuzz target for items that carry
// tessellations: the version in two bytes (less 3000), the reader byte with
// bit 0x80, then the two context Booleans, the list and the record.
struct FuzzSeed {
    // The name of the seed's file in the corpus folder. The two functions at the end make a new
    // item for each seed and write its record in the way that the chosen reader expects.
    const char* file;
    std::uint32_t version;
    std::uint8_t reader;
    std::uint8_t bitArraysOnly;
    std::uint8_t keepPrcForm;
    std::function<RkgCountedPtr<RkRepresentationItem>()> make;
    std::function<void(RkRepresentationItem&, RkSerialization&)> write;
};

// The fuzz target's reader positions.
constexpr std::uint8_t kItemReader = 3;
constexpr std::uint8_t kSetReader = 12;

std::vector<std::uint8_t> SeedBytes(const FuzzSeed& seed, const RkgCountedPtr<RkRepresentationItem>& item) {
    RkSerializationWriteContext context(seed.version);
    context.FileInfo().SetAlwaysWriteTessellation(true);
    // What is prepared must match what is written. The item reader takes only the base content, so
    // only the base part is prepared; the set is written as a whole and is prepared through its
    // own function.
    if (seed.reader == kItemReader) {
        item->RkRepresentationItem::PrepareSerialize(context);
    } else {
        item->PrepareSerialize(context);
    }
    const std::vector<std::uint8_t> stream = SerializedBits(context, [&](RkSerialization& out) {
        // The two options come before the list, since the reader has to know them when it reads
        // the list.
        out.WriteBoolean(seed.bitArraysOnly);
        out.WriteBoolean(seed.keepPrcForm);
        context.Tessellations().Write(out);
        seed.write(*item, out);
    });
    std::vector<std::uint8_t> bytes;
    bytes.reserve(3 + stream.size());
    // The version goes high byte first: 8227 less 3000 is 5227, or 0x146B, which gives 0x14 and
    // 0x6B. For 6290 the bytes are 0x0C and 0xDA.
    bytes.push_back(static_cast<std::uint8_t>((seed.version - 3000) >> 8));
    bytes.push_back(static_cast<std::uint8_t>((seed.version - 3000) & 0xFF));
    // The item reader gives 0x83 and the set reader 0x8C.
    bytes.push_back(static_cast<std::uint8_t>(0x80 | seed.reader));
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

}  // namespace

// With PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are written there;
// otherwise the committed ones must be what the writer writes now. Each seed
// reads as the target reads it, and its item ends up with a tessellation
// unless bit arrays only drop a stored one.
TEST_F(NativeItems, TheFuzzSeedsOfItemsWithTessellationsReadAsTheTargetReadsThem) {
    const auto systemWithStored = [] {
        RkgCountedPtr<RkRepresentationItem> system(new RkCoordinateSystem());
        system->SetStoredTessellation(StoredSquare().Get());
        return system;
    };
    const auto setWithStored = [] {
        RkgCountedPtr<RkRepresentationItem> set(new RkGeometricSet());
        set->SetStoredTessellation(StoredSquare().Get());
        return set;
    };
    const auto baseContent = [](RkRepresentationItem& item, RkSerialization& out) { item.SerializeItemData(out); };
    const auto wholeSet = [](RkRepresentationItem& item, RkSerialization& out) {
        // The cast relies on the seeds table, which pairs this function only with items made by
        // setWithStored.
        static_cast<RkGeometricSet&>(item).Serialize(out);
    };
    const FuzzSeed seeds[] = {
        {"item_stored_tess_6290", 6290, kItemReader, 0, 1, systemWithStored, baseContent},
        {"item_stored_tess_bit_arrays_6290", 6290, kItemReader, 1, 1, systemWithStored, baseContent},
        {"item_stored_tess_8227", 8227, kItemReader, 0, 0, systemWithStored, baseContent},
        {"item_stored_tess_kept_8227", 8227, kItemReader, 1, 1, systemWithStored, baseContent},
        {"set_stored_tess_6290", 6290, kSetReader, 0, 1, setWithStored, wholeSet},
        {"set_stored_tess_8227", 8227, kSetReader, 0, 0, setWithStored, wholeSet},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "native_records";
    for (const FuzzSeed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        const RkgCountedPtr<RkRepresentationItem> item = seed.make();
        const std::vector<std::uint8_t> input = SeedBytes(seed, item);

        // As the target reads it.
        PlainReader reader(std::vector<std::uint8_t>(input.begin() + 3, input.end()), seed.version);
        reader.context.GraphicsRemap().CoordinateSystems.Append(0);
        // The options are read in the order in which SeedBytes wrote them, and take effect before
        // ReadList below.
        reader.context.UserDataOpaque = static_cast<std::uint8_t>(Boolean(reader.stream));
        reader.context.TessellationOption = static_cast<std::uint8_t>(Boolean(reader.stream));
        EXPECT_EQ(reader.context.UserDataOpaque, seed.bitArraysOnly);
        EXPECT_EQ(reader.context.TessellationOption, seed.keepPrcForm);
        ASSERT_EQ(ReadList(reader.stream, reader.context), 1u);
        ASSERT_EQ(reader.context.TessellationReferences().GetCount(), 1u);
        RkgCountedPtr<RkRepresentationItem> read;
        if (seed.reader == kItemReader) {
            read = new RkCoordinateSystem();
            ASSERT_EQ(read->RkRepresentationItem::Deserialize(reader.stream), 1u);
        } else {
            read = new RkGeometricSet();
            // The set was written as a whole record that opens with its type id, and Deserialize
            // starts after it. The base content of the other seeds has no type id in front.
            EXPECT_EQ(Unsigned(reader.stream), kRkGeometricSetType);
            ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        }
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        // A stored entry is dropped with bit arrays only; a coordinate system
        // takes no PRC one.
        const bool storedEntry = reader.context.TessellationReferences().GetAt(0)->IsOfType(kRkAnyTessDataType);
        // Of the six seeds three must end with a tessellation: the two sets and the items read
        // without bit arrays only make four candidates, and each of these has a stored entry. The
        // two bit array seeds end without one, at 6290 because the stored entry is dropped, at
        // 8227 because the entry is a PRC one.
        EXPECT_EQ(ItemTessellationOf(*read) != nullptr, storedEntry && seed.bitArraysOnly == 0);

        if (target != nullptr) {
            // The folder has to exist, since std::ofstream makes files but no folders. A run in
            // this mode skips the comparison, so it also works for a seed that has no committed
            // file yet.
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // The stream buffer iterators take each byte as it is, where reading with the >> operator
        // would skip those that look like white space.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        // A change to what the writer produces at 6290 or 8227 for these items ends up here, and
        // the seeds then have to be written again.
        EXPECT_EQ(bytes, input) << "the committed seed is not what the writer writes now";
    }
}
