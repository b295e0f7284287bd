/*
 * Finds the entity a serialized key stands for by decoding the key anew for each candidate and
 * comparing type, identifiers and, for product entities, product information. A comparison answers
 * -1 when it cannot be made and 0 when it ran, with the differences as bits in flags, so a match
 * is 0 together with empty flags. Occurrence keys up to version 6008 have the layout of a
 * relationship key and are compared through a temporary relationship. Its record may come from a
 * global map, which has to be created and filled before such keys are compared and deleted
 * afterwards.
 */
#include "serialization/product/RkEntityKeyMatching.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkPRCBase.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductInformation.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductInformationRecords.h"
#include "serialization/product/RkNativeOccurrences.h"

namespace {

// Up to this version an occurrence key is a relationship key.
constexpr std::uint32_t kLegacyOccurrenceKeyVersion = 6008;
// Modeller types whose legacy occurrence names come from the name map.
constexpr std::uint32_t kNamedByPrototypeChain = 3;
constexpr std::uint32_t kNamedByFirstInstance = 5;

// Holds one of two kinds of entry, depending on which function filled it: FillLegacyNameMap stores
// occurrence to base data record, FillLegacyInstanceMap stores prototype to its first occurrence.
// The values are bare addresses with nothing to tell the kinds apart, so one map must not serve
// both, and the model must outlive its use. Null means no map is active.
RkMapPtrToPtr* gLegacyNameMap = nullptr;
std::uint32_t gChainDepth = 0;
// How many prototype steps from an occurrence its name was found. Sons start from their father's
// value, so it carries the choice down the tree.
std::uint32_t gBestDepth = 0;

// Null means the entity has no identifiers to offer, either because a step has no record or
// because its type carries none; IdentifiersMatch then accepts only a key with both identifiers 0.
const RkIdentifierTriple* IdentifiersOf(const RkPRCAllBase& entity) {
    if (entity.IsOfType(kRkStepType)) {
        const RkSpecificBaseData* record = static_cast<const RkStep&>(entity).GetSpecificBaseData();
        return record != nullptr ? &record->Identifiers() : nullptr;
    }
    if (entity.IsOfType(kRkPRCBaseType)) {
        return &static_cast<const RkPRCBase&>(entity).Identifiers();
    }
    return nullptr;
}

// Persistent identifier p and, when p is 0, CAD identifier c: 1, or 0.
bool ReadIdentifiers(RkDeserialization& stream, std::uint32_t& persistent, std::uint32_t& cad) {
    // The CAD identifier is absent from the key when the persistent one is not 0, so it needs a
    // defined value here.
    cad = 0;
    if (stream.ReadUnsignedInteger(persistent) == 0) {
        return false;
    }
    return persistent != 0 || stream.ReadUnsignedInteger(cad) != 0;
}

// The persistent identifier decides whenever the key has one, and the CAD identifier is then
// ignored. A key with persistent 0 and CAD 42 matches a record holding 0 and 42, but not one
// holding 7 and 42, since that record would have been written with its persistent identifier.
bool IdentifiersMatch(const RkIdentifierTriple* record, std::uint32_t persistent, std::uint32_t cad) {
    if (record == nullptr) {
        return persistent == 0 && cad == 0;
    }
    if (persistent != 0) {
        return persistent == record->CadPersistentIdentifier;
    }
    return record->CadPersistentIdentifier == 0 && cad == record->CadIdentifier;
}

// The key's bytes over a memory input and a context of the version. The
// key writer closes plain sections at every version, so they read plain.
struct KeyReader {
    KeyReader(std::uint32_t version, const RkgArray<std::uint8_t>& key)
        : context(version), stream(key.data, key.size, 1) {
        stream.SetReadContext(&context);
    }
    // Declared before the stream, which is given its address, so that it is destroyed after the
    // stream.
    RkDeserializationContext context;
    RkDeserialization stream;
};

// The product information that follows the header, with a scratch flags
// record: 1, or 0.
bool ReadKeyInformation(RkDeserialization& stream, RkgOwnedPtr<RkProductInformation>& read,
                        ProductStatusRecord& scratch) {
    // The same values stand in for the status of a relationship without a son, see
    // CompareProductRelationshipKey.
    scratch = ProductStatusRecord{0, -2, 3};
    return ReadProductInformation(stream, read, scratch) == 1 && !read.IsNull();
}

bool SameSourceFile(const RkProductInformation& a, const RkProductInformation& b) {
    return a.GetFileName()->CompareNoCase(b.GetFileName()->GetText()) == 0;
}

// Meant for two records of the same file: a different size or time says that its content was
// replaced.
bool SourceChanged(const RkProductInformation& a, const RkProductInformation& b) {
    return a.FileSize() != b.FileSize() || a.FileTime() != b.FileTime();
}

// Only the modeller-type-3 information carries a version pair; for another
// file its IsNotOlderThan compares the pairs.
bool VersionPairBelow(const RkProductInformation& best, const RkProductInformation& candidate) {
    return best.ModellerType() == kNamedByPrototypeChain && candidate.ModellerType() == kNamedByPrototypeChain &&
           !best.IsNotOlderThan(candidate);
}

// Meaningful only while the map was filled by FillLegacyNameMap, as the value is cast unchecked.
// An entry may hold null, so null covers no map, no entry and an occurrence for which no name was
// found.
const RkSpecificBaseData* MappedRecord(const RkProductOccurence& occurrence) {
    std::uintptr_t value = 0;
    if (gLegacyNameMap == nullptr || !gLegacyNameMap->Lookup(reinterpret_cast<std::uintptr_t>(&occurrence), value)) {
        return nullptr;
    }
    return reinterpret_cast<const RkSpecificBaseData*>(value);
}

// The counterpart for a map filled by FillLegacyInstanceMap: the first occurrence met that
// instantiates the prototype.
const RkProductOccurence* MappedInstance(const RkProductOccurence* prototype) {
    std::uintptr_t value = 0;
    if (prototype == nullptr || gLegacyNameMap == nullptr ||
        !gLegacyNameMap->Lookup(reinterpret_cast<std::uintptr_t>(prototype), value)) {
        return nullptr;
    }
    return reinterpret_cast<const RkProductOccurence*>(value);
}

std::uint32_t OccurrenceModellerType(RkProductOccurence& occurrence) {
    // The occurrence's own answer raises without information.
    return occurrence.GetEffectiveProductInformation().IsNull() ? 0 : occurrence.ModellerType();
}

// Walks fathers before sons and sons in list order, which defines what "first" means for the map.
// The prototypes themselves are only used as keys; their own sons are not entered from here.
void FillInstances(RkProductOccurence& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (const RkProductOccurence* prototype = occurrence.GetPrototype(); prototype != nullptr) {
        std::uintptr_t ignored = 0;
        const auto key = reinterpret_cast<std::uintptr_t>(prototype);
        // Tested first because operator[] would overwrite: if A and then B instantiate P, the
        // entry for P stays A.
        if (!gLegacyNameMap->Lookup(key, ignored)) {
            (*gLegacyNameMap)[key] = reinterpret_cast<std::uintptr_t>(&occurrence);
        }
    }
    const RkProductOccurenceList& sons = occurrence.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (sons.data[i]) {
            FillInstances(*sons.data[i], depth + 1);
        }
    }
}

