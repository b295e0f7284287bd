#pragma once
// What the host shows of the library's progress callbacks, all on standard
// error: each callback on a line of its own (--verbose), one progress line
// per phase rewritten in place (standard error is a terminal), or nothing.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/output/RkOutputFunctions.h"

namespace palvex::host {

enum class ProgressMode { kQuiet, kLine, kVerbose };

ProgressMode ChooseProgressMode(bool verbose, bool errorIsTerminal);

// What the progress line shows: the phase, the position of the range and
// the last message. The library gives the range as a count of positions
// (20) and each position up to it; the line holds the position to the range
// all the same, so that no stray callback shows "25 of 20".
struct ProgressState {
    std::uint32_t phase = 0;
    std::uint32_t range = 0;
    std::uint32_t position = 0;
    std::string message;
    bool active = false;
};

// The position the line shows: the state's, held to the range.
std::uint32_t ShownPosition(const ProgressState& state);

// The line for the state: carriage return, the text (the shown position of
// the range), clear to its end.
std::string ProgressLine(const ProgressState& state);

// The callback table the library calls, for one run of the host. One at a
// time: the callbacks find it through a process-wide pointer.
class ProgressObserver {
public:
    ProgressObserver(ProgressMode mode, std::FILE* out);
    ProgressObserver(const ProgressObserver&) = delete;
    ProgressObserver& operator=(const ProgressObserver&) = delete;
    ~ProgressObserver();

    RkOutputFunctions* Table() { return &table; }
    // Clears the progress line, so that what follows starts a clean line.
    void Finish();
    // A line of the host's own in verbose mode.
    void Note(const std::string& text);

    void BeginPhase(std::uint32_t phase);
    void SetRange(std::uint32_t steps);
    void SetPosition(std::uint32_t position);
    void EndPhase();
    void SetMessage(const std::string& text);
    void LibraryMessage(const std::string& text);

private:
    // Draws the line when what it shows changed enough to be seen: a phase,
    // range or message of its own, or a position a hundredth of the range
    // or more from the one drawn, or the end of the range. A phase of a
    // million steps thus draws about a hundred times, not a million.
    void Redraw();

    ProgressMode mode;
    std::FILE* out;
    ProgressState state;
    // What the line on the terminal shows, while `drawn`.
    ProgressState shown;
    bool drawn = false;
    RkOutputFunctions table = DefaultOutputFunctions();
    std::int32_t cancel = 0;
};

}  // namespace palvex::host
