/*
 * Checks the text drawing that PlotProductTree writes for an occurrence tree. Small trees are
 * built with the fixture helpers, plotted into the test's temporary folder, and read back either
 * as counts of points and segments or as raw text. Occurrences hold each other in both directions,
 * so the tests that link them take the links apart with BreakLinks once the plotting is done.
 * Shared sons, repeated calls, cycles and paths that cannot be opened are covered as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "model/ModelFixture.h"
#include "model/structure/RkProductTreePlot.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::AddSon;
using palvex::test::BreakLinks;
using palvex::test::Occurrence;
using palvex::test::OccurrencePtr;
using palvex::test::Son;
using palvex::test::SonCycle;

// Returned by value, so a caller that passes GetText() straight on relies on the temporary living
// until the end of the full call expression. Storing that pointer for later use would leave it
// dangling.
RkString WidePath(const std::string& path) {
    RkString wide;
    Utf8ToRkString(path.c_str(), wide);
    return wide;
}

// The points and segments of a drawing, each line checked for its form.
struct Drawing {
    int points = 0;
    int lines = 0;
};

Drawing Read(const std::string& path) {
    Drawing drawing;
    std::ifstream in(path);
    EXPECT_TRUE(in.good());
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        int values = 0;
        for (double value; fields >> value;) {
            ++values;
        }
        if (tag == "P") {
            ++drawing.points;
            EXPECT_EQ(values, 3) << line;
        } else {
            ++drawing.lines;
            EXPECT_EQ(tag, "L");
            EXPECT_EQ(values, 6) << line;
        }
    }
    return drawing;
}

TEST(PlotProductTree, WritesANodePerOccurrenceAndALinkPerSon) {
    OccurrencePtr root = Occurrence();
    const OccurrencePtr sons[2] = {Son(root), Son(root)};
    const std::string path = ::testing::TempDir() + "product_tree_plot.txt";
    PlotProductTree(&root, WidePath(path).GetText());
    BreakLinks({sons[0], sons[1]});
    const Drawing drawing = Read(path);
    EXPECT_EQ(drawing.points, 3);
    EXPECT_GE(drawing.lines, 2);
    std::remove(path.c_str());
}

TEST(PlotProductTree, AnOccurrenceListedAgainIsDrawnOnceWithALinkPerListing) {
    // Forty levels, each listing its one son twice: 2^40 paths, 41 nodes.
    std::vector<OccurrencePtr> chain{Occurrence()};
    for (int level = 0; level < 40; ++level) {
        chain.push_back(Occurrence());
        // The same son is added twice on purpose. A walk that followed each listing anew would
        // double its work at every level, so finishing at all shows that visited occurrences are
        // remembered.
        AddSon(chain[chain.size() - 2], chain.back());
        AddSon(chain[chain.size() - 2], chain.back());
    }
    // And a son shared by two fathers below a second root.
    OccurrencePtr root = Occurrence();
    const OccurrencePtr fathers[2] = {Son(root), Son(root)};
    const OccurrencePtr shared = Son(fathers[0]);
    AddSon(fathers[1], shared);

    const std::string path = ::testing::TempDir() + "product_tree_shared.txt";
    PlotProductTree(&chain.front(), WidePath(path).GetText());
    const Drawing listed = Read(path);
    EXPECT_EQ(listed.points, 41);
    // Forty fathers with two listings each give 80 links, while the 41 occurrences are drawn once
    // each.
    EXPECT_EQ(listed.lines, 80);
    // Reuses the path of the first drawing. The second tree has 4 nodes and 4 links, so a call
    // that appended to the file would show 45 points here.
    PlotProductTree(&root, WidePath(path).GetText());
    const Drawing sharing = Read(path);
    EXPECT_EQ(sharing.points, 4);
    EXPECT_EQ(sharing.lines, 4);
    for (const OccurrencePtr& occurrence : chain) {
        BreakLinks({occurrence});
    }
    BreakLinks({root, fathers[0], fathers[1], shared});
    std::remove(path.c_str());
}

// Gives an empty string when the file cannot be opened, so comparing two results proves little
// unless one of them is known to have content.
std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlotProductTree, EveryCallDrawsAfreshUnderTheUtf8Path) {
    OccurrencePtr root = Occurrence();
    OccurrencePtr son = Son(root);
    const std::string plain = ::testing::TempDir() + "product_tree_again.txt";
    // Contains a two-byte and a three-byte UTF-8 sequence, so the file is found again under this
    // name only if the wide path is turned back into the same bytes.
    const std::string accented = ::testing::TempDir() + "product_tree_\xc3\xa9\xe2\x82\xac.txt";
    PlotProductTree(&root, WidePath(plain).GetText());
    const std::string first = Contents(plain);
    PlotProductTree(&root, WidePath(plain).GetText());
    PlotProductTree(&root, WidePath(accented).GetText());
    BreakLinks({son});
    // Tests for a drawing that starts with a point line. Without it, the comparisons below would
    // also hold for three empty files.
    EXPECT_EQ(first.rfind("P ", 0), 0u) << first;
    EXPECT_EQ(Contents(plain), first);
    EXPECT_EQ(Contents(accented), first);
    std::remove(plain.c_str());
    std::remove(accented.c_str());
}

// Depends on the /proc file system. Listing the folder takes a descriptor of its own, which is
// counted on each call, so the result is good for comparing two calls and not as an absolute
// number.
std::size_t OpenFileCount() {
    const std::filesystem::path descriptors("/proc/self/fd");
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(descriptors), std::filesystem::directory_iterator()));
}

TEST(PlotProductTree, CyclesRaiseAndCloseTheFile) {
    for (const bool throughPrototype : {false, true}) {
        SCOPED_TRACE(throughPrototype ? "prototypes" : "sons");
        OccurrencePtr first = Occurrence();
        OccurrencePtr second = Occurrence();
        if (throughPrototype) {
            first->SetPrototype(second);
            second->SetPrototype(first);
        } else {
            SonCycle(first, second);
        }
        const std::string path = ::testing::TempDir() + "product_tree_cycle.txt";
        const std::size_t open = OpenFileCount();
        // The raise comes while the file may already be open, so the descriptor count is compared
        // right afterwards. It has to match the count taken just before the call.
        EXPECT_THROW(PlotProductTree(&first, WidePath(path).GetText()), RkStrongAssertFailed);
        EXPECT_EQ(OpenFileCount(), open);
        // Two occurrences that refer to each other would not be freed by their pointers going out
        // of scope.
        BreakLinks({first, second});
        std::remove(path.c_str());
    }
}

// The missing folder makes opening fail. The call is expected to return without raising and
// without creating the folder or the file.
TEST(PlotProductTree, UnopenablePathCreatesNothing) {
    OccurrencePtr root = Occurrence();
    const std::string path = ::testing::TempDir() + "no_such_folder_for_plots/plot.txt";
    PlotProductTree(&root, WidePath(path).GetText());
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
