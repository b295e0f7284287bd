#pragma once
// Everything a write knows about the file structure it writes: versions and
// options, the file structure with its UUIDs and offsets, the tables that
// give written entities their indices, the product records of the sub-file
// split, the sub-files' contexts (root context only) and a linked context.
// Preparation passes register what the write will reference; the writing
// pass looks the indices up.
// Members on other floors (see docs/layout.md): RkSerializationWriteContext in serialization/items;
//   SourceBaseDataGuard in serialization/items.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/FeatureModuleState.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkFileStructureContext.h"
#include "streaming/RkNativeOccurrenceRecord.h"
#include "streaming/RkProductOccurenceRecord.h"
#include "model/options/RkSerializationFileInfo.h"
#include "streaming/RkTessellationIndexTable.h"
#include "streaming/RkUniqueIdTables.h"
#include "streaming/RkWriteGraphicsTables.h"
#include "streaming/TopoContextTables.h"
#include "streaming/WriteEntityTable.h"

class RkBody;
class RkCoordinateSystem;
class RkEntityFilterItem;
class RkFeature;
class RkFeatureTable;
class RkModelFile;
class RkPRCAllBase;
class RkProductDefinition;
class RkProductMarkupSerializationHelper;
class RkProductOccurence;
class RkRepresentationItem;
class RkSerialization;
class RkSpecificBaseData;
class RkgObjectWithAdditionalData;
struct RkReferenceUniqueIdentifier;

// A file kept whole in a file structure's header; a raw bitmap travels
// deflated.
struct PALVEX_API RkUncompressedFile {
    RkgArray<std::uint8_t> Bytes;
    std::uint8_t RawBitmap = 0;
};

class PALVEX_API RkSerializationWriteContext {
public:
    static constexpr std::uint32_t kDefaultVersion = 8227;
    static constexpr std::uint32_t kMinimalVersionForRead = 7094;
    // The write settings: four reserved values, the unit factor, the tree
    // scale and the current scale.
    static constexpr std::uint32_t kSettingsCount = 7;
    static constexpr std::uint32_t kUnitFactor = 4;
    static constexpr std::uint32_t kTreeScale = 5;
    static constexpr std::uint32_t kCurrentScale = 6;

    // Version 8227, readable from 7094, second version 8227.
    RkSerializationWriteContext();
    // Version and second version `version`, readable from 7094.
    explicit RkSerializationWriteContext(std::uint32_t version);
    RkSerializationWriteContext(const RkSerializationWriteContext&) = delete;
    RkSerializationWriteContext& operator=(const RkSerializationWriteContext&) = delete;
    // Destroys every child context and the linked context with it.
    ~RkSerializationWriteContext();

    // Forgets what was prepared and referenced; the records, children and
    // file structure stay.
    void Reset();

    RkSerializationFileInfo& FileInfo() noexcept { return fileInfo; }
    const RkSerializationFileInfo& FileInfo() const noexcept { return fileInfo; }
    std::uint32_t GetVersion() const noexcept { return fileInfo.Version; }
    // The third version field of the file information.
    std::uint32_t GetSecondVersion() const noexcept { return fileInfo.SecondVersion; }

    // The file structure written, its UUIDs and section offsets.
    RkFileStructureContext& FileStructureRecord() noexcept { return fileStructureRecord; }
    const RkFileStructureContext& FileStructureRecord() const noexcept { return fileStructureRecord; }

    // The root context of a sub-file's context; null in the root context.
    RkSerializationWriteContext* GetRootContext() const noexcept { return rootContext; }
    void SetRootContext(RkSerializationWriteContext* root) noexcept { rootContext = root; }
    // The second context of the same file structure, owned; null until made.
    RkSerializationWriteContext* GetLinkedContext() const noexcept { return linkedContext.get(); }

    // From 6300 with a current product record, that record's block; else the
    // context's own.
    double* GetWriteSettings() noexcept;
    const double* GetWriteSettings() const noexcept;
    // The swapped-out bytes of a B-rep can be copied as they are: a current
    // form of RKGEOM's own version, B-reps written plain.
    bool AllowsSwapCopy() const noexcept;

