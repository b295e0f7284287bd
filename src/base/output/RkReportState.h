#pragma once
// The reporting state behind the default output functions and the default
// output table; both live among the load-time globals.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/output/RkOutputFunctions.h"
#include "base/output/RkPrint.h"

namespace palvex::detail {

struct ReportState {
    std::FILE* traceStream = nullptr;
    bool traceIsOwnFile = false;  // opened by OpenTraceFile: LF written as CR LF
    bool consoleEcho = false;
    std::uint32_t errorCount = 0;
    std::uint32_t warningCount = 0;
    int indentLevel = 0;
    // Null until a trace file is opened. Not a std::u16string: the state is
    // constant-initialised, which libstdc++'s string allows only under GCC.
    std::unique_ptr<RkWChar[]> traceFileName;
};

ReportState& Reporting();

constexpr RkOutputFunctions MakeDefaultOutputFunctions(void* context) {
    return RkOutputFunctions{&PrintText,      &ReportError,    &ReportWarning, &AnswerZero, &PrintToConsole,
                             &PrintText,      &PrintIndented,  &AddIndentLevel, &IgnoreU32, &IgnoreU32,
                             &IgnoreU32,      &IgnoreNothing,  &IgnorePointer,  context};
}

}  // namespace palvex::detail
