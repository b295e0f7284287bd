#pragma once
// What a read knows about the file structure being read besides the bit
// stream: versions and options, the graphics remap, the entities met so far
// (by read position and by unique identifier), the references that wait for
// their targets, the contexts of the other file structures and of the
// referenced files, and the stream's schemas.

#include <cstdint>
#include <memory>

#include "base/RkPRCAllBase.h"
#include "base/RkString.h"
#include "base/RkUuid.h"
#include "model/RkDelayedItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/ReadEntityTable.h"
#include "streaming/ReadGraphicsRemap.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkFileStructureContext.h"
#include "streaming/RkNativeOccurrenceRecord.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "streaming/RkReadContextTables.h"
#include "model/options/RkSerializationFileInfo.h"
#include "streaming/RkTessellationIndexTable.h"
#include "streaming/RkUniqueIdTables.h"
#include "streaming/SubFileTable.h"

class RkDeserialization;
class RkFeatureTable;
class RkSpecificBaseData;
class RkSerialization;
class RkLogManager;
class RkProductMarkupSerializationHelper;

// A reference to an entity that may lie in another file structure.
struct PALVEX_API RkReferenceUniqueIdentifier {
    RkUuid Uuid;
    std::uint32_t Type = 0;
    // PRC unique identifier; negative: no entity.
    std::int32_t Index = -1;
    std::uint32_t Words[3] = {0, 0, 0};

    // From 7046 the code 205, then the kind, Bool same file structure as the
    // one written (the UUID follows when not) and the index. 1.
    std::uint32_t Write(RkSerialization& stream) const;
};

// A reference that waits for its target's file structure: the owner that
// asked for it, a second object (null) and the reference; then which of the
// owner's targets it gives and where it was read, for the failure of a
// reference that names nothing once every entity is read.
struct PALVEX_API RkPendingReference {
    // Slot values: the owner's first target, or an extended reference's second.
    static constexpr std::uint8_t kFirstTarget = 0;
    static constexpr std::uint8_t kSecondTarget = 1;

    RkgCountedPtr<RkPRCAllBase> Owner;
    RkgCountedPtr<RkPRCAllBase> Second;
    RkReferenceUniqueIdentifier Reference;
    std::uint8_t Slot = kFirstTarget;
    // An RkReadSection; 0: no place recorded.
    std::uint8_t Section = 0;
    std::uint32_t EntityType = 0;
    std::uint64_t SectionByte = 0;
    std::uint64_t BitOffset = 0;
};

// The UUID and the two numbers as lower-case hexadecimal key text.
PALVEX_API void MakeUuidKeyString(RkString& out, const RkReferenceUniqueIdentifier& reference);
// An entity's PRC unique identifier, or `noIdentifier` when it has none.
PALVEX_API std::uint32_t GetPrcUniqueIdentifier(const RkPRCAllBase& entity, std::uint32_t noIdentifier);

class PALVEX_API RkDeserializationContext {
public:
    // The no-identifier value: 0xFFFFFFFF below this version, 0 from it on.
    static constexpr std::uint32_t kZeroNoIdentifierVersion = 7043;

    struct PendingArrays {
        RkgArray<std::uint32_t> First;
        RkgArray<std::uint32_t> Second;
    };

    RkDeserializationContext();
    // The three version fields all receive `version`.
    explicit RkDeserializationContext(std::uint32_t version);
    RkDeserializationContext(const RkDeserializationContext&) = delete;
    RkDeserializationContext& operator=(const RkDeserializationContext&) = delete;
    // The file-structure contexts and the linked context go with it; the
    // entities the factory made go last, after every table that points at them.
    ~RkDeserializationContext();

    std::uint32_t GetVersion() const noexcept { return fileInfo.Version; }
    std::uint32_t GetSecondVersion() const noexcept { return fileInfo.MinimalVersionForRead; }
    std::uint32_t GetThirdVersion() const noexcept { return fileInfo.SecondVersion; }
    std::uint32_t GetNoIdentifier() const noexcept {
        return GetVersion() < kZeroNoIdentifierVersion ? 0xFFFFFFFFu : 0u;
    }

