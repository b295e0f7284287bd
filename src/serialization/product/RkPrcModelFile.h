#pragma once
// The whole PRC file of a model file: the header with its file-structure
// table, every file structure by its write kind, the model-file data (the
// schema descriptions and the 301 entity), and the read of all of it.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkModelFile;
class RkProductInformationGeneric;
class RkProgressCounter;
struct RkOutputFunctions;
class RkSerialization;
class RkSerializationWriteContext;

// Writes the file of the model through `outer`, whose output position was
// `start` when the write began: the header (patched in place at the end), the
// file structures of the context's children, then the model-file data. A
// cancel or an output failure after a file structure ends the file there.
PALVEX_API void WritePrcModelFile(RkSerializationWriteContext& context, RkSerialization& outer, std::uint32_t start,
                                  RkModelFile& model);
// The 301 entity: base content, unit, root entries, the model's index of each
// file structure, user data.
PALVEX_API void WritePrcModelFileEntity(RkSerialization& stream, RkModelFile& model);

// Reads the header, every file structure and the model-file data into the
// model. 1, or 0 with the input's status set.
PALVEX_API std::uint32_t ReadPrcModelFile(RkDeserializationContext& context, RkDeserialization& outer,
                                          RkModelFile& model);
// The entity WritePrcModelFileEntity wrote, after its own reader has bound the
// file structures; another type code is read past and gives the skip's answer.
PALVEX_API std::uint32_t ReadPrcModelFileEntity(RkDeserialization& stream, RkModelFile& model);

namespace palvex::detail {

// A model file's write or read tells the counter's observer it begins phase
// 2 (with an empty message); several file structures then run over 20 steps,
// one file structure reports its own items (phase byte 1).
void BeginModelFileProgress(RkProgressCounter& progress, std::uint32_t fileStructures);
// The observer's end of the phase; nothing without one.
void EndModelFileProgress(const RkOutputFunctions* observer);

// The 301 entity of `model` with the root entries `roots` writes (count
// first) and the file-structure indices given.
void WriteModelFileEntityFields(RkSerialization& stream, RkModelFile& model,
                                const std::function<void(RkSerialization&)>& roots,
                                const RkgArray<std::uint32_t>& indices);

}  // namespace palvex::detail