void MapNamesUnder(RkProductOccurence& occurrence, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // FindEffectiveName may raise the depth for this occurrence. Its sons must see the raised
    // value, its siblings the father's value, hence the restore after the loop.
    const std::uint32_t saved = gBestDepth;
    const RkSpecificBaseData* record = nullptr;
    const RkProductInformation* best = occurrence.GetProductInformationOfPrototypes().Get();
    // The record is stored even when it is still null, which happens when the prototype chain ends
    // before the inherited depth is reached.
    FindEffectiveName(occurrence, best, record);
    (*gLegacyNameMap)[reinterpret_cast<std::uintptr_t>(&occurrence)] = reinterpret_cast<std::uintptr_t>(record);
    const RkProductOccurenceList& sons = occurrence.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (sons.data[i]) {
            MapNamesUnder(*sons.data[i], depth + 1);
        }
    }
    gBestDepth = saved;
}

}  // namespace

// Returns the first match, looking through the representation items and the members of their sets
// before the topology references, or null when nothing matches. The definition itself is not a
// candidate. The result is a plain pointer that adds no reference.
RkPRCAllBase* FindEntityByKey(RkProductDefinition* definition, std::uint32_t version,
                              const RkgArray<std::uint8_t>& key) {
    if (definition == nullptr) {
        return nullptr;
    }
    std::uint32_t flags = 0;
    // Each item before its members, sets walked with a list of their own: a
    // set may nest as deep as its file makes it. A set met again (shared) is
    // walked once.
    const RkProductDefinition::ItemList& items = definition->RepresentationItems();
    std::vector<RkRepresentationItem*> pending;
    std::unordered_set<const RkRepresentationItem*> seen;
    // The stack gives back its last entry first, so a list A, B, C is pushed as C, B, A and
    // visited in its own order.
    const auto pushReversed = [&pending](const RkgArray<RkgCountedPtr<RkRepresentationItem>>& list) {
        for (std::uint32_t i = list.size; i > 0; --i) {
            pending.push_back(list.data[i - 1].GetPointer());
        }
    };
    pushReversed(items);
    while (!pending.empty()) {
        RkRepresentationItem* const item = pending.back();
        pending.pop_back();
        // The insert fails for an item already visited, which also ends the walk when sets contain
        // each other.
        if (item == nullptr || !seen.insert(item).second) {
            continue;
        }
        // Both tests are needed: 0 alone only says that the comparison ran, and differences show
        // up in the flags.
        if (CompareEntityKey(item, version, key, flags) == 0 && flags == 0) {
            return item;
        }
        if (item->IsOfType(kRkSetType)) {
            pushReversed(static_cast<RkSet&>(*item).Items());
        } else if (item->IsOfType(kRkGeometricSetType)) {
            auto& set = static_cast<RkGeometricSet&>(*item);
            // Pushed in the opposite order of the visit: points come off the stack first, then
            // curves, surfaces and entities.
            pushReversed(set.Entities());
            pushReversed(set.Surfaces());
            pushReversed(set.Curves());
            pushReversed(set.Points());
        }
    }
    const RkProductDefinition::TopologyReferenceList& references = definition->TopologyReferences();
    for (std::uint32_t i = 0; i < references.size; ++i) {
        if (CompareEntityKey(references.data[i].GetPointer(), version, key, flags) == 0 && flags == 0) {
            return references.data[i].GetPointer();
        }
    }
    return nullptr;
}

