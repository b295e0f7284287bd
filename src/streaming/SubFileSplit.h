#pragma once
// The split of a model's product tree into the file structures of a PRC file:
// which occurrences start a file structure of their own, a child write context
// for each, and the records that say where every occurrence and part
// definition is written.

#include <cstdint>

#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkSerializationSubFileInformation.h"

class RkModelFile;
class RkModelFileWriterDataPrc;
class RkProductOccurence;
class RkSerializationWriteContext;

// 0, or -1 in item-block mode, when a root ends without information or when
// a prototype, son or external-data chain leads back to an occurrence being
// split (the records built so far stay). `status`, when given: 0, -1 (the
// existing file structures were not all reusable) or -2 (the split was redone
// with new file structures).
PALVEX_API std::int32_t WriteProductSubFiles(RkSerializationWriteContext& context, RkModelFileWriterDataPrc* data,
                                             RkModelFile& model, std::int32_t* status);
// Places one occurrence and what it reaches; its information in `result`.
// `flagA` is set when an existing file structure cannot be reused, `flagB`
// when an occurrence placed in one file structure is reached from another.
// False when a chain led back to an occurrence being split.
PALVEX_API bool SplitOccurrence(RkSerializationSubFileInformation& result, RkModelFileWriterDataPrc* data,
                                RkModelFile& model, bool forced, RkProductOccurence& occurrence,
                                RkSerializationWriteContext& parent, double scale, RkSerializationWriteContext& root,
                                std::uint32_t depth, bool& flagA, bool& flagB);
// The first of the model's file structures that has the occurrence among its
// root occurrences; null when none.
PALVEX_API RkgCountedPtr<RkFileStructure> FindFileStructureOfRoot(RkModelFile& model,
                                                                  const RkProductOccurence* occurrence);
// Takes the information off every occurrence and part definition that the
// records of the context and of its children name.
PALVEX_API void RemoveAllSubFileInformation(RkSerializationWriteContext& context);
// The writer's file-structure attributes join those of the context's file
// structure: new entries appended, a single new value added to an entry that
// has the title unless it repeats its last value.
PALVEX_API void MergeWriterAttributes(RkSerializationWriteContext& context, const RkModelFileWriterDataPrc& data);
