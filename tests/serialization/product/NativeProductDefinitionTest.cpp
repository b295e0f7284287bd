// The native record of product definitions: the guard of the bound model
// file, version rows, item blocks, sons by position, sub-files, the cancel
// of a long write, damaged records, and the walk to the unsplit definition.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/output/RkOutputFunctions.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "markup/RkMarkup.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/standards/RkNorme.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductRelationship.h"
#include "tessellation/RkProductTessellation.h"
#include "model/structure/RkVisitMarks.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkProductInformationRecords.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/SubFileTable.h"
#include "support/ListedProduct.h"
#include "support/PrcEntityStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// An item that counts its preparations.
struct CountingItem : RkCoordinateSystem {
    // Counts before passing the call on, so the base preparation still runs and the count shows
    // only how often the write reached this item.
    void PrepareSerialize(RkSerializationWriteContext& context) override {
        ++prepared;
        RkCoordinateSystem::PrepareSerialize(context);
    }
    int prepared = 0;
};

using Product = palvex::test::ListedProduct;

// What a test may change about a write. The context hook runs before the preparation, so a mode or
// table it sets is already visible to PrepareSerialize as well as to Serialize.
struct WriteSetup {
    std::function<void(RkSerializationWriteContext&)> context;
    bool prepare = true;
};

// Returns the bits of one definition record. The order is fixed: context hook, preparation, stream
// bound to the file, the `before` hook on that stream, then Serialize. Preparation and writing
// share one context, so what the first leaves there is at hand for the second. The file may be
// null, which one test uses to reach the guard.
Bytes Write(RkModelFile* file, std::uint32_t version, RkProductDefinition& definition,
            const WriteSetup& setup = {}, const std::function<void(RkSerialization&)>& before = {}) {
    PrcEntityWriter writer(version);
    if (setup.context) {
        setup.context(writer.context);
    }
    if (setup.prepare) {
        definition.PrepareSerialize(writer.context);
    }
    RkSerialization stream(file);
    return palvex::test::SerializedBitsThrough(stream, writer.context, [&](RkSerialization& s) {
        if (before) {
            before(s);
        }
        definition.Serialize(s);
    });
}

// Reads a definition record (type id first) into `out`.
std::uint32_t Read(const Bytes& bytes, std::uint32_t version, RkModelFile* file, RkProductDefinition& out,
                   std::uint32_t* status = nullptr, const std::function<void(PrcEntityReader&)>& setUp = {}) {
    PrcEntityReader reader(bytes, version);
    // The owner must be set before anything is read: a record names its sons by their position in
    // the owning file's list of definitions, and those positions are resolved during Deserialize.
    reader.stream.SetOwner(file);
    if (setUp) {
        setUp(reader);
    }
    std::uint32_t typeId = 0;
    std::uint32_t answer = 0;
    // Deserialize expects the type id to be consumed already. A failed read of the id or a foreign
    // type leaves the answer at 0 and `out` untouched.
    if (reader.stream.ReadTypeId(typeId) != 0 && typeId == kRkProductDefinitionType) {
        answer = out.Deserialize(reader.stream);
    }
    if (status != nullptr) {
        *status = reader.Status();
    }
    return answer;
}

// Gives the definition one piece of each part that the version rows look for, so a part that is
// missing after a read was left out by the version and not by the source. The two points span a
// box from (-1, 0, 0) to (4, 5, 6), hence the maximum z of 6 checked later.
void Fill(RkProductDefinition& definition) {
    definition.SetName(u"main");
    definition.AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    definition.AddPointToBox(-1.0, 0.0, 0.0);
    definition.AddPointToBox(4.0, 5.0, 6.0);
    definition.TopologyReferences().Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem()));
    RkgCountedPtr<RkFilter> filter(new RkFilter());
    filter->SetName(u"layers");
    definition.AddFilter(filter);
    auto* tessellation = new RkProductTessellation();
    tessellation->Record().Angle = 7.5;
    definition.SetTessellation(tessellation);
    definition.SetStandard(RkgCountedPtr<RkNorme>(new RkNorme(RkString(u"ANSI"))).GetPointer());
}

