// The host's progress on standard error: which mode a run takes, the one
// line a terminal sees, and what each mode writes for the same callbacks.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Progress.h"
#include "base/RkString.h"

namespace {

using palvex::host::ProgressMode;
using palvex::host::ProgressObserver;
using palvex::host::ProgressState;

TEST(ProgressTest, VerboseWinsAndOnlyATerminalGetsTheLine) {
    struct Row {
        bool verbose, terminal;
        ProgressMode mode;
    };
    for (const Row& row : {Row{false, false, ProgressMode::kQuiet}, Row{false, true, ProgressMode::kLine},
                           Row{true, false, ProgressMode::kVerbose}, Row{true, true, ProgressMode::kVerbose}}) {
        EXPECT_EQ(palvex::host::ChooseProgressMode(row.verbose, row.terminal), row.mode)
            << row.verbose << " " << row.terminal;
    }
}

TEST(ProgressTest, TheLineShowsPhasePositionOfRangeAndMessage) {
    struct Row {
        ProgressState state;
        const char* line;
    };
    ProgressState phaseOnly;
    phaseOnly.phase = 2;
    ProgressState ranged = phaseOnly;
    ranged.range = 20;
    ranged.position = 7;
    ProgressState messaged = ranged;
    messaged.message = "tree";
    ProgressState messageNoRange = phaseOnly;
    messageNoRange.message = "globals";
    for (const Row& row : {Row{phaseOnly, "\rphase 2\x1b[K"}, Row{ranged, "\rphase 2: 7 of 20\x1b[K"},
                           Row{messaged, "\rphase 2: 7 of 20 tree\x1b[K"},
                           Row{messageNoRange, "\rphase 2 globals\x1b[K"}}) {
        EXPECT_EQ(palvex::host::ProgressLine(row.state), row.line);
    }
}

// What the observer writes for one phase with a range, a position and a
// message, as the library makes them through the table.
std::string Written(ProgressMode mode) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    {
        ProgressObserver observer(mode, out);
        RkOutputFunctions* table = observer.Table();
        table->notify8(2);
        table->notify12(const_cast<RkWChar*>(u"tree"));
        table->notify9(20);
        table->notify10(7);
        table->notify11();
        table->reportError(nullptr, u"PRC file is corrupted\n");
    }
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

TEST(ProgressTest, EachModeWritesItsOwnWayAndQuietWritesNothing) {
    EXPECT_EQ(Written(ProgressMode::kQuiet), "");
    EXPECT_EQ(Written(ProgressMode::kVerbose),
              "begin phase 2\nset message \"tree\"\nset range 20\nset position 7\nend phase\n"
              "PRC file is corrupted\n");
    // Redrawn in place at every callback, cleared when the phase ends; the
    // library's own message is not shown.
    EXPECT_EQ(Written(ProgressMode::kLine),
              "\rphase 2\x1b[K\rphase 2 tree\x1b[K\rphase 2: 0 of 20 tree\x1b[K\rphase 2: 7 of 20 tree\x1b[K"
              "\r\x1b[K");
}

// The library's range is 20 positions, but a write that counts more steps
// than its total sends positions past it (20 x steps / total): the line holds
// them to the range.
TEST(ProgressTest, TheLineHoldsThePositionToTheRange) {
    ProgressState past;
    past.phase = 2;
    past.range = 20;
    past.position = 196000;
    EXPECT_EQ(palvex::host::ShownPosition(past), 20u);
    EXPECT_EQ(palvex::host::ProgressLine(past), "\rphase 2: 20 of 20\x1b[K");
}

// What the line mode writes for a phase of `range` whose positions are
// 0, step, 2 x step, ... up to `last`, between a begin and an end.
std::string Drawn(std::uint32_t range, std::uint32_t step, std::uint32_t last) {
    std::FILE* out = std::tmpfile();
    if (out == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    {
        ProgressObserver observer(ProgressMode::kLine, out);
        RkOutputFunctions* table = observer.Table();
        table->notify8(2);
        table->notify12(const_cast<RkWChar*>(u""));
        table->notify9(range);
        for (std::uint64_t position = step; position <= last; position += step) {
            table->notify10(static_cast<std::uint32_t>(position));
        }
        table->notify11();
    }
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A phase draws its line about a hundred times at most, however many
// positions the library sends, shows the end of its range when it gets
// there, and is cleared once at its end.
TEST(ProgressTest, APhaseRedrawsAboutAHundredTimesAndEndsCleared) {
    const struct {
        const char* name;
        std::uint32_t range, step, last;
        // Draws, counting the phase's and the range's own.
        std::size_t fewest, most;
        const char* end;
    } rows[] = {
        // A 10,000-triangle mesh write as the library reports it: 20 x
        // triangles / 1, 10,000 positions all but the first past the range.
        {"library write", 20, 20, 200000, 3, 3, "20 of 20"},
        {"every step of a million", 1000000, 1, 1000000, 100, 103, "1000000 of 1000000"},
        // Steps of a third of a hundredth: each fourth drawn, and the end.
        {"steps below a hundredth", 301, 1, 301, 70, 103, "301 of 301"},
        {"the whole 32-bit range", 0xFFFFFFFFu, 0x01010101u, 0xFFFFFFFFu, 80, 103, "4294967295 of 4294967295"},
        {"every position shown", 20, 1, 20, 22, 22, "20 of 20"},
    };
    for (const auto& row : rows) {
        const std::string text = Drawn(row.range, row.step, row.last);
        const std::size_t draws = Count(text, "\rphase 2");
        EXPECT_LE(draws, row.most) << row.name;
        EXPECT_GE(draws, row.fewest) << row.name;
        const std::string last = "\rphase 2: " + std::string(row.end) + "\x1b[K\r\x1b[K";
        EXPECT_EQ(text.size() >= last.size() ? text.substr(text.size() - last.size()) : text, last) << row.name;
        EXPECT_EQ(Count(text, "\r\x1b[K"), 1u) << row.name;
    }
}

// A new message or range is drawn at once, whatever the position.
TEST(ProgressTest, ANewMessageOrRangeIsDrawnAtOnce) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ProgressObserver observer(ProgressMode::kLine, out);
        RkOutputFunctions* table = observer.Table();
        table->notify8(1);
        table->notify9(1000);
        table->notify10(1);
        table->notify12(const_cast<RkWChar*>(u"globals"));
        // Nothing new to see: the same message, the same range, a position
        // within a hundredth of the one shown.
        table->notify12(const_cast<RkWChar*>(u"globals"));
        table->notify9(1000);
        table->notify10(2);
        table->notify9(500);
    }
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    EXPECT_EQ(text,
              "\rphase 1\x1b[K\rphase 1: 0 of 1000\x1b[K\rphase 1: 1 of 1000 globals\x1b[K"
              "\rphase 1: 0 of 500 globals\x1b[K\r\x1b[K");
}

// The library's texts can carry names from the file read: their control
// characters print escaped, in the line and in --verbose, where a message's
// own lines stay lines.
TEST(ProgressTest, MessagesPrintWithTheirControlCharactersEscaped) {
    const struct {
        ProgressMode mode;
        const char* written;
    } cases[] = {
        {ProgressMode::kVerbose,
         "begin phase 3\nset message \"part \\x1b]0;title\\x07\\n\"\nend phase\n"
         "face \\x1b[2J\\u009b\nof \\tpart\n"},
        {ProgressMode::kLine, "\rphase 3\x1b[K\rphase 3 part \\x1b]0;title\\x07\\n\x1b[K\r\x1b[K"},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        {
            ProgressObserver observer(c.mode, out);
            RkOutputFunctions* table = observer.Table();
            table->notify8(3);
            table->notify12(const_cast<RkWChar*>(u"part \x1b]0;title\x07\n"));
            table->notify11();
            table->reportError(nullptr, u"face \x1b[2J\x9b\nof \tpart\n");
        }
        std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
        std::rewind(out);
        text.resize(std::fread(text.data(), 1, text.size(), out));
        std::fclose(out);
        EXPECT_EQ(text, c.written);
    }
}

}  // namespace
