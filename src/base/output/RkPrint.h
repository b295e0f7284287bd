#pragma once
// The library's default output functions (the defaults of the output table's
// slots 0, 1, 2, 4, 5, 6 and 7) and the reporting state they share: the trace
// stream, console echo, the error and warning counters and the indentation
// level. The state is process-wide and unguarded: one thread reports.
//
// The console these functions speak of is standard error. Nothing here writes
// to standard output or changes its buffering unless the caller names it as
// the trace stream (OpenTraceFile("stdout"), SetTraceStream(stdout)).
//
// Each print formats into 1024 units; a longer text is cut to its first 1023.
// Text from outside belongs in an argument ("%s"), never in `format`.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

// Writes the text to the trace stream when set and, with console echo, to
// standard error. Answers the formatted length, negative when it was cut.
PALVEX_API int PrintText(const RkWChar* format, ...);
// Counts an error and writes its heading (with `context` in brackets when not
// null) and the text to the trace stream, or standard error when there is
// none; with console echo to standard error as well. Answers 0.
PALVEX_API int ReportError(const RkWChar* context, const RkWChar* format, ...);
// ReportError with the warning counter and headings.
PALVEX_API int ReportWarning(const RkWChar* context, const RkWChar* format, ...);
// Writes straight to standard error, whatever the trace stream and echo say.
// Answers 0.
PALVEX_API int PrintToConsole(const RkWChar* format, ...);
// PrintText with three spaces per indentation level before the text on each
// destination; answers the formatted length plus 8 per level.
PALVEX_API int PrintIndented(const RkWChar* format, ...);
// Adds `amount` to the indentation level; answers the new level.
PALVEX_API int AddIndentLevel(int amount);

// Starts a report: counters and level 0. "stdout" makes standard output the
// trace stream, and unbuffered; another path is created for writing (line
// feeds as CR LF). A null path or a failed open leaves no stream and the name
// "Unable-to-open-trace-file". Only "stdout" touches standard output.
PALVEX_API void OpenTraceFile(const RkWChar* path);
// Starts a report on `stream` (texts written unchanged, the stream made
// unbuffered), or on none for null; the trace file name stays.
PALVEX_API void SetTraceStream(std::FILE* stream);
// Closes the trace stream unless it is standard output or standard error;
// standard error becomes the trace stream.
PALVEX_API void CloseTraceFile();
PALVEX_API std::FILE* GetTraceStream();
PALVEX_API const RkWChar* GetTraceFileName();
PALVEX_API void SetConsoleEcho(std::uint8_t echo);
PALVEX_API void GetReportCounts(std::uint32_t& errors, std::uint32_t& warnings);
// Prints the counters and the trace file name through slot 0 of the current
// output table, or "No error, no warning" when both counters are 0.
PALVEX_API void PrintReportSummary();
// ReadStreamText of the trace stream.
PALVEX_API RkWChar* ReadTraceText();
// The whole text of `stream` with LF and CR LF line ends as CR LF; malloc'ed,
// the caller frees it. Null for a null stream or a failed size query.
PALVEX_API RkWChar* ReadStreamText(std::FILE* stream);

namespace palvex::detail {

// PrintText with an argument list, for its aliases.
int PrintTextV(const RkWChar* format, va_list args);

}  // namespace palvex::detail