// A legacy sub-file table that stores `definition` in another sub-file of
// that name.
struct ElsewhereTable {
    ElsewhereTable(RkProductDefinition& definition, const char16_t* name, std::uint32_t version) : other(version) {
        SubFileEntry entry;
        entry.Object = &definition;
        entry.Record.Name = RkString(name);
        table.Entries.Append(entry);
        // Entries and write contexts are filled side by side: the one context belongs to the one
        // entry at the same index.
        table.WriteContexts.Append(&other);
    }
    WriteSetup Setup() {
        return {[this](RkSerializationWriteContext& c) { c.FileInfo().LegacySubFileTable = &table; }};
    }
    RkSerializationWriteContext other;
    SubFileTable table;
};

// The observer table takes a plain function pointer, which cannot carry captured state, so the
// count lives at namespace scope and the test resets it before use.
int cancelNotifications = 0;
void CountCancel() { ++cancelNotifications; }

}  // namespace

// Each row states which optional parts survive a round trip at its version. The neighbours bracket
// the changes: 4195 has the tessellation but no filters, 4203 has both, and the standard is absent
// at 5343 and present at 6005. The other checks hold for every row, whatever its version.
TEST(NativeProductDefinitionTest, RoundTripsTheRowsOfItsVersion) {
    const struct {
        std::uint32_t version;
        bool references;
        bool filters;
        bool tessellation;
        bool standard;
    } rows[] = {
        {3000, false, false, false, false}, {3336, true, false, false, false}, {4000, true, false, false, false},
        {4195, true, false, true, false},   {4203, true, true, true, false},   {5200, true, true, true, false},
        {5343, true, true, true, false},    {6005, true, true, true, true},    {6299, true, true, true, true},
        {8227, true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // A new product for each row, because the end of the loop body replaces the first
        // definition in the file's list.
        Product product;
        Fill(*product.main);
        const Bytes bytes = Write(product.file.GetPointer(), row.version, *product.main);
        RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
        std::uint32_t status = 0;
        ASSERT_EQ(Read(bytes, row.version, product.file.GetPointer(), *read, &status), 1u);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(read->GetNameCopy(), RkString(u"main"));
        EXPECT_EQ(read->RepresentationItems().size, 1u);
        ASSERT_EQ(read->Sons().size, 1u);
        // The same object is expected, not an equal one: the record holds a position, and the
        // reader looks it up in the bound file.
        EXPECT_EQ(RkProductDefinition::SonDefinition(*read->Sons().data[0]), product.son.GetPointer());
        EXPECT_DOUBLE_EQ(read->BoundingBox().max.z, 6.0);
        EXPECT_EQ(read->TopologyReferences().size, row.references ? 1u : 0u);
        EXPECT_EQ(read->Filters().size, row.filters ? 1u : 0u);
        EXPECT_EQ(read->GetTessellation() != nullptr, row.tessellation);
        EXPECT_EQ(read->GetStandard() != nullptr, row.standard);
        // Read with the file listing it in the main one's place, the copy
        // writes the same bytes again.
        product.file->ProductDefinitions().data[0] = read;
        // The swap above is needed because a definition that the bound file does not list writes
        // nothing. Taking place 0 also leaves the son at position 1, so its index comes out the
        // same.
        EXPECT_EQ(Write(product.file.GetPointer(), row.version, *read), bytes);
        // The copy is related to the product's own son; the link is cut while both still exist.
        read->ClearSons();
    }
}

// Two ways to miss the guard: a definition the file does not list, and no file at all. Both must
// equal a stream into which nothing was written, so not even the type id may go out. The
// preparation still runs in both cases.
TEST(NativeProductDefinitionTest, ADefinitionOutsideTheBoundFileWritesNothing) {
    Product product;
    RkgCountedPtr<RkProductDefinition> stranger(new RkProductDefinition());
    const Bytes empty = PlainBits([](RkgSerialization&) {});
    EXPECT_EQ(Write(product.file.GetPointer(), 5000, *stranger), empty);
    EXPECT_EQ(Write(nullptr, 5000, *product.main), empty);
}

// Decodes the record field by field, since a round trip alone would also pass if writer and reader
// agreed on a wrong place. With 4000 the tail is box, features 0, old markups 0, references 1;
// with 5200 it is box, features 0, references 1.
TEST(NativeProductDefinitionTest, TopologyReferencesFollowTheirVersionsNeighbours) {
    // At 5200 after the box and the feature count; at 4000 after the old
    // markup count.
    for (const std::uint32_t version : {4000u, 5200u}) {
        SCOPED_TRACE(version);
        Product product;
        // Without sons the three counts after the base data are all 0, and no son index has to be
        // decoded between them and the box.
        product.main->ClearSons();
        product.main->TopologyReferences().Append(RkgCountedPtr<RkReferenceOnTopoItem>(new RkReferenceOnTopoItem()));
        const Bytes bytes = Write(product.file.GetPointer(), version, *product.main);
        PlainReader decoded(bytes, version);
        decoded.stream.SetOwner(product.file.GetPointer());
        std::uint32_t value = 0;
        ASSERT_EQ(decoded.stream.ReadTypeId(value), 1u);
        // The base part is read by a plain step object only to move the stream past it; its
        // content is not checked.
        RkStep base;
        ASSERT_EQ(base.Deserialize(decoded.stream), 1u);
        // Product information and the item block flag are part of the record from this version on.
        // The 4000 case goes straight from the base data to the counts. The flag is 0 because this
        // write does not turn on item block mode.
        if (version >= 4195) {
            ProductStatusRecord status;
            RkgOwnedPtr<RkProductInformation> information;
            ASSERT_EQ(ReadProductInformation(decoded.stream, information, status), 1u);
            ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 0u);
        }
        for (const char* what : {"items", "relationships", "sons"}) {
            ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_EQ(value, 0u) << what;
        }
        Box3 box;
        ASSERT_EQ(box.Deserialize(decoded.stream), 1u);
        ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 0u) << "features";
        // Only the 4000 case has this count. Skipping it there would make its 0 look like the
        // number of topology references.
        if (version < 5122) {
            ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
            EXPECT_EQ(value, 0u) << "old markups";
        }
        ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 1u) << "topology references";
        // The type id after the count proves that the 1 really counted references and was not some
        // other field with the same value.
        ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, kRkReferenceOnTopoItemType);
    }
}

