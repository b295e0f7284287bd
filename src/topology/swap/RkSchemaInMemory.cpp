/*
 * Keeps deep copies of a registry's schemas, paired by index with their types, and hands out
 * further copies on Restore. No schema object is shared with the registry or another instance, so
 * each side deletes its own.
 */
#include "topology/swap/RkSchemaInMemory.h"

RkSchemaInMemory::RkSchemaInMemory(const RkSchemaInMemory& other) : RkMemoryManageableObject(other) {
    CopyFrom(other);
}

RkSchemaInMemory& RkSchemaInMemory::operator=(const RkSchemaInMemory& other) {
    if (this != &other) {
        DeleteSchemas();
        CopyFrom(other);
    }
    return *this;
}

RkSchemaInMemory::~RkSchemaInMemory() { DeleteSchemas(); }

// Appends to `schemas`, so that array must be empty on entry; assignment deletes the old ones
// first. Null entries are copied as null to keep the indexes in step with `types`.
void RkSchemaInMemory::CopyFrom(const RkSchemaInMemory& other) {
    types = other.types;
    schemaVersion = other.schemaVersion;
    schemas.Reserve(other.schemas.size);
    for (std::uint32_t i = 0; i < other.schemas.size; ++i) {
        const RkgSchema* schema = other.schemas.data[i];
        schemas.Append(schema != nullptr ? new RkgSchema(*schema) : nullptr);
    }
}

void RkSchemaInMemory::DeleteSchemas() noexcept {
    for (std::uint32_t i = 0; i < schemas.size; ++i) {
        delete schemas.data[i];
    }
    schemas.Clear();
}

std::uint32_t RkSchemaInMemory::Capture(const RkgSchemaRegistry& registry) {
    DeleteSchemas();
    types.Clear();
    schemaVersion = registry.GetSchemaVersion();
    RkgArray<const RkgSchema*> list;
    registry.GetAllSchemas(types, list);
    schemas.Reserve(list.size);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        schemas.Append(list.data[i] != nullptr ? new RkgSchema(*list.data[i]) : nullptr);
    }
    return 0;
}

std::uint32_t RkSchemaInMemory::Restore(RkgSchemaRegistry& registry) const {
    if (types.size != schemas.size) {
        return 0xFFFFFFFFu;
    }
    for (std::uint32_t i = 0; i < schemas.size; ++i) {
        if (schemas.data[i] != nullptr) {
            // The registry gets its own copy, so the kept one can be restored again.
            registry.AddSchema(types.data[i], new RkgSchema(*schemas.data[i]));
        }
    }
    // The version only rises: kept 5 leaves a registry at 7 alone, but lifts one at 3 to 5.
    if (registry.GetSchemaVersion() < schemaVersion) {
        registry.SetSchemaVersion(schemaVersion);
    }
    return 0;
}