    // Runs the object's preparation once in this context; null is ignored.
    void PrepareOnce(RkPRCAllBase* object);
    // The object's position in the prepared-objects list (from 0), -1 when
    // absent: the answers of IndexOfPointer over that list, kept in a map.
    std::int32_t PreparedObjectIndex(const RkPRCAllBase* object) const;
    const RkgArray<RkPRCAllBase*>& PreparedObjects() const noexcept { return preparedObjects; }
    // Appends a system not yet listed and prepares it; null does nothing.
    void AddCoordinateSystem(RkCoordinateSystem* system);
    // The system's position in the list; -1 when absent.
    std::int32_t CoordinateSystemIndex(const RkCoordinateSystem* system) const;
    const RkgArray<RkCoordinateSystem*>& CoordinateSystems() const noexcept { return coordinateSystems; }
    // The object's PRC unique identifier for writing, given on its first
    // registration: 0xFFFFFFFF without a file structure, 0 before the linked
    // context exists.
    std::uint32_t RegisterEntity(RkPRCAllBase* object);
    // The position of a new entry, 0xFFFFFFFF when the object is listed.
    std::uint32_t AddReferencedObject(RkMemoryManageableObject* object) {
        return entityTable.AddReferencedObject(object);
    }
    // Adds the target of each of the filter item's references.
    void AddReferencedItems(const RkEntityFilterItem& item);
    std::uint32_t AddFilterReference(RkEntityFilterItem* holder, std::uint32_t fileStructureIndex) {
        return entityTable.AddHolder(holder, fileStructureIndex);
    }
    // The feature's own preparation, then that of the sub-features of each
    // of its parameter groups, depth first; then the entities it refers to
    // are referenced. A sub-feature that leads back to a feature still being
    // prepared is passed over. Null is ignored.
    void PrepareFeature(RkFeature* feature);
    // Records that `converted` (held by the context from now on) is written
    // in the place of the legacy item, with the record of the entity it was
    // converted from; later writes of the legacy item find it. In the
    // referenced-object table the converted item shares the legacy item's
    // entry, so a write index given to it designates the legacy item too.
    void SubstituteEntity(const RkPRCAllBase* legacy, RkPRCAllBase* converted, const RkSpecificBaseData* record);
    // The item written for the legacy item, and its record; null when none
    // was recorded.
    RkPRCAllBase* FindSubstitute(const RkPRCAllBase* legacy, const RkSpecificBaseData** record = nullptr) const;
    // -1 when absent or not written yet.
    std::int32_t FindWriteIndex(const RkMemoryManageableObject* object) const {
        return entityTable.FindWriteIndex(object);
    }
    // Moves the entity counter past a written object the reader records at
    // this version, giving a referenced one its position. A previous object
    // the reader records takes its place back. Answers 0.
    std::uint32_t AssignWriteIndex(const RkMemoryManageableObject* object, const RkMemoryManageableObject* previous);

    WriteEntityTable& EntityTable() noexcept { return entityTable; }
    const WriteEntityTable& EntityTable() const noexcept { return entityTable; }
    RkUniqueIdTables& UniqueIdTables() noexcept { return uniqueIdTables; }
    const RkUniqueIdTables& UniqueIdTables() const noexcept { return uniqueIdTables; }
    // The markup tables' text properties, which representation items refer
    // to by the same index.
    MarkupGlobalsTables::TextPropertiesList& TextPropertiesTable() noexcept {
        return markupGlobals.TextPropertiesTable;
    }
    RkgSchemaRegistry& SchemaRegistry() noexcept { return schemaRegistry; }
    std::uint8_t PrimaryBodyFlag() const noexcept { return primaryBody; }
    // Makes the reference writers write no index.
    std::uint8_t SkipPictureIndices = 0;
    // The tree scale of product definitions written in the own format, by
    // position: a definition's unit scope takes its entry.
    RkgArray<const RkProductDefinition*> ScaledProductDefinitions;
    RkgArray<double> ProductDefinitionScales;