// With item block mode on, version and default bit together decide whether the record stops after
// the flag. The two expectations are kept apart because they are not opposites: at 5313 with the
// bit set the items are prepared although the record ends before them, while at 5330 without it
// they are neither prepared nor written.
TEST(NativeProductDefinitionTest, ItemBlocksEndTheRecordAsTheirVersionSays) {
    const struct {
        std::uint32_t version;
        bool defaultBit;
        bool ends;      // the write and the read end after the flag
        bool prepared;  // the preparation reaches the items
    } rows[] = {
        {5330, false, true, false}, {5330, true, false, true},  {5320, false, false, true},
        {5313, true, true, true},   {5313, false, true, false}, {5340, true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << (row.defaultBit ? " default" : ""));
        Product product;
        // The raw pointer is kept to read the counter after the write; the counted pointer handed
        // to the definition keeps the item alive until then.
        auto* item = new CountingItem();
        product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(item));
        if (row.defaultBit) {
            // The cast is unchecked and relies on the product's main definition holding generic
            // product information. The flag must be set before the write, as both the preparation
            // and the record depend on it.
            static_cast<RkProductInformationGeneric*>(product.main->GetProductInformation())->SetValueFlag(1, true);
        }
        // The mode is set through the context hook so that it is in force when PrepareSerialize
        // decides whether to go on to the items.
        const Bytes bytes = Write(product.file.GetPointer(), row.version, *product.main,
                                  {[](RkSerializationWriteContext& c) { c.ItemBlockMode = true; }});
        EXPECT_EQ(item->prepared, row.prepared ? 1 : 0);
        RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
        // A record that ends early is still a complete one: the read answers 1 and simply leaves
        // items and sons empty.
        ASSERT_EQ(Read(bytes, row.version, product.file.GetPointer(), *read), 1u);
        EXPECT_EQ(read->RepresentationItems().size, row.ends ? 0u : 1u);
        EXPECT_EQ(read->Sons().size, row.ends ? 0u : 1u);
        read->ClearSons();
    }
}

