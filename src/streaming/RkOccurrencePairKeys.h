#pragma once
// Key names of occurrence pairs: an entity and, optionally, the occurrence
// that places it in another sub-file. The text is the entity's name, ".",
// the entity's key string, "_" and the occurrence's key string.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkPRCAllBase;
class RkProductOccurence;
class RkSerializationWriteContext;
class RkString;

struct RkOccurrencePair {
    // Required.
    RkPRCAllBase* Entity = nullptr;
    // Null when the entity is not placed from another sub-file.
    RkPRCAllBase* Occurrence = nullptr;
};

// From the write's root context: the entity located in the write, the
// occurrence in the last child context. 0; -1 without entity or child
// context, or the locating failure; `out` is unchanged on failure.
PALVEX_API std::int32_t BuildOccurrencePairKeyName(const RkOccurrencePair& pair, RkSerializationWriteContext& context,
                                                   RkString& out);
// The same text from the read's top context and the key names it gives the
// entities read (the occurrence's from the last child context). 0, or -1 with
// `out` unchanged.
PALVEX_API std::int32_t GetOccurrencePairKeyName(const RkOccurrencePair& pair, const RkDeserializationContext& context,
                                                 RkString& out);
// The pair a key name of one or two keys names in the read; the second must
// be a product occurrence. 0, or -1 with `out` unchanged.
PALVEX_API std::int32_t ResolveOccurrencePairKeyName(RkOccurrencePair& out, const RkDeserializationContext& context,
                                                     const RkString& keyName);
