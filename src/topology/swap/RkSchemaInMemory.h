#pragma once
// The PRC schemas a topological context's write registered, kept while its
// topology is swapped out so that a later write copying its bits can put
// them back.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSchema.h"

// Owns copies of the schemas.
class PALVEX_API RkSchemaInMemory : public RkMemoryManageableObject {
public:
    RkSchemaInMemory() noexcept = default;
    RkSchemaInMemory(const RkSchemaInMemory& other);
    // Assignment to itself changes nothing.
    RkSchemaInMemory& operator=(const RkSchemaInMemory& other);
    ~RkSchemaInMemory() override;

    // Replaces what is kept by copies of the registry's schemas and its
    // schema version. 0.
    std::uint32_t Capture(const RkgSchemaRegistry& registry);
    // Hands a copy of every kept schema to the registry and raises its
    // schema version to the kept one when lower. 0xFFFFFFFF, registering
    // nothing, when the types and schemas differ in number; else 0.
    std::uint32_t Restore(RkgSchemaRegistry& registry) const;

    RkgArray<std::uint32_t>& Types() noexcept { return types; }
    RkgArray<RkgSchema*>& Schemas() noexcept { return schemas; }
    std::uint32_t GetSchemaVersion() const noexcept { return schemaVersion; }

private:
    void CopyFrom(const RkSchemaInMemory& other);
    void DeleteSchemas() noexcept;

    RkgArray<std::uint32_t> types;
    RkgArray<RkgSchema*> schemas;
    std::uint32_t schemaVersion = 0;
};