    RkgArray<RkProductOccurenceRecord>& OccurrenceRecords() noexcept { return occurrenceRecords; }
    RkgArray<RkProductOccurenceRecord>& PartDefinitionRecords() noexcept { return partDefinitionRecords; }
    RkgArray<RkProductOccurenceRecord>& RootRecords() noexcept { return rootRecords; }
    // Positions, in the root's child list, of the sub-files referenced here.
    RkgArray<std::uint32_t>& GetReferencedSubFiles() noexcept { return *referencedSubFiles; }
    RkgArray<RkUncompressedFile>& UncompressedFiles() noexcept { return uncompressedFiles; }
    const RkgArray<RkUncompressedFile>& UncompressedFiles() const noexcept { return uncompressedFiles; }

    // With a legacy sub-file table in the file information, the context of
    // the sub-file being written when the table names one; else this one.
    RkSerializationWriteContext* GetLegacySubFileContext() noexcept;
    // That context's position in the table's list; -1 without table or
    // current context, for this context, or for one the list lacks.
    std::int32_t GetLegacySubFileIndex() const noexcept;

    // The child contexts (root context only), owned.
    std::uint32_t GetChildCount() const noexcept { return children.size; }
    // Destroys every child context.
    void DestroyChildren();
    // Lists contexts owned by another root as this context's children (a
    // sub-file's view of the model's file structures); they are not
    // destroyed here.
    void BorrowChildren(const RkgArray<RkSerializationWriteContext*>& borrowed);

    // The records of the writers at work; not owned.
    RkProductMarkupSerializationHelper* CurrentMarkupHelper = nullptr;
    RkProductOccurenceRecord* CurrentProductRecord = nullptr;
    RkRepresentationItem* CurrentItemRecord = nullptr;
    // The feature table of the entity or set being written.
    RkFeatureTable* CurrentFeatureTable = nullptr;
    // The record of the legacy entity the item being written was converted
    // from; set by SourceBaseDataGuard.
    const RkSpecificBaseData* SourceBaseData = nullptr;

    // The topological contexts written in this file structure.
    RkContextSerializationHelper& ContextHelper() noexcept { return contextHelper; }
    const RkContextSerializationHelper& ContextHelper() const noexcept { return contextHelper; }
    // Where the geometry section places the body (B-rep data or curve): the
    // topological context's number in it, from 1, and the body's index
    // there; 0, or -1 with both 0 when the section does not hold it.
    std::int32_t FindGeometryReference(const RkBody* body, std::uint32_t& number, std::uint32_t& index) const {
        return contextHelper.GetBodyReference(body, number, index) == 0 ? 0 : -1;
    }
    // The child whose file structure has the reference's UUID (the root's
    // UUID index); -1 when none has.
    std::int32_t FindFileStructureIndex(const RkReferenceUniqueIdentifier& reference) const;
    // The tessellations written in this file structure, by index.
    RkTessellationIndexTable& Tessellations() noexcept { return tessellations; }
    const RkTessellationIndexTable& Tessellations() const noexcept { return tessellations; }

    // Entities are written as item blocks, each on its own.
    bool ItemBlockMode = false;
    // While set, native entity writes below 6300 record each entity in the
    // written-entity table. One byte, the table's: the preparation of its
    // indices sets it, and whatever clears it numbers nothing meanwhile.
    bool RecordsWrittenEntities() const noexcept { return entityTable.HasReferences(); }
    void SetRecordWrittenEntities(bool on) noexcept { entityTable.SetRecording(on); }
    // The order of the model's product definitions a native model-file write
    // lends its preparation for the time of the write; null otherwise.
    const RkgArray<std::uint32_t>* ProductDefinitionOrder = nullptr;
    // Set: drawing records leave out their child lists and their blocks'
    // markups. The library itself never sets it.
    std::uint8_t ShortMode = 0;
    // Set: markups write no linked items and do not prepare them, and
    // leaders write their link as absent. The library itself never sets it.
    std::uint8_t SuppressLinkedItems = 0;

