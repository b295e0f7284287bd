#pragma once
// The in-process functions of the PRC reader, which lives in the library
// itself: its handler's slots are filled here instead of by a module entry.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkInfoFastCheck;
class RkInfoLoadFile;
class RkModelFile;
class RkReaderHandler;
struct RkOutputFunctions;

// Stores PrcReaderFastCheck, PrcSetPrintFunctions and PrcLoadFile in the
// handler's first three slots and loads its message module once (when one is
// named).
// -2 for a null handler, else 0.
PALVEX_API std::int32_t PrcLoadFunctions(RkReaderHandler* handler);
// Copies the table over the library's output table; 0.
PALVEX_API std::int32_t PrcSetPrintFunctions(const RkOutputFunctions* table);
// Reads nothing yet: -1001.
PALVEX_API std::int32_t PrcLoadFile(RkInfoLoadFile* record, RkModelFile* modelFile);
