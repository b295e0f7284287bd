// The model-file reader: a written file read back whole, the checks of the
// model-file entity with what a failure leaves, the skip of another entity in
// its place, old versions, and the list of file structures the last one
// refers to.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgSchema.h"
#include "support/CountingAllocator.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::EmptyTreeModel;
using palvex::test::HostCallbacks;
using palvex::test::ModelFileRead;
using palvex::test::PrcHeaderWords;

class PrcModelFileReadTest : public palvex::test::SessionTest {};

// The unit value and its flag are set together because the read-back looks at both: HasValue tells
// whether a unit was given, Unit gives the number.
void NameAndUnit(RkModelFile& model, const char16_t* name, double unit) {
    model.SetName(name);
    model.ProductInformation().SetUnitValue(unit);
    model.ProductInformation().SetValueFlag(RkProductValueCode::kUnit, true);
}

TEST_F(PrcModelFileReadTest, AWrittenFileReadsBackWithItsFileStructuresInOrder) {
    EmptyTreeModel written(3);
    NameAndUnit(*written.model, u"three structures", 25.4);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);

    HostCallbacks host;
    ModelFileRead read(bytes);
    // The callbacks go onto the stream before the read, since the lines compared at the end are
    // the ones the host collects while it runs.
    read.stream.SetOutputCallbacks(&host.table);
    ASSERT_EQ(read.Read(), 1u);
    EXPECT_EQ(read.stream.GetStatus(), 0u);
    RkModelFile& model = *read.model;
    EXPECT_EQ(RkString(model.ModelName()).Compare(u"three structures"), 0);
    EXPECT_TRUE(model.ProductInformation().HasValue(RkProductValueCode::kUnit));
    // No tolerance is allowed: 25.4 has no exact binary form, so this holds only when the same
    // double comes back, not a rounded one.
    EXPECT_EQ(model.Unit(), 25.4);
    ASSERT_NE(model.GetModellerInformation(), nullptr);
    // The preset structure belongs to the read context's own record, while the three listed below
    // it belong to the records of the child contexts.
    EXPECT_EQ(model.GetPresetFileStructure(), read.context.FileStructureRecord().FileStructure());
    ASSERT_EQ(model.FileStructures().size, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Pointers are compared, not contents: the model must share the very objects the contexts
        // hold, in the same order.
        EXPECT_EQ(model.FileStructures().data[i].GetPointer(),
                  read.context.GetFileStructureContext(i)->FileStructureRecord().FileStructure())
            << i;
    }
    EXPECT_EQ(model.ProductOccurences().size, 0u);
    // FindAdditionalData gives an index, with -1 for no entry. No structure refers to another
    // here, so nothing is stored under 10157.
    EXPECT_EQ(model.GetPresetFileStructure()->FindAdditionalData(10157), -1);

    const std::vector<std::string> lines = host.Take();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "begin 2");
    EXPECT_EQ(lines[1], "message");
    EXPECT_EQ(lines[2], "range 20");
    EXPECT_EQ(lines.back(), "end");
    // The final position is reported exactly once. The positions before it are left open, because
    // 20 does not divide evenly by three structures.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "position 20"), 1);
}

TEST_F(PrcModelFileReadTest, TheIndicesOfTheFileStructuresPlaceThemInTheModel) {
    EmptyTreeModel written(2);
    // The model holds them the other way round.
    std::swap(written.model->FileStructures().data[0], written.model->FileStructures().data[1]);
    // Only the model's list was swapped. The child contexts keep their order, so the header still
    // lists child 0 first while the model has child 1 first.
    ModelFileRead read(palvex::test::WriteModelFile(written));
    ASSERT_EQ(read.Read(), 1u);
    ASSERT_EQ(read.model->FileStructures().size, 2u);
    // The expectation is crosswise: entry 0 of the model is the structure of context 1, and entry
    // 1 that of context 0. A reader that simply followed the header would fail both.
    EXPECT_EQ(read.model->FileStructures().data[0].GetPointer(),
              read.context.GetFileStructureContext(1)->FileStructureRecord().FileStructure());
    EXPECT_EQ(read.model->FileStructures().data[1].GetPointer(),
              read.context.GetFileStructureContext(0)->FileStructureRecord().FileStructure());
}

