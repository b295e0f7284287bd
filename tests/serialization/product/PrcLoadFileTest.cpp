// The in-process PRC load: the fast check's codes, the version gate, the
// read options it hands to the read context and the model read it runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkInfoLoadFile.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "model/options/RkReadPrcParameters.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/RkXKDeserialization.h"
#include "session/RkStepSession.h"
#include "streaming/PrcReadOpen.h"
#include "support/PrintedText.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

// The model read the model-file reader will do, as far as the header: it
// records what the load handed it.
class HeaderOnlyModelFile : public RkModelFile {
public:
    // Notes the state the load has prepared before it consumes anything itself, then reads at most
    // the header. A return of 1 means success and 0 failure. If ReadPrcHeader does not answer 1,
    // the result is 0 whatever `answer` holds.
    std::uint32_t Deserialize(RkDeserialization& stream) override {
        ++reads;
        statusRecord = stream.GetStatusRecord();
        // Without a session currentWhileRead stays null, so a test that expects the target here
        // also proves that a session was current during the read.
        if (RkStepSession* const session = palvex::detail::CurrentSession()) {
            currentWhileRead = session->CurrentModelFile();
        }
        // Without a read context both option bytes keep 0xFF. The tests expect 0 or 1, so a load
        // that attaches no context cannot pass.
        if (RkDeserializationContext* const context = stream.GetReadContext()) {
            bitArrayOnly = context->UserDataOpaque;
            tessellationOption = context->TessellationOption;
        }
        // Added before the header read and independent of `answer`, so the definition is in the
        // model even when this read goes on to fail.
        if (addBareDefinition) {
            ProductDefinitions().Append(RkgCountedPtr<RkProductDefinition>(new RkProductDefinition));
        }
        // Taken before ReadPrcHeader, so it shows what the load did to the stream, including its
        // pass over referenced files, and nothing caused by the header read below.
        statusAtRead = stream.GetStatus();
        if (!readsHeader) {
            return answer;
        }
        return stream.ReadPrcHeader() == 1 ? answer : 0;
    }

    bool addBareDefinition = false;
    // An old-form stream has its header read by the load already.
    bool readsHeader = true;
    // Starts at a value that is not 0, so a model read that never ran cannot look like one that
    // met a clean stream.
    std::uint32_t statusAtRead = 0xFFFFFFFF;

    // Returned as it stands when readsHeader is false; otherwise returned only after the header
    // has read correctly.
    std::uint32_t answer = 1;
    int reads = 0;
    RkModelFile* currentWhileRead = nullptr;
    // Borrowed from whoever called the load. In Load below the record is a local, so this pointer
    // may be compared only until that call returns.
    RkInfoLoadFile* statusRecord = nullptr;
    std::uint8_t bitArrayOnly = 0xFF;
    std::uint8_t tessellationOption = 0xFF;
};

// Runs PrcLoadFile with a record that lives for this one call. Tests that need the log or the
// status afterwards must make their own record, as the referenced-file tests do.
std::int32_t Load(const std::string& path, HeaderOnlyModelFile& modelFile, RkReadParameters* parameters = nullptr) {
    RkInfoLoadFile record{RkString(path.c_str()), parameters};
    const std::int32_t answer = PrcLoadFile(&record, &modelFile);
    // A file turned away before the model read leaves statusRecord null, so the identity of the
    // record is required only when a read took place.
    EXPECT_TRUE(modelFile.reads == 0 || modelFile.statusRecord == &record);
    return answer;
}