// The record is built by hand because it needs an index that names no son. Its layout is the one
// below 4195, without product information and block flag. Only 4037 passes over the lost index;
// the versions on either side refuse the whole record with status 1.
TEST(NativeProductDefinitionTest, ALostSonReadsOnlyAt4037) {
    Product product;
    for (const std::uint32_t version : {4036u, 4037u, 4038u}) {
        SCOPED_TRACE(version);
        const Bytes bytes = PlainBits([](RkgSerialization& o) {
            o.WriteTypeId(kRkProductDefinitionType);
            o.WriteBoolean(0);          // no specific base data
            o.WriteUnsignedInteger(0);  // no additional data
            o.WriteUnsignedInteger(0);  // no items
            o.WriteUnsignedInteger(0);  // no relationships
            // The count includes the lost son, so a reader at 4037 takes two indices from the
            // stream but ends up with one son.
            o.WriteUnsignedInteger(2);
            o.WriteUnsignedInteger(0xFFFFFFFF);
            o.WriteUnsignedInteger(1);  // the son
            Box3().Serialize(o);
            o.WriteUnsignedInteger(0);  // features
            o.WriteUnsignedInteger(0);  // old markups
            o.WriteUnsignedInteger(0);  // old topology references
        });
        RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
        std::uint32_t status = 0;
        const std::uint32_t answer = Read(bytes, version, product.file.GetPointer(), *read, &status);
        EXPECT_EQ(answer, version == 4037 ? 1u : 0u);
        EXPECT_EQ(status, version == 4037 ? 0u : 1u);
        if (answer == 1) {
            ASSERT_EQ(read->Sons().size, 1u);
            EXPECT_EQ(RkProductDefinition::SonDefinition(*read->Sons().data[0]), product.son.GetPointer());
        }
        read->ClearSons();
    }
}