// Clears the flags before choosing the comparison by type. The functions it calls only add bits,
// so a caller that uses one of them directly has to start from 0. A null candidate or a type
// without a key form gives -1.
std::int32_t CompareEntityKey(RkPRCAllBase* candidate, std::uint32_t version, const RkgArray<std::uint8_t>& key,
                              std::uint32_t& flags) {
    flags = 0;
    if (candidate == nullptr) {
        return -1;
    }
    if (candidate->IsOfType(kRkRepresentationItemType)) {
        return CompareRepresentationItemKey(static_cast<const RkRepresentationItem&>(*candidate), version, key, flags);
    }
    if (candidate->IsOfType(kRkProductOccurenceType)) {
        return CompareProductOccurrenceKey(static_cast<RkProductOccurence&>(*candidate), version, key, flags);
    }
    if (candidate->IsOfType(kRkProductDefinitionType)) {
        return CompareProductDefinitionKey(static_cast<const RkProductDefinition&>(*candidate), version, key, flags);
    }
    if (candidate->IsOfType(kRkProductRelationshipType)) {
        return CompareProductRelationshipKey(static_cast<const RkProductRelationship&>(*candidate), version, key,
                                             flags);
    }
    return -1;
}

// Consumes exactly the type and the identifiers, leaving the stream at whatever the kind of key
// puts next. A difference sets a bit and reading goes on, so one call can report both a different
// type and different identifiers; -1 is kept for a key that cannot be read.
std::int32_t CompareEntityKeyHeader(RkDeserialization& stream, const RkPRCAllBase& candidate, std::uint32_t& flags) {
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return -1;
    }
    if (!candidate.IsOfType(type)) {
        flags |= RkEntityKeyDifference::kOtherType;
    }
    std::uint32_t persistent = 0;
    std::uint32_t cad = 0;
    if (!ReadIdentifiers(stream, persistent, cad)) {
        return -1;
    }
    if (!IdentifiersMatch(IdentifiersOf(candidate), persistent, cad)) {
        flags |= RkEntityKeyDifference::kOtherIdentifiers;
    }
    return 0;
}

