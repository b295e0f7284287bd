// The in-process PRC load: the fast check's codes, the version gate, the
// read options it hands to the read context and the model read it runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/RkModelFile.h"
#include "plugins/readers/RkInfoLoadFile.h"
#include "serialization/PrcReaderFunctions.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkReadPrcParameters.h"
#include "serialization/SerializationTestSupport.h"

namespace {

// The model read the model-file reader will do, as far as the header: it
// records what the load handed it.
class HeaderOnlyModelFile : public RkModelFile {
public:
    std::uint32_t Deserialize(RkDeserialization& stream) override {
        ++reads;
        statusRecord = stream.GetStatusRecord();
        if (RkDeserializationContext* const context = stream.GetReadContext()) {
            bitArrayOnly = context->UserDataOpaque;
            tessellationOption = context->TessellationOption;
        }
        return stream.ReadPrcHeader() == 1 ? answer : 0;
    }

    std::uint32_t answer = 1;
    int reads = 0;
    RkInfoLoadFile* statusRecord = nullptr;
    std::uint8_t bitArrayOnly = 0xFF;
    std::uint8_t tessellationOption = 0xFF;
};

std::int32_t Load(const std::string& path, HeaderOnlyModelFile& modelFile, RkReadParameters* parameters = nullptr) {
    RkInfoLoadFile record{RkString(path.c_str()), parameters};
    const std::int32_t answer = PrcLoadFile(&record, &modelFile);
    EXPECT_TRUE(modelFile.reads == 0 || modelFile.statusRecord == &record);
    return answer;
}

TEST(PrcLoadFile, ReadsACurrentFormFileThroughTheModelRead) {
    const std::string path = WriteTempFile("load_tetra.prc", LoadFixture("tess_tetra.prc"));
    RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
    RkReadPrcParameters parameters;
    EXPECT_EQ(Load(path, *modelFile, &parameters), 0);
    EXPECT_EQ(modelFile->reads, 1);
    EXPECT_EQ(modelFile->bitArrayOnly, 1);
    EXPECT_EQ(modelFile->tessellationOption, 1);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 2u);

    parameters.Flag1 = 1;
    RkgCountedPtr<HeaderOnlyModelFile> again(new HeaderOnlyModelFile);
    EXPECT_EQ(Load(path, *again, &parameters), 0);
    EXPECT_EQ(again->bitArrayOnly, 0);
    EXPECT_EQ(again->tessellationOption, 0);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 0u);

    RkgCountedPtr<HeaderOnlyModelFile> refused(new HeaderOnlyModelFile);
    refused->answer = 0;
    EXPECT_EQ(Load(path, *refused), -1006);
    EXPECT_EQ(refused->reads, 1);
}

TEST(PrcLoadFile, AnswersTheFastChecksCodes) {
    std::vector<std::uint8_t> prd = LoadFixture("tess_tetra.prc");
    prd[2] = 'D';
    std::vector<std::uint8_t> newerMinimal = LoadFixture("tess_tetra.prc");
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
        RkgCountedPtr<HeaderOnlyModelFile> modelFile(new HeaderOnlyModelFile);
        EXPECT_EQ(Load(c.path, *modelFile), c.expected) << c.what;
        EXPECT_EQ(modelFile->reads, 0) << c.what;
    }
}

int subPartCalls = 0;

std::int32_t CountingReader(RkDeserialization*, RkReferencedFileEntry*, RkDeserializationContext*) {
    ++subPartCalls;
    return 0;
}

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
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[0], nullptr), -1099);
            EXPECT_EQ(ReadPrcSubPartFile(&stream, &context.SubFiles().Entries[1], nullptr), -1002);
            EXPECT_EQ(stream.GetStatus(), 0u);
        }
    }
}

}  // namespace
