// The fourteen-slot output table: its defaults and its replacement by a host.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/output/RkPrint.h"
#include "win/WideFormat.h"

namespace {

// The slots are plain function pointers and carry no state, so the host functions collect their
// output here. Tests that read it must clear it first.
std::vector<std::u16string> hostLines;

// Stores each call as one formatted line and returns its length, so a test can count the calls as
// well as compare their text.
int HostPrint(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    hostLines.push_back(FormatWideV(format, args));
    va_end(args);
    return static_cast<int>(hostLines.back().size());
}

// Puts the context in brackets before the message: context "c" with "n=%d" and 4 gives "[c]n=4",
// and a null context gives empty brackets. The fixed answer 7 lets a caller see that this function
// was reached.
int HostReport(const RkWChar* context, const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string line = u"[";
    line += context != nullptr ? context : u"";
    line += u']';
    line += FormatWideV(format, args);
    hostLines.push_back(line);
    va_end(args);
    return 7;
}

// Comparing the bytes covers all slots, the context pointer included, without naming them one by
// one.
bool SameTable(const RkOutputFunctions& a, const RkOutputFunctions& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Relies on the default table being in place, which is why the tests that install a host put the
// defaults back at their end.
TEST(RkOutputFunctions, DefaultTableAnswersZeroIgnoresTheNotificationsAndHoldsAContext) {
    const RkOutputFunctions& table = GetOutputFunctions();
    EXPECT_TRUE(SameTable(table, DefaultOutputFunctions()));
    EXPECT_EQ(table.query(), 0);
    EXPECT_EQ(table.print, &PrintText);
    EXPECT_EQ(table.printAgain, &PrintText);
    EXPECT_EQ(table.reportError, &ReportError);
    EXPECT_EQ(table.reportWarning, &ReportWarning);
    EXPECT_EQ(table.printToConsole, &PrintToConsole);
    EXPECT_EQ(table.printIndented, &PrintIndented);
    EXPECT_EQ(table.addIndentLevel, &AddIndentLevel);
    EXPECT_NE(table.context, nullptr);
    // The counts are the process's: other tests may have reported before.
    std::uint32_t errorsBefore = 0;
    std::uint32_t warningsBefore = 0;
    GetReportCounts(errorsBefore, warningsBefore);
    // The notification slots have to be callable and do nothing: no output, no change to the word
    // passed by pointer, and no change in the report counts.
    testing::internal::CaptureStdout();
    int word = 5;
    table.notify8(1);
    table.notify9(2);
    table.notify10(3);
    table.notify11();
    table.notify12(&word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(word, 5);
    // Starting from 1 and not 0 means that a GetReportCounts that wrote nothing would be noticed
    // when the earlier counts are 0.
    std::uint32_t errors = 1;
    std::uint32_t warnings = 1;
    GetReportCounts(errors, warnings);
    EXPECT_EQ(errors, errorsBefore);
    EXPECT_EQ(warnings, warningsBefore);
}

TEST(RkOutputFunctions, ReplacementCopiesAllSlotsAndANullTableChangesNothing) {
    hostLines.clear();
    // Starting from the defaults keeps the slots that are not replaced callable.
    RkOutputFunctions host = DefaultOutputFunctions();
    host.print = &HostPrint;
    host.reportError = &HostReport;
    int hostContext = 0;
    host.context = &hostContext;
    EXPECT_EQ(SetOutputFunctions(&host), 0);
    EXPECT_TRUE(SameTable(GetOutputFunctions(), host));
    // A null table also answers 0, so the return value does not tell whether anything was
    // replaced; the comparison that follows does.
    EXPECT_EQ(SetOutputFunctions(nullptr), 0);
    EXPECT_TRUE(SameTable(GetOutputFunctions(), host));
    EXPECT_EQ(GetOutputFunctions().reportError(u"c", u"n=%d", 4), 7);
    EXPECT_EQ(hostLines, std::vector<std::u16string>{u"[c]n=4"});
    // The table belongs to the whole process, so the defaults must be restored before another test
    // uses it.
    const RkOutputFunctions defaults = DefaultOutputFunctions();
    SetOutputFunctions(&defaults);
    EXPECT_TRUE(SameTable(GetOutputFunctions(), defaults));
    EXPECT_EQ(GetOutputFunctions().print, &PrintText);
}

TEST(RkOutputFunctions, SummaryGoesToTheHostsSlotZero) {
    hostLines.clear();
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    OpenTraceFile(nullptr);  // names the report "Unable-to-open-trace-file"
    SetTraceStream(trace);   // keeps that name, reports go to the stream
    // A report counts with or without a context, which makes two warnings and one error. These go
    // to the trace stream and not to the host, whose table is installed only afterwards.
    ReportWarning(nullptr, u"w1");
    ReportWarning(u"ctx", u"w2");
    ReportError(nullptr, u"e1");
    RkOutputFunctions host = DefaultOutputFunctions();
    host.print = &HostPrint;
    SetOutputFunctions(&host);
    PrintReportSummary();
    // Each element stands for one call to the print slot, so the comparison fixes how the summary
    // is divided into calls as well as its text. The rule is two spaces, 43 stars and a line end.
    const std::u16string rule = u"  " + std::u16string(43, u'*') + u"\n";
    const std::vector<std::u16string> expected{u"\n",
                                               rule,
                                               u"  1 ERRORS\n",
                                               u"  2 WARNINGS\n",
                                               u"\n",
                                               u"  See details in file :\n",
                                               u"  Unable-to-open-trace-file\n",
                                               rule};
    EXPECT_EQ(hostLines, expected);
    hostLines.clear();
    SetTraceStream(trace);  // a new report: counters back to 0
    PrintReportSummary();
    EXPECT_EQ(hostLines, std::vector<std::u16string>{u"\nNo error, no warning\n"});
    // The stream is detached before it is closed, so that no later report writes to a closed file.
    SetTraceStream(nullptr);
    std::fclose(trace);
    const RkOutputFunctions defaults = DefaultOutputFunctions();
    SetOutputFunctions(&defaults);
}
