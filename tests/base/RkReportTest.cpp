// The default print and report functions: destinations, headings, counters,
// cutting, indentation, the trace file and reading a stream back.

#include <gtest/gtest.h>

#include "support/MessageFiles.h"

#include <stdio_ext.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/output/MessageFileScrambler.h"
#include "base/output/RkMessageText.h"
#include "base/output/RkPrint.h"

namespace {

// Pending output is flushed before rewinding, and reading goes on to the end of the stream. The
// position is then at the end again, so a test can go on printing and the new text lands after the
// old.
std::string StreamBytes(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    char piece[512];
    std::size_t read = 0;
    while ((read = std::fread(piece, 1, sizeof piece, stream)) > 0) {
        bytes.append(piece, read);
    }
    return bytes;
}

std::string FileBytes(const std::string& path) {
    // This is a second handle on the file. It sees only what has reached the file, so text still
    // waiting in the trace stream's buffer would be absent.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return "<missing>";
    }
    std::string bytes = StreamBytes(file);
    std::fclose(file);
    return bytes;
}

// ReadStreamText's result, freed here.
std::u16string TakeText(RkWChar* text) {
    // A null result becomes "<null>", so a test can tell "no text" from an empty one. The block is
    // released with std::free, not delete[].
    if (text == nullptr) {
        return u"<null>";
    }
    std::u16string copy(text);
    std::free(text);
    return copy;
}

using palvex::test::WriteMessageFile;

// A scratch trace stream, set for the test's report.
class TraceStreamTest : public testing::Test {
protected:
    // Setting the stream also starts a new report: the counters and the indent level go back to
    // zero, so each test counts from 1.
    void SetUp() override {
        stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        SetTraceStream(stream);
    }
    void TearDown() override {
        // The trace is detached before the stream is closed. The other way round, the report
        // functions would hold a closed stream for a moment.
        SetTraceStream(nullptr);
        std::fclose(stream);
    }
    std::FILE* stream = nullptr;
};

}  // namespace

