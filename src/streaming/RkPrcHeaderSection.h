#pragma once
// The header section of a current-form PRC file and of each file structure:
// the header block, the file-structure table with its section offsets, the
// model-file extent and the uncompressed files.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkPRCAllBase;

// Binds the stream to its read context and owner (they stay bound). A
// current-form stream reads nothing here: 1. An old-form one reads its fixed
// header, then the names and the referenced files: 1, 0 on a failure (the
// input status says why; what was read stays), or the fixed header's other
// result.
PALVEX_API std::int32_t ReadPrcFileStructureHeaders(RkDeserialization& stream, RkDeserializationContext* context,
                                                    RkPRCAllBase* owner);

// The header block of one file structure, then its uncompressed files: 1,
// 0, or the header block's own other result.
PALVEX_API std::uint32_t ReadPrcFileStructureHeader(RkDeserialization& stream);
// A count of raw words, then per file a size and that many bytes, kept in
// the read context. 1, or 0 with status 1 for a size beyond the data.
PALVEX_API std::uint32_t ReadUncompressedFiles(RkDeserialization& stream);