    void Reset();
    // Empties the tables of one file structure; 0.
    std::uint32_t Clear();
    std::uint32_t ClearTables() { return Clear(); }
    // Destroys the topology item table at each number and leaves its slot
    // null; a number past the tables raises RkStrongAssertFailed.
    void ReleaseTopoItemTables(const RkgArray<std::uint32_t>& numbers) { topoContexts.DeleteTables(numbers); }
    std::uint32_t GetReadMaterialIndex(std::uint32_t fileIndex) const;
    std::uint32_t GetReadStandardIndex(std::uint32_t fileIndex) const;
    // `fileIndex` counts from 1 (0: none); 0xFFFF for none, a missing entry
    // or one that a 16-bit index cannot name.
    std::uint16_t GetReadLineStyleIndex(std::uint32_t fileIndex) const;
    std::uint32_t AddHolder(RkEntityFilterItem* filterItem) { return entityTable.AddHolder(filterItem); }
    // Appends the entity when its kind is referable at this version; 0.
    std::uint32_t AddEntityForReferences(RkPRCAllBase* entity);
    // The same recording under the name the entity readers use.
    std::uint32_t RecordReferencableEntity(RkPRCAllBase* entity) { return AddEntityForReferences(entity); }
    std::uint32_t ResolveFilterReferences(RkDeserialization& stream) { return entityTable.ResolveReferences(stream); }
    // `entity` in the place of `key`, read before.
    std::int32_t AddReadEntity(RkPRCAllBase* key, RkPRCAllBase* entity);
    // An entity made of one read (a point of a one-point set) stands for it
    // from now on.
    std::int32_t SubstituteEntity(RkPRCAllBase* entity, RkPRCAllBase* replaced) {
        return AddReadEntity(replaced, entity);
    }
    // Registers the entity under its identifier (with a linked context only).
    std::uint32_t FinishEntityRead(RkPRCAllBase* entity);
    RkPRCAllBase* ResolveReference(const RkReferenceUniqueIdentifier& reference) const;
    // The references left for the end of the read, in the order met.
    void AddPendingReference(const RkPendingReference& pending) { pendingReferences.Append(pending); }
    const RkgArray<RkPendingReference>& PendingReferences() const noexcept { return pendingReferences; }
    RkgArray<RkPendingReference>& PendingReferences() noexcept { return pendingReferences; }
    const RkDeserializationContext* FindContextOfEntity(const RkPRCAllBase* entity) const;
    void MakeReferenceName(RkString& out, const RkPRCAllBase* entity) const;
    void MakeEntityKeyName(RkString& out, const RkPRCAllBase* entity) const;

    // One context per file structure of the model file, owned; a context with
    // a master asks the master.
    std::int32_t FindFileStructureContext(const RkUuid& uuid) const;
    std::int32_t FindFileStructureIndex(const RkUuid& uuid) const { return FindFileStructureContext(uuid); }
    RkDeserializationContext* GetFileStructureContext(std::uint32_t position) const;
    RkDeserializationContext* GetChildContext(std::uint32_t position) const {
        return GetFileStructureContext(position);
    }
    std::uint32_t GetFileStructureContextCount() const noexcept;
    void AddFileStructureContext(RkDeserializationContext* context);
    // The UUID index rebuilt from the contexts, sorted by UUID.
    void SortFileStructureIndex();