    // The file structure's own graphics tables; the operations below forward
    // to them.
    WriteGraphicsTables& GraphicsTables() noexcept { return graphicsTables; }
    const WriteGraphicsTables& GraphicsTables() const noexcept { return graphicsTables; }
    std::uint32_t PrepareWriteLineStyle(std::uint16_t sessionIndex);
    std::uint32_t PrepareWriteMaterial(std::int32_t sessionIndex);
    std::int32_t GetWriteMaterialIndex(std::int32_t sessionIndex) const;
    std::uint32_t PrepareWritePattern(std::uint32_t sessionIndex);
    std::int32_t GetWritePatternIndex(std::int32_t sessionIndex) const;
    std::uint32_t PrepareWritePicture(std::uint32_t sessionIndex);
    std::int32_t GetWritePictureIndex(std::int32_t sessionIndex) const;
    std::uint32_t PrepareWriteTextureDefinition(std::int32_t sessionIndex);
    std::int32_t GetWriteTextureDefinitionIndex(std::int32_t sessionIndex) const;
    std::uint32_t PrepareWriteStandard(std::int32_t sessionIndex);
    std::int32_t GetWriteStandardIndex(std::int32_t sessionIndex) const;
    // Registers the line style of `baseData`, or, when null, of the base
    // data the item's work object holds. 0xFFFFFFFF when neither is given.
    std::uint32_t PrepareWriteBaseDataGraphics(const RkgObjectWithAdditionalData* item,
                                               const RkSpecificBaseData* baseData = nullptr);
    // From 6300 the line styles of the hatch lines of every registered
    // hatching pattern are registered; below, the referenced-object table's
    // indices are reset instead.
    void PrepareHatchingLineStyles();

    FeatureModuleState& FeatureModules() noexcept { return featureModules; }

    // The markup parts and fonts of the globals section.
    MarkupGlobalsTables& MarkupGlobals() noexcept { return markupGlobals; }
    DimensionPartTables& DimensionParts() noexcept { return dimensionParts; }

    // The topology item tables by topological context.
    TopoContextTables& TopoContexts() noexcept { return topoContexts; }
    const TopoContextTables& TopoContexts() const noexcept { return topoContexts; }

    // The occurrence tables of a model file copied in the native format.
    RkNativeProductTreeTables NativeProductTree;

private:
    friend PALVEX_API RkSerializationWriteContext* CreateLinkedContext(RkSerializationWriteContext& context);
    friend PALVEX_API std::uint32_t AddChildContext(RkSerializationWriteContext& context,
                                                    RkSerializationWriteContext* child);
    friend PALVEX_API std::int32_t IndexOfChildContext(const RkSerializationWriteContext& context,
                                                       const RkSerializationWriteContext* child);
    friend PALVEX_API RkSerializationWriteContext* GetChildContext(const RkSerializationWriteContext& context,
                                                                   std::uint32_t index);
    friend PALVEX_API std::int32_t FindChildByUuid(const RkSerializationWriteContext& context, const RkUuid& uuid);
    friend PALVEX_API std::uint32_t InsertChildUuid(RkSerializationWriteContext& root, std::uint32_t childIndex);
    friend PALVEX_API void AssignFileStructureUuid(RkSerializationWriteContext& context, std::uint32_t number);

public:
    // An entry of the root's index of children by file-structure UUID.
    struct UuidIndexEntry {
        RkUuid Uuid;
        std::uint32_t Child = 0xFFFFFFFF;
    };

private:
    struct Substitution {
        const RkPRCAllBase* Legacy = nullptr;
        RkgCountedPtr<RkPRCAllBase> Converted;
        const RkSpecificBaseData* Record = nullptr;
    };

