#pragma once
// The frame every PRC entity of the library shares after its own fields: the
// schema data of its type, then its user data, which is either a bit array
// kept from the file it was read from or the library's extension block.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkPRCAllBase;
class RkSerialization;

namespace palvex::detail {

// Writes a class's continuation inside the user-data block, through the
// linked write context.
using PrcExtensionWriter = std::function<void(RkSerialization&)>;
// Reads a continuation of `bits` bits (never 0) through the linked read
// context; 1, or 0 with a status set.
using PrcExtensionReader = std::function<std::uint32_t(RkDeserialization&, std::uint32_t bits)>;

// Where an extension block is read: most classes read it through the linked
// read context, as it was written; some read it where the entity is read.
enum class PrcUserDataContext { Linked, Current };

// The entity's user data: its kept bit array (key 10152) unchanged, else a
// user-data block holding what `extension` writes (nothing when empty).
PALVEX_API void WritePrcUserData(RkSerialization& stream, const RkPRCAllBase& entity,
                                 const PrcExtensionWriter& extension = {});
// The user data: kept on the entity as a bit array when the stream keeps
// bit arrays only; else the size in bits through the linked read context and
// the block, read by `extension` or passed over. 1, or 0 with a status set.
PALVEX_API std::uint32_t ReadPrcUserData(RkDeserialization& stream, RkPRCAllBase& entity,
                                         const PrcExtensionReader& extension = {},
                                         PrcUserDataContext where = PrcUserDataContext::Linked);
// The end of every entity reader: the schema data of `code`, then the user
// data. 1, or 0 after a trace with a status set.
PALVEX_API std::uint32_t ReadPrcEntityEnd(RkDeserialization& stream, RkPRCAllBase& entity, std::uint32_t code,
                                          const PrcExtensionReader& extension = {},
                                          PrcUserDataContext where = PrcUserDataContext::Linked);
// Marks the stream damaged (unless a status is set) and traces the caller's
// place; answers 0.
PALVEX_API std::uint32_t FailPrcRead(RkDeserialization& stream, const char* file = __builtin_FILE(),
                                     std::uint32_t line = __builtin_LINE());
// Reads past `bits` bits, which the open section must hold. 1, or 0 with
// status 1.
PALVEX_API std::uint32_t SkipPrcBits(RkDeserialization& stream, std::uint32_t bits);

}  // namespace palvex::detail
