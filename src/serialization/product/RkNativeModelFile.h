#pragma once
// The model file in the library's own type-id layout (streams below 6300 and
// the serving side's stream): the order in which product definitions are
// written, the definitions a write leaves to other files, and the read of a
// definition record.

#include <cstdint>

#include "model/RkProductDefinition.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkModelFile;
class RkSerializationFileInfo;
class RkSerializationWriteContext;

using RkProductDefinitionList = RkgArray<RkgCountedPtr<RkProductDefinition>>;

// Position of the pointer in the list, -1 when absent.
PALVEX_API std::int32_t IndexOfProductDefinition(const RkProductDefinitionList& list,
                                                 const RkProductDefinition* definition);
// False when `index` is not below the list's size, or at the first non-null
// son of that definition missing from the list or not yet marked in
// `written` (one byte per list entry); else true.
PALVEX_API bool AreSonDefinitionsWritten(const RkProductDefinitionList& list, std::uint32_t index,
                                         const RkgArray<std::uint8_t>& written);
// `out` receives, in order, every definition without the reference flag
// (value 2) and every reference definition whose real definition exists and
// is not stored in another file of the information's legacy sub-file table.
// Answers 0.
PALVEX_API std::uint32_t FilterExternalProductDefinitions(const RkSerializationFileInfo& info,
                                                          const RkProductDefinitionList& list,
                                                          RkProductDefinitionList& out);
// The model's native preparation in the context; 0xFFFFFFFF for a null model,
// else 0.
PALVEX_API std::uint32_t PrepareModelForSerialize(RkSerializationWriteContext& context, RkModelFile* model);
// A TypeId, then: 0 reads nothing (1, the slot unchanged); 1000045 reads the
// definition into the slot, a new one when it is empty (status 2 when none
// can be made); another id, or a failed read, gives 0 with status 1.
PALVEX_API std::uint32_t ReadProductDefinitionRecord(RkDeserialization& stream,
                                                     RkgCountedPtr<RkProductDefinition>& slot);

namespace palvex::detail {

// The model read as the native layout: 1, or 0 with the input status set
// (a cancel leaves it as it is).
PALVEX_API std::uint32_t ReadNativeModelFile(RkDeserialization& stream, RkModelFile& model);
// Whether the input holds a PRC file at its position: the current framing
// and the bytes "PRC" (looked at, then stepped back over). Other inputs,
// the serving side's current-framed native stream included, are native.
PALVEX_API bool IsPrcModelFileStream(RkDeserialization& stream);

}  // namespace palvex::detail
