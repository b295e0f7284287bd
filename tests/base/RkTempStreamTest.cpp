// Scratch streams: private unnamed files in the temporary folder, and the
// messages when none can be made.

#include <gtest/gtest.h>

#include "support/PrintedText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "base/runtime/RkTempStream.h"
#include "base/output/RkOutputFunctions.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

namespace {

using palvex::test::PrintedText;

// A fresh folder, removed with everything left in it; TMPDIR, which the
// tests point into it, is what it was before once the folder goes.
class TempFolder {
public:
    // mkdtemp writes the unique suffix over the X characters, so the pattern has to be a writable
    // array and not a string literal.
    TempFolder() {
        char pattern[] = "/tmp/palvex-tempstream-XXXXXX";
        path = mkdtemp(pattern);
        const char* const previous = std::getenv("TMPDIR");
        hadTemp = previous != nullptr;
        // Copied, because a later setenv may overwrite the storage getenv points to. hadTemp tells
        // an unset variable from an empty one, so that the destructor can restore either state.
        savedTemp = hadTemp ? previous : "";
    }
    ~TempFolder() {
        if (hadTemp) {
            setenv("TMPDIR", savedTemp.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        const std::string command = "rm -rf '" + path + "'";
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    // Answers -1 when the folder can't be opened, so a folder that has vanished fails a comparison
    // with 0 and doesn't pass as empty.
    int EntryCount() const {
        int count = 0;
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) {
            return -1;
        }
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            count += name != "." && name != "..";
        }
        closedir(dir);
        return count;
    }
    std::string path;

private:
    bool hadTemp = false;
    std::string savedTemp;
};

// The rewind is needed twice over: the position stands at the end after writing, and C wants a
// positioning call between writing and reading one stream. Appending by length keeps NUL bytes.
std::string ReadAll(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    char buffer[64];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, n);
    }
    return text;
}

}  // namespace

TEST(CreateTempStream, GivesPrivateStreamsThatLeaveNoFileBehind) {
    TempFolder folder;
    ASSERT_EQ(setenv("TMPDIR", folder.path.c_str(), 1), 0);
    std::FILE* first = CreateTempStream();
    std::FILE* second = CreateTempStream();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both streams are still open, so a count of 0 shows that their files have no name in the
    // folder even while in use.
    EXPECT_EQ(folder.EntryCount(), 0);
    // Longer than the buffer of ReadAll: 1000 bytes come back as 15 reads of 64 and one of 40.
    const std::string one(1000, 'a');
    // The explicit length keeps the NUL and the letter after it; the plain constructor would stop
    // at "b".
    const std::string two = std::string("b\0c", 3);
    ASSERT_EQ(std::fwrite(one.data(), 1, one.size(), first), one.size());
    ASSERT_EQ(std::fwrite(two.data(), 1, two.size(), second), two.size());
    EXPECT_EQ(ReadAll(first), one);
    EXPECT_EQ(ReadAll(second), two);
    std::fclose(first);
    std::fclose(second);
    EXPECT_EQ(folder.EntryCount(), 0);
}

TEST(CreateTempStream, ReportsAMissingFolderAndAnswersNull) {
    TempFolder folder;
    const std::string missing = folder.path + "/missing";
    ASSERT_EQ(setenv("TMPDIR", missing.c_str(), 1), 0);
    PrintedText printed;
    testing::internal::CaptureStderr();
    std::FILE* stream = CreateTempStream();
    const std::string out = printed.Take();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stream, nullptr);
    // rfind with start 0 can match only at the very beginning, which makes this a prefix test.
    // Whatever follows "qrv" in the file name is left open.
    EXPECT_EQ(err.rfind("_sopen() File or path not found " + missing + "/qrv", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(out, "Can't create temporary file! check your temp variable or your disk access\n");
}

// Here the path exists but is a regular file, and the message has to begin just as it does for a
// missing folder.
TEST(CreateTempStream, NamesTheFolderThatIsNoFolder) {
    TempFolder folder;
    const std::string file = folder.path + "/plain";
    std::FILE* plain = std::fopen(file.c_str(), "w");
    ASSERT_NE(plain, nullptr);
    std::fclose(plain);
    ASSERT_EQ(setenv("TMPDIR", file.c_str(), 1), 0);
    PrintedText printed;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateTempStream(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("_sopen() File or path not found " + file + "/qrv", 0), 0u) << err;
}
