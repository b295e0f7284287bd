// The in-process PRC load: the fast check's codes, the version gate, the
// read options it hands to the read context and the model read it runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkOutputFunctions.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "plugins/readers/RkInfoLoadFile.h"
#include "serialization/PrcReaderFunctions.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkReadPrcParameters.h"
#include "serialization/SerializationTestSupport.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"

namespace {

// The model read the model-file reader will do, as far as the header: it
// records what the load handed it.
class HeaderOnlyModelFile : public RkModelFile {
public:
    // Everything the tests look at is copied out before the header is read, so it is recorded even
    // when the read then fails. The result is `answer` only if ReadPrcHeader gives 1; a bad header
    // gives 0 whatever `answer` holds.
    std::uint32_t Deserialize(RkDeserialization& stream) override {
        ++reads;
        statusRecord = stream.GetStatusRecord();
        // The plain TEST cases set up no session fixture, so a missing session is accepted and
        // currentWhileRead then stays null.
        if (RkStepSession* const session = palvex::detail::CurrentSession()) {
            currentWhileRead = session->CurrentModelFile();
        }
        if (RkDeserializationContext* const context = stream.GetReadContext()) {
            bitArrayOnly = context->UserDataOpaque;
            tessellationOption = context->TessellationOption;
        }
        // The definition is added during the read, so the caller finds it in the model file as if
        // it came from the file.
        if (addBareDefinition) {
            ProductDefinitions().Append(RkgCountedPtr<RkProductDefinition>(new RkProductDefinition));
        }
        return stream.ReadPrcHeader() == 1 ? answer : 0;
    }

    // Makes the read leave one product definition without items, the case in which the sub-part
    // pass hands a definition to its entry.
    bool addBareDefinition = false;

    // What the read returns after a good header; 0 makes the load fail.
    std::uint32_t answer = 1;
    // A count of 0 shows that the load stopped before it reached the model read.
    int reads = 0;
    RkModelFile* currentWhileRead = nullptr;
    RkInfoLoadFile* statusRecord = nullptr;
    // 0xFF differs from both expected values, 0 and 1, so an option that was not recorded cannot
    // pass for one that was.
    std::uint8_t bitArrayOnly = 0xFF;
    std::uint8_t tessellationOption = 0xFF;
};

// The record lives only for this call, so the status record kept in the model file is compared
// here and must not be followed afterwards. When the read never ran there is nothing to compare,
// hence the test on `reads`.
std::int32_t Load(const std::string& path, HeaderOnlyModelFile& modelFile, RkReadParameters* parameters = nullptr) {
    RkInfoLoadFile record{RkString(path.c_str()), parameters};
    const std::int32_t answer = PrcLoadFile(&record, &modelFile);
    EXPECT_TRUE(modelFile.reads == 0 || modelFile.statusRecord == &record);
    return answer;
}

// Three loads of one file: with default parameters, with Flag1 set, and with a model read that
// fails. Each takes a new model file because `reads` adds up over the object's life.
TEST(PrcLoadFile, ReadsACurrentFormFileThroughTheModelRead) {
    const std::string path = WriteTempFile("load_tetra.prc", LoadFixture("tess_tetra.prc"));
    RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
    RkReadPrcParameters parameters;
    EXPECT_EQ(Load(path, *modelFile, &parameters), 0);
    EXPECT_EQ(modelFile->reads, 1);
    EXPECT_EQ(modelFile->bitArrayOnly, 1);
    EXPECT_EQ(modelFile->tessellationOption, 1);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 2u);

    // The same parameters object goes in again with only Flag1 changed, so ReadMode going from 2
    // to 0 shows that the load writes its choice back into the caller's parameters.
    parameters.Flag1 = 1;
    RkgCountedPtr<HeaderOnlyModelFile> again(new HeaderOnlyModelFile);
    EXPECT_EQ(Load(path, *again, &parameters), 0);
    EXPECT_EQ(again->bitArrayOnly, 0);
    EXPECT_EQ(again->tessellationOption, 0);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 0u);

    // One read with the answer -1006 shows that the failure comes from the model read and not from
    // the checks before it. This load also runs without parameters.
    RkgCountedPtr<HeaderOnlyModelFile> refused(new HeaderOnlyModelFile);
    refused->answer = 0;
    EXPECT_EQ(Load(path, *refused), -1006);
    EXPECT_EQ(refused->reads, 1);
}

