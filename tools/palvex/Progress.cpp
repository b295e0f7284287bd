/*
 * Turns the library's progress callbacks into text on one stream, according to a mode fixed at
 * construction. The library calls plain functions in a table; these reach the live observer
 * through `current`, and its methods update `state`, then print a line per callback or go through
 * `Redraw`, which compares `state` with `shown`. Messages from the file are escaped before they
 * are stored or printed. The table must be out of the library's use before its observer is
 * destroyed, since the callbacks use `current` unchecked.
 */
#include "Progress.h"

#include <algorithm>
#include <cstdarg>

#include "ModelTreePrinter.h"
#include "base/RkString.h"

namespace palvex::host {
namespace {

ProgressObserver* current = nullptr;

void OnBeginPhase(std::uint32_t phase) { current->BeginPhase(phase); }
void OnSetRange(std::uint32_t steps) { current->SetRange(steps); }
void OnSetPosition(std::uint32_t position) { current->SetPosition(position); }
void OnEndPhase() { current->EndPhase(); }
void OnSetMessage(void* text) {
    // The library's texts can carry names from the file read.
    current->SetMessage(text == nullptr ? std::string()
                                        : Printable(Utf8(RkString(static_cast<const RkWChar*>(text)))));
}
// The text goes on unescaped because `LibraryMessage` must first split it at its line ends, which
// `Printable` would turn into "\n" escapes.
int OnReportError(const RkWChar* /*context*/, const RkWChar* format, ...) {
    RkString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    current->LibraryMessage(Utf8(text));
    return 0;
}

}  // namespace

// Verbose wins even on a terminal, so callback lines and a redrawn line never mix.
ProgressMode ChooseProgressMode(bool verbose, bool errorIsTerminal) {
    if (verbose) {
        return ProgressMode::kVerbose;
    }
    return errorIsTerminal ? ProgressMode::kLine : ProgressMode::kQuiet;
}

std::uint32_t ShownPosition(const ProgressState& state) { return std::min(state.position, state.range); }

// A range of 0 leaves the count out. Phase 3 at position 25 of 20 gives "phase 3: 20 of 20". The
// closing escape wipes what a longer earlier line left behind.
std::string ProgressLine(const ProgressState& state) {
    std::string text = "\rphase " + std::to_string(state.phase);
    if (state.range != 0) {
        text += ": " + std::to_string(ShownPosition(state)) + " of " + std::to_string(state.range);
    }
    if (!state.message.empty()) {
        text += " " + state.message;
    }
    return text + "\x1b[K";
}

ProgressObserver::ProgressObserver(ProgressMode chosen, std::FILE* stream) : mode(chosen), out(stream) {
    current = this;
    table.notify8 = OnBeginPhase;
    table.notify9 = OnSetRange;
    table.notify10 = OnSetPosition;
    table.notify11 = OnEndPhase;
    table.notify12 = OnSetMessage;
    table.reportError = OnReportError;
    // The table points into this object, so a copied table would still refer to the first
    // observer's `cancel`.
    table.context = &cancel;
}

ProgressObserver::~ProgressObserver() {
    Finish();
    // A later observer may have taken the pointer over; it must keep it.
    if (current == this) {
        current = nullptr;
    }
}

// Does nothing unless a line is drawn, so repeated calls are harmless. Clearing `drawn` makes the
// next `Redraw` draw even if the state is unchanged.
void ProgressObserver::Finish() {
    if (drawn) {
        std::fputs("\r\x1b[K", out);
        std::fflush(out);
        drawn = false;
    }
}

void ProgressObserver::Note(const std::string& text) {
    if (mode == ProgressMode::kVerbose) {
        std::fprintf(out, "%s\n", text.c_str());
    }
}

void ProgressObserver::Redraw() {
    if (mode != ProgressMode::kLine) {
        return;
    }
    if (drawn && state.phase == shown.phase && state.range == shown.range && state.message == shown.message) {
        const std::uint64_t at = ShownPosition(state), was = ShownPosition(shown);
        // The values are unsigned and a position may go back, so the smaller is taken from the
        // larger. With range 200 and 50 drawn, 51 is skipped (100 < 200) and 52 is drawn.
        const std::uint64_t moved = at > was ? at - was : was - at;
        // In 64 bits: 100 x a 32-bit range does not fit 32.
        if (moved == 0 || (moved * 100 < state.range && at != state.range)) {
            return;
        }
    }
    std::fputs(ProgressLine(state).c_str(), out);
    std::fflush(out);
    shown = state;
    drawn = true;
}

void ProgressObserver::BeginPhase(std::uint32_t phase) {
    // Drops the range, position and message of the phase before.
    state = ProgressState();
    state.phase = phase;
    state.active = true;
    if (mode == ProgressMode::kVerbose) {
        std::fprintf(out, "begin phase %u\n", phase);
    }
    Redraw();
}

void ProgressObserver::SetRange(std::uint32_t steps) {
    state.range = steps;
    state.position = 0;
    if (mode == ProgressMode::kVerbose) {
        std::fprintf(out, "set range %u\n", steps);
    }
    Redraw();
}

void ProgressObserver::SetPosition(std::uint32_t position) {
    state.position = position;
    if (mode == ProgressMode::kVerbose) {
        std::fprintf(out, "set position %u\n", position);
    }
    Redraw();
}

void ProgressObserver::EndPhase() {
    state.active = false;
    if (mode == ProgressMode::kVerbose) {
        std::fputs("end phase\n", out);
    }
    Finish();
}

void ProgressObserver::SetMessage(const std::string& text) {
    state.message = text;
    if (mode == ProgressMode::kVerbose) {
        std::fprintf(out, "set message \"%s\"\n", text.c_str());
    }
    Redraw();
}

void ProgressObserver::LibraryMessage(const std::string& text) {
    // The host says what failed in its own line; the library's words are
    // for --verbose.
    // Its lines stay lines; nothing else in them reaches the terminal raw.
    if (mode == ProgressMode::kVerbose) {
        std::size_t start = 0;
        // "a\nb\n" gives two lines: a closing line end adds no empty one, and a last piece without
        // one ends at the text's size.
        while (start < text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::fprintf(out, "%s\n", Printable(text.substr(start, end - start)).c_str());
            start = end + 1;
        }
        if (text.empty()) {
            std::fputc('\n', out);
        }
    }
}

}  // namespace palvex::host