// The first three loads share one parameters object and their order matters: each later step
// starts from the mode and flag the earlier one left. The last load passes no parameters and
// checks only the failure code.
TEST(PrcLoadFile, ReadsACurrentFormFileThroughTheModelRead) {
    const std::string path = WriteTempFile("load_tetra.prc", LoadFixture("tess_tetra.prc"));
    RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
    RkReadPrcParameters parameters;
    EXPECT_EQ(Load(path, *modelFile, &parameters), 0);
    EXPECT_EQ(modelFile->reads, 1);
    EXPECT_EQ(modelFile->bitArrayOnly, 1);
    EXPECT_EQ(modelFile->tessellationOption, 1);
    // The default read keeps the exact B-rep: the load leaves the caller's
    // mode, and a caller asking for tessellation only gets it.
    EXPECT_EQ(parameters.Tessellation.ReadMode, 0u);
    parameters.Tessellation.ReadMode = 2;
    RkgCountedPtr<HeaderOnlyModelFile> tessellated(new HeaderOnlyModelFile);
    EXPECT_EQ(Load(path, *tessellated, &parameters), 0);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 2u);

    // ReadMode is still 2 from the load above, so finding 0 afterwards shows that a load with
    // Flag1 set resets the mode. The same flag turns both context options from 1 to 0.
    parameters.Flag1 = 1;
    RkgCountedPtr<HeaderOnlyModelFile> again(new HeaderOnlyModelFile);
    EXPECT_EQ(Load(path, *again, &parameters), 0);
    EXPECT_EQ(again->bitArrayOnly, 0);
    EXPECT_EQ(again->tessellationOption, 0);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 0u);

    // The header reads correctly here, as in the loads above, so -1006 comes from the model read's
    // answer of 0 alone.
    RkgCountedPtr<HeaderOnlyModelFile> refused(new HeaderOnlyModelFile);
    refused->answer = 0;
    EXPECT_EQ(Load(path, *refused), -1006);
    EXPECT_EQ(refused->reads, 1);
}

// Each case is turned away before the model read, which the count of 0 reads proves. A wrong code
// and a check made too late therefore fail separately.
TEST(PrcLoadFile, AnswersTheFastChecksCodes) {
    std::vector<std::uint8_t> prd = LoadFixture("tess_tetra.prc");
    // Changes the third signature letter, so PRC becomes PRD while the rest of the file stays
    // valid. The -1003 can then come only from the signature.
    prd[2] = 'D';
    std::vector<std::uint8_t> newerMinimal = LoadFixture("tess_tetra.prc");
    // The minimal version follows the three signature bytes, at byte 3. 8228 is one above the 8227
    // that the milestone test expects at byte 7 of a saved file, so it is the smallest step beyond
    // it. The word at byte 7 is raised as well, to stay above the minimal version.
    PutWord(newerMinimal, 3, 8228);
    PutWord(newerMinimal, 7, 9000);
    struct Case {
        const char* what;
        std::string path;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"missing", ::testing::TempDir() + "no_such_file.prc", -1002},
        {"20 bytes", WriteTempFile("load_short.prc", std::vector<std::uint8_t>(20, 'P')), -1003},
        {"PRD", WriteTempFile("load_prd.prc", prd), -1003},
        {"minimal 8228", WriteTempFile("load_newer.prc", newerMinimal), -1007},
    };
    for (const Case& c : cases) {
        // A new model file for each case keeps the read count from carrying over.
        RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
        EXPECT_EQ(Load(c.path, *modelFile), c.expected) << c.what;
        EXPECT_EQ(modelFile->reads, 0) << c.what;
    }
}