// The header is all that identifies a representation item; no further part of the key is looked
// at.
std::int32_t CompareRepresentationItemKey(const RkRepresentationItem& candidate, std::uint32_t version,
                                          const RkgArray<std::uint8_t>& key, std::uint32_t& flags) {
    KeyReader reader(version, key);
    return CompareEntityKeyHeader(reader.stream, candidate, flags);
}

std::int32_t CompareProductDefinitionKey(const RkProductDefinition& candidate, std::uint32_t version,
                                         const RkgArray<std::uint8_t>& key, std::uint32_t& flags) {
    KeyReader reader(version, key);
    if (CompareEntityKeyHeader(reader.stream, candidate, flags) != 0) {
        return -1;
    }
    RkgOwnedPtr<RkProductInformation> read;
    ProductStatusRecord scratch;
    if (!ReadKeyInformation(reader.stream, read, scratch)) {
        return -1;
    }
    return CompareProductInformation(read.Get(), scratch, candidate.GetProductInformation(),
                                     palvex::detail::StatusRecordOf(candidate.Status()), flags);
}

// After the header of the relationship itself come a Boolean, the son's identifiers when it is
// true, and the son's product information. The son is therefore compared as well: two
// relationships with equal identifiers still differ when they place different products.
std::int32_t CompareProductRelationshipKey(const RkProductRelationship& candidate, std::uint32_t version,
                                           const RkgArray<std::uint8_t>& key, std::uint32_t& flags) {
    KeyReader reader(version, key);
    if (CompareEntityKeyHeader(reader.stream, candidate, flags) != 0) {
        return -1;
    }
    std::uint32_t hasRecord = 0;
    if (reader.stream.ReadBoolean(hasRecord) == 0) {
        return -1;
    }
    const RkProductDefinition* son = RkProductDefinition::SonDefinition(candidate);
    const RkSpecificBaseData* sonRecord = son != nullptr ? son->GetSpecificBaseData() : nullptr;
    // The key and the son must agree on whether there is a record. Only when both have one are the
    // identifiers compared; a record on one side only sets the missing or the unexpected bit.
    if (hasRecord != 0) {
        std::uint32_t persistent = 0;
        std::uint32_t cad = 0;
        if (!ReadIdentifiers(reader.stream, persistent, cad)) {
            return -1;
        }
        if (sonRecord == nullptr) {
            flags |= RkEntityKeyDifference::kMissingRecord;
        } else if (!IdentifiersMatch(&sonRecord->Identifiers(), persistent, cad)) {
            flags |= RkEntityKeyDifference::kOtherIdentifiers;
        }
    } else if (sonRecord != nullptr) {
        flags |= RkEntityKeyDifference::kUnexpectedRecord;
    }
    RkgOwnedPtr<RkProductInformation> read;
    ProductStatusRecord scratch;
    if (!ReadKeyInformation(reader.stream, read, scratch)) {
        return -1;
    }
    // Without a son the product information passed below is null too, which ends as kOtherProduct
    // whatever these values are.
    const ProductStatusRecord sonFlags =
        son != nullptr ? palvex::detail::StatusRecordOf(son->Status()) : ProductStatusRecord{0, -2, 3};
    return CompareProductInformation(read.Get(), scratch, son != nullptr ? son->GetProductInformation() : nullptr,
                                     sonFlags, flags);
}