TEST(NativeProductDefinitionTest, LegacySubFilesOfTheWrite) {
    constexpr std::uint32_t kVersion = 6100;
    // The main object of the table writes son count 0.
    {
        Product product;
        SubFileTable table;
        // Only the owner is set and the table has no entries, which makes the main definition the
        // table's main object.
        table.Owner = product.main.GetPointer();
        const Bytes withTable = Write(product.file.GetPointer(), kVersion, *product.main,
                                      {[&](RkSerializationWriteContext& c) { c.FileInfo().LegacySubFileTable = &table; }});
        RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
        ASSERT_EQ(Read(withTable, kVersion, product.file.GetPointer(), *read), 1u);
        ASSERT_EQ(read->Sons().size, 1u) << "the relationship still names the son";
        read->ClearSons();
        // The read above finds one son with or without the table, so it cannot show that the table
        // had any effect. The differing bytes do.
        EXPECT_NE(withTable, Write(product.file.GetPointer(), kVersion, *product.main));
    }
    // A definition stored in another sub-file writes its sons and the name;
    // the reader takes over the content of the definition of that name.
    Product product;
    // One item here against two in the stored definition below lets the item count tell where the
    // content came from.
    product.son->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    // The written definition is loaded, so the error status expected after the first read can only
    // have been set by the reader.
    product.son->Status().status = RkProductStatus::kLoaded;
    ElsewhereTable table(*product.son, u"son.prc", kVersion);
    const Bytes bytes = Write(product.file.GetPointer(), kVersion, *product.son, table.Setup());
    // Without a definition of that name the reader keeps what it has and
    // marks a known definition as not found.
    RkgCountedPtr<RkProductDefinition> unnamed(new RkProductDefinition());
    // A name that is not found does not fail the read: the answer is 1, and the miss shows only in
    // the status of the definition.
    ASSERT_EQ(Read(bytes, kVersion, product.file.GetPointer(), *unnamed), 1u);
    EXPECT_EQ(unnamed->RepresentationItems().size, 0u);
    EXPECT_EQ(unnamed->Status().status, RkProductStatus::kError);

    RkgCountedPtr<RkProductDefinition> stored(new RkProductDefinition());
    stored->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    stored->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
    ASSERT_EQ(Read(bytes, kVersion, product.file.GetPointer(), *read, nullptr,
                   [&](PrcEntityReader& reader) {
                       // The entry has to be in the reader's table before the record is read,
                       // because the name is looked up during Deserialize. The setup hook runs
                       // ahead of the type id for this reason.
                       SubFileEntry named;
                       named.Object = stored.GetPointer();
                       named.Record.Name = RkString(u"son.prc");
                       reader.context.SubFiles().AddEntry(named, nullptr);
                   }),
              1u);
    EXPECT_EQ(read->RepresentationItems().size, 2u);
    // The content is moved, not copied: the two items are now in the definition read, and the
    // stored one is left empty.
    EXPECT_EQ(stored->RepresentationItems().size, 0u);
}

// Both writes use 5000, which lies between versions that carry a tessellation, so its absence in
// the second case comes from the bit and not from the version. The uncompressed case guards
// against a test that would pass with no tessellation ever written.
TEST(NativeProductDefinitionTest, TheBrepCompressedBitWritesNoTessellation) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        Product product;
        product.main->SetTessellation(new RkProductTessellation());
        const Bytes bytes =
            Write(product.file.GetPointer(), 5000, *product.main,
                  {[&](RkSerializationWriteContext& c) { c.FileInfo().SetBrepCompressed(compressed); }});
        RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
        ASSERT_EQ(Read(bytes, 5000, product.file.GetPointer(), *read), 1u);
        EXPECT_EQ(read->GetTessellation() != nullptr, !compressed);
        read->ClearSons();
    }
}

TEST(NativeProductDefinitionTest, ACancelAfterTheFirstItemNotifiesAndEndsTheWrite) {
    Product product;
    product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    // A second item is needed to tell a stop after the first item from a stop after the whole
    // list.
    product.main->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkCoordinateSystem()));
    RkOutputFunctions table{};
    std::int32_t cancel = 1;
    table.notify11 = &CountCancel;
    // The context points at a cancel word that is already 1 when the write starts, so the request
    // is pending at the first check. Table and word are locals that outlive the write.
    table.context = &cancel;
    // The counter outlives a single test run, so it must start from 0 here for the expected 1 to
    // hold when the test is repeated.
    cancelNotifications = 0;
    const Bytes cut = Write(product.file.GetPointer(), 5000, *product.main, {},
                            [&](RkSerialization& s) { s.Progress().observer = &table; });
    EXPECT_EQ(cancelNotifications, 1);
    // What was written is the record up to the first item.
    RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
    std::uint32_t status = 0;
    EXPECT_EQ(Read(cut, 5000, product.file.GetPointer(), *read, &status), 0u);
    EXPECT_NE(status, 0u);
    // The read fails for want of the rest of the record, yet the item read before that point stays
    // in the definition. A failed read does not roll back.
    EXPECT_EQ(read->RepresentationItems().size, 1u);
}