// An old writer's file: one plain bit stream from its first bit.
std::vector<std::uint8_t> LegacyImage(const std::function<void(RkgSerialization&)>& write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkgSerialization out;
    RkgLegacyOutput legacy(out, &sink);
    write(out);
    // The bytes reach the array through the sink, so the section is ended and the output flushed
    // before the array is copied.
    EXPECT_EQ(out.EndSection(), 0u);
    EXPECT_TRUE(legacy.Flush());
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// An old-form header section: the stored version, a compression version (0:
// none), no names, the referenced files in the parent's own folder.
std::vector<std::uint8_t> LegacyParent(std::uint32_t storedVersion, std::uint32_t compression,
                                       const std::vector<std::string>& files) {
    // Capturing by reference works because LegacyImage calls the writer before it returns, while
    // the arguments still exist.
    return LegacyImage([&](RkgSerialization& out) {
        LegacyHeaderFields header;
        header.Version = storedVersion;
        header.Compressed = compression != 0;
        header.CompressionVersion = compression;
        WriteLegacyHeader(out, header);
        out.WriteUnsignedInteger(0);
        out.WriteUnsignedInteger(static_cast<std::uint32_t>(files.size()));
        for (const std::string& file : files) {
            // The names are scrambled with the seed of the header just written; another seed would
            // give names that the reader cannot turn back.
            WriteScrambled(out, header.Seed, file);
        }
        // One more string follows the names, but only when there is at least one file. With an
        // empty list the stream goes straight from the file count of 0 to the padding.
        if (!files.empty()) {
            WriteScrambled(out, header.Seed, "");
        }
        // Room for the fast check's larger header size.
        for (int i = 0; i < 32; ++i) {
            out.WriteCharacter(0);
        }
    });
}

// A path without a slash comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The last case is refused with -1006 after one read, not with -1007 after none. That places the
// refusal in the model read and shows that the fast check let the file through.
TEST(PrcLoadFile, AnOldFormStreamPassesTheVersionGateUnlessItIsNewerThanTheLibrary) {
    struct Case {
        const char* what;
        std::uint32_t storedVersion;
        std::uint32_t compression;
        bool readsHeader;
        std::int32_t expected;
        int reads;
    };
    // The compression version only counts below 6300, so an old-form header
    // that claims a version above the library's is read as the current form,
    // whose header it is not: the model read refuses it.
    const Case cases[] = {
        {"6100, compression 9000", 6100, 9000, false, 0, 1},
        {"6100, compression 5100", kPrcLegacyVersionOffset + 6100, 5100, false, 0, 1},
        {"8300, compression 9000", kPrcLegacyVersionOffset + 8300, 9000, true, -1006, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteTempFile("legacy_gate.prc", LegacyParent(c.storedVersion, c.compression, {}));
        RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
        // False for streams whose header the load has consumed. The last case needs true, because
        // its failure arises when ReadPrcHeader runs on a header of the wrong form.
        modelFile->readsHeader = c.readsHeader;
        EXPECT_EQ(Load(path, *modelFile), c.expected);
        EXPECT_EQ(modelFile->reads, c.reads);
        if (c.expected == 0) {
            EXPECT_EQ(modelFile->statusAtRead, 0u);
        }
    }
    // The read version is set through a free function and so is not tied to this test's streams.
    // Putting it back to 0 keeps it from reaching later tests.
    SetXKReadVersion(0);
}

// The log keeps one entry per referenced name in the header's order. Status 2 marks a file that
// was found but not loaded, and status 0 a name that was not found; neither changes the load's
// result of 0.
TEST(PrcLoadFile, AReferencedFileThatCannotBeOpenedNeverFailsTheLoad) {
    // Resolves beside the parent, but is no PRC file: the open refuses it.
    const std::string garbage = WriteTempFile("not_a_prc.prc", std::vector<std::uint8_t>(64, 'x'));
    const std::string parent =
        WriteTempFile("legacy_parent.prc", LegacyParent(6100, 0, {BaseName(garbage), "nowhere_to_be_found.prc"}));
    RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
    modelFile->readsHeader = false;
    RkInfoLoadFile record{RkString(parent.c_str()), nullptr};
    EXPECT_EQ(PrcLoadFile(&record, modelFile.Get()), 0);
    EXPECT_EQ(modelFile->reads, 1);
    EXPECT_EQ(modelFile->statusAtRead, 0u);
    ASSERT_EQ(record.Log.Subparts.size, 2u);
    EXPECT_EQ(record.Log.Subparts[0].Status, 2u);
    EXPECT_EQ(record.Log.Subparts[1].Status, 0u);

    // The same entry read on its own: -1002, and the parent stream stays fine.
    std::vector<std::uint8_t> bytes(8, 0);
    RkDeserializationContext context(6000);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    SubFileEntry entry;
    // The entry gets a target so that -1002 can come only from the file. An entry whose file
    // resolves but which has no target answers -1099 instead.
    entry.Carried = RkgCountedPtr<RkPRCAllBase>(new HeaderOnlyModelFile);
    entry.Record.Name = u"not_a_prc.prc";
    entry.Record.Path = RkString(garbage.c_str());
    EXPECT_EQ(ReadPrcSubPartFile(&stream, &entry, nullptr), -1002);
    EXPECT_EQ(stream.GetStatus(), 0u);
}

// CountingReader is a plain function without state of its own, so the count lives here and must be
// cleared before each pass.
int subPartCalls = 0;

std::int32_t CountingReader(RkDeserialization*, RkReferencedFileEntry*, RkDeserializationContext*) {
    ++subPartCalls;
    return 0;
}

// Runs the same two entries through an old-form stream and then a current-form one. The pass
// answers 0 both times, so only the call count shows whether it did any work.
TEST(PrcLoadFile, TheSubPartPassRunsOverOldFormReferencesOnly) {
    const std::string path = WriteTempFile("subpart_child.prc", LoadFixture("tess_tetra.prc"));
    for (const std::uint8_t legacy : {1, 0}) {
        std::vector<std::uint8_t> bytes(8, 0);
        RkDeserializationContext context(6000);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), legacy);
        stream.SetReadContext(&context);
        SubFileEntry found;
        found.Record.Name = u"child.prc";
        found.Record.Path = RkString(path.c_str());
        context.SubFiles().AddEntry(found, nullptr);
        SubFileEntry lost;
        lost.Record.Name = u"nowhere_to_be_found.prc";
        context.SubFiles().AddEntry(lost, nullptr);
        subPartCalls = 0;
        EXPECT_EQ(ReadPrcSubParts(&CountingReader, &stream, nullptr), 0);
        // Only the file that resolves is read, and only in an old-form stream.
        EXPECT_EQ(subPartCalls, legacy != 0 ? 1 : 0);

        // The library's own reader: an entry without a target model file
        // fails on its own; the parent stream stays fine.
        if (legacy != 0) {
            // Entry 0 resolves and gets as far as its missing target, hence -1099. Entry 1 has no
            // target either, but stops earlier because its file is not found, hence -1002.
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[0], nullptr), -1099);
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[1], nullptr), -1002);
            EXPECT_EQ(stream.GetStatus(), 0u);
        }
    }
}