    // Now with immediate resolution, else recorded for the end of the section
    // with the place `stream` (when given) is at.
    void AttachGeometry(std::uint32_t firstIndex, std::uint32_t secondIndex, RkPRCAllBase* item,
                        RkDeserialization* stream = nullptr);
    void ResolveGeometryReference(std::uint32_t contextNumber, std::uint32_t bodyIndex, RkPRCAllBase* item,
                                  RkDeserialization* stream = nullptr) {
        AttachGeometry(contextNumber, bodyIndex, item, stream);
    }
    // Recorded with the place `stream` (when given) is at.
    void GetTessellation(std::uint32_t tessellationIndex, RkPRCAllBase* item, RkDeserialization* stream = nullptr);
    RkDeserializationContext* CreateLinkedContext();
    RkDeserializationContext* GetLinkedContext() const noexcept { return linkedContext.get(); }
    std::uint32_t TakeOpenFiles(RkDeserializationContext& other) { return subFiles.TakeOpenFiles(other.subFiles); }
    PendingArrays* GetPendingArrays() noexcept { return pendingArrays.get(); }
    void* SetExtraPointer(void* pointer) noexcept { return extraPointer = pointer; }
    void* GetExtraPointer() const noexcept { return extraPointer; }
    // Held until this context dies, whatever its read answered.
    void HoldFactoryEntity(RkgCountedObject* entity) { factoryEntities.Append(RkgCountedPtr<RkgCountedObject>(entity)); }
    std::uint32_t GetFactoryEntityCount() const noexcept { return factoryEntities.size; }

    RkSerializationFileInfo& FileInfo() noexcept { return fileInfo; }
    const RkSerializationFileInfo& FileInfo() const noexcept { return fileInfo; }
    ReadGraphicsRemap& GraphicsRemap() noexcept { return graphicsRemap; }
    const ReadGraphicsRemap& GraphicsRemap() const noexcept { return graphicsRemap; }
    ReadEntityTable& EntityTable() noexcept { return entityTable; }
    RkUniqueIdTables& IdentifierTable() noexcept { return identifierTable; }
    const RkUniqueIdTables& IdentifierTable() const noexcept { return identifierTable; }
    RkContextSerializationHelper& GeometryReferences() noexcept { return geometryReferences; }
    RkTessellationIndexTable& TessellationReferences() noexcept { return tessellationReferences; }
    TopoContextTables& TopoContexts() noexcept { return topoContexts; }
    MarkupGlobalsTables& MarkupGlobals() noexcept { return markupGlobals; }
    DimensionPartTables& DimensionParts() noexcept { return dimensionParts; }
    FeatureModuleState& FeatureModules() noexcept { return featureModuleState; }
    RkFileStructureContext& FileStructureRecord() noexcept { return fileStructureRecord; }
    const RkFileStructureContext& FileStructureRecord() const noexcept { return fileStructureRecord; }
    SubFileTable& SubFiles() noexcept { return subFiles; }
    RkgSchemaRegistry& SchemaRegistry() noexcept { return schemaRegistry; }
    const RkgSchemaRegistry& SchemaRegistry() const noexcept { return schemaRegistry; }
    // The uncompressed files of the header read last, each as its bytes.
    RkgArray<RkgArray<std::uint8_t>>& UncompressedFiles() noexcept { return uncompressedFiles; }

    RkDeserializationContext* GetMaster() const noexcept { return master; }
    void SetMaster(RkDeserializationContext* context) noexcept { master = context; }

    // The entity whose markups, the product occurrence, and a third entity
    // being read; set by the guards below.
    RkPRCAllBase* CurrentEntities[3] = {nullptr, nullptr, nullptr};

    std::uint8_t ImmediateResolution = 0;
    // Set: entity readers keep each entity's user data as unread bits.
    std::uint8_t UserDataOpaque = 1;
    std::uint8_t TessellationOption = 1;
    std::uint8_t RenameEntities = 0;
    // Set: attribute lists are read entry by entry in their native form.
    std::uint8_t ItemBlockMode = 0;
    // Set: from 5340 drawing records come without the lists a short write
    // leaves out. The library itself never sets it.
    std::uint8_t ShortMode = 0;
    // The records of the file structure's occurrences and part definitions,
    // by their positions in the tree section.
    RkgArray<RkProductOccurenceRecord> OccurrenceRecords;
    RkgArray<RkProductOccurenceRecord> PartDefinitionRecords;
    // The occurrence tables of a model file read in the native format.
    RkNativeProductTreeTables NativeProductTree;
    // The record whose occurrence is being read.
    RkProductOccurenceRecord* CurrentRecord = nullptr;
    // Positions, among the master's contexts, of the file structures the
    // globals section refers to.
    RkgArray<std::uint32_t> ReferencedFileStructures;
    // The read log the context's entities are counted in; null leaves them
    // uncounted. Not owned.
    RkLogManager* StatisticsTarget = nullptr;
    // The markups block being read, for the linked items read inside it;
    // set by MarkupHelperScope.
    RkProductMarkupSerializationHelper* CurrentMarkupHelper = nullptr;
    // The feature table of the entity or set being read.
    RkFeatureTable* CurrentFeatureTable = nullptr;
    // Receives the legacy source record a B-rep model's extension block
    // carries; null drops it.
    std::unique_ptr<RkSpecificBaseData>* SourceBaseDataSlot = nullptr;
    // Position of this file structure among the master's contexts.
    std::int32_t FileStructurePosition = -1;
    // The client B-rep data read from delayed records, each at the index its
    // record gives; entries no record filled keep their defaults.
    RkgArray<RkDelayedItem> DelayedItems;

private:
    struct UuidIndexEntry {
        RkUuid Uuid;
        std::int32_t Position = -1;
    };