TEST(PrcLoadFile, AnswersTheFastChecksCodes) {
    std::vector<std::uint8_t> prd = LoadFixture("tess_tetra.prc");
    // Byte 2 is the third letter of the "PRC" signature, so the file now starts with "PRD".
    prd[2] = 'D';
    std::vector<std::uint8_t> newerMinimal = LoadFixture("tess_tetra.prc");
    // The word at byte 3 is the minimal version. 8228 is one above the 8227 that a saved file
    // carries at byte 7, and the load answers -1007.
    PutWord(newerMinimal, 3, 8228);
    PutWord(newerMinimal, 7, 9000);
    struct Case {
        const char* what;
        std::string path;
        std::int32_t expected;
    };
    // A file that is too short and one with a wrong signature share the code -1003; a missing file
    // has its own, -1002.
    const Case cases[] = {
        {"missing", ::testing::TempDir() + "no_such_file.prc", -1002},
        {"20 bytes", WriteTempFile("load_short.prc", std::vector<std::uint8_t>(20, 'P')), -1003},
        {"PRD", WriteTempFile("load_prd.prc", prd), -1003},
        {"minimal 8228", WriteTempFile("load_newer.prc", newerMinimal), -1007},
    };
    // `reads` must stay 0 in each case: the refusal comes before the model file is touched.
    for (const Case& c : cases) {
        RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
        EXPECT_EQ(Load(c.path, *modelFile), c.expected) << c.what;
        EXPECT_EQ(modelFile->reads, 0) << c.what;
    }
}

// Kept at file scope because the reader is passed as a plain function and gets nothing of the
// test's own; the test sets it back to 0 before each pass.
int subPartCalls = 0;

std::int32_t CountingReader(RkDeserialization*, RkReferencedFileEntry*, RkDeserializationContext*) {
    ++subPartCalls;
    return 0;
}

TEST(PrcLoadFile, TheSubPartPassRunsOverOldFormReferencesOnly) {
    const std::string path = WriteTempFile("subpart_child.prc", LoadFixture("tess_tetra.prc"));
    // The third constructor argument marks the old form. The round with 1 reads the resolvable
    // reference, the round with 0 reads none.
    for (const std::uint8_t legacy : {1, 0}) {
        std::vector<std::uint8_t> bytes(8, 0);
        RkDeserializationContext context(6000);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), legacy);
        // The pass finds its references through the stream's read context, so the context has to
        // be attached first.
        stream.SetReadContext(&context);
        SubFileEntry found;
        found.Record.Name = u"child.prc";
        found.Record.Path = RkString(path.c_str());
        context.SubFiles().AddEntry(found, nullptr);
        SubFileEntry lost;
        // This entry has a name but no path, so it cannot be resolved; the pass skips it and still
        // answers 0.
        lost.Record.Name = u"nowhere_to_be_found.prc";
        context.SubFiles().AddEntry(lost, nullptr);
        subPartCalls = 0;
        EXPECT_EQ(ReadPrcSubParts(&CountingReader, &stream, nullptr), 0);
        // Only the file that resolves is read, and only in an old-form stream.
        EXPECT_EQ(subPartCalls, legacy != 0 ? 1 : 0);

        // The library's own reader: an entry without a target model file
        // fails on its own; the parent stream stays fine.
        if (legacy != 0) {
            // The first entry resolves but has no target, giving -1099; the second is not found,
            // giving the same -1002 as a missing file.
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[0], nullptr), -1099);
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[1], nullptr), -1002);
            EXPECT_EQ(stream.GetStatus(), 0u);
        }
    }
}

// The callbacks carry no test object, so they report through these file-scope variables, which
// SetUp clears before each test.
std::vector<std::u16string> announced;
std::uint32_t cancelFlag = 0;
bool cancelAfterFirst = false;

// The path arrives as an untyped pointer to zero-terminated UTF-16 text and is copied at once. A
// cancel raised here comes while its file is still to be read, and that file is finished all the
// same.
void RecordPath(void* path) {
    announced.emplace_back(static_cast<const char16_t*>(path));
    if (cancelAfterFirst) {
        cancelFlag = 1;
    }
}