    RkgArray<RkPRCAllBase*> preparedObjects;
    std::unordered_map<const RkPRCAllBase*, std::int32_t> preparedPositions;
    RkgArray<Substitution> substitutions;
    RkgArray<RkCoordinateSystem*> coordinateSystems;
    WriteEntityTable entityTable;
    RkUniqueIdTables uniqueIdTables;
    double settings[kSettingsCount] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
    std::uint8_t primaryBody = 1;
    RkSerializationFileInfo fileInfo;
    RkgArray<RkUncompressedFile> uncompressedFiles;
    RkgArray<RkProductOccurenceRecord> occurrenceRecords;
    RkgArray<RkProductOccurenceRecord> partDefinitionRecords;
    RkgArray<RkProductOccurenceRecord> rootRecords;
    std::unique_ptr<RkgArray<std::uint32_t>> referencedSubFiles;
    RkFileStructureContext fileStructureRecord;
    RkgArray<RkSerializationWriteContext*> children;
    bool borrowedChildren = false;
    RkgArray<UuidIndexEntry> uuidIndex;
    RkSerializationWriteContext* rootContext = nullptr;
    std::unique_ptr<RkSerializationWriteContext> linkedContext;
    RkgSchemaRegistry schemaRegistry;
    WriteGraphicsTables graphicsTables;
    RkContextSerializationHelper contextHelper;
    RkTessellationIndexTable tessellations;
    TopoContextTables topoContexts;
    MarkupGlobalsTables markupGlobals;
    DimensionPartTables dimensionParts;
    FeatureModuleState featureModules;
};

// Before the graphics tables are written: from 6300 the line styles of the
// hatching lines of every registered hatching pattern are registered; below,
// the written-entity indices are reset and entity writes are recorded while
// the context lists any entity.
PALVEX_API void PrepareWriteTables(RkSerializationWriteContext& context);
// The tables' local entries made from their registrations (Build), dressed
// in the records of the file structure of `fileStructureUuid`. Answers 0.
PALVEX_API std::uint32_t FillWriteGraphicsTables(WriteGraphicsTables& tables, const RkUuid* fileStructureUuid);

// Makes the linked context of `context` (a previous one goes): the same file
// information, root context and file structure. Answers it.
PALVEX_API RkSerializationWriteContext* CreateLinkedContext(RkSerializationWriteContext& context);
// A new context on the heap for the sub-file that `occurrence` starts in
// `model`: the file structure with the existing flag, a copy of the parent's
// file information, `root` as its root. The caller owns it until
// AddChildContext hands it to the root.
PALVEX_API RkSerializationWriteContext* CreateChildContext(const RkSerializationWriteContext& parent,
                                                           RkSerializationWriteContext* root, RkModelFile* model,
                                                           RkFileStructure* structure, bool existing,
                                                           RkProductOccurence* occurrence);

// The position of the first entry equal to `pointer`, -1 when absent: a
// linear search.
PALVEX_API std::int32_t IndexOfPointer(const RkgArray<RkPRCAllBase*>& list, const void* pointer) noexcept;

// The text properties' index in the markup tables, appended (a reference
// added) when that very object is absent; -1 for null.
PALVEX_API std::int32_t AddTextPropertiesToTable(RkSerializationWriteContext& context,
                                                 RkMarkupTextProperties* properties);

// Prepares each part-definition record, then each occurrence record, then
// the file structure. Without a file structure RkStrongAssertFailed is
// raised.
PALVEX_API void PrepareFileStructureRecords(RkSerializationWriteContext& context);

// The serializer writes through the linked context of its write context (when
// there is one) while the guard lives.
struct PALVEX_API SaveWriteContext {
    explicit SaveWriteContext(RkSerialization& stream);
    SaveWriteContext(const SaveWriteContext&) = delete;
    SaveWriteContext& operator=(const SaveWriteContext&) = delete;
    ~SaveWriteContext();

    RkSerializationWriteContext* Saved;
    RkSerialization* Stream;
};
// Puts the saved context back into the serializer; the guard's end does it
// as well.
PALVEX_API void RestoreWriteContext(SaveWriteContext& guard);

// The write context's and its linked context's source base data is `record`
// while the guard lives, so that an extension block written in either sees
// it; both come back afterwards.
struct PALVEX_API SourceBaseDataGuard {
    SourceBaseDataGuard(RkSerializationWriteContext* context, const RkSpecificBaseData* record);
    SourceBaseDataGuard(const SourceBaseDataGuard&) = delete;
    SourceBaseDataGuard& operator=(const SourceBaseDataGuard&) = delete;
    ~SourceBaseDataGuard();