// An index given twice would leave another entry of the model empty: the
// list falls back to the header's order and the read goes on.
TEST_F(PrcModelFileReadTest, ARepeatedFileStructureIndexFallsBackToTheHeadersOrder) {
    EmptyTreeModel written(2);
    written.model->FileStructures().data[1] = written.model->FileStructures().data[0];
    // The second child has to name the shared structure too. Otherwise it would write one that the
    // model no longer holds, and such a file is refused instead of falling back.
    written.Child(1).FileStructureRecord().SetFileStructure(written.model->FileStructures().data[0].GetPointer());
    ModelFileRead read(palvex::test::WriteModelFile(written));
    ASSERT_EQ(read.Read(), 1u);
    ASSERT_EQ(read.model->FileStructures().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // Both contexts still read a structure of their own, so the fallback gives entry 0 from
        // context 0 and entry 1 from context 1, with neither left empty.
        EXPECT_EQ(read.model->FileStructures().data[i].GetPointer(),
                  read.context.GetFileStructureContext(i)->FileStructureRecord().FileStructure())
            << i;
    }
}

// The model-file entity up to its root count, as the writer writes it.
void EntityUpToRoots(RkSerialization& stream, std::uint32_t roots) {
    // An empty schema registry comes first, then the entity code and content. The reader takes the
    // values in this order, so a change here shifts everything behind it.
    RkgSchemaRegistry().Save(stream);
    RkModelFile model;
    stream.WriteUnsignedInteger(301);
    model.WriteBaseContent(stream);
    stream.WriteBool(0);
    stream.WriteDouble(1.0);
    // The count is the last value written. No root follows, so a large count promises more than
    // the stream holds.
    stream.WriteUnsignedInteger(roots);
}

TEST_F(PrcModelFileReadTest, AFailedReadLeavesAStatusAndKeepsTheRootsOfTheTreesItRead) {
    // A row changes either the model before it is written or the bytes after. The callback it does
    // not use is null and is skipped in the loop.
    struct Row {
        const char* name;
        // Changes the model, or the written file.
        std::function<void(EmptyTreeModel&)> model;
        std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> file;
        bool reported;
    };
    // This context is none of the children of a written model, and its structure has an identifier
    // of its own, so a root held by it matches no structure in the file. The rows keep only its
    // address, so it must outlive them.
    RkSerializationWriteContext stranger;
    stranger.FileStructureRecord().SetFileStructure(new RkFileStructure());
    stranger.FileStructureRecord().SetFileStructureUuid(RkUuid{9, 9, 9, 9});
    // Builds the callback for a bad root. A null holder stands for child 0 of the model the
    // callback is given, since that model does not exist yet when the table is filled.
    const auto root = [](RkSerializationWriteContext* holder, std::uint32_t index) {
        return [holder, index](EmptyTreeModel& m) {
            RkProductOccurenceRecord record;
            record.ExternalDataReference.WriteContext = holder != nullptr ? holder : &m.Child(0);
            record.ExternalDataReference.Index = index;
            m.context.RootRecords().Append(record);
        };
    };
    // In the first row an empty entry goes in at position 0, which moves the two structures to
    // positions 1 and 2. The file holds two structures, so valid indices are 0 and 1, and the
    // index 2 equals the count.
    const Row rows[] = {
        {"index equal to the count",
         [](EmptyTreeModel& m) { m.model->FileStructures().InsertAt(0, RkgCountedPtr<RkFileStructure>()); }, nullptr,
         true},
        {"root position 0", root(nullptr, 0xFFFFFFFF), nullptr, true},
        {"root in no file structure", root(&stranger, 0), nullptr, true},
        {"root naming no occurrence", root(nullptr, 0), nullptr, true},
        {"root count beyond the data", nullptr,
         [](const std::vector<std::uint8_t>& file) {
             // 0x0FFFFFFF announces 268,435,455 roots, with the stream ending right behind the
             // count.
             return palvex::test::ReplaceModelFileData(
                 file, [](RkSerialization& stream) { EntityUpToRoots(stream, 0x0FFFFFFF); });
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HostCallbacks host;
        EmptyTreeModel written(2);
        if (row.model) {
            row.model(written);
        }
        std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
        if (row.file) {
            bytes = row.file(bytes);
        }
        RkInfoLoadFile record;
        ModelFileRead read(bytes, &record);
        // The watch starts after the file has been written and handed to the reader. At even one
        // byte per root the last row would ask for about 256 MB, so the limit of 65536 shows that
        // the count is refused before any list is sized by it.
        palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(read.Read(), 0u);
        EXPECT_LE(watch.Largest(), 65536u);
        EXPECT_EQ(read.stream.GetStatus(), 1u);
        // The model-file entity failed after both trees were read whole: the
        // model keeps their roots and structures.
        EXPECT_EQ(read.model->ProductOccurences().size, 2u);
        // Two is the number of trees in the file, also in the row whose written model had three
        // entries.
        EXPECT_EQ(read.model->FileStructures().size, 2u);
        const std::vector<std::string> errors = host.Take("error");
        if (row.reported) {
            ASSERT_FALSE(errors.empty());
            // Only the first message is fixed, so later ones may follow it. The status record must
            // carry the matching code.
            EXPECT_EQ(errors.front(), "error PRC file is corrupted\n");
            EXPECT_EQ(record.Status, -1006);
        }
    }
}

TEST_F(PrcModelFileReadTest, AFileCutAnywhereFailsWithAStatus) {
    EmptyTreeModel written(2);
    NameAndUnit(*written.model, u"cut", 1.0);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    // The cuts fall at 0, 13, 26, 39 and so on. The first is an empty file, and the bound keeps
    // the whole file out, so each cut must fail.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 13) {
        SCOPED_TRACE(cut);
        HostCallbacks host;
        RkInfoLoadFile record;
        ModelFileRead read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut), &record);
        EXPECT_EQ(read.Read(), 0u);
        // Which status it is depends on where the cut falls, so any value but zero will do.
        EXPECT_NE(read.stream.GetStatus(), 0u);
        // In contrast to the damaged entity above, which keeps two roots, a cut file leaves none
        // at any of the cuts tried.
        EXPECT_EQ(read.model->ProductOccurences().size, 0u);
        // The caller who asked for a status record gets the status; past the
        // header, whose refusal sets the record alone, it is also printed.
        EXPECT_EQ(record.Status, read.stream.GetReadStatusCode());
        constexpr std::size_t kFixedHeaderBytes = 27;
        // Cuts 0, 13 and 26 lie inside the 27 bytes, so 39 is the first one that must also print
        // an error.
        if (cut >= kFixedHeaderBytes) {
            EXPECT_FALSE(host.Take("error").empty());
        }
    }
}