TEST(ReportError, WithoutTraceStreamWritesHeadingAndTextOnStderrTwiceWithEcho) {
    struct Case {
        bool echo;
        std::string expected;
    };
    // The two heading forms differ. A context stands in brackets with the text at the start of the
    // next line, while a null context leaves the bracket out and indents the text by two spaces.
    const std::string first = "\n  ERROR 1 : [ctx]\nboom 3";
    const std::string second = "\n  ERROR 2 : \n  x";
    // Without a trace, reports go to stderr, and the echo goes there too, so each appears twice.
    // The order first, first, second, second shows that heading and text are echoed as one piece.
    const Case cases[] = {{false, first + second}, {true, first + first + second + second}};
    for (const Case& c : cases) {
        // This restarts the counters, so the second case also begins at ERROR 1 and ends with two
        // errors.
        SetTraceStream(nullptr);
        SetConsoleEcho(c.echo ? 1 : 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReportError(u"ctx", u"boom %d", 3), 0);
        EXPECT_EQ(ReportError(nullptr, u"x"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << "echo " << c.echo;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "echo " << c.echo;
        std::uint32_t errors = 0;
        // Starting at 9 shows that GetReportCounts really writes the zero.
        std::uint32_t warnings = 9;
        GetReportCounts(errors, warnings);
        EXPECT_EQ(errors, 2u);
        EXPECT_EQ(warnings, 0u);
    }
    // The echo setting outlives the test, so it is switched off again for the tests that follow.
    SetConsoleEcho(0);
}

TEST_F(TraceStreamTest, WarningsUseTheirOwnCounterAndHeadings) {
    ReportWarning(u"w", u"first");
    ReportWarning(nullptr, u"second");
    // The error is number 1 although two warnings precede it, as each kind has its own counter.
    ReportError(nullptr, u"third");
    EXPECT_EQ(StreamBytes(stream),
              "\n  WARNING 1 : [w]\nfirst\n  WARNING 2 :\n  second\n  ERROR 1 : \n  third");
    std::uint32_t errors = 0;
    std::uint32_t warnings = 0;
    GetReportCounts(errors, warnings);
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(warnings, 2u);
}

TEST_F(TraceStreamTest, OutsideTextInContextAndArgumentsIsNeverAFormat) {
    // Only the second argument is a format. If the context or the expanded text went through
    // formatting again, %s would read arguments that were not passed and %n could write to memory.
    ReportError(u"%s%n%d", u"%s", u"100%d %s");
    EXPECT_EQ(StreamBytes(stream), "\n  ERROR 1 : [%s%n%d]\n100%d %s");
}

TEST_F(TraceStreamTest, PrintTextCutsAtTheBufferAndAnswersNegative) {
    struct Case {
        std::size_t units;
        std::size_t written;
        int result;
    };
    // At most 1023 units are written. A text of 1023 still returns its length; one of 1024 is cut
    // to 1023 and returns -1, so a negative result means "cut", not "nothing written".
    const Case cases[] = {{1022, 1022, 1022}, {1023, 1023, 1023}, {1024, 1023, -1}, {2000, 1023, -1}};
    for (const Case& c : cases) {
        SetTraceStream(stream);
        // Both steps are needed. Truncating alone leaves the write position where it was, and the
        // next text would follow a gap of zero bytes; rewinding alone would leave the tail of a
        // longer earlier text.
        std::rewind(stream);
        ASSERT_EQ(ftruncate(fileno(stream), 0), 0);
        const std::u16string text(c.units, u'a');
        EXPECT_EQ(PrintText(u"%s", text.c_str()), c.result) << c.units;
        EXPECT_EQ(StreamBytes(stream), std::string(c.written, 'a')) << c.units;
    }
}

TEST_F(TraceStreamTest, StreamsGetTheTextUnchangedAndReadBackWithCrLf) {
    // The result counts UTF-16 units, not bytes: five up to the first line pair's end, four for
    // the word and one for the last line feed make 10. The stream holds 11 bytes, since the
    // accented letter takes two.
    EXPECT_EQ(PrintText(u"a\nb\r\n%s\n", u"caf\u00e9"), 10);
    EXPECT_EQ(StreamBytes(stream), "a\nb\r\ncaf\xc3\xa9\n");
    // Reading turns a bare line feed into CR LF and leaves an existing CR LF as it is, so "b" does
    // not get a second carriage return.
    EXPECT_EQ(TakeText(ReadTraceText()), u"a\r\nb\r\ncaf\u00e9\r\n");
    PrintText(u"z");  // writing goes on after a read
    EXPECT_EQ(StreamBytes(stream), "a\nb\r\ncaf\xc3\xa9\nz");
    EXPECT_EQ(TakeText(ReadStreamText(nullptr)), u"<null>");
}

TEST_F(TraceStreamTest, ReadStreamTextOfManyShortLinesIsSizedForTheAddedUnits) {
    std::string lines;
    // Each one-byte line becomes two units, so 3000 bytes need 6000 units plus the terminator. A
    // buffer sized from the byte count alone would overflow.
    for (int i = 0; i < 3000; ++i) {
        lines += "\n";
    }
    std::fwrite(lines.data(), 1, lines.size(), stream);
    std::u16string expected;
    for (int i = 0; i < 3000; ++i) {
        expected += u"\r\n";
    }
    EXPECT_EQ(TakeText(ReadStreamText(stream)), expected);
}

TEST_F(TraceStreamTest, PrintIndentedWritesThreeSpacesPerLevelAndAnswersEightPerLevel) {
    EXPECT_EQ(AddIndentLevel(2), 2);
    // The result is not the number of characters written: level 2 gives 2 * 8 + 1 = 17, while the
    // stream gets six spaces and the "t".
    EXPECT_EQ(PrintIndented(u"t"), 17);
    EXPECT_EQ(AddIndentLevel(-2), 0);
    EXPECT_EQ(PrintIndented(u"u%d", 5), 2);
    EXPECT_EQ(StreamBytes(stream), "      tu5");
    AddIndentLevel(3);
    SetTraceStream(stream);  // a new report resets the level
    // Adding 0 reads the level without changing it.
    EXPECT_EQ(AddIndentLevel(0), 0);
}

TEST_F(TraceStreamTest, EchoCopiesToStderrAndPrintToConsoleBypassesTheTrace) {
    SetConsoleEcho(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PrintText(u"e");
    SetConsoleEcho(0);
    PrintText(u"-");
    EXPECT_EQ(PrintToConsole(u"c%d", 1), 0);
    // The "e" comes from the echo. The "-" was printed with the echo off and reached the trace
    // alone, and PrintToConsole writes "c1" whatever the echo setting is.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ec1");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(StreamBytes(stream), "e-");
}

TEST(PrintText, WithoutTraceOrEchoWritesNothing) {
    SetTraceStream(nullptr);
    SetConsoleEcho(0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The length is returned even though the text goes nowhere, so the result says nothing about
    // delivery. ReportError differs: without a trace it falls back to stderr.
    EXPECT_EQ(PrintText(u"lost"), 4);
    EXPECT_EQ(PrintIndented(u"gone"), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(OpenTraceFile, StdoutBecomesTheTraceAndAMissingFolderGivesNoStream) {
    // The name "stdout" is taken as the standard output stream and not as a file to create.
    OpenTraceFile(u"stdout");
    EXPECT_EQ(GetTraceStream(), stdout);
    EXPECT_EQ(std::u16string(GetTraceFileName()), u"stdout");
    testing::internal::CaptureStdout();
    PrintText(u"a\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\n");
    OpenTraceFile(u"/nonexistent-palvex-folder/trace.txt");
    // A failed open leaves no trace stream at all, and not the earlier stdout. The name is
    // replaced by a fixed text, so it cannot serve as a path afterwards.
    EXPECT_EQ(GetTraceStream(), nullptr);
    EXPECT_EQ(std::u16string(GetTraceFileName()), u"Unable-to-open-trace-file");
}

// Standard output keeps the buffering the program gave it until the program
// names it as the trace stream; closing a trace leaves standard error.
TEST(OpenTraceFile, OnlyAStdoutTraceChangesStandardOutput) {
    SetConsoleEcho(0);
    // The buffer is static because stdout may go on using it after the test has returned.
    static char buffer[512];
    ASSERT_EQ(std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer), 0);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/palvex-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/trace.txt";
    // Widening byte by byte is correct only because the path is plain ASCII.
    const std::u16string widePath(path.begin(), path.end());
    OpenTraceFile(widePath.c_str());
    OpenTraceFile(nullptr);
    EXPECT_EQ(__fbufsize(stdout), sizeof buffer);
    CloseTraceFile();
    // After closing, the trace is stderr and not null, so the PrintText below is visible there,
    // unlike printing with no trace.
    EXPECT_EQ(GetTraceStream(), stderr);
    EXPECT_EQ(__fbufsize(stdout), sizeof buffer);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PrintText(u"after close\n");
    ReportError(nullptr, u"e");
    CloseTraceFile();  // standard error stays open
    PrintText(u"again\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after close\n\n  ERROR 1 : \n  eagain\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    OpenTraceFile(u"stdout");
    EXPECT_EQ(__fbufsize(stdout), 1u);  // unbuffered: the caller chose it
    // The trace is detached, so later tests do not print to stdout.
    SetTraceStream(nullptr);
    std::remove(path.c_str());
    rmdir(pattern);
}

TEST(OpenTraceFile, FileGetsCrLfEndsKeepsItsWholeNameAndCloses) {
    char pattern[] = "/tmp/palvex-trace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The whole path has 24 + 1 + 240 = 265 characters, while the file name alone stays under the
    // usual limit of 255 for one name.
    const std::string path = folder + "/" + std::string(240, 'n');  // over 255 in all
    const std::u16string widePath(path.begin(), path.end());
    testing::internal::CaptureStderr();
    // This raises the warning counter, so the zero counts below show that opening a file starts a
    // new report. The capture just keeps the text off the console.
    ReportWarning(nullptr, u"old report");
    testing::internal::GetCapturedStderr();
    OpenTraceFile(widePath.c_str());
    ASSERT_NE(GetTraceStream(), nullptr);
    EXPECT_EQ(std::u16string(GetTraceFileName()), widePath);
    std::uint32_t errors = 1;
    std::uint32_t warnings = 1;
    GetReportCounts(errors, warnings);
    EXPECT_EQ(errors + warnings, 0u);
    PrintText(u"a\n");
    ReportError(nullptr, u"e");
    SetTraceStream(GetTraceStream());  // a new report on the same open file
    GetReportCounts(errors, warnings);
    EXPECT_EQ(errors, 0u);
    PrintText(u"b\n");
    // Each line feed written to a trace file becomes CR LF, while streams given to SetTraceStream
    // directly get the text unchanged. The "b" follows the "e" at once: restarting the report
    // neither truncated nor reopened the file.
    EXPECT_EQ(FileBytes(path), "a\r\n\r\n  ERROR 1 : \r\n  eb\r\n");
    std::rewind(GetTraceStream());
    ASSERT_EQ(ftruncate(fileno(GetTraceStream()), 0), 0);
    PrintText(u"a\nb\n");
    EXPECT_EQ(FileBytes(path), "a\r\nb\r\n");
    // The file already has CR LF ends, so reading it back adds nothing.
    EXPECT_EQ(TakeText(ReadTraceText()), u"a\r\nb\r\n");
    CloseTraceFile();
    EXPECT_EQ(GetTraceStream(), stderr);
    EXPECT_EQ(FileBytes(path), "a\r\nb\r\n");
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

TEST_F(TraceStreamTest, CatalogueHeadingsServeOnlyWhenTheyTakeTheSameArguments) {
    const palvex::test::MessageCatalogueScope catalogue;
    char pattern[] = "/tmp/palvex-report-messages-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string file = folder + "/GENERAL.en";
    // Entry 17 takes a number and then a text, as the built-in error heading does. Entry 18 has
    // them the other way round; formatting with it would read the number as a text pointer.
    WriteMessageFile(file, "FICHIER de MESSAGES:GENERAL:en\n",
                     u"17:FEHLER %d [%s] \n18:WARN %s %d\n7:%s\n");
    setenv("KOPAMSGS", folder.c_str(), 1);
    setenv("KOPALNG", "en", 1);
    ReportError(u"c", u"t");
    ReportWarning(u"c", u"u");
    // The error uses the catalogue's heading, and the warning falls back to the built-in one
    // because its entry does not fit.
    EXPECT_EQ(StreamBytes(stream), "FEHLER 1 [c] t\n  WARNING 1 : [c]\nu");
    SetTraceStream(stream);  // the summary's slot 0, PrintText, writes here
    std::rewind(stream);
    ASSERT_EQ(ftruncate(fileno(stream), 0), 0);
    PrintReportSummary();
    // The built-in summary is printed, not the text of entry 7. The counts are zero because
    // SetTraceStream started a new report.
    EXPECT_EQ(StreamBytes(stream), "\nNo error, no warning\n");
    FreeMessageFiles();
    std::remove(file.c_str());
    rmdir(folder.c_str());
}