std::vector<std::u16string> announced;
// The output table carries this variable's address as its context. Once it is nonzero, the pass
// over the referenced files ends after the current file.
std::uint32_t cancelFlag = 0;
bool cancelAfterFirst = false;

// Receives the path as a zero-terminated UTF-16 string and copies it. Raising the flag here
// happens before the announced file is read, and that file is still read.
void RecordPath(void* path) {
    announced.emplace_back(static_cast<const char16_t*>(path));
    if (cancelAfterFirst) {
        cancelFlag = 1;
    }
}

// Sets up by hand what a load would otherwise supply: an old-form stream, its read context, the
// attached record and the entries. ReadPrcSubParts can then run without a parent file.
class PrcSubPartFiles : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        announced.clear();
        cancelFlag = 0;
        cancelAfterFirst = false;
        // Starts from the table in force and replaces two fields, so the other output functions
        // keep working.
        RkOutputFunctions table = GetOutputFunctions();
        table.notify12 = &RecordPath;
        table.context = &cancelFlag;
        SetOutputFunctions(&table);
    }
    // The installed table points at this file's function and flag, so the defaults go back in
    // before the session is torn down.
    void TearDown() override {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
        SessionTest::TearDown();
    }

    // An old-form parent stream whose read context references `count`
    // copies of a PRC file, each into its own test model file.
    void Reference(std::uint32_t count) {
        const std::string path = WriteTempFile("subpart_child.prc", LoadFixture("tess_tetra.prc"));
        stream.SetReadContext(&context);
        // No load runs here to connect the record, so the slot is filled by hand. The tests read
        // the outcome of each child from this record's log.
        stream.GetStatusRecordSlot()->Record = &record;
        stream.GetStatusRecordSlot()->Attached = 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<HeaderOnlyModelFile> target(new HeaderOnlyModelFile);
            // Keeps a counted reference beside the entry's, so the tests can look into the target
            // after the pass.
            targets.push_back(target);
            SubFileEntry entry;
            entry.Carried = target.Get();
            entry.Record.Name = u"child.prc";
            entry.Record.Path = RkString(path.c_str());
            context.SubFiles().AddEntry(entry, nullptr);
        }
    }

    // Must stay ahead of `stream`, whose initializer takes bytes.data(): members are initialized
    // in the order of their declaration.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8, 0);
    RkDeserializationContext context{6000};
    RkDeserialization stream{bytes.data(), 8, 1};
    RkInfoLoadFile record;
    std::vector<RkgCountedPtr<HeaderOnlyModelFile>> targets;
};

