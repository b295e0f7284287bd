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

}  // namespace
