#pragma once
// What a read knows about the file structure being read besides the bit
// stream: versions and options, the tables of entities met so far, the
// references that wait for their targets, the contexts of the other file
// structures and the stream's schemas.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSchema.h"
#include "serialization/RkContextSerializationHelper.h"
#include "serialization/RkFileStructureContext.h"
#include "serialization/RkSerializationFileInfo.h"
#include "serialization/SubFileTable.h"

class PALVEX_API RkDeserializationContext {
public:
    RkDeserializationContext();
    // The three version fields all receive `version`.
    explicit RkDeserializationContext(std::uint32_t version);
    RkDeserializationContext(const RkDeserializationContext&) = delete;
    RkDeserializationContext& operator=(const RkDeserializationContext&) = delete;
    ~RkDeserializationContext();

    std::uint32_t GetVersion() const noexcept { return fileInfo.Version; }
    std::uint32_t GetSecondVersion() const noexcept { return fileInfo.MinimalVersionForRead; }
    std::uint32_t GetThirdVersion() const noexcept { return fileInfo.SecondVersion; }

    RkSerializationFileInfo& FileInfo() noexcept { return fileInfo; }
    const RkSerializationFileInfo& FileInfo() const noexcept { return fileInfo; }
    RkContextSerializationHelper& GeometryReferences() noexcept { return geometryReferences; }
    RkFileStructureContext& FileStructureRecord() noexcept { return fileStructureRecord; }
    const RkFileStructureContext& FileStructureRecord() const noexcept { return fileStructureRecord; }
    SubFileTable& SubFiles() noexcept { return subFiles; }
    RkgSchemaRegistry& SchemaRegistry() noexcept { return schemaRegistry; }
    const RkgSchemaRegistry& SchemaRegistry() const noexcept { return schemaRegistry; }

    RkDeserializationContext* GetMaster() const noexcept { return master; }
    void SetMaster(RkDeserializationContext* context) noexcept { master = context; }

    // One context per file structure of the model file, owned; a context with
    // a master asks the master.
    std::uint32_t GetFileStructureContextCount() const noexcept;
    RkDeserializationContext* GetFileStructureContext(std::uint32_t position) const;
    std::int32_t FindFileStructureContext(const RkUuid& uuid) const;
    // Appends an owned context; the UUID index is rebuilt from the contexts.
    void AddFileStructureContext(RkDeserializationContext* context);
    void SortFileStructureIndex();

    // The uncompressed files of the header read last, each as its bytes.
    RkgArray<RkgArray<std::uint8_t>>& UncompressedFiles() noexcept { return uncompressedFiles; }

    std::uint8_t ImmediateResolution = 0;
    // Set: entity readers keep each entity's user data as unread bits.
    std::uint8_t UserDataOpaque = 1;
    std::uint8_t TessellationOption = 1;
    std::uint8_t RenameEntities = 0;
    // Position of this file structure among the master's contexts.
    std::int32_t FileStructurePosition = -1;

private:
    struct UuidIndexEntry {
        RkUuid Uuid;
        std::int32_t Position = -1;
    };

    RkContextSerializationHelper geometryReferences;
    RkSerializationFileInfo fileInfo;
    RkFileStructureContext fileStructureRecord;
    RkgArray<RkDeserializationContext*> fileStructureContexts;
    RkgArray<UuidIndexEntry> uuidIndex;
    RkDeserializationContext* master = nullptr;
    SubFileTable subFiles;
    RkgSchemaRegistry schemaRegistry;
    RkgArray<RkgArray<std::uint8_t>> uncompressedFiles;
};
