/*
 * Exercises the assembly search options: adding directory items, expanding them into folders,
 * finding one file by name, collecting files by a text, printing and copying. The fixture gives
 * each test a fresh temporary folder tree and options object; a test adds items and files, calls a
 * function and compares the results with paths built from that tree. Items go in at the front, so
 * expected orders run against the order of the Add calls. FindFilesInSearchDirectories also fills
 * FileCache in the options, so files must be on disk before the first call that finds some.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/options/RkAssemblySearchOptions.h"
#include "model/options/RkReadParameters.h"
#include "support/PrintedText.h"
#include "support/RkStringText.h"
#include "support/TempTree.h"

namespace {

using palvex::test::Utf8;
using Strings = std::vector<std::string>;

class AssemblySearchTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is written when the
    // tree could not be made.
    void SetUp() override { ASSERT_TRUE(tree.IsValid()); }

    RkString At(const std::string& relative) const { return RkString(tree.Path(relative).c_str()); }
    std::string Dir(const std::string& relative) const { return tree.Path(relative); }
    // A duplicate item also returns 0, so this check does not show whether the list grew; a test
    // has to look at the size for that.
    void Add(const std::string& path, const char* logicalName, bool recursive) {
        EXPECT_EQ(AddSearchDirectory(options.SearchItems, RkString(path.c_str()), RkString(logicalName), recursive),
                  0);
    }

    palvex::test::TempTree tree;
    RkAssemblySearchOptions options;
};

std::string ItemFolder(const RkAssemblySearchOptions& options, std::int32_t index) {
    return Utf8(options.SearchItems[index].Directory);
}

}  // namespace

TEST_F(AssemblySearchTest, AddsEachDistinctItemOnceAtTheFront) {
    Add(Dir("t/"), "L", true);
    Add(Dir("t/"), "L", true);
    ASSERT_EQ(options.SearchItems.size, 1u);
    // Folder, logical name and recursive flag together make an item distinct: (t, M, true) and (t,
    // M, false) are two items, while the repeated (t, L, true) above was dropped.
    Add(Dir("t/"), "M", true);
    Add(Dir("t/"), "M", false);
    ASSERT_EQ(options.SearchItems.size, 3u);
    EXPECT_EQ(options.SearchItems[0].Recursive, 0u);
    EXPECT_EQ(Utf8(options.SearchItems[1].LogicalName), "M");
    EXPECT_EQ(Utf8(options.SearchItems[2].LogicalName), "L");
}

TEST_F(AssemblySearchTest, RegistersTheFolderAPathNames) {
    // The folder is whatever precedes the last slash. No folder is made in this test, so the text
    // alone decides: "t/sub" registers t, and a trailing slash is needed to register t/sub itself.
    Add(Dir("t/file.prt"), "a", false);
    Add(Dir("t/sub"), "b", false);
    Add(Dir("t/sub/"), "c", false);
    EXPECT_EQ(ItemFolder(options, 2), Dir("t"));
    EXPECT_EQ(ItemFolder(options, 1), Dir("t"));
    EXPECT_EQ(ItemFolder(options, 0), Dir("t/sub"));
}

TEST_F(AssemblySearchTest, ExpandsRecursiveItemsDepthFirstInNameOrder) {
    // The folders are made out of name order, z before y and b before a, so a sorted result cannot
    // simply be the order of creation.
    for (const char* folder : {"t/b", "t/a/z", "t/a/y", "u/x"}) {
        tree.MakeFolder(folder);
    }
    tree.WriteFile("t/a/file", "");
    Add(Dir("u/"), "u", false);
    Add(Dir("t/"), "t", true);
    RkgArray<RkString> folders;
    // The output array is replaced here: "stale" is missing from the result.
    // FindFilesInSearchDirectories differs and keeps what its array holds.
    folders.Append(RkString("stale"));
    EXPECT_EQ(ExpandSearchDirectories(options.SearchItems, folders), 0);
    // t was added last and so comes first, followed by a with its y and z, then b. The item u is
    // not recursive and gives itself without u/x, and the plain file t/a/file is left out.
    EXPECT_EQ(Utf8(folders), (Strings{Dir("t"), Dir("t/a"), Dir("t/a/y"), Dir("t/a/z"), Dir("t/b"), Dir("u")}));
}

TEST_F(AssemblySearchTest, FindsAFileUnchangedOrUnderTheItems) {
    const std::string existing = tree.WriteFile("elsewhere/e.prt", "");
    tree.WriteFile("t/sub/deep/p.prt", "");
    tree.WriteFile("t/sub/deep/noext", "");
    tree.WriteFile("t/sub/deep/noext.", "");
    Add(Dir("t/"), "t", true);

    RkString found;
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString(existing.c_str()), found), 0);
    EXPECT_EQ(Utf8(found), existing);
    // No file exists under the given path, so its last part, p.prt, is looked for in the folders
    // of the items.
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString("/nowhere/p.prt"), found), 0);
    EXPECT_EQ(Utf8(found), Dir("t/sub/deep/p.prt"));
    // "noext." is another file on Linux: a name without extension stays so.
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString("noext"), found), 0);
    EXPECT_EQ(Utf8(found), Dir("t/sub/deep/noext"));

    // The failing searches below must leave the output as it was, so it gets a recognisable value
    // first.
    found = RkString("kept");
    // An item without folder searches nowhere, not the root folder.
    RkgArray<RkAssemblySearchItem> bare;
    // A name without a slash leaves no folder part, yet the item is still added to the list.
    AddSearchDirectory(bare, RkString("p.prt"), RkString("b"), true);
    ASSERT_EQ(bare.size, 1u);
    EXPECT_EQ(Utf8(bare[0].Directory), "");
    EXPECT_EQ(FindFileInSearchDirectories(bare, RkString("bin"), found), -1);
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString(""), found), -1);
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString(), found), -1);
    EXPECT_EQ(FindFileInSearchDirectories(options.SearchItems, RkString("absent.prt"), found), -1);
    EXPECT_EQ(Utf8(found), "kept");
}

TEST_F(AssemblySearchTest, TheCacheListsEachFileOnceAndOnlyCoveredFoldersAreSkipped) {
    tree.WriteFile("t/one.prt", "");
    tree.WriteFile("t/sub/two.prt", "");
    tree.WriteFile("a/b/three.prt", "");
    tree.WriteFile("a/bc/four.prt", "");
    // Items are searched newest first: a/b, a/bc, t, t/sub. The last lies under the recursive t
    // and would list two.prt twice, so it is skipped. a/bc merely begins with the same letters as
    // a/b and must still be searched.
    Add(Dir("t/sub/"), "s", false);
    Add(Dir("t/"), "t", true);
    Add(Dir("a/bc/"), "bc", false);
    Add(Dir("a/b/"), "b", true);
    RkgArray<RkString> files;
    EXPECT_EQ(FindFilesInSearchDirectories(options, RkString("prt"), files, true), 0);
    EXPECT_EQ(Utf8(files),
              (Strings{Dir("a/b/three.prt"), Dir("a/bc/four.prt"), Dir("t/one.prt"), Dir("t/sub/two.prt")}));
}

TEST_F(AssemblySearchTest, ADirectoryLinkLoopEnds) {
    tree.WriteFile("t/one.prt", "");
    tree.WriteFile("t/sub/two.prt", "");
    // The link leads back to its own parent. Following it would list t/one.prt again as
    // t/loop/one.prt and so on without end.
    tree.Link("t/loop", Dir("t"));
    Add(Dir("t/"), "t", true);
    RkgArray<RkString> files;
    FindFilesInSearchDirectories(options, RkString("prt"), files, true);
    EXPECT_EQ(Utf8(files), (Strings{Dir("t/one.prt"), Dir("t/sub/two.prt")}));
    RkgArray<RkString> folders;
    ExpandSearchDirectories(options.SearchItems, folders);
    EXPECT_EQ(Utf8(folders), (Strings{Dir("t"), Dir("t/sub")}));
}

TEST_F(AssemblySearchTest, MatchesTextInAnyCaseUnlessAskedAndAppends) {
    Add(Dir("t/"), "t", true);
    RkgArray<RkString> files;
    files.Append(RkString("earlier"));
    // Nothing on disk yet: the cache stays empty and is built on the next call.
    FindFilesInSearchDirectories(options, RkString("part"), files, false);
    EXPECT_EQ(options.FileCache.size, 0u);
    tree.WriteFile("t/PART1.prt", "");
    tree.WriteFile("t/x/Part2.asm", "");
    tree.WriteFile("t/x/other.prt", "");

    FindFilesInSearchDirectories(options, RkString("part"), files, false);
    EXPECT_EQ(Utf8(files), (Strings{"earlier", Dir("t/PART1.prt"), Dir("t/x/Part2.asm")}));
    files.Clear();
    // With the last argument true the case counts: "Part" matches Part2.asm but no longer
    // PART1.prt.
    FindFilesInSearchDirectories(options, RkString("Part"), files, true);
    EXPECT_EQ(Utf8(files), (Strings{Dir("t/x/Part2.asm")}));

    // Once filled the cache is kept: a file added later is not seen.
    tree.WriteFile("t/part3.prt", "");
    files.Clear();
    FindFilesInSearchDirectories(options, RkString("part3"), files, false);
    EXPECT_EQ(files.size, 0u);
}

TEST_F(AssemblySearchTest, PrintsTheDirectoriesAndTheSpecificOptions) {
    Add(Dir("t/"), "", true);
    palvex::test::PrintedText printed;
    // The first flag governs the logical names and the specific options: the same call with false
    // prints the directories without either of them.
    PrintSearchOptions(options, true, true);
    // TakeCalls also empties the capture, so each comparison covers just what was printed since
    // the take before it.
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "Search directories\n", "Directory                     : " + Dir("t") + "\n",
                       "Logical name                  : N/A\n", "Recursive search              : Yes\n", "\n", "\n",
                       "---- Specific assembly read options        ------------------------\n", "\n",
                       "Search in other DDNAME        : Yes\n"}));
    options.SearchInOtherDDNAME = 0;
    PrintSearchOptions(options, false, true);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"\n", "Search directories\n", "Directory                     : " +
                                                                              Dir("t") + "\n",
                                            "Recursive search              : Yes\n", "\n"}));
    PrintSearchOptions(options, true, false);
    EXPECT_EQ(printed.TakeCalls().back(), "Search in other DDNAME        : No\n");
    // Without an item not even the heading is printed.
    PrintSearchOptions(RkAssemblySearchOptions(), false, true);
    EXPECT_TRUE(printed.TakeCalls().empty());
}

TEST_F(AssemblySearchTest, AssemblyOptionsAssignmentCopiesItemsAndCache) {
    AssemblyReadOptions source;
    source.AssemblyFlag = 1;
    source.LoadGeometry = 0;
    source.AssemblyFlag2 = 1;
    source.AssemblyFlag3 = 1;
    AddSearchDirectory(source.SearchOptions.SearchItems, At("t/"), RkString("t"), true);
    source.SearchOptions.FileCache.Append(RkString("cached"));
    source.SearchOptions.SearchInOtherDDNAME = 0;
    AssemblyReadOptions target;
    target = source;
    EXPECT_EQ(target.AssemblyFlag + target.AssemblyFlag2 + target.AssemblyFlag3, 3u);
    EXPECT_EQ(target.LoadGeometry, 0u);
    EXPECT_EQ(target.SearchOptions.SearchInOtherDDNAME, 0u);
    ASSERT_EQ(target.SearchOptions.SearchItems.size, 1u);
    // The texts are shared, not copied.
    EXPECT_EQ(target.SearchOptions.SearchItems[0].Directory.GetText(),
              source.SearchOptions.SearchItems[0].Directory.GetText());
    EXPECT_EQ(Utf8(target.SearchOptions.FileCache), (Strings{"cached"}));
    const AssemblyReadOptions& self = target;
    // An assignment that cleared its target before copying would clear its own source here and
    // lose the item.
    target = self;
    EXPECT_EQ(target.SearchOptions.SearchItems.size, 1u);
}
