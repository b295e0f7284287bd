// The host's read road: what it learns about a file that does not read, and
// what the read entry gives it for files it can and cannot read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HostRead.h"
#include "ModelTreePrinter.h"
#include "model/RkModelFile.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "support/SessionTest.h"

namespace {

// Feeds the host's read entry missing, foreign, damaged and good files, and checks the facts,
// failure lines and printed trees that come back. Inputs are committed fixtures or small files
// written on the spot, whose paths the test class collects so that they can be deleted after each
// test. Failing reads are judged by code, system error, first bytes and version, good ones by
// comparing the whole printed tree with a stored text.
class HostReadTest : public palvex::test::SessionTest {
protected:
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's files. A failed open is reported with EXPECT, because ASSERT cannot be used in
    // a function that returns a value.
    std::string Temp(const std::string& name, const std::string& bytes) {
        const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        paths.push_back(path);
        return path;
    }
    // The files go first, then the base class ends its session. Removing a path that was never
    // created does nothing harmful.
    void TearDown() override {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
        SessionTest::TearDown();
    }
    std::vector<std::string> paths;
};

std::string Fixture(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

TEST_F(HostReadTest, FileFactsGiveTheSystemReasonTheFirstBytesAndTheAskedVersion) {
    struct Row {
        const char* name;
        std::string path;
        std::int32_t code;
        int error;
        // Null means that no first bytes are expected at all, while an empty string means that the
        // file was read and had none.
        const char* bytes;
        // -1 stands for no version; the signed 64-bit type leaves room for it beside every
        // unsigned 32-bit version.
        std::int64_t version;
    };
    // The length is given because the zero bytes would otherwise end the string early: 3 letters,
    // 4 version bytes and 4 more make 11. The version is little-endian, so 28 23 00 00 is 0x2328.
    const std::string high("PRC\x28\x23\x00\x00rest", 11);  // 9000
    const std::vector<Row> rows = {
        {"missing", ::testing::TempDir() + "no-such-file-here.prc", -1002, ENOENT, nullptr, -1},
        {"directory", ::testing::TempDir(), -1002, EISDIR, nullptr, -1},
        {"text", Temp("text.prc", "hello\n"), -1003, 0, "hel", -1},
        {"short", Temp("short.prc", "P"), -1003, 0, "P", -1},
        {"empty", Temp("empty.prc", ""), -1003, 0, "", -1},
        {"prc header", Temp("high.prc", high), -1007, 0, "PRC", 9000},
        {"fixture", Fixture("brep_analytic.prc"), -1006, 0, "PRC", 8137},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        palvex::host::ReadFacts facts;
        // Rows that expect -1002 start from -1003, so the call itself has to change the code once
        // the file cannot be read. The other rows start with their expected code and show that it
        // is left alone.
        facts.code = row.code == -1002 ? -1003 : row.code;
        palvex::host::AddFileFacts(row.path, facts);
        EXPECT_EQ(facts.code, row.code);
        EXPECT_EQ(facts.systemError, row.error);
        EXPECT_EQ(facts.firstBytes.has_value(), row.bytes != nullptr);
        // EXPECT does not stop the test, so the optional is tested again before it is
        // dereferenced.
        if (row.bytes != nullptr && facts.firstBytes) {
            EXPECT_EQ(*facts.firstBytes, row.bytes);
        }
        EXPECT_EQ(facts.version.has_value(), row.version >= 0);
        if (row.version >= 0 && facts.version) {
            EXPECT_EQ(*facts.version, static_cast<std::uint32_t>(row.version));
        }
    }
}

TEST_F(HostReadTest, TheReadEntrySaysWhyAFileIsNoPrcFile) {
    struct Row {
        const char* name;
        std::string path;
        // Only the end of the message; the program name and the path are put in front when
        // comparing.
        const char* line;
    };
    const std::vector<Row> rows = {
        {"missing", ::testing::TempDir() + "no-such-file-here.prc", "cannot open: No such file or directory"},
        {"directory", ::testing::TempDir(), "cannot open: Is a directory"},
        {"text named .prc", Temp("x.prc", "solid cube\n"), "not a PRC file (starts with 73 6f 6c)"},
        {"text named .bin", Temp("x.bin", "solid cube\n"), "not a PRC file (starts with 73 6f 6c)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(row.path, *model);
        EXPECT_FALSE(outcome.read);
        EXPECT_EQ(palvex::host::ReadFailureLine(row.path, outcome.facts), "palvex: " + row.path + ": " + row.line);
        // A refused file must leave nothing behind in the caller's model.
        EXPECT_EQ(model->ProductOccurences().size, 0u);
    }
}

TEST_F(HostReadTest, AFileCutAfterItsHeaderIsDamaged) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(Fixture("brep_analytic_cut.prc"), *model);
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.facts.code, -1006);
    EXPECT_NE(palvex::host::ReadFailureLine("f", outcome.facts).find("palvex: f: damaged"), std::string::npos);
}

std::string Printed(RkModelFile& model) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        return {};
    }
    palvex::host::PrintModelTree(model, out);
    // The position after printing is the length of the output. The file must be rewound before it
    // can be read back.
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// The committed tree the host prints: its whole standard output.
std::string ExpectedTree(const char* name) {
    std::FILE* file = std::fopen((std::string(PALVEX_TEST_FIXTURES) + "/trees/" + name + ".txt").c_str(), "rb");
    if (file == nullptr) {
        // This differs from the empty text that Printed gives without a temporary file, so two
        // failures cannot pass as a match.
        return "(no expected tree)";
    }
    std::string text;
    char line[512];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(line, sizeof line, file) != nullptr) {
        text += line;
    }
    std::fclose(file);
    return text;
}

// By extension, and the same bytes under a name no reader claims (the fast
// check then finds the PRC reader): the same tree either way.
TEST_F(HostReadTest, AFixtureReadsThroughTheEntryByExtensionAndByFastCheckWithItsTree) {
    for (const char* name : {"brep_analytic", "nurbs_wire_points"}) {
        const std::string prc = Fixture((std::string(name) + ".prc").c_str());
        std::FILE* in = std::fopen(prc.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string bytes;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
            bytes.append(chunk, n);
        }
        std::fclose(in);
        // The copy ending in .bin holds the same bytes, so a difference in the result can only
        // come from how the reader is chosen.
        for (const std::string& path : {prc, Temp(std::string(name) + ".bin", bytes)}) {
            SCOPED_TRACE(path);
            RkgCountedPtr<RkModelFile> model(new RkModelFile());
            const palvex::host::ReadOutcome outcome = palvex::host::ReadModel(path, *model);
            ASSERT_TRUE(outcome.read) << palvex::host::ReadFailureLine(path, outcome.facts);
            EXPECT_EQ(Printed(*model), ExpectedTree(name));
        }
    }
}

}  // namespace