// Handles two layouts. Above version 6008 the product information follows the occurrence's header
// directly. Up to that version the key is laid out like a relationship key, with a Boolean and
// optional identifiers in between. Both branches have to leave the stream at the product
// information, which is read once for the two of them.
std::int32_t CompareProductOccurrenceKey(RkProductOccurence& candidate, std::uint32_t version,
                                         const RkgArray<std::uint8_t>& key, std::uint32_t& flags) {
    KeyReader reader(version, key);
    if (version > kLegacyOccurrenceKeyVersion) {
        if (CompareEntityKeyHeader(reader.stream, candidate, flags) != 0) {
            return -1;
        }
        // The header accepts a candidate without a record when the key's identifiers are both 0,
        // so the absence is flagged separately.
        if (candidate.GetSpecificBaseData() == nullptr) {
            flags |= RkEntityKeyDifference::kMissingRecord;
        }
    } else {
        // ReadKeyTypeId decodes with a reader of its own, so this stream still stands at the start
        // for the header comparison.
        if (ReadKeyTypeId(version, key) != static_cast<std::int32_t>(kRkProductRelationshipType)) {
            return -1;
        }
        RkSpecificBaseData* record = nullptr;
        BuildLegacyOccurrenceRecord(candidate, record);
        // The key names a relationship type, which the occurrence would fail to match. A temporary
        // relationship carrying the legacy record takes its place in the header comparison.
        const RkgCountedPtr<RkProductRelationship> scratch(new RkProductRelationship());
        scratch->SetSpecificBaseData(record);
        if (CompareEntityKeyHeader(reader.stream, *scratch, flags) != 0) {
            return -1;
        }
        std::uint32_t hasRecord = 0;
        if (reader.stream.ReadBoolean(hasRecord) == 0) {
            return -1;
        }
        std::uint32_t persistent = 0;
        std::uint32_t cad = 0;
        // Read only to move the stream past them; unlike in a relationship key, they are not
        // compared.
        if (hasRecord != 0 && !ReadIdentifiers(reader.stream, persistent, cad)) {
            return -1;
        }
    }
    RkgOwnedPtr<RkProductInformation> read;
    ProductStatusRecord scratch;
    if (!ReadKeyInformation(reader.stream, read, scratch)) {
        return -1;
    }
    RkProductOccurence* defining = candidate.GetDefiningOccurrence();
    const ProductStatusRecord definingFlags = palvex::detail::StatusRecordOf(defining->Status());
    const RkProductInformation* effective = candidate.GetEffectiveProductInformation().Get();
    if (version > kLegacyOccurrenceKeyVersion) {
        return CompareProductInformation(read.Get(), scratch, effective, definingFlags, flags);
    }
    const RkProductInformation* ofPrototypes = candidate.GetProductInformationOfPrototypes().Get();
    const ProductStatusRecord ownFlags = palvex::detail::StatusRecordOf(candidate.Status());
    // Each information is paired with its own status: the effective one with the defining
    // occurrence's, the one of the prototypes with the candidate's. When only one exists the plain
    // comparison is enough, and with neither there is nothing to compare, so the answer is -1.
    if (ofPrototypes != nullptr && effective != nullptr) {
        return CompareLegacyProductInformation(read.Get(), scratch, ofPrototypes, ownFlags, effective, definingFlags,
                                               flags);
    }
    if (effective != nullptr) {
        return CompareProductInformation(read.Get(), scratch, effective, definingFlags, flags);
    }
    if (ofPrototypes != nullptr) {
        return CompareProductInformation(read.Get(), scratch, ofPrototypes, ownFlags, flags);
    }
    return -1;
}

