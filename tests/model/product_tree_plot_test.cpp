/*
 * Plots a small product tree to a text file and reads the file back to check its shape. One test
 * builds a root with two sons and counts the point and link records written. The other gives a
 * path whose folder is not expected to exist and checks that no file can be opened there
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/RkString.h"
#include "model/RkProductTreePlot.h"

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

RkString WidePath(const std::string& path) {
    RkString wide;
    Utf8ToRkString(path.c_str(), wide);
    return wide;
}

TEST(PlotProductTree, WritesANodePerOccurrenceAndALinkPerSon) {
    OccurrencePtr root(new RkProductOccurence);
    OccurrencePtr sons[2] = {OccurrencePtr(new RkProductOccurence), OccurrencePtr(new RkProductOccurence)};
    for (const OccurrencePtr& son : sons) {
        root->AddProductOccurence(son);
    }
    const std::string path = ::testing::TempDir() + "product_tree_plot.txt";
    PlotProductTree(&root, WidePath(path).GetText());
    for (const OccurrencePtr& son : sons) {
        son->ClearFather();
    }

    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    int points = 0;
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        int values = 0;
        // Extraction stops at the first field that is not a number, so a malformed or missing
        // coordinate shows up as a wrong count below.
        for (double value; fields >> value;) {
            ++values;
        }
        if (tag == "P") {
            ++points;
            EXPECT_EQ(values, 3) << line;
        } else {
            ++lines;
            EXPECT_EQ(tag, "L");
            EXPECT_EQ(values, 6) << line;
        }
    }
    // One root plus two sons makes three points; the link count is only a lower bound, one per
    // son.
    EXPECT_EQ(points, 3);
    EXPECT_GE(lines, 2);
    std::remove(path.c_str());
}

TEST(PlotProductTree, UnopenablePathCreatesNothing) {
    OccurrencePtr root(new RkProductOccurence);
    const std::string path = ::testing::TempDir() + "no_such_folder_for_plots/plot.txt";
    PlotProductTree(&root, WidePath(path).GetText());
    EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
