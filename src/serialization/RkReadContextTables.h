#pragma once
// Tables of a read context that the serializers fill: feature module data,
// shared dimension parts, markup globals and the topology item tables by
// topological context. They hold nothing until those readers land; the read
// context only clears them.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkTopoContext;

class PALVEX_API FeatureModuleState {
public:
    void ReleaseSession() noexcept {}
};

class PALVEX_API DimensionPartTables {
public:
    void Clear() noexcept {}
};

class PALVEX_API MarkupGlobalsTables {
public:
    void Clear() noexcept {}
};

// The topology item-table list, one table per topological context.
class PALVEX_API TopoContextTables {
public:
    void Clear() noexcept {}
    std::uint32_t GetTableCount() const noexcept { return 0; }
    // The table being filled; none yet.
    void* GetCurrentTable() const noexcept { return nullptr; }
};
