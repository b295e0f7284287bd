#pragma once
// The fourteen-slot output table through which the library and its plug-in
// modules print texts, errors and warnings. Hosts and reader modules replace
// it as a whole; the layout is the same wherever a table is handed over.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API RkOutputFunctions {
    using PrintFunction = int (*)(const RkWChar* format, ...);
    using ReportFunction = int (*)(const RkWChar* context, const RkWChar* format, ...);
    using QueryFunction = int (*)();
    using IndentFunction = int (*)(int amount);
    using U32Function = void (*)(std::uint32_t value);
    using PlainFunction = void (*)();
    using PointerFunction = void (*)(void* pointer);

    PrintFunction print;             // 0
    ReportFunction reportError;      // 1
    ReportFunction reportWarning;    // 2
    QueryFunction query;             // 3
    PrintFunction printToConsole;    // 4
    PrintFunction printAgain;        // 5
    PrintFunction printIndented;     // 6
    IndentFunction addIndentLevel;   // 7
    U32Function notify8;             // 8
    U32Function notify9;             // 9
    U32Function notify10;            // 10
    PlainFunction notify11;          // 11
    PointerFunction notify12;        // 12
    void* context;                   // 13: a serialization observing the table reads a set int32 here as a cancel
};

static_assert(sizeof(RkOutputFunctions) == 14 * sizeof(void*), "fourteen pointer-sized slots");

// The process-wide table; its defaults until a replacement.
PALVEX_API const RkOutputFunctions& GetOutputFunctions();
// Copies all fourteen slots of `table` into the process-wide table; a null
// table is ignored. Answers 0.
PALVEX_API std::int32_t SetOutputFunctions(const RkOutputFunctions* table);
// The library's own table, to set the defaults again.
PALVEX_API RkOutputFunctions DefaultOutputFunctions();

namespace palvex::detail {

int AnswerZero();
void IgnoreU32(std::uint32_t value);
void IgnoreNothing();
void IgnorePointer(void* pointer);

// The table global, defined among the load-time globals.
RkOutputFunctions& OutputTable();
// The address slot 13 of the default table holds.
void* OutputContextWord();

}  // namespace palvex::detail