// Covers records cut short at both ends of the version range, then hand-made ones with impossible
// numbers. Each must answer 0 and leave a status, so a caller can tell damage from success by
// either.
TEST(NativeProductDefinitionTest, DamagedRecordsFailWithAStatus) {
    for (const std::uint32_t version : {4000u, 6299u}) {
        SCOPED_TRACE(version);
        Product product;
        Fill(*product.main);
        const Bytes whole = Write(product.file.GetPointer(), version, *product.main);
        // Tries the prefixes from one byte up to two short of the whole; for a record of 10 bytes
        // the cuts are 1 to 8. Adding to `cut` rather than subtracting from the unsigned size
        // keeps an empty record from wrapping round.
        for (std::size_t cut = 1; cut + 1 < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
            std::uint32_t status = 0;
            EXPECT_EQ(Read(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), version,
                           product.file.GetPointer(), *read, &status),
                      0u);
            EXPECT_NE(status, 0u);
            // A late cut fails only after the son has been linked, so the sons are cleared after
            // failed reads too.
            read->ClearSons();
        }
    }
    // Hostile counts in a short stream, and a son naming the definition
    // itself.
    Product product;
    // Position 0 is the main definition, and 1 << 30 lies far outside the file's short list.
    for (const std::uint32_t sonIndex : {0u, 1u << 30}) {
        const Bytes bytes = PlainBits([&](RkgSerialization& o) {
            o.WriteTypeId(kRkProductDefinitionType);
            o.WriteBoolean(0);
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(0);  // no items
            o.WriteUnsignedInteger(0);  // no relationships
            o.WriteUnsignedInteger(1);
            o.WriteUnsignedInteger(sonIndex);
        });
        std::uint32_t status = 0;
        // Reads into the product's own main definition on purpose: only then does index 0 name the
        // very object being read.
        EXPECT_EQ(Read(bytes, 4000, product.file.GetPointer(), *product.main, &status), 0u);
        EXPECT_EQ(status, 1u);
    }
    const Bytes hostile = PlainBits([](RkgSerialization& o) {
        o.WriteTypeId(kRkProductDefinitionType);
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(0);
        // An item count of 1,073,741,824 with no item behind it. The read must fail on the missing
        // data and leave the list empty.
        o.WriteUnsignedInteger(1u << 30);
    });
    RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
    std::uint32_t status = 0;
    EXPECT_EQ(Read(hostile, 4000, product.file.GetPointer(), *read, &status), 0u);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(read->RepresentationItems().size, 0u);
}

// kInternalFlag marks a definition as split. The walk answers the first definition without it,
// starting with the one it is called on, so flagging main, son and grandson in turn moves the
// answer down one level each time and finally to null.
TEST(NativeProductDefinitionTest, FirstUnsplitDefinitionWalksSplitSons) {
    Product product;
    RkgCountedPtr<RkProductDefinition> grandSon(new RkProductDefinition());
    product.file->AddProductDefinition(grandSon.GetPointer());
    // The count lives in the object, so a second counted pointer made from the raw pointer shares
    // ownership with `grandSon` and does not start a count of its own.
    product.son->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(grandSon.GetPointer()), nullptr, nullptr)));
    EXPECT_EQ(product.main->FirstUnsplitDefinition(), product.main.GetPointer());
    product.main->Status().flags |= RkProductStatus::kInternalFlag;
    EXPECT_EQ(product.main->FirstUnsplitDefinition(), product.son.GetPointer());
    product.son->Status().flags |= RkProductStatus::kInternalFlag;
    EXPECT_EQ(product.main->FirstUnsplitDefinition(), grandSon.GetPointer());
    // A cycle of split definitions answers null, and leaves no mark behind.
    grandSon->Status().flags |= RkProductStatus::kInternalFlag;
    grandSon->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(product.main.GetPointer()), nullptr, nullptr)));
    EXPECT_EQ(product.main->FirstUnsplitDefinition(), nullptr);
    // A mark left on the main definition would make a later walk take it for one already visited.
    EXPECT_FALSE(GetVisitMark(product.main.GetPointer(), nullptr));
    // Opens the ring from main over son and grandson back to main, since counted references in a
    // ring would keep each other alive.
    grandSon->ClearSons();
}