// Cannot fail: null on either side counts as another product. Of the status only Word1 takes part.
// A changed source is reported only when the product is otherwise the same, so a call sets at most
// one of the two bits.
std::int32_t CompareProductInformation(const RkProductInformation* read, const ProductStatusRecord& readFlags,
                                       const RkProductInformation* candidate,
                                       const ProductStatusRecord& candidateFlags, std::uint32_t& flags) {
    std::uint8_t changed = 0;
    const bool sameSource =
        read != nullptr && candidate != nullptr && read->IsSameFileAndCompatible(*candidate, &changed);
    if (sameSource && readFlags.Word1 == candidateFlags.Word1) {
        if (changed != 0) {
            flags |= RkEntityKeyDifference::kChangedSource;
        }
    } else {
        flags |= RkEntityKeyDifference::kOtherProduct;
    }
    return 0;
}

std::int32_t CompareLegacyProductInformation(const RkProductInformation* read, const ProductStatusRecord& readFlags,
                                             const RkProductInformation* prototype,
                                             const ProductStatusRecord& /*occurrenceFlags*/,
                                             const RkProductInformation* effective,
                                             const ProductStatusRecord& definingFlags, std::uint32_t& flags) {
    if (read == nullptr || effective == nullptr || !SameSourceFile(*read, *effective)) {
        return 0;
    }
    if (read->IsSameAs(prototype, effective, nullptr) && readFlags.Word1 == definingFlags.Word1) {
        if (SourceChanged(*read, *effective)) {
            flags |= RkEntityKeyDifference::kChangedSource;
        }
    } else {
        flags |= RkEntityKeyDifference::kOtherProduct;
    }
    return 0;
}

// Looks at the type without disturbing any other reader of the key. A type above 0x7FFFFFFF would
// turn negative in the signed result and could pass for the failure value, so it is refused.
std::int32_t ReadKeyTypeId(std::uint32_t version, const RkgArray<std::uint8_t>& key) {
    KeyReader reader(version, key);
    std::uint32_t type = 0;
    if (reader.stream.ReadTypeId(type) == 0 || type > 0x7FFFFFFF) {
        return -1;
    }
    return static_cast<std::int32_t>(type);
}

// Gives the caller a new record to own, or null when no name is found. The occurrence's own record
// is the starting point, and the modeller type decides whether the map may replace it: type 3
// reads it as a name map, type 5 as an instance map. Without a map both keep the own record.
void BuildLegacyOccurrenceRecord(RkProductOccurence& occurrence, RkSpecificBaseData*& out) {
    out = nullptr;
    const RkSpecificBaseData* record = occurrence.GetSpecificBaseData();
    const std::uint32_t modeller = OccurrenceModellerType(occurrence);
    if (modeller == kNamedByPrototypeChain) {
        // A null entry does not erase the name; the occurrence's own record stays in use.
        if (const RkSpecificBaseData* mapped = MappedRecord(occurrence); mapped != nullptr) {
            record = mapped;
        }
    } else if (modeller == kNamedByFirstInstance) {
        // Takes the name from the matching son of the first instance of the father's prototype.
        // Say F1 and F2 both instantiate P, with sons S1 and S2 that both instantiate Q, and F1
        // was met first: S2 then gets the record of S1. When the father is itself the first
        // instance, the occurrence keeps its own record.
        RkStep* father = occurrence.GetFather();
        if (father != nullptr && father->IsOfType(kRkProductOccurenceType)) {
            auto* fatherOccurrence = static_cast<RkProductOccurence*>(father);
            const RkProductOccurence* instance = MappedInstance(fatherOccurrence->GetPrototype());
            if (instance != nullptr && instance != fatherOccurrence) {
                const RkProductOccurenceList& sons = instance->Sons();
                for (std::uint32_t i = 0; i < sons.size; ++i) {
                    if (sons.data[i] && sons.data[i]->GetPrototype() == occurrence.GetPrototype()) {
                        // Replaces the own record even when this son has none, in which case the
                        // result is null.
                        record = sons.data[i]->GetSpecificBaseData();
                        break;
                    }
                }
            }
        }
    }
    if (record != nullptr) {
        // A copy, so that the record handed out can be kept or released apart from the occurrence
        // it came from.
        out = new RkSpecificBaseData(*record);
    }
}

