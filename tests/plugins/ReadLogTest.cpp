/*
 * Checks RkReadLogManager by the text it prints: PrintedText gathers one string per print call,
 * and TakeCalls hands these over and starts afresh, so a comparison covers just what was printed
 * since the previous take. The expected lists therefore fix how the output is split into calls as
 * well as its wording. State set on a log, such as a hide flag or a sub-part record, lasts through
 * the rest of its test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/logs/RkReadLogManager.h"
#include "support/PrintedText.h"

namespace {

using Strings = std::vector<std::string>;

const std::string kDashes = std::string(67, '-') + "\n";

// The title sits at index 2 of the five calls, which is why some banner checks below look only at
// TakeCalls()[2].
Strings TitledBanner(const std::string& titleLine) { return {"\n", kDashes, titleLine, kDashes, "\n"}; }

}  // namespace

TEST(ReadLogPages, ReaderHeaderWithAndWithoutItsOptionalLines) {
    RkReadLogManager log;
    palvex::test::PrintedText printed;
    log.PrintReaderHeader(RkString("PRC"), RkString("/d/m.prc"), RkString(""));
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "PRC file reader.\n", "Reading data from file  : /d/m.prc\n", "\n"}));
    // The flag drops the "Reading data" line even though a path is passed. It stays set for the
    // next call too, so the empty strings there leave three calls, and the missing type still
    // leaves its leading space.
    log.HideFileName = true;
    log.PrintReaderHeader(RkString("PRC"), RkString("/d/m.prc"), RkString("H"));
    EXPECT_EQ(printed.TakeCalls(), (Strings{"\n", "H\n", "PRC file reader.\n", "\n"}));
    log.PrintReaderHeader(RkString(), RkString(), RkString());
    EXPECT_EQ(printed.TakeCalls(), (Strings{"\n", " file reader.\n", "\n"}));
}

TEST(ReadLogPages, BannersAndFileInformation) {
    RkReadLogManager log;
    palvex::test::PrintedText printed;
    log.PrintReadingPhaseBanner();
    EXPECT_EQ(printed.TakeCalls(),
              TitledBanner("---------- Reading phase     --------------------------------------\n"));
    log.PrintReaderOptionsBanner();
    EXPECT_EQ(printed.TakeCalls()[2], "---------- Reader options    --------------------------------------\n");
    log.PrintLoadModelInformationBanner();
    EXPECT_EQ(printed.TakeCalls()[2], "---------- Load model information --------------------------------------\n");
    log.PrintReservedBanner();
    EXPECT_TRUE(printed.TakeCalls().empty());

    log.PrintFileInformation(RkString("m"), RkString("v2"), 25.4);
    Strings expected = TitledBanner("---------- File Information  --------------------------------------\n");
    expected.insert(expected.end(), {"Model name                    : m\n", "Version/Release               : v2\n",
                                     "Unit (multiple of mm)         : 25.4\n", "\n"});
    EXPECT_EQ(printed.TakeCalls(), expected);
    // This value prints as N/A rather than as a number.
    log.PrintUnit(-9090.0);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"Unit (multiple of mm)         : N/A\n"}));

    // Hides the whole block, and also the banner when it is asked for on its own.
    log.HideFileInformation = true;
    log.PrintFileInformation(RkString("m"), RkString("v2"), 1.0);
    log.PrintFileInformationBanner();
    EXPECT_TRUE(printed.TakeCalls().empty());
}

TEST(ReadLogSubparts, StartEndAndSettersChooseTheirRecord) {
    RkReadLogManager log;
    // Nothing to set before the first sub-part.
    log.SetSubpartDepth(4, -1);
    log.SetSubpartStatus(1, 0);
    palvex::test::PrintedText printed;
    // The return value is the index of the new record, so a second start gives 1.
    EXPECT_EQ(log.PrintSubpartStart(RkString("a"), RkString("/p/a")), 0);
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", "========== Start subpart analysis =================================\n", "\n",
                       "Name                    : a\n", "Path                    : /p/a\n"}));
    EXPECT_EQ(log.PrintSubpartStart(RkString("b"), RkString("/p/b")), 1);
    log.PrintSubpartEnd();
    EXPECT_EQ(printed.TakeCalls().back(), "\n");
    ASSERT_EQ(log.Subparts.size, 2u);
    // A started sub-part begins with status 0 and occurrence -1, which the summary shows as "File
    // not found" and "?".
    EXPECT_EQ(log.Subparts[1].Status, 0u);
    EXPECT_EQ(log.Subparts[1].Occurrence, -1);

    // Index -1 means the current sub-part, still record 1 after PrintSubpartEnd. Index 0 names a
    // record directly, while 2 (one past the end) and -2 change nothing, so both depths stay 0 and
    // record 0 keeps status 0.
    log.SetSubpartLoaded(true, -1);
    log.SetSubpartOccurrence(5, 0);
    log.SetSubpartDepth(3, 2);
    log.SetSubpartStatus(2, -2);
    EXPECT_EQ(log.Subparts[1].Status, 1u);
    EXPECT_EQ(log.Subparts[0].Occurrence, 5);
    EXPECT_EQ(log.Subparts[0].Depth + log.Subparts[1].Depth, 0u);
    EXPECT_EQ(log.Subparts[0].Status, 0u);

    // AddSubpart records without printing, and its occurrence starts at 0 instead of -1.
    EXPECT_EQ(log.AddSubpart(RkString("c"), RkString("/p/c"), 3), 2);
    EXPECT_EQ(log.Subparts[2].Occurrence, 0);
    EXPECT_TRUE(printed.TakeCalls().empty());
}

TEST(ReadLogSummary, ListsTheSubpartsWithTheirStatusCounts) {
    RkReadLogManager log;
    log.PrintSubpartStart(RkString("a"), RkString("/p/a"));
    log.SetSubpartLoaded(true, -1);
    log.SetSubpartOccurrence(2, -1);
    log.PrintSubpartStart(RkString("bb"), RkString("/p/bb"));
    log.SetSubpartDepth(2, -1);
    // Capture begins after the sub-parts are started, so their start lines stay out of the
    // summary's 18 calls.
    palvex::test::PrintedText printed;
    log.PrintAssemblySummary();
    Strings lines = printed.TakeCalls();
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "Standard:\n");
    // Removes the seven calls that come before the assembly part, leaving 11. Depth 2 indents "bb"
    // by two more columns: 2 + 2 letters fills the four of "Name", so the Status column stays
    // aligned.
    lines.erase(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(lines, (Strings{"\n", "Assembly:\n", "\n", "  Name  Status            Occurence  Path\n", "\n",
                              "  a     Loaded                2      /p/a\n",
                              "    bb    File not found        ?      /p/bb\n", "\n", "  Loaded : 1\n",
                              "  File not found : 1\n", "\n"}));

    // Status 7 leaves bb listed and counted as "File not found". The two added records supply the
    // "Not loaded" and "Empty Config." counts, lines that are left out while their count is zero.
    log.SetSubpartStatus(7, 1);
    log.AddSubpart(RkString("c"), RkString("/p/c"), 2);
    log.AddSubpart(RkString("d"), RkString("/p/d"), 3);
    log.PrintAssemblySummary();
    lines = printed.TakeCalls();
    EXPECT_EQ(Strings(lines.end() - 6, lines.end()), (Strings{"\n", "  Loaded : 1\n", "  Not loaded : 1\n",
                                                              "  File not found : 1\n", "  Empty Config. : 1\n",
                                                              "\n"}));
    // Six closing calls follow the rows a, bb, c, d, so d is at size - 7 and bb at size - 9.
    EXPECT_EQ(lines[lines.size() - 9], "    bb    File not found        ?      /p/bb\n");

    log.Silent = 1;
    log.PrintAssemblySummary();
    EXPECT_TRUE(printed.TakeCalls().empty());
    log.Silent = 0;
    // With no sub-parts the assembly part is skipped, leaving only the seven leading calls.
    RkReadLogManager empty;
    empty.PrintAssemblySummary();
    EXPECT_EQ(printed.TakeCalls().size(), 7u);
}

TEST(ReadLogStatusTable, HeadersRowsAndTotals) {
    RkReadLogManager log;
    palvex::test::PrintedText printed;
    // The argument picks the fourth column's title; 9 gets "NOT TREATED".
    log.PrintStatusTableHeader(1);
    log.PrintStatusTableHeader(2);
    log.PrintStatusTableHeader(9);
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"   OUT OF FILTER      SUCCESS          FAIL    NOT IMPLEMENTED    TYPE\n",
                       "   OUT OF FILTER      SUCCESS          FAIL            WARNING    TYPE\n",
                       "   OUT OF FILTER      SUCCESS          FAIL        NOT TREATED    TYPE\n"}));
    log.PrintStatusTableRow(1, 1, 2, 3, 4, u"Face");
    // The position of 17 selects the overload: before the text it prints "(17) Face", after it
    // "Face (17)".
    log.PrintStatusTableRow(2, 1, 2, 3, 4, 17, u"Face");
    log.PrintStatusTableRow(0, 1, 2, 3, 4, u"Face", 17);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"         1               2               3               4        Face\n",
                                            "         1               2               3               4        (17) Face\n",
                                            "         1               2               3               4        Face (17)\n"}));
    // A row is cut to 1023 characters, counts included, however long the type name is.
    const std::u16string longType(2000, u'x');
    log.PrintStatusTableRow(1, 1, 2, 3, 4, longType.c_str());
    EXPECT_EQ(printed.TakeCalls()[0].size(), 1023u);
    log.PrintStatusTableTotal(1, 2, 3, 4);
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"  " + kDashes, "         1               2               3               4        TOTAL\n", "\n"}));
}

TEST(ReadLogCopy, AssignmentCarriesStatisticsFlagsAndSubparts) {
    RkReadLogManager source;
    // Adds 4 to record 3; the 0 selects ToBeProcessed, as the check on the target shows.
    source.AddCount(3, 0, 4);
    source.Silent = 1;
    source.HideFileName = true;
    source.AddSubpart(RkString("n"), RkString("/n"), 1);
    RkReadLogManager target;
    target = source;
    EXPECT_EQ(target.Records[3].ToBeProcessed, 4u);
    EXPECT_EQ(target.Silent, 1u);
    EXPECT_TRUE(target.HideFileName);
    EXPECT_EQ(target.CurrentSubpart, 0);
    ASSERT_EQ(target.Subparts.size, 1u);
    EXPECT_EQ(target.Subparts[0].Name.GetText(), source.Subparts[0].Name.GetText());
    // Copy construction is checked separately from assignment, starting from a log that was itself
    // assigned.
    const RkReadLogManager copy(target);
    EXPECT_EQ(copy.Subparts.size, 1u);
}