TEST_F(PrcModelFileReadTest, AnotherEntityInPlaceOfTheModelFileIsReadPastAndGivesTheSkipsAnswer) {
    struct Row {
        const char* name;
        std::vector<std::uint32_t> description;
        std::uint32_t result;
    };
    // Both rows put the same entity into the file and differ only in its description. The second
    // list contains 999, the code it is registered under, so following it leads back into itself
    // and must end in a failure.
    const Row rows[] = {
        {"two values described", {19, 3, 3, 21}, 1},
        {"a description that reads itself", {19, 15, 26, 1000, 6, 999, 21}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EmptyTreeModel written(1);
        NameAndUnit(*written.model, u"not read", 3.0);
        const std::vector<std::uint8_t> bytes = palvex::test::ReplaceModelFileData(
            palvex::test::WriteModelFile(written), [&row](RkSerialization& stream) {
                RkgSchemaRegistry registry;
                auto* schema = new RkgSchema();
                for (const std::uint32_t token : row.description) {
                    schema->tokens.Append(token);
                }
                registry.AddSchema(999, schema);
                // The registry is saved ahead of the entity, because the reader needs the
                // description of 999 by the time it meets that code.
                registry.Save(stream);
                // The code 999 stands where a model-file entity has 301. The two numbers behind it
                // are the content that the first description covers.
                stream.WriteUnsignedInteger(999);
                stream.WriteUnsignedInteger(70000);
                stream.WriteUnsignedInteger(70001);
            });
        ModelFileRead read(bytes);
        EXPECT_EQ(read.Read(), row.result);
        // Result and status must agree: a status of zero goes with a result of 1 and with nothing
        // else.
        EXPECT_EQ(read.stream.GetStatus() == 0, row.result == 1);
        // Read past, the entity gives no structures; a read that failed in it
        // keeps the structure read before.
        EXPECT_EQ(read.model->FileStructures().size, row.result == 1 ? 0u : 1u);
    }
}

TEST_F(PrcModelFileReadTest, AnOlderVersionCarriesNoSchemasAndReadsBack) {
    for (const std::uint32_t version : {7093u, 7094u}) {
        SCOPED_TRACE(version);
        EmptyTreeModel written(2, version);
        NameAndUnit(*written.model, u"older", 2.0);
        const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
        // The word sits at offset 3, directly behind the three letters PRC.
        EXPECT_EQ(WordAt(bytes, 3), version) << "the minimal version for read";
        ModelFileRead read(bytes);
        ASSERT_EQ(read.Read(), 1u);
        // Looking for a schema table that is not there would shift every later value, which the
        // name, the unit and the structure count would show.
        EXPECT_EQ(RkString(read.model->ModelName()).Compare(u"older"), 0);
        EXPECT_EQ(read.model->Unit(), 2.0);
        EXPECT_EQ(read.model->FileStructures().size, 2u);
    }
}

TEST_F(PrcModelFileReadTest, TheFileStructuresTheLastOneRefersToAreKeptWithTheModel) {
    struct Row {
        const char* name;
        std::vector<std::uint32_t> references;
    };
    for (const Row& row : {Row{"none", {}}, Row{"the first", {0}}, Row{"both others", {0, 1}}}) {
        SCOPED_TRACE(row.name);
        EmptyTreeModel written(3);
        for (const std::uint32_t reference : row.references) {
            // Child 2 is the last of three, so 0 and 1 name the two structures before it.
            written.Child(2).GetReferencedSubFiles().Append(reference);
        }
        ModelFileRead read(palvex::test::WriteModelFile(written));
        ASSERT_EQ(read.Read(), 1u);
        const RkgCountedPtr<RkgAdditionalData> kept = read.model->GetPresetFileStructure()->GetAdditionalData(10157);
        // An empty list is not stored as an empty entry: the key is absent altogether.
        if (row.references.empty()) {
            EXPECT_EQ(kept.GetPointer(), nullptr);
            continue;
        }
        ASSERT_NE(kept.GetPointer(), nullptr);
        // The cast is unchecked and relies on the reader storing this one type under 10157.
        const auto& words = static_cast<const RkgAdditionalDataBaseTypes*>(kept.GetPointer())->words;
        // The order counts as well as the values, so {0, 1} must not come back as {1, 0}.
        EXPECT_EQ(std::vector<std::uint32_t>(words.data, words.data + words.size), row.references);
    }
}

TEST_F(PrcModelFileReadTest, AnotherApplicationsExtensionBlockIsKeptAsBits) {
    EmptyTreeModel written(1);
    NameAndUnit(*written.model, u"kept", 4.0);
    // The foreign identifier has to be set before the write, since it travels in the file and
    // decides how the reader treats the extension blocks.
    written.model->GetPresetFileStructure()->SetApplicationUuid(RkUuid{1, 2, 3, 4});
    ModelFileRead read(palvex::test::WriteModelFile(written));
    ASSERT_EQ(read.Read(), 1u);
    // The checks below only mean something in this mode, so the test ends here if the stream is
    // not in it.
    ASSERT_TRUE(read.stream.IsBitArrayOnly());
    // The base content and the unit are read; the block stays as it was.
    EXPECT_EQ(RkString(read.model->ModelName()).Compare(u"kept"), 0);
    EXPECT_EQ(read.model->Unit(), 4.0);
    // The result is an index and 0 is a valid one, so the test is for zero or more.
    EXPECT_GE(read.model->FindAdditionalData(kPrcUserDataKey), 0);
}

TEST_F(PrcModelFileReadTest, ACancelStopsTheReadAfterAFileStructureAndReportsNothing) {
    EmptyTreeModel written(2);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    HostCallbacks host;
    // The flag is up before the read begins, so the first time the reader looks at it, it finds
    // the cancel.
    host.cancel = 1;
    RkInfoLoadFile record;
    ModelFileRead read(bytes, &record);
    read.stream.SetOutputCallbacks(&host.table);
    EXPECT_EQ(read.Read(), 0u);
    const std::vector<std::string> lines = host.Take();
    // The range of 20 is shared by two structures, 10 for each, so position 10 would mean the read
    // had gone on past the first.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "position 10"), 0) << "stopped after the first";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }),
              0);
    // The model's list stays empty although a structure was read, unlike a failure in the
    // model-file entity, which leaves both in place.
    EXPECT_EQ(read.model->FileStructures().size, 0u);
}

}  // namespace