    RkSerializationWriteContext* Context;
    const RkSpecificBaseData* Saved = nullptr;
    const RkSpecificBaseData* SavedLinked = nullptr;
};

// The current scale takes the entity's coordinate-system scale while the
// guard lives.
struct PALVEX_API WriteScaleGuard {
    WriteScaleGuard(RkSerializationWriteContext* context, const RkRepresentationItem* entity);
    WriteScaleGuard(const RkSerialization* stream, const RkRepresentationItem* entity);
    WriteScaleGuard(const WriteScaleGuard&) = delete;
    WriteScaleGuard& operator=(const WriteScaleGuard&) = delete;
    ~WriteScaleGuard();

    RkSerializationWriteContext* Context;
    const RkRepresentationItem* Entity;
    double SavedScale = 1.0;
};

// The current scale multiplied by a factor while the guard lives.
struct PALVEX_API ScaleFactorGuard {
    ScaleFactorGuard(RkSerializationWriteContext* context, double factor);
    ScaleFactorGuard(const ScaleFactorGuard&) = delete;
    ScaleFactorGuard& operator=(const ScaleFactorGuard&) = delete;
    ~ScaleFactorGuard();

    RkSerializationWriteContext* Context;
    double SavedScale = 1.0;
};

// One current record set while the guard lives; all three come back.
struct PALVEX_API CurrentRecordsGuard {
    CurrentRecordsGuard(RkSerializationWriteContext& context, RkProductMarkupSerializationHelper* markup);
    CurrentRecordsGuard(RkSerializationWriteContext& context, RkProductOccurenceRecord* product);
    CurrentRecordsGuard(RkSerializationWriteContext& context, RkRepresentationItem* item);
    CurrentRecordsGuard(const CurrentRecordsGuard&) = delete;
    CurrentRecordsGuard& operator=(const CurrentRecordsGuard&) = delete;
    ~CurrentRecordsGuard();

    RkSerializationWriteContext* Context;
    RkProductMarkupSerializationHelper* SavedMarkup;
    RkProductOccurenceRecord* SavedProduct;
    RkRepresentationItem* SavedItem;
};

// Child contexts: every operation works on the root (a context with a root
// forwards to it).
// The child's position in the root's list, appended (and owned) when absent.
PALVEX_API std::uint32_t AddChildContext(RkSerializationWriteContext& context, RkSerializationWriteContext* child);
PALVEX_API std::int32_t IndexOfChildContext(const RkSerializationWriteContext& context,
                                            const RkSerializationWriteContext* child);
// Null past the children.
PALVEX_API RkSerializationWriteContext* GetChildContext(const RkSerializationWriteContext& context,
                                                        std::uint32_t index);
// The child index the root's UUID index gives; -1 when absent.
PALVEX_API std::int32_t FindChildByUuid(const RkSerializationWriteContext& context, const RkUuid& uuid);
// Enters the child's UUID after the last smaller one (an equal UUID entered
// earlier comes after it). The position.
PALVEX_API std::uint32_t InsertChildUuid(RkSerializationWriteContext& root, std::uint32_t childIndex);
// A file structure without UUID gets one from the digest of its entities and
// `number` (its position among the root's children plus one); the root's
// UUID index takes it.
PALVEX_API void AssignFileStructureUuid(RkSerializationWriteContext& context, std::uint32_t number);

// Where another file structure finds the entity: UUID, PRC type and unique
// identifier of the context that registered it. 0, or -1 when the entity
// cannot be referenced or is registered nowhere.
PALVEX_API std::int32_t FindOwningFileStructure(RkSerializationWriteContext& context, RkPRCAllBase& entity,
                                                RkReferenceUniqueIdentifier& out);

// The UUID words of a file structure's description, the reserved word (2 for
// sub-file kinds 4 to 6), the offset count and the offsets, all raw.
PALVEX_API void WriteFileStructureDescription(const RkFileStructureContext& record, RkSerialization& stream);
