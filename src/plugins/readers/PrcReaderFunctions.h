#pragma once
// The in-process functions of the PRC reader, which lives in the library
// itself: its handler's slots are filled here instead of by a module entry.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/SubFileTable.h"

class RkDeserialization;
class RkDeserializationContext;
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
// Reads the file into the model file: fast check, header section, version
// gate, the files an old-form stream references, then the model read. 0, or
// the fast check's code (-1002 missing, -1003 no PRC file, -1004 memory,
// -1007 a version the library cannot read), -1002 when the file cannot be
// opened, -1006 for a header section, sub-part pass or model read that fails,
// -1007 for an old-form version above the library's. Not re-entrant.
PALVEX_API std::int32_t PrcLoadFile(RkInfoLoadFile* record, RkModelFile* modelFile);

// Reads one referenced file of the parent stream into its target model file:
// 0, or -1002 when it cannot be opened (the parent stream is left alone),
// -1099 without target, -1006 for a header or model read that fails, -1007
// for a version above the library's.
PALVEX_API std::int32_t ReadPrcSubPartFile(RkDeserialization* parent, RkReferencedFileEntry* entry,
                                           RkDeserializationContext* childContext);
using PrcSubPartReader = std::int32_t (*)(RkDeserialization* parent, RkReferencedFileEntry* entry,
                                         RkDeserializationContext* childContext);
// Runs the reader (null: ReadPrcSubPartFile) on every file an old-form stream
// references, in order, logging a sub-part page for each; a failed file never
// fails the pass, and the host's cancel flag stops it. Always 0.
PALVEX_API std::int32_t ReadPrcSubParts(PrcSubPartReader reader, RkDeserialization* stream, RkModelFile* modelFile);

namespace palvex::detail {
// The session's current model file; null outside a session.
RkModelFile* SessionCurrentModelFile() noexcept;
// Nothing outside a session.
void SetSessionCurrentModelFile(RkModelFile* modelFile);
}  // namespace palvex::detail
