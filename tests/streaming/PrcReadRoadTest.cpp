// A PRC file through the read entry: by reader type 24, by its extension and
// by the fast check of an unknown extension, each reaching the in-process
// reader, whose load reads the whole model; the codes of files it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkReadPrcParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "plugins/readers/ReaderRegistry.h"
#include "plugins/readers/RkReaderHandler.h"
#include "support/FileBytes.h"
#include "support/PrcRoundTrip.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

using palvex::test::Utf8;

// The first file structure's first section offset: where the header ends.
constexpr std::size_t kFirstSectionOffsetAt = 71;

// Recurses depth first, one line per occurrence, two spaces of indent per level. The result is
// compared as plain text, so a lost son, a changed order or a different item count shows up as a
// string difference.
void Describe(const RkProductOccurence& occurrence, std::string& out, int depth) {
    const RkWChar* const name = occurrence.GetName();
    // An occurrence without a name prints as "?", so it still takes its line in the text and no
    // null pointer is handed to RkString.
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + (name != nullptr ? Utf8(RkString(name)) : "?");
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        out += " items=" + std::to_string(part->RepresentationItems().size);
    }
    out += "\n";
    const RkProductOccurenceList& sons = occurrence.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        // The depth bound ends the recursion even if an occurrence were reached again through its
        // own sons. Tree starts at depth 1, so levels 1 to 16 are printed and anything deeper is
        // left out of both sides of a comparison.
        if (const RkProductOccurence* son = sons.data[i].GetPointer(); son != nullptr && depth < 16) {
            Describe(*son, out, depth + 1);
        }
    }
}

// Every file structure with the occurrences it holds, their parts' item
// counts and their sons.
std::string Tree(RkModelFile& model) {
    std::string out;
    RkModelFile::FileStructureList& structures = model.FileStructures();
    for (std::uint32_t i = 0; i < structures.size; ++i) {
        RkFileStructure* const structure = structures.data[i].GetPointer();
        if (structure == nullptr) {
            continue;
        }
        // The number is the length of the list, null entries included, while the lines below it
        // come from non-null entries. A null entry therefore still shows, as a count larger than
        // the number of top-level lines.
        out += "structure " + std::to_string(structure->ProductOccurences().size) + "\n";
        for (std::uint32_t k = 0; k < structure->ProductOccurences().size; ++k) {
            if (const RkProductOccurence* occurrence = structure->ProductOccurences().data[k].GetPointer()) {
                Describe(*occurrence, out, 1);
            }
        }
    }
    return out;
}

// Gives the reference text by loading the file directly, without a reader handler or the read
// entry. LoadPrc reports success as 1, where the handler and the entry use 0. The check is an
// EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::string LoadedTree(const std::string& path) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *model);
    EXPECT_EQ(loaded.result, 1u) << path;
    // The text must be taken before the occurrences are cleared on the next line, or there would
    // be nothing left to describe.
    const std::string tree = Tree(*model);
    model->ClearProductOccurences();
    return tree;
}

// Replaces whatever the path held. The stream is a temporary, so it is flushed and closed when the
// statement ends, and callers can read the file straight away.
void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

class PrcReadRoad : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // temporary directory.
        ASSERT_TRUE(tree.IsValid());
    }

    // The files the road must read: two fixtures and one the library wrote.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Readable() {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        for (const char* name : {"brep_analytic", "nurbs_wire_points"}) {
            files.emplace_back(name, palvex::test::PrcFixtureBytes(std::string(name) + ".prc"));
        }
        // The first test later writes this same path again, as name plus ".prc", but with the
        // bytes returned here, so the content stays the same.
        const std::string written = tree.Path("written.prc");
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        EXPECT_EQ(palvex::test::SavePrc(*model, written.c_str()), 0u);
        model->ClearProductOccurences();
        files.emplace_back("written", palvex::test::ReadFileBytes(written));
        return files;
    }

    // The handler's load, as the read entry calls it; the record's code too.
    std::int32_t LoadThrough(RkReaderHandler& handler, const std::string& path, std::string* treeOut = nullptr) {
        // Declared before the record, which is given its address, so that it is destroyed after
        // the record.
        RkReadPrcParameters parameters;
        RkInfoLoadFile record(RkString(path.c_str()), &parameters);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        const std::int32_t code = handler.LoadFile(&record, model.Get());
        // The load reports its result twice, as return value and in the record; both must agree on
        // success and on refusal.
        EXPECT_EQ(record.Status, code) << path;
        if (treeOut != nullptr) {
            *treeOut = Tree(*model);
        }
        model->ClearProductOccurences();
        return code;
    }

    // The starting values of code (1) and status (0) differ from what the tests expect (0 or a
    // negative code, and 1 or 2), so an entry that left status untouched would be noticed.
    struct EntryRead {
        std::int32_t code = 1;
        std::uint32_t status = 0;
        std::uint32_t readerType = 0;
        std::string tree;
        std::string modelName;
        // What the log brought back of the load.
        std::int32_t loadStatus = 1;
        RkReadFailure failure;
    };

    // The read entry by type (24) or, for 0, by the file's name and bytes.
    EntryRead ReadEntry(const std::string& path, std::uint32_t byType) {
        EntryRead out;
        RkReadParameters parameters;
        RkModelFile modelFile;
        RkReadLogManager log;
        RkFileStructureList structures;
        std::uint32_t callerValue = 0;
        // Goes in as the requested type and comes back as the type used: a 0 that returns as 24
        // shows that the entry picked the reader itself.
        out.readerType = byType;
        out.code = ReadFileWithReader(parameters, nullptr, modelFile, log, 0, RkString(path.c_str()),
                                      byType != 0 ? &callerValue : nullptr, 0, true, structures, out.readerType,
                                      out.status, true, true);
        out.tree = Tree(modelFile);
        out.modelName = Utf8(RkString(modelFile.ModelName()));
        out.loadStatus = log.LoadStatus;
        out.failure = log.Failure;
        return out;
    }

    palvex::test::TempTree tree;
};