// Starts with an empty map, discarding any earlier one and with it every pointer returned before.
// The caller must not delete the result; DeleteLegacyNameMap does that.
RkMapPtrToPtr* CreateLegacyNameMap() {
    DeleteLegacyNameMap();
    gLegacyNameMap = new RkMapPtrToPtr(RkMapPtrToPtr::kDefaultBlockSize);
    return gLegacyNameMap;
}

void DeleteLegacyNameMap() {
    delete gLegacyNameMap;
    // Null again, so that lookups fall back to "no entry" and a second call does nothing.
    gLegacyNameMap = nullptr;
}

void FillLegacyNameMap(RkModelFile& model) {
    if (gLegacyNameMap == nullptr) {
        return;
    }
    // Each fill starts at depth 0, where a root takes its own name before its prototypes are
    // considered.
    gChainDepth = 0;
    gBestDepth = 0;
    RkProductOccurenceList roots;
    model.GetRootProductOccurences(roots);
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (roots.data[i]) {
            MapEffectiveName(*roots.data[i]);
        }
    }
}

// The map is shared by all roots, so an instance below an earlier root wins over one below a later
// root.
void FillLegacyInstanceMap(RkModelFile& model) {
    if (gLegacyNameMap == nullptr) {
        return;
    }
    RkProductOccurenceList roots;
    model.GetRootProductOccurences(roots);
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        if (roots.data[i]) {
            FillInstances(*roots.data[i], 0);
        }
    }
}

// Maps the occurrence and everything below it, starting from the current gBestDepth rather than
// resetting it.
void MapEffectiveName(RkProductOccurence& occurrence) {
    if (gLegacyNameMap != nullptr) {
        MapNamesUnder(occurrence, 0);
    }
}

// Follows the prototype chain and leaves in `record` the record of the element that names the
// occurrence. Say gBestDepth is 0 and O has a prototype P with sons, from another file with a
// higher version pair: O is taken at depth 0, then P replaces it and gBestDepth becomes 1. A son
// of O then starts at 1, passes over itself and takes the record of its own prototype. If the
// chain is too short for that, `record` stays as it was passed in.
void FindEffectiveName(RkProductOccurence& occurrence, const RkProductInformation*& best,
                       const RkSpecificBaseData*& record) {
    const std::uint32_t entered = gChainDepth;
    std::uint32_t depth = 0;
    for (RkProductOccurence* element = &occurrence; element != nullptr; element = element->GetPrototype()) {
        palvex::detail::CheckWalkDepth(depth);
        gChainDepth = depth;
        const RkProductInformation* information = element->GetProductInformationOfPrototypes().Get();
        bool take = gBestDepth == depth;
        // Beyond the inherited depth an element has to earn the name: it needs sons, information
        // from another file than the best so far, and a higher version pair. Once taken, it is
        // what later elements are measured against.
        if (!take && element->GetEffectiveSons().size != 0 && gBestDepth <= depth && information != nullptr &&
            best != nullptr && !SameSourceFile(*information, *best)) {
            take = VersionPairBelow(*best, *information);
        }
        if (take) {
            best = information;
            record = element->GetSpecificBaseData();
            gBestDepth = depth;
        }
        ++depth;
    }
    gChainDepth = entered;
}