    bool IsReferable(const RkPRCAllBase& entity) const;

    // First, so that it is destroyed last.
    RkgArray<RkgCountedPtr<RkgCountedObject>> factoryEntities;
    ReadGraphicsRemap graphicsRemap;
    RkgArray<std::uint32_t> spareArray;
    ReadEntityTable entityTable;
    RkUniqueIdTables identifierTable;
    FeatureModuleState featureModuleState;
    DimensionPartTables dimensionParts;
    TopoContextTables topoContexts;
    MarkupGlobalsTables markupGlobals;
    RkContextSerializationHelper geometryReferences;
    RkTessellationIndexTable tessellationReferences{RkTessellationIndexTable::kRead};
    RkSerializationFileInfo fileInfo;
    std::unique_ptr<PendingArrays> pendingArrays;
    RkFileStructureContext fileStructureRecord;
    RkgArray<RkDeserializationContext*> fileStructureContexts;
    RkgArray<UuidIndexEntry> uuidIndex;
    RkDeserializationContext* master = nullptr;
    void* extraPointer = nullptr;
    std::unique_ptr<RkDeserializationContext> linkedContext;
    SubFileTable subFiles;
    RkgSchemaRegistry schemaRegistry;
    RkgArray<RkgArray<std::uint8_t>> uncompressedFiles;
    RkgArray<RkPendingReference> pendingReferences;
};

// While it lives, a deserialization reads through the linked context of its
// read context, when that has one.
class PALVEX_API RkReadContextGuard {
public:
    RkReadContextGuard() noexcept = default;
    RkReadContextGuard(const RkReadContextGuard&) = delete;
    RkReadContextGuard& operator=(const RkReadContextGuard&) = delete;
    ~RkReadContextGuard();

    RkDeserialization* Stream = nullptr;
    RkDeserializationContext* Saved = nullptr;
};
PALVEX_API void SwitchReadContext(RkReadContextGuard& guard, RkDeserialization& stream);
PALVEX_API void RestoreReadContext(RkReadContextGuard& guard);

// While it lives, one of the three current entities of a context is set.
class PALVEX_API RkCurrentEntitiesGuard {
public:
    RkCurrentEntitiesGuard() noexcept = default;
    RkCurrentEntitiesGuard(const RkCurrentEntitiesGuard&) = delete;
    RkCurrentEntitiesGuard& operator=(const RkCurrentEntitiesGuard&) = delete;
    ~RkCurrentEntitiesGuard();

    RkDeserializationContext* Context = nullptr;
    RkPRCAllBase* Saved[3] = {nullptr, nullptr, nullptr};
};
PALVEX_API void SaveCurrentMarkupOwner(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context,
                                       RkPRCAllBase* entity);
PALVEX_API void SaveCurrentProductOccurrence(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context,
                                             RkPRCAllBase* entity);
PALVEX_API void SaveCurrentThirdEntity(RkCurrentEntitiesGuard& guard, RkDeserializationContext& context,
                                       RkPRCAllBase* entity);
PALVEX_API void RestoreCurrentEntities(RkCurrentEntitiesGuard& guard);