// One child succeeds and one fails in the same pass, which shows that the failure stays with its
// own entry: the pass answers 0 and the parent stream keeps status 0.
TEST_F(PrcSubPartFiles, EachFileIsReadIntoItsTargetAndLogged) {
    Reference(2);
    targets[0]->addBareDefinition = true;
    targets[1]->answer = 0;

    // Makes a known model file current first, so the test can tell that each child becomes current
    // for its own read and that the earlier one is put back afterwards.
    RkgCountedPtr<RkModelFile> current(new RkModelFile);
    palvex::detail::RequireSession().SetCurrentModelFile(current.Get());
    // A null reader selects the library's own, which is why the targets' model reads run here.
    EXPECT_EQ(ReadPrcSubParts(nullptr, &stream, nullptr), 0);
    EXPECT_EQ(stream.GetStatus(), 0u);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_NE(announced[0].find(u"subpart_child.prc"), std::u16string::npos);
    for (const auto& target : targets) {
        EXPECT_EQ(target->reads, 1);
        EXPECT_EQ(target->currentWhileRead, target.Get());
    }
    EXPECT_EQ(palvex::detail::RequireSession().CurrentModelFile(), current.Get());
    ASSERT_EQ(record.Log.Subparts.size, 2u);
    EXPECT_EQ(record.Log.Subparts[0].Status, 1u);
    // A child whose model read fails is recorded as not loaded.
    EXPECT_EQ(record.Log.Subparts[1].Status, 2u);
    // A file of one definition without items gives that definition.
    ASSERT_EQ(targets[0]->ProductDefinitions().size, 1u);
    EXPECT_EQ(context.SubFiles().Entries[0].Object.GetPointer(), targets[0]->ProductDefinitions()[0].GetPointer());
    EXPECT_EQ(context.SubFiles().Entries[1].Object.GetPointer(), nullptr);
}

// RecordPath raises the flag at the first announcement. The first file is still read, the second
// is neither announced nor read, and the pass answers 0, so a cancel does not count as an error.
TEST_F(PrcSubPartFiles, ACancelStopsThePassAfterTheFile) {
    Reference(2);
    cancelAfterFirst = true;
    EXPECT_EQ(ReadPrcSubParts(nullptr, &stream, nullptr), 0);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(targets[0]->reads, 1);
    EXPECT_EQ(targets[1]->reads, 0);
}

std::vector<std::string> opened;

void RecordOpen(const char* path) { opened.emplace_back(path); }