// No stream is read: the conversion is called directly on a definition built by hand, with the
// fathers registered first because it works from them. Of the three fathers two are markups, one
// of them reached only through the geometric set.
TEST(NativeProductDefinitionTest, OldStreamsTurnMarkupFathersIntoAnnotationItems) {
    RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition());
    RkgCountedPtr<RkCoordinateSystem> item(new RkCoordinateSystem());
    RkgCountedPtr<RkCoordinateSystem> member(new RkCoordinateSystem());
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    set->AddItem(RkgCountedPtr<RkRepresentationItem>(member.GetPointer()), false);
    RkgCountedPtr<RkMarkup> onItem(new RkMarkup());
    RkgCountedPtr<RkMarkup> onMember(new RkMarkup());
    RkgCountedPtr<RkStep> plainFather(new RkStep());
    AddCyclicReferenceFather(item.GetPointer(), onItem.GetPointer());
    AddCyclicReferenceFather(item.GetPointer(), plainFather.GetPointer());
    AddCyclicReferenceFather(member.GetPointer(), onMember.GetPointer());
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(item.GetPointer()));
    definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(set.GetPointer()));
    definition->ConvertLegacyMarkupFathers();
    // One annotation item per markup father, the set's member included; the
    // plain father is no markup.
    ASSERT_EQ(definition->AnnotationEntities().size, 2u);
    RkMarkupList markups;
    // The annotation count alone does not say which markups were taken, so they are collected back
    // and looked up. Find answers an index, or a negative number when there is none, and the order
    // is left open.
    definition->CollectMarkups(markups);
    ASSERT_EQ(markups.size, 2u);
    EXPECT_GE(markups.Find(onItem), 0);
    EXPECT_GE(markups.Find(onMember), 0);
}

TEST(NativeProductDefinitionTest, AnOldMarkupLinkHandsItsChainToTheRelationshipsItCrosses) {
    Product product;
    RkgCountedPtr<RkProductDefinition> grandSon(new RkProductDefinition());
    product.file->AddProductDefinition(grandSon.GetPointer());
    RkgCountedPtr<RkProductRelationship> lower(
        new RkProductRelationship(RkgCountedPtr<RkStep>(grandSon.GetPointer()), nullptr, nullptr));
    product.son->AddSon(lower);
    RkProductRelationship* upper = product.main->Sons().data[0].GetPointer();
    // Leads to the same grandson as the lower relationship but is never added to a definition's
    // sons.
    RkgCountedPtr<RkProductRelationship> stranger(
        new RkProductRelationship(RkgCountedPtr<RkStep>(grandSon.GetPointer()), nullptr, nullptr));

    // link -> first (through the upper relationship) -> second (through the
    // lower one) -> nothing.
    RkgCountedPtr<RkOldMarkupLinkedItem> second(new RkOldMarkupLinkedItem());
    RkgCountedPtr<RkOldMarkupLinkedItem> first(new RkOldMarkupLinkedItem());
    first->SetTarget(lower.GetPointer());
    first->SetLinkedEntity(second.GetPointer());
    RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem());
    link->SetTarget(upper);
    link->SetLinkedEntity(first.GetPointer());
    // The link itself is attached nowhere; each relationship receives the entity its link points
    // to. The upper one gets `first`, whose own target is then sought among the son's
    // relationships, so the lower one gets `second`. That has no target, which ends the chain.
    RkProductDefinition::AttachLegacyMarkupLink(*link, *product.main);
    ASSERT_EQ(upper->LinkedItems().size, 1u);
    EXPECT_EQ(upper->LinkedItems().data[0].GetPointer(), first.GetPointer());
    ASSERT_EQ(lower->LinkedItems().size, 1u);
    EXPECT_EQ(lower->LinkedItems().data[0].GetPointer(), second.GetPointer());

    // A relationship the definition does not hold takes nothing.
    RkgCountedPtr<RkOldMarkupLinkedItem> elsewhere(new RkOldMarkupLinkedItem());
    elsewhere->SetTarget(stranger.GetPointer());
    elsewhere->SetLinkedEntity(second.GetPointer());
    RkProductDefinition::AttachLegacyMarkupLink(*elsewhere, *product.main);
    EXPECT_EQ(stranger->LinkedItems().size, 0u);
    // Rules out that the rejected link was put on a relationship the definition does hold.
    EXPECT_EQ(upper->LinkedItems().size, 1u);
}

