#pragma once
// Entity keys: byte strings that name an entity of the product structure by
// its class, its CAD identifiers and, for products, the serialized product
// information, so that another sub-file can find it again. A key is one or
// more closed bit-stream sections, each written at a version through a
// fresh context; the writers append them to the caller's bytes.
//
// Before a product definition or occurrence is written in short mode, the
// keys of its items and sons hang on it under key 11001: two words per key
// (depth in its item tree, byte size), the keys' bytes one after the other.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;
class RkProductDefinition;
class RkProductOccurence;
class RkProductRelationship;
class RkRepresentationItem;
class RkSerialization;
class RkgObjectWithAdditionalData;

using RkKeyBytes = RkgArray<std::uint8_t>;

// Type id, CAD persistent identifier and, when that is 0, CAD identifier
// (0 for an entity without identifier record).
PALVEX_API void WriteEntityKeyHeader(RkSerialization& stream, const RkPRCAllBase& entity);
// The key of any entity: a relationship's, an item's (its tree), nothing for
// a reference on a topological item, else one header section. 0, or -1 for
// null.
PALVEX_API std::int32_t WriteEntityKey(const RkPRCAllBase* entity, std::uint32_t version, RkKeyBytes& bytes);
inline std::int32_t ComputeEntityKey(const RkPRCAllBase* entity, std::uint32_t version, RkKeyBytes& bytes) {
    return WriteEntityKey(entity, version, bytes);
}
// The header, then the son definition's identifiers and product information.
// The bytes appended.
PALVEX_API std::uint32_t WriteProductRelationshipKey(const RkProductRelationship& relationship,
                                                     std::uint32_t version, RkKeyBytes& bytes);
// The header, with `withFathers` those of the occurrence fathers above it,
// then the effective product information. The bytes appended.
PALVEX_API std::uint32_t WriteProductOccurrenceKey(RkProductOccurence& occurrence, std::uint32_t version,
                                                   bool withFathers, RkKeyBytes& bytes);
// The header and the product information. 0.
PALVEX_API std::uint32_t WriteProductDefinitionKey(const RkProductDefinition& definition, std::uint32_t version,
                                                   RkKeyBytes& bytes);
// The item's header section and, from 5123, those of the members of a
// geometric set or the results of a feature-based entity, one level deeper,
// in pre-order; `words` receives (depth, size) per section. The size of the
// item's own section.
PALVEX_API std::uint32_t WriteRepresentationItemKeys(const RkRepresentationItem& item, std::uint32_t version,
                                                     std::uint32_t depth, RkKeyBytes& bytes,
                                                     RkgArray<std::uint32_t>& words);

// Replace the key list of the definition (its items, then its son
// relationships) or of the occurrence (its effective part's items, then its
// collected sons). 0.
PALVEX_API std::uint32_t AttachProductDefinitionKeys(RkProductDefinition& definition, std::uint32_t version);
PALVEX_API std::uint32_t AttachProductOccurrenceKeys(RkProductOccurence& occurrence, std::uint32_t version);
// Remove it. 0.
PALVEX_API std::uint32_t ClearProductDefinitionKeys(RkProductDefinition& definition);
PALVEX_API std::uint32_t ClearProductOccurrenceKeys(RkProductOccurence& occurrence);
// The keys of the list with their depths; below 5123 each word is a size and
// every depth 0. 0, or -1 without a list or with sizes its bytes do not hold.
PALVEX_API std::int32_t GetProductDefinitionKeys(const RkgObjectWithAdditionalData& entity, std::uint32_t version,
                                                 RkgArray<std::uint32_t>& depths, RkgArray<RkKeyBytes>& keys);
PALVEX_API std::int32_t GetProductOccurrenceKeys(const RkgObjectWithAdditionalData& entity, std::uint32_t version,
                                                 RkgArray<std::uint32_t>& depths, RkgArray<RkKeyBytes>& keys);

namespace palvex::detail {

// In short mode, the entity's key list built at the stream's version for the
// time of the scope and removed at its end, a throwing write included.
// Outside short mode nothing.
class PALVEX_API EntityKeyListScope {
public:
    EntityKeyListScope(RkProductDefinition& definition, RkSerialization& stream);
    EntityKeyListScope(RkProductOccurence& occurrence, RkSerialization& stream);
    EntityKeyListScope(const EntityKeyListScope&) = delete;
    EntityKeyListScope& operator=(const EntityKeyListScope&) = delete;
    ~EntityKeyListScope();

private:
    RkgObjectWithAdditionalData* owner = nullptr;
};

}  // namespace palvex::detail
