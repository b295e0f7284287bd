/*
 * Checks how a path is cut into drive, directory, name and extension, and what the outputs hold
 * when a part does not fit. The tests go through a helper that collects the four outputs into one
 * comparable value.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/PathSplit.h"

namespace {

using Text = std::u16string;

struct Parts {
    Text drive;
    Text directory;
    Text name;
    Text extension;
    bool operator==(const Parts&) const = default;
};

constexpr std::size_t kCapacity = 64;

// The buffers always hold 64 units, and capacity is only what the function is told, so a small
// value tests the limit without a small buffer. The '#' filling exposes an output that was never
// terminated or emptied.
bool Split(const Text& path, Parts& parts, std::size_t capacity = kCapacity) {
    Text buffers[4];
    for (Text& buffer : buffers) {
        buffer.assign(kCapacity, u'#');
    }
    const bool fits = SplitPathW(path.c_str(), buffers[0].data(), capacity, buffers[1].data(), capacity,
                                 buffers[2].data(), capacity, buffers[3].data(), capacity);
    parts = {buffers[0].c_str(), buffers[1].c_str(), buffers[2].c_str(), buffers[3].c_str()};
    return fits;
}

}  // namespace

TEST(SplitPathW, SplitsDriveDirectoryNameAndExtension) {
    const struct {
        Text path;
        Parts parts;
    } cases[] = {
        {u"D:\\dir\\sub\\file.name.ext", {u"D:", u"\\dir\\sub\\", u"file.name", u".ext"}},
        {u"/m/u/a.prc", {u"", u"/m/u/", u"a", u".prc"}},
        {u"file", {u"", u"", u"file", u""}},
        {u"a/b.c/d", {u"", u"a/b.c/", u"d", u""}},
        {u"c:x", {u"c:", u"", u"x", u""}},
        {u"1:x", {u"", u"", u"1:x", u""}},  // only a letter makes a drive
        {u".profile", {u"", u"", u"", u".profile"}},
        {u"dir/", {u"", u"dir/", u"", u""}},
        {u"", {u"", u"", u"", u""}},
    };
    for (const auto& c : cases) {
        Parts parts;
        EXPECT_TRUE(Split(c.path, parts)) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(parts, c.parts) << std::string(c.path.begin(), c.path.end());
    }
}

TEST(SplitPathW, PartThatDoesNotFitEmptiesEveryOutput) {
    Parts parts;
    // "abc" needs 4 units with its null.
    EXPECT_TRUE(Split(u"x/abc.e", parts, 4));
    EXPECT_EQ(parts, (Parts{u"", u"x/", u"abc", u".e"}));
    EXPECT_FALSE(Split(u"x/abcd.e", parts, 4));
    EXPECT_EQ(parts, Parts{});
    // A buffer with room for nothing cannot even take the null, so this fails.
    EXPECT_FALSE(Split(u"x/abc.e", parts, 0));
}

TEST(SplitPathW, NullOutputsAreSkippedAndNullPathFails) {
    Text name(8, u'#');
    // The long directory has no output to overflow, so it cannot cause a failure.
    EXPECT_TRUE(SplitPathW(u"dir/very-long-directory-part/n.e", nullptr, 0, nullptr, 0, name.data(), 8, nullptr, 0));
    EXPECT_EQ(Text(name.c_str()), u"n");
    // Even with a null path the output is emptied, so the earlier "n" must not remain.
    EXPECT_FALSE(SplitPathW(nullptr, nullptr, 0, nullptr, 0, name.data(), 8, nullptr, 0));
    EXPECT_EQ(Text(name.c_str()), u"");
}
