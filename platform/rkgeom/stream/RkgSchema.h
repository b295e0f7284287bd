#pragma once
// Schemas: token lists that describe data later versions added to an entity
// type, stored in the globals and replayed by the reader.

#include <cstdint>
#include <map>
#include <memory>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkgSerialization;
class RkgDeserialization;

// The most tokens a schema read from a stream may have: a schema describes
// the fields later versions added to one entity type, a few dozen tokens.
constexpr std::uint32_t kRkgSchemaTokenLimit = std::uint32_t{1} << 16;

class PALVEX_API RkgSchema {
public:
    explicit RkgSchema(std::uint8_t flag = 0) noexcept : overridable(flag) {}
    RkgSchema(const RkgSchema& other);
    RkgSchema& operator=(const RkgSchema&) = delete;
    ~RkgSchema();

    bool IsOverridable() const noexcept { return overridable != 0; }

    RkgArray<std::uint32_t> tokens;
    RkgArray<std::uint32_t> versions;
    // Texts owned by the schema (allocated with new[]).
    RkgArray<char*> descriptions;

private:
    std::uint8_t overridable;
};

class PALVEX_API RkgSchemaRegistry {
public:
    RkgSchemaRegistry() = default;
    RkgSchemaRegistry(const RkgSchemaRegistry&) = delete;
    RkgSchemaRegistry& operator=(const RkgSchemaRegistry&) = delete;
    ~RkgSchemaRegistry();

    // Takes ownership; a previous schema of the type is deleted.
    void AddSchema(std::uint32_t type, RkgSchema* schema);
    bool HasSchema(std::uint32_t type) const { return schemas.count(type) != 0; }
    const RkgSchema* GetSchema(std::uint32_t type) const;
    // Types in ascending order, with their schemas.
    void GetAllSchemas(RkgArray<std::uint32_t>& types, RkgArray<const RkgSchema*>& list) const;

    // Count, then per type ascending: type, token count, tokens (UnsignedIntegers).
    std::uint32_t Save(RkgSerialization& stream) const;
    // Reads that form into schemas of flag 0; 1, or 0 with a status set and
    // the registry unchanged (status 1 past kRkgSchemaTokenLimit tokens).
    std::uint32_t Load(RkgDeserialization& stream);
    // 1 without a schema for the type (nothing consumed), else the stream's ExecuteSchema.
    std::uint32_t ApplySchema(std::uint32_t type, RkgDeserialization& stream) const;
    std::uint32_t ReadExtension(std::uint32_t type, RkgDeserialization& stream) const {
        return ApplySchema(type, stream);
    }
    std::uint32_t ReadBySchema(std::uint32_t type, RkgDeserialization& stream) const {
        return ApplySchema(type, stream);
    }

    std::uint32_t GetSchemaVersion() const noexcept { return schemaVersion; }
    void SetSchemaVersion(std::uint32_t version) noexcept { schemaVersion = version; }

private:
    std::map<std::uint32_t, std::unique_ptr<RkgSchema>> schemas;
    std::uint32_t schemaVersion = 7094;
};
