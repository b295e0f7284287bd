#pragma once
// Matching entity keys against candidates: a stored key is read back field by
// field and compared with an entity, the differences collected as flags, so
// that a reference into another sub-file finds its entity again when the
// entity moved. Keys written up to 6008 describe occurrences as product
// relationships; for some modellers their names come from the process-wide
// legacy name map.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMapPtrToPtr;
class RkModelFile;
class RkPRCAllBase;
class RkProductDefinition;
class RkProductInformation;
class RkProductOccurence;
class RkProductRelationship;
class RkRepresentationItem;
class RkSpecificBaseData;
struct ProductStatusRecord;

// Difference flags of a comparison (never cleared by the comparisons).
namespace RkEntityKeyDifference {
constexpr std::uint32_t kOtherType = 1;
constexpr std::uint32_t kOtherIdentifiers = 2;
constexpr std::uint32_t kOtherProduct = 4;
constexpr std::uint32_t kChangedSource = 32;
constexpr std::uint32_t kMissingRecord = 64;
constexpr std::uint32_t kUnexpectedRecord = 128;
}  // namespace RkEntityKeyDifference

// The first item of the definition (each item before the members of its
// sets), then the first of its topology references, whose key compares with
// no difference; null when none does.
PALVEX_API RkPRCAllBase* FindEntityByKey(RkProductDefinition* definition, std::uint32_t version,
                                         const RkgArray<std::uint8_t>& key);
// Flags cleared, then the comparison of the candidate's class: 0 when the key
// was read to its end (the flags tell the differences), -1 for a null or
// unkeyed candidate, a damaged key or missing product information.
PALVEX_API std::int32_t CompareEntityKey(RkPRCAllBase* candidate, std::uint32_t version,
                                         const RkgArray<std::uint8_t>& key, std::uint32_t& flags);
// Type id and identifiers against the candidate's: 0, or -1 on a failed read.
PALVEX_API std::int32_t CompareEntityKeyHeader(RkDeserialization& stream, const RkPRCAllBase& candidate,
                                               std::uint32_t& flags);
PALVEX_API std::int32_t CompareRepresentationItemKey(const RkRepresentationItem& candidate, std::uint32_t version,
                                                     const RkgArray<std::uint8_t>& key, std::uint32_t& flags);
PALVEX_API std::int32_t CompareProductDefinitionKey(const RkProductDefinition& candidate, std::uint32_t version,
                                                    const RkgArray<std::uint8_t>& key, std::uint32_t& flags);
PALVEX_API std::int32_t CompareProductRelationshipKey(const RkProductRelationship& candidate, std::uint32_t version,
                                                      const RkgArray<std::uint8_t>& key, std::uint32_t& flags);
PALVEX_API std::int32_t CompareProductOccurrenceKey(RkProductOccurence& candidate, std::uint32_t version,
                                                    const RkgArray<std::uint8_t>& key, std::uint32_t& flags);
// Same source (names equal ignoring case, compatible contents) and the same
// product flags: 32 when size or time changed, else nothing; otherwise 4.
// Either information may be null (then 4). 0.
PALVEX_API std::int32_t CompareProductInformation(const RkProductInformation* read, const ProductStatusRecord& readFlags,
                                                  const RkProductInformation* candidate,
                                                  const ProductStatusRecord& candidateFlags, std::uint32_t& flags);
// Against the effective information when the file names agree, through the
// read information's IsSameAs(prototype's, effective); another file sets
// nothing. 0.
PALVEX_API std::int32_t CompareLegacyProductInformation(
    const RkProductInformation* read, const ProductStatusRecord& readFlags, const RkProductInformation* prototype,
    const ProductStatusRecord& occurrenceFlags, const RkProductInformation* effective,
    const ProductStatusRecord& definingFlags, std::uint32_t& flags);
// The first type id of the key, or -1.
PALVEX_API std::int32_t ReadKeyTypeId(std::uint32_t version, const RkgArray<std::uint8_t>& key);
// A new copy of the identifier record the occurrence shows in keys up to
// 6008 (the legacy name map decides for modeller types 3 and 5), or null.
// The caller owns it.
PALVEX_API void BuildLegacyOccurrenceRecord(RkProductOccurence& occurrence, RkSpecificBaseData*& out);

// The process-wide legacy name map: created anew (the previous one deleted),
// deleted, filled with the record each occurrence shows, filled with the
// first instance of each prototype. One thread at a time.
PALVEX_API RkMapPtrToPtr* CreateLegacyNameMap();
PALVEX_API void DeleteLegacyNameMap();
PALVEX_API void FillLegacyNameMap(RkModelFile& model);
PALVEX_API void FillLegacyInstanceMap(RkModelFile& model);
// The map's walk of one occurrence and its own sons, and the prototype-chain
// choice it makes for one occurrence.
PALVEX_API void MapEffectiveName(RkProductOccurence& occurrence);
PALVEX_API void FindEffectiveName(RkProductOccurence& occurrence, const RkProductInformation*& best,
                                  const RkSpecificBaseData*& record);
