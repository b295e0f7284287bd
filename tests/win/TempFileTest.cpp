// The temporary folder and unique, unlinked temporary files.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "win/TempFile.h"

TEST(GetTempPathW, TakesTmpdirWhenSetAndNotEmpty) {
    struct Case {
        const char* tmpdir;  // null: unset
        std::u16string expected;
    };
    // The expected text always ends in one slash, whether or not P_tmpdir brings its own.
    const std::u16string fallback = std::u16string(u"" P_tmpdir).back() == u'/' ? u"" P_tmpdir : u"" P_tmpdir u"/";
    const Case cases[] = {
        {"/some/where", u"/some/where/"},
        {"/some/where/", u"/some/where/"},
        {"/caf\xC3\xA9", u"/caf\x00E9/"},
        {"", fallback},
        {nullptr, fallback},
    };
    for (const Case& c : cases) {
        // The variable belongs to the whole process and stays unset after the last case.
        if (c.tmpdir == nullptr) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", c.tmpdir, 1);
        }
        RkWChar buffer[64];
        // On success the length leaves out the null. A buffer that is too small gets the size with
        // the null and is not written: "/some/where/" gives 12, then 13.
        const std::uint32_t length = GetTempPathW(64, buffer);
        ASSERT_EQ(length, c.expected.size());
        EXPECT_EQ(std::u16string(buffer), c.expected);
        RkWChar small[2] = {u'x', u'y'};
        EXPECT_EQ(GetTempPathW(2, small), c.expected.size() + 1);
        EXPECT_EQ(small[0], u'x');
    }
}

TEST(CreateTempFileW, MakesDistinctPrivateFilesAndRemovesTheirNames) {
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/palvex-tempfile-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::u16string wideFolder(folder.begin(), folder.end());
    std::u16string first;
    std::u16string second;
    const int a = CreateTempFileW(wideFolder.c_str(), u"qrv", first);
    // The slash is added only when the folder lacks one, so both forms must work.
    const int b = CreateTempFileW((wideFolder + u"/").c_str(), u"qrv", second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(wideFolder + u"/qrv", 0), 0u);
    // One slash, the prefix of three and six characters that make the name unique.
    EXPECT_EQ(first.size(), wideFolder.size() + 1 + 3 + 6);
    struct stat info {};
    ASSERT_EQ(fstat(a, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No links remain, so the file lives only as long as its descriptor is open.
    EXPECT_EQ(info.st_nlink, 0u);
    const std::string narrow(first.begin(), first.end());
    EXPECT_NE(access(narrow.c_str(), F_OK), 0);
    close(a);
    close(b);
    // Removing the folder succeeds only if it is empty, so no file was left behind.
    EXPECT_EQ(rmdir(folder.c_str()), 0);

    std::u16string name;
    EXPECT_EQ(CreateTempFileW((wideFolder + u"/gone").c_str(), u"qrv", name), -1);
    EXPECT_EQ(errno, ENOENT);
    // The attempted name is filled in even though the call failed.
    EXPECT_EQ(name.rfind(wideFolder + u"/gone/qrv", 0), 0u);
    EXPECT_EQ(name.size(), wideFolder.size() + 5 + 1 + 3 + 6);
}