class PrcSubPartFiles : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        announced.clear();
        cancelFlag = 0;
        cancelAfterFirst = false;
        // Starts from the functions in force, so only the path notification and the cancel flag's
        // address differ.
        RkOutputFunctions table = GetOutputFunctions();
        table.notify12 = &RecordPath;
        table.context = &cancelFlag;
        SetOutputFunctions(&table);
    }
    void TearDown() override {
        // The defaults go back before the session is taken down; otherwise later tests would still
        // call RecordPath.
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
        SessionTest::TearDown();
    }

    // An old-form parent stream whose read context references `count`
    // copies of a PRC file, each into its own test model file.
    void Reference(std::uint32_t count) {
        const std::string path = WriteTempFile("subpart_child.prc", LoadFixture("tess_tetra.prc"));
        stream.SetReadContext(&context);
        // The sub-part log is written into this record, so it must be attached before the pass
        // runs.
        stream.GetStatusRecordSlot()->Record = &record;
        stream.GetStatusRecordSlot()->Attached = 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<HeaderOnlyModelFile> target(new HeaderOnlyModelFile);
            // The fixture keeps its own counted reference, so the tests can inspect each target
            // after the pass.
            targets.push_back(target);
            SubFileEntry entry;
            entry.Object = target.Get();
            entry.Record.Name = u"child.prc";
            entry.Record.Path = RkString(path.c_str());
            context.SubFiles().AddEntry(entry, nullptr);
        }
    }

    // Members are built in the order of declaration: the stream takes bytes.data(), so `bytes` has
    // to stay above it.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(8, 0);
    RkDeserializationContext context{6000};
    RkDeserialization stream{bytes.data(), 8, 1};
    RkInfoLoadFile record;
    std::vector<RkgCountedPtr<HeaderOnlyModelFile>> targets;
};

TEST_F(PrcSubPartFiles, EachFileIsReadIntoItsTargetAndLogged) {
    Reference(2);
    targets[0]->addBareDefinition = true;
    targets[1]->answer = 0;

    // A separate model file is made current first, so that the check at the end can tell whether
    // the pass put it back.
    RkgCountedPtr<RkModelFile> current(new RkModelFile);
    palvex::detail::RequireSession().SetCurrentModelFile(current.Get());
    // With no reader given, the pass uses the library's own, which fills the targets. The failing
    // second child changes neither the answer nor the parent's status.
    EXPECT_EQ(ReadPrcSubParts(nullptr, &stream, nullptr), 0);
    EXPECT_EQ(stream.GetStatus(), 0u);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_NE(announced[0].find(u"subpart_child.prc"), std::u16string::npos);
    for (const auto& target : targets) {
        EXPECT_EQ(target->reads, 1);
        // Each child is the session's current model file during its own read.
        EXPECT_EQ(target->currentWhileRead, target.Get());
    }
    EXPECT_EQ(palvex::detail::RequireSession().CurrentModelFile(), current.Get());
    ASSERT_EQ(record.Log.Subparts.size, 2u);
    EXPECT_EQ(record.Log.Subparts[0].Status, 1u);
    // A child whose model read fails is recorded as not loaded.
    EXPECT_EQ(record.Log.Subparts[1].Status, 2u);
    // A file of one definition without items gives that definition.
    ASSERT_EQ(targets[0]->ProductDefinitions().size, 1u);
    EXPECT_EQ(context.SubFiles().Entries[0].Carried.GetPointer(), targets[0]->ProductDefinitions()[0].GetPointer());
    EXPECT_EQ(context.SubFiles().Entries[1].Carried.GetPointer(), nullptr);
}

TEST_F(PrcSubPartFiles, ACancelStopsThePassAfterTheFile) {
    Reference(2);
    // The flag goes up with the first announcement: the first target is read once, the second is
    // neither announced nor read, and the pass still answers 0.
    cancelAfterFirst = true;
    EXPECT_EQ(ReadPrcSubParts(nullptr, &stream, nullptr), 0);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(targets[0]->reads, 1);
    EXPECT_EQ(targets[1]->reads, 0);
}

}  // namespace
