#pragma once
// References to entities across file structures and onto topological items:
// the reader of every reference form, the tables that tell topology codes
// from referencable ones, and the key strings and key names built on them.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkDeserializationContext.h"

class RkDeserialization;
class RkPRCAllBase;
class RkSerializationWriteContext;
class RkgCountedObjectWithType;

// The PRC topology code of a topology class id; 0 for any other id.
PALVEX_API std::uint32_t PrcTopologyTypeOfTypeId(std::uint32_t typeId) noexcept;
// The class id of a PRC topology code; -1 for any other code.
PALVEX_API std::int32_t TypeIdOfPrcTopologyType(std::uint32_t prcType) noexcept;
// 143 to 146 and 148 to 151.
PALVEX_API bool IsTopologyPrcType(std::uint32_t prcType) noexcept;
// The test on the object's PRC type code; false for null.
PALVEX_API bool IsTopologyEntity(const RkgCountedObjectWithType* object);

// Any reference: an entity reference (205) resolved now or left pending for
// the owner, a reference on a topological item (206, a new object of count
// 0 in `out`), or a foreign entity consumed by the schema reader. `out` is
// null first. 1, or 0 with a status set.
PALVEX_API std::uint32_t ReadPrcReference(RkDeserialization& stream, RkPRCAllBase* owner, RkPRCAllBase*& out);

// Reads a key string into the reference: the characters used, -1 for an odd
// length, a pair that is not two hexadecimal digits or a failed read.
PALVEX_API std::int32_t ParseUuidKeyString(RkReferenceUniqueIdentifier& out, const RkString& key);

// Key names: an entity's name, ".", then its key string.
class PALVEX_API RkEntityKeyNames {
public:
    RkEntityKeyNames() noexcept;

    // Empty when the entity is located in no file structure of the write.
    void BuildKeyName(RkString& out, RkPRCAllBase& entity, RkSerializationWriteContext& context) const;
    // The key after the last "." and, when the text goes on past one
    // separator with a whole second key, that one too; the part before the
    // last "." when asked. False for an empty name, no "." or a bad key.
    bool ParseKeyName(const RkString& name, RkgArray<RkReferenceUniqueIdentifier>& references,
                      RkString* namePart = nullptr) const;
    // The entity of the name's one key; null otherwise.
    RkPRCAllBase* ResolveKeyName(const RkString& name, const RkDeserializationContext& context) const;
    // The base followed by the key name's text after its last "."; empty for
    // an empty base or key name, or a key name without ".".
    void ReplaceKeyNamePrefix(RkString& out, const RkString& base, const RkString& keyName) const;
};

namespace palvex::detail {
// The fields of an entity reference after its kind: same-file flag, UUID
// when another, index. 1, or 0 with a status set.
PALVEX_API std::uint32_t ReadEntityReferenceFields(RkDeserialization& stream, RkReferenceUniqueIdentifier& out);
}  // namespace palvex::detail
