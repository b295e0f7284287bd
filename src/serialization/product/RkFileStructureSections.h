#pragma once
// The framing of one PRC file structure: its section contents shared by the
// standard content and the user-data block, its two written forms (in full
// or as a reference) and its read.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkSerializationWriteContext;

// The topological contexts of the serialization's write context; nothing
// without one.
PALVEX_API void WriteGeometrySectionContent(RkSerialization& stream);
// Into the read context's table: 1 (also without read context), or 0 after
// a trace.
PALVEX_API std::uint32_t ReadGeometrySectionContent(RkDeserialization& stream);
// The tessellations of the write context, and their read into the read
// context's table (0 after a trace; 1 without read context).
PALVEX_API void WriteTessellationSectionContent(RkSerialization& stream);
PALVEX_API std::uint32_t ReadTessellationSectionContent(RkDeserialization& stream);

// The file structure of `context` in full: header section, schemas and
// globals, tree, tessellation, geometry and extra geometry, each section's
// offset from `start` noted in the context's record. `index` is its position
// among the model's file structures.
PALVEX_API void WriteFullPrcFileStructure(RkSerializationWriteContext& context, RkSerialization& outer,
                                          std::uint32_t start, std::uint32_t index);
// Its reference form: the UUID and the tree section's own entity, the other
// sections empty.
PALVEX_API void WritePrcFileStructure(RkSerializationWriteContext& context, RkSerialization& outer,
                                      std::uint32_t start, std::uint32_t index);
// The file structure of `context` from the outer stream's input, at the
// record's offsets. 1, or 0 with the input's status set.
PALVEX_API std::uint32_t ReadPrcFileStructure(RkDeserializationContext& context, RkDeserialization& outer);
