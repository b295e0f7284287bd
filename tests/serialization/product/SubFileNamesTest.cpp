// Sub-file names derived from the source paths of the file structures.
#include <gtest/gtest.h>

#include <string>

#include "streaming/SubFileNames.h"

namespace {

// Exercises BuildSubFileNames, which turns source paths into output names in an index-aligned list
// of records, and GetRelativeSubPath, which yields one base name. Both accept a path only when it
// lies directly in the base folder. The record list is in and out: a second call sees the names
// the first one left.
RkgArray<RkString> Paths(std::initializer_list<const char16_t*> texts) {
    RkgArray<RkString> paths;
    for (const char16_t* text : texts) {
        paths.Append(RkString(text));
    }
    return paths;
}

std::u16string Text(const RkString& s) { return s.GetText() != nullptr ? std::u16string(s.GetText()) : u""; }

}  // namespace

TEST(SubFileNamesTest, OnlyPathsDirectlyInTheBaseFolderGetAName) {
    RkgArray<RkFileStructureIdentity> records;
    RkFileStructureIdentity kept;
    kept.Uuid = RkUuid{1, 2, 3, 4};
    kept.Path = RkString(u"old.prd");
    kept.WriteKind = 5;
    records.Append(kept);
    const RkgArray<RkString> paths =
        Paths({u"/a/b/part.x", u"/a/b/c/below.x", u"/a/other.x", u"/a/bb/beside.x", u"", u"/a/b/plain"});
    // Six paths grow the one record to six. Record 0 loses its old name and kind 5 but keeps its
    // Uuid; /a/bb fails because a shared text prefix is not the same folder.
    EXPECT_EQ(BuildSubFileNames(RkString(u"/a/b"), RkString(u"/out"), paths, records), 0u);
    ASSERT_EQ(records.size, 6u);
    EXPECT_EQ(Text(records[0].Path), u"/out/part.prd");
    EXPECT_EQ(records[0].WriteKind, 4u);
    EXPECT_EQ(records[0].Uuid, (RkUuid{1, 2, 3, 4}));
    for (std::uint32_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[static_cast<std::int32_t>(i)].WriteKind, 1u);
        EXPECT_TRUE(records[static_cast<std::int32_t>(i)].Path.IsEmpty());
    }
    EXPECT_EQ(Text(records[5].Path), u"/out/plain.prd");
    EXPECT_EQ(records[5].WriteKind, 4u);

    // Fewer paths shrink the list; a record that no longer matches keeps its name as kind 1.
    EXPECT_EQ(BuildSubFileNames(RkString(u"/z"), RkString(u"/out"), Paths({u"/a/b/part.x"}), records), 0u);
    ASSERT_EQ(records.size, 1u);
    EXPECT_EQ(records[0].WriteKind, 1u);
    EXPECT_EQ(Text(records[0].Path), u"/out/part.prd");
}

TEST(SubFileNamesTest, RelativePathIsTheBaseNameInTheBaseFolder) {
    RkString out(u"stale");
    GetRelativeSubPath(RkString(u"/a/b"), RkString(u"/a/b/part.x"), out);
    EXPECT_EQ(Text(out), u"part");
    GetRelativeSubPath(RkString(u"/a/b"), RkString(u"/a/b/c/part.x"), out);
    EXPECT_TRUE(out.IsEmpty());
    // Refilled because the call before left it empty; otherwise an untouched output would pass
    // too.
    out = RkString(u"stale");
    GetRelativeSubPath(RkString(u"/a/b"), RkString(), out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(SubFileNamesTest, RecordCopiesShareTheName) {
    RkFileStructureIdentity record;
    record.Path = RkString(u"/out/part.prd");
    record.WriteKind = 4;
    const RkFileStructureIdentity copy(record);
    // Equal text pointers, not just equal text, show that both records use one buffer.
    EXPECT_EQ(copy.Path.GetText(), record.Path.GetText());
    EXPECT_EQ(copy.WriteKind, 4u);
    RkFileStructureIdentity& self = record;
    // Self-assignment must not release the shared text before taking it again.
    record = self;
    EXPECT_EQ(Text(record.Path), u"/out/part.prd");
    EXPECT_EQ(record.Path.GetText(), copy.Path.GetText());
}
