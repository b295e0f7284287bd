#pragma once
// What the host shows of the library's progress callbacks, all on standard
// error: each callback on a line of its own (--verbose), one progress line
// rewritten in place (standard error is a terminal), or nothing.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/output/RkOutputFunctions.h"

namespace palvex::host {

enum class ProgressMode { kQuiet, kLine, kVerbose };

ProgressMode ChooseProgressMode(bool verbose, bool errorIsTerminal);

// What the progress line shows: the phase, the position of the range and
// the last message.
struct ProgressState {
    std::uint32_t phase = 0;
    std::uint32_t range = 0;
    std::uint32_t position = 0;
    std::string message;
    bool active = false;
};

// The line for the state: carriage return, the text, clear to its end.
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
    void Redraw();

    ProgressMode mode;
    std::FILE* out;
    ProgressState state;
    bool drawn = false;
    RkOutputFunctions table = DefaultOutputFunctions();
    std::int32_t cancel = 0;
};

}  // namespace palvex::host
