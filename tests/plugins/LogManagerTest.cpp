/*
 * Checks the counters of RkLogManager and the table printed from them, along with the cell
 * formatting and the fixed texts of the log. The Add calls fill one record for each type index,
 * and PrintStatistics turns the records into rows of processed, failed and created objects
 * followed by a total. PrintedText captures output from its construction on, so it has to exist
 * before the print call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/logs/RkLogManager.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/PrintedText.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;
using Strings = std::vector<std::string>;

std::string Fixture(const char* name) {
    // Binary mode keeps the line ends as they are stored. If the file cannot be opened the result
    // is an empty text, and the comparison in the calling test then fails.
    std::ifstream file(std::string(PALVEX_TEST_FIXTURES) + "/plugins/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The worked example: rows with two created kinds, a plain Created count, no
// creation, and numbered labels.
RkLogManager ExampleLog() {
    RkLogManager log;
    log.AddCount(0, 0, 3);
    log.AddFailure(0, 1);
    // The first argument is the created kind and the second the row it is counted in; -1 gives no
    // label number. Row 0 thus gets one object each of kinds 0 and 4.
    log.AddStatusCount(0, 0, 1, -1);
    log.AddStatusCount(4, 0, 1, -1);
    log.AddCount(2, 0, 5);
    log.AddCount(2, 1, 5);
    log.AddCount(5, 0, 2);
    log.AddCount(5, 2, 2);
    // Row 13 has 4 objects to process under label number 2 and, from the next call, 4 created ones
    // of its own kind under number 1.
    log.AddTypeCount(13, 4, 2);
    log.AddStatusCount(13, 13, 4, 1);
    return log;
}

// The header and separator repeat the printed frame exactly, trailing blanks included, so a change
// of a column width has to be made here too.
const std::string kHeader = "          TO BE PROCESSED        |   FAIL  |         CREATED                \n";
const std::string kSeparator = "  " + std::string(74, '-') + "\n";

}  // namespace

TEST(LogStatistics, PrintsTheWorkedExampleByteForByte) {
    RkLogManager log = ExampleLog();
    palvex::test::PrintedText printed;
    log.PrintStatistics();
    EXPECT_EQ(printed.Take(), Fixture("statistics_example.txt"));
}

TEST(LogStatistics, AnEmptyLogPrintsTheFrameAndASilentOneNothing) {
    RkLogManager log;
    palvex::test::PrintedText printed;
    log.PrintStatistics();
    // With no rows between them, the separator under the header and the one above the total stand
    // next to each other.
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"Standard:\n", "\n", kHeader, kSeparator, kSeparator,
                       "         0                       |    0    |       0 TOTAL                  \n", "\n"}));
    RkLogManager silent = ExampleLog();
    silent.Silent = 1;
    silent.PrintStatistics();
    EXPECT_TRUE(printed.TakeCalls().empty());
}

TEST(LogStatistics, RowsOfTwoCreatedKindsAreFramedOnceAndEmptyLabelsPrint) {
    RkLogManager log;
    log.AddCount(1, 0, 1);
    log.AddCount(11, 0, 1);  // a row without label
    log.AddStatusCount(2, 11, 1, -1);
    // A created number of 0 prints no bracket, just as -1 does, whereas a row's own number 0 is
    // printed, as "Point [0]" shows further down.
    log.AddStatusCount(3, 11, 1, 0);
    palvex::test::PrintedText printed;
    log.PrintStatistics();
    const Strings lines = printed.TakeCalls();
    // The eleven pieces are four for the heading, the Open shell row, a separator, the two lines
    // of row 11, its closing separator, the total and a blank line.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[4], "  |      1 Open shell            |    0    |                               |\n");
    EXPECT_EQ(lines[5], kSeparator);
    EXPECT_EQ(lines[6], "  |      1                       |    0    |       1 Surface               |\n");
    EXPECT_EQ(lines[7], "  |                                        |       1 Faceted solid         |\n");
    // The framed last row ends with its own separator: no second one.
    EXPECT_EQ(lines[8], kSeparator);
    EXPECT_EQ(lines[9].substr(0, 10), "         2");
    EXPECT_EQ(lines[10], "\n");
}

TEST(LogCounters, AddOnlyWhatTheirArgumentsSay) {
    RkLogManager log;
    // 0xFFFFFFFF means that there is no label number. 0 is a real number, so the next call turns
    // ShowLabelNumber on.
    log.AddTypeCount(6, 2, 0xFFFFFFFF);
    EXPECT_EQ(log.Records[6].ToBeProcessed, 2u);
    EXPECT_FALSE(log.Records[6].ShowLabelNumber);
    log.AddTypeCount(6, 1, 0);
    EXPECT_TRUE(log.Records[6].ShowLabelNumber);
    EXPECT_EQ(log.Records[6].LabelNumber, 0u);
    // The counts add up, 3 + 1 = 4, but the number 4 stays: the later call brings -1 and does not
    // overwrite it.
    log.AddStatusCount(5, 6, 3, 4);
    log.AddStatusCount(5, 6, 1, -1);
    EXPECT_EQ(log.Records[6].CreatedAs[5], 4u);
    EXPECT_EQ(log.Records[6].CreatedAsNumber[5], 4u);
    const RkLogTypeRecord before = log.Records[6];
    // Selector 3 picks none of the three counters. The call is ignored without an error, and the
    // unchanged sum shows that the 9 went nowhere.
    log.AddCount(6, 3, 9);
    EXPECT_EQ(log.Records[6].ToBeProcessed + log.Records[6].Created + log.Records[6].Failed,
              before.ToBeProcessed + before.Created + before.Failed);

    palvex::test::PrintedText printed;
    log.PrintStatistics();
    EXPECT_EQ(printed.TakeCalls()[4], "  |      3 Point [0]             |    0    |       4 Curve [4]             |\n");
}

TEST(LogCounters, TypesPastTheTableRaise) {
    RkLogManager log;
    // Valid types run from 0 to 22, so 23 is the first one refused. AddStatusCount checks both of
    // its type arguments.
    EXPECT_THROW(log.AddCount(23, 0, 1), RkStrongAssertFailed);
    EXPECT_THROW(log.AddTypeCount(23, 1, 0), RkStrongAssertFailed);
    EXPECT_THROW(log.AddStatusCount(23, 0, 1, 0), RkStrongAssertFailed);
    EXPECT_THROW(log.AddStatusCount(0, 23, 1, 0), RkStrongAssertFailed);
    EXPECT_THROW(log.AddFailure(0xFFFFFFFF, 1), RkStrongAssertFailed);
    EXPECT_NO_THROW(log.AddCount(22, 0, 1));
}

TEST(LogCells, PadAlignAndBorderAsAsked) {
    struct Case {
        std::uint32_t width;
        bool borders, left, right;
        std::uint32_t alignment;
        const char* text;
        const char* expected;
    };
    // Alignment 0 is left, 1 centred, 2 right. A border takes the place of a padding blank: "ab"
    // centred in 6 has two blanks on either side, and the borders replace the outer ones. A text
    // longer than the width is written whole without borders, but one that just fills it still
    // gets its border, so nine characters become ten.
    for (const Case c : {Case{9, true, true, false, 2, "3", "|      3 "}, Case{5, false, false, false, 0, "abc", "abc  "},
                         Case{5, false, false, false, 1, "abc", " abc "}, Case{4, true, false, false, 2, "abcd", "abcd"},
                         Case{3, true, true, true, 0, "abcd", "abcd"}, Case{6, false, true, true, 0, "ab", "ab    "},
                         Case{6, true, true, true, 1, "ab", "| ab |"},
                         Case{9, true, true, false, 2, "123456789", "|123456789"}}) {
        RkString line("> ");
        AppendLogCell(c.width, c.borders, c.left, c.right, c.alignment, RkString(c.text), line);
        EXPECT_EQ(Utf8(line), std::string("> ") + c.expected) << c.width << " " << c.text;
    }
    RkString line;
    // No left padding to give up: the border widens the cell.
    AppendLogCell(3, true, true, true, 0, RkString(), line);
    EXPECT_EQ(Utf8(line), "|  |");
}

TEST(LogTexts, ConversionErrorsBannersAndTheAbsentName) {
    const std::string support = "Please contact your support representative\n";
    // 42 and 84 share one text, while a code without a text of its own, such as 99, is printed as
    // a number.
    EXPECT_EQ(Utf8(StringConversionErrorText(42)),
              "Error INVALID MULTIBYTE SEQUENCE in string conversion\n" + support);
    EXPECT_EQ(Utf8(StringConversionErrorText(84)),
              "Error INVALID MULTIBYTE SEQUENCE in string conversion\n" + support);
    EXPECT_EQ(Utf8(StringConversionErrorText(22)),
              "Error INCOMPLETE MULTIBYTE SEQUENCE in string conversion\n" + support);
    EXPECT_EQ(Utf8(StringConversionErrorText(7)), "Error INSUFFICIENT BUFFER in string conversion\n" + support);
    EXPECT_EQ(Utf8(StringConversionErrorText(99)), "Error 99 in string conversion\n" + support);
    EXPECT_EQ(Utf8(NotAvailableText()), "N/A");

    palvex::test::PrintedText printed;
    ReportStringConversionError(99);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"Error 99 in string conversion\n", support}));
    RkLogManager log;
    // Silent holds back the statistics, but neither the summary banner nor the details header.
    log.Silent = 1;
    log.PrintSummary();
    const std::string dashes = std::string(67, '-') + "\n";
    EXPECT_EQ(printed.TakeCalls(),
              (Strings{"\n", dashes, "---------- Summary           --------------------------------------\n", dashes,
                       "\n"}));
    log.PrintDetailsHeader();
    EXPECT_EQ(printed.TakeCalls(), (Strings{"\n", "Details:\n", "\n"}));
}