TEST(NativeProductDefinitionTest, SonIndicesCountOnlyTheSonsThatAreDefinitions) {
    // A definition stored in another sub-file writes its son indices and ends:
    // the son related to a plain entity is neither counted nor indexed.
    constexpr std::uint32_t kVersion = 6100;
    Product product;
    // Added after main and son, which take positions 0 and 1, so this one is at position 2 of the
    // file.
    RkgCountedPtr<RkProductDefinition> third(new RkProductDefinition());
    product.file->AddProductDefinition(third.GetPointer());
    // A relationship made to a definition and turned to a plain entity after.
    RkgCountedPtr<RkProductDefinition> former(new RkProductDefinition());
    RkgCountedPtr<RkProductRelationship> toPlain(
        new RkProductRelationship(RkgCountedPtr<RkStep>(former.GetPointer()), nullptr, nullptr));
    product.main->AddSon(toPlain);
    RkgCountedPtr<RkStep> plain(new RkStep());
    toPlain->SetRelatedDefinition(plain.GetPointer());
    // Added last, so that the plain entity stands between two definitions and a placeholder
    // written for it would show up in the middle of the indices.
    product.main->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(third.GetPointer()), nullptr, nullptr)));
    ASSERT_EQ(product.main->Sons().size, 3u);
    ElsewhereTable table(*product.main, u"main.prc", kVersion);
    const Bytes bytes = Write(product.file.GetPointer(), kVersion, *product.main, table.Setup());

    // The indices are decoded as bare numbers here, so this stream needs no owning file; the read
    // at the end resolves them.
    PlainReader decoded(bytes, kVersion);
    std::uint32_t value = 0;
    ASSERT_EQ(decoded.stream.ReadTypeId(value), 1u);
    RkStep base;
    ASSERT_EQ(base.Deserialize(decoded.stream), 1u);
    ProductStatusRecord status;
    RkgOwnedPtr<RkProductInformation> information;
    ASSERT_EQ(ReadProductInformation(decoded.stream, information, status), 1u);
    ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
    EXPECT_EQ(value, 0u) << "item blocks";
    ASSERT_EQ(decoded.stream.ReadBoolean(value), 1u);
    EXPECT_EQ(value, 0u) << "stored in another sub-file";
    // Three relationships give a count of 2. The first son is written as 1 although it is at index
    // 0 of Sons(), which shows that the numbers are positions in the file and not in the list of
    // sons.
    const std::uint32_t expected[] = {2, 1, 2};  // count, then the son's and the third's positions
    for (const std::uint32_t word : expected) {
        ASSERT_EQ(decoded.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, word);
    }
    RkString name;
    ASSERT_EQ(decoded.stream.ReadString(name), 1u);
    EXPECT_EQ(name, RkString(u"main.prc"));

    RkgCountedPtr<RkProductDefinition> read(new RkProductDefinition());
    ASSERT_EQ(Read(bytes, kVersion, product.file.GetPointer(), *read), 1u);
    // The relationship to the plain entity is lost on this path, and the remaining sons keep their
    // order.
    ASSERT_EQ(read->Sons().size, 2u);
    EXPECT_EQ(RkProductDefinition::SonDefinition(*read->Sons().data[0]), product.son.GetPointer());
    EXPECT_EQ(RkProductDefinition::SonDefinition(*read->Sons().data[1]), third.GetPointer());
    read->ClearSons();
}