TEST_F(PrcReadRoad, EveryRouteReachesTheInProcessReaderAndReadsTheWholeModel) {
    RkReaderHandler* const prc = FindReaderHandlerByType(24);
    ASSERT_NE(prc, nullptr);
    ASSERT_EQ(GetLoadedReaderHandler(prc->Data.Name, RkString(u"")), prc);
    for (const auto& [name, bytes] : Readable()) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        // The same bytes go under two names: ".prc" can be matched by extension, while ".bin" has
        // to be recognised from its content.
        const std::string asPrc = tree.Path(name + ".prc");
        const std::string asBin = tree.Path(name + ".bin");
        Write(asPrc, bytes);
        Write(asBin, bytes);
        const std::string expected = LoadedTree(asPrc);
        // The independent writer names every model so; ours keeps the name it was given.
        const std::string expectedName = name == "written" ? "Cube and cylinder" : "PRC file";
        // Guards the comparisons below: two trees without any part would also be equal, yet prove
        // nothing about the model being read.
        ASSERT_NE(expected.find("items="), std::string::npos) << expected;

        for (const std::string& path : {asPrc, asBin}) {
            RkString found;
            EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), found), 0) << path;
            EXPECT_EQ(Utf8(found), "Prcvek");
            std::string read;
            EXPECT_EQ(LoadThrough(*prc, path, &read), 0);
            EXPECT_EQ(read, expected);
        }
        struct Route {
            const char* what;
            std::string path;
            std::uint32_t type;
        };
        // Type 24 is paired with the ".bin" file so that the extension cannot help that route; the
        // two routes with type 0 differ in the file name alone.
        for (const Route& route : {Route{"type 24", asBin, 24}, Route{"extension", asPrc, 0},
                                   Route{"fast check", asBin, 0}}) {
            SCOPED_TRACE(route.what);
            const EntryRead read = ReadEntry(route.path, route.type);
            EXPECT_EQ(read.code, 0);
            EXPECT_EQ(read.status, 1u);
            EXPECT_EQ(read.readerType, 24u);
            EXPECT_EQ(read.tree, expected);
            EXPECT_EQ(read.loadStatus, 0);
            EXPECT_EQ(read.failure.What, RkReadFailure::kNoFailure);
            EXPECT_EQ(read.modelName, expectedName);
        }
    }
}

TEST_F(PrcReadRoad, AFileThatIsNoPrcOrIsCutAfterItsHeaderIsRefusedWithItsCode) {
    RkReaderHandler* const prc = FindReaderHandlerByType(24);
    ASSERT_EQ(GetLoadedReaderHandler(prc->Data.Name, RkString(u"")), prc);
    const std::string text = tree.WriteFile("x.prc", "This is a text file, not a PRC file at all.\n");
    EXPECT_EQ(LoadThrough(*prc, text), -1003);
    RkString found;
    // The ".prc" extension is not enough to be given a reader; the content has to fit as well.
    EXPECT_EQ(FindReaderForFile(RkString(text.c_str()), found), -1);
    // Without a type the refusal is the entry's own return code. With type 24, below, the entry
    // returns 0 for the same file, and the refusal shows in status 2 and in the log.
    const EntryRead byName = ReadEntry(text, 0);
    EXPECT_EQ(byName.code, -1003);
    EXPECT_EQ(byName.status, 2u);
    EXPECT_EQ(byName.loadStatus, -1003);
    const EntryRead byType = ReadEntry(text, 24);
    EXPECT_EQ(byType.code, 0);
    EXPECT_EQ(byType.status, 2u);
    // The reader ran and refused the file: its code comes back in the log.
    EXPECT_EQ(byType.loadStatus, -1003);
    EXPECT_EQ(byType.failure.What, RkReadFailure::kNoFailure);

    for (const char* name : {"brep_analytic.prc", "nurbs_wire_points.prc"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = palvex::test::PrcFixtureBytes(name);
        const std::uint32_t headerEnd = WordAt(bytes, kFirstSectionOffsetAt);
        ASSERT_GT(headerEnd, 27u);
        // The offset must lie inside the file, because resize with a larger value would append
        // zeros instead of cutting.
        ASSERT_LT(headerEnd, bytes.size());
        bytes.resize(headerEnd);
        const std::string cut = tree.Path(std::string("cut_") + name);
        Write(cut, bytes);
        std::string read;
        EXPECT_EQ(LoadThrough(*prc, cut, &read), -1006);
        // The intact header still gets the file a reader, so the entry returns 0, unlike for the
        // text file. The damage is reported through status, the log's code and the failure record,
        // which names a section and a reason.
        const EntryRead entry = ReadEntry(cut, 0);
        EXPECT_EQ(entry.code, 0);
        EXPECT_EQ(entry.status, 2u);
        // An empty text means that no file structure is left in the model: a failed load must not
        // hand back a partial one.
        EXPECT_EQ(entry.tree, "");
        EXPECT_EQ(entry.loadStatus, -1006);
        EXPECT_EQ(entry.failure.What, RkReadFailure::kDamaged);
        EXPECT_NE(entry.failure.Section, RkReadSection::kNone);
        EXPECT_FALSE(entry.failure.Reason.IsEmpty());
    }
}

}  // namespace