// Watches every path the PRC read opens, with the working folder moved into
// a folder of its own that holds a readable "outside.prc" and "passwd".
class PrcSubFileFolders : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(tree.IsValid());
        opened.clear();
        previous = palvex::detail::SetPrcOpenObserver(&RecordOpen);
        tree.MakeFolder("work");
        tree.MakeFolder("files/sub");
        // These copies are valid PRC files in places a wrong search would reach: the working
        // folder and the folder above `files`. A stray lookup would then open a real file and show
        // up in `opened`, not just fail quietly.
        Put("work/outside.prc", LoadFixture("brep_analytic.prc"));
        Put("work/passwd", LoadFixture("brep_analytic.prc"));
        Put("outside.prc", LoadFixture("brep_analytic.prc"));
        // The working folder belongs to the whole process, so the old one is kept here and put
        // back in TearDown.
        saved = std::filesystem::current_path();
        std::filesystem::current_path(tree.Path("work"));
    }
    void TearDown() override {
        std::filesystem::current_path(saved);
        palvex::detail::SetPrcOpenObserver(previous);
        SessionTest::TearDown();
    }
    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the caller loads it.
        std::ofstream(tree.Path(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Loads the file with a model read that stops after the header section.
    std::int32_t LoadParent(const std::string& path, RkInfoLoadFile& record,
                            RkgCountedPtr<HeaderOnlyModelFile>& modelFile) {
        // Replaces any model file the caller passed in, so each load starts with fresh counters.
        // The record stays with the caller, who reads the log from it.
        modelFile = new HeaderOnlyModelFile;
        modelFile->readsHeader = false;
        record.FilePath = RkString(path.c_str());
        return PrcLoadFile(&record, modelFile.Get());
    }

    palvex::test::TempTree tree;
    std::filesystem::path saved;
    palvex::detail::PrcOpenObserver previous = nullptr;
};

TEST_F(PrcSubFileFolders, TheFolderAHeaderStoresIsNeverOpened) {
    // An old-form header storing the folder "/etc" and the sub-file "passwd".
    const std::vector<std::uint8_t> hostile =
        palvex::test::ReadFileBytes(std::string(PALVEX_TEST_FIXTURES) + "/hostile/old-header-stored-folder-etc.prc");
    ASSERT_FALSE(hostile.empty());
    Put("files/hostile.prc", hostile);
    RkInfoLoadFile record;
    RkgCountedPtr<HeaderOnlyModelFile> modelFile;
    LoadParent(tree.Path("files/hostile.prc"), record, modelFile);
    // Without this the loop below would also pass when the observer saw nothing at all.
    ASSERT_FALSE(opened.empty());
    for (const std::string& path : opened) {
        EXPECT_EQ(path, tree.Path("files/hostile.prc"));
    }
    // The stored folder is kept as the header's data.
    ASSERT_EQ(record.Log.Subparts.size, 1u);
    // The name is looked up beside the parent, where it does not exist. The valid `passwd` in the
    // working folder is not used, so the entry stays at 0, not found.
    EXPECT_EQ(record.Log.Subparts[0].Status, 0u);
}

TEST_F(PrcSubFileFolders, ARefusedNameOpensNothingAndIsLogged) {
    // Four ways out of the parent's folder: a step up, a step down followed by two up, an absolute
    // path and a step up with a backslash. From `files`, sub/../../outside.prc leads to the copy
    // in the tree's root, which exists, so a missing file cannot explain the refusal.
    for (const std::string& name : {std::string("../outside.prc"), std::string("sub/../../outside.prc"),
                                    tree.Path("outside.prc"), std::string("..\\outside.prc")}) {
        SCOPED_TRACE(name);
        Put("files/parent.prc", LegacyParent(6100, 0, {name}));
        opened.clear();
        // Must exist before the load, since it collects the message printed during it.
        palvex::test::PrintedText printed;
        RkInfoLoadFile record;
        RkgCountedPtr<HeaderOnlyModelFile> modelFile;
        EXPECT_EQ(LoadParent(tree.Path("files/parent.prc"), record, modelFile), 0);
        for (const std::string& path : opened) {
            EXPECT_EQ(path, tree.Path("files/parent.prc"));
        }
        EXPECT_NE(printed.Take().find("Refused file name"), std::string::npos);
        ASSERT_EQ(record.Log.Subparts.size, 1u);
        // A refused name is logged as 2, unlike a name that is merely not found, which is logged
        // as 0.
        EXPECT_EQ(record.Log.Subparts[0].Status, 2u);
        // The reader on its own refuses the entry with -1002.
        SubFileEntry entry;
        entry.Carried = RkgCountedPtr<RkPRCAllBase>(new HeaderOnlyModelFile);
        entry.Record.Name = RkString(name.c_str());
        std::vector<std::uint8_t> bytes(8, 0);
        RkDeserializationContext context(6000);
        RkDeserialization stream(bytes.data(), 8, 1);
        stream.SetReadContext(&context);
        EXPECT_EQ(ReadPrcSubPartFile(&stream, &entry, nullptr), -1002);
    }
}

TEST_F(PrcSubFileFolders, SubFilesBesideOrBelowTheParentAreReadThroughTheSameRoad) {
    Put("files/child.prc", LoadFixture("brep_analytic.prc"));
    Put("files/sub/deeper.prc", LoadFixture("nurbs_wire_points.prc"));
    // The second name uses a backslash and must still lead to files/sub/deeper.prc. The third
    // exists in the working folder and in the tree's root but not in `files`, so it must count as
    // not found.
    Put("files/parent.prc", LegacyParent(6100, 0, {"child.prc", "sub\\deeper.prc", "outside.prc"}));
    RkInfoLoadFile record;
    RkgCountedPtr<HeaderOnlyModelFile> modelFile;
    EXPECT_EQ(LoadParent(tree.Path("files/parent.prc"), record, modelFile), 0);
    EXPECT_EQ(record.Status, 0);
    ASSERT_EQ(record.Log.Subparts.size, 3u);
    // Status 1 only when the sub-file's model read answered 1.
    EXPECT_EQ(record.Log.Subparts[0].Status, 1u);
    EXPECT_EQ(record.Log.Subparts[1].Status, 1u);
    // Not in the parent's folder: the working folder is never searched.
    EXPECT_EQ(record.Log.Subparts[2].Status, 0u);
    // Searching for the prefix with rfind from position 0 can match only at the start, so a result
    // of 0 means that the path lies under `files`.
    for (const std::string& path : opened) {
        EXPECT_EQ(path.rfind(tree.Path("files/"), 0), 0u) << path;
    }
}

}  // namespace
