#pragma once
// Tables of a read context that the serializers fill: feature module data,
// shared dimension parts and markup globals, beside the topology item tables
// by topological context. The first three hold nothing until their readers
// land; the read context only clears them.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "serialization/TopoContextTables.h"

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
