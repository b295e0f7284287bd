#pragma once
// Tables of a read context that the serializers fill: feature module data
// beside the shared dimension parts, the markup globals and the topology
// item tables by topological context. The first holds nothing until its
// reader lands.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "serialization/DimensionPartTables.h"
#include "serialization/MarkupGlobalsTables.h"
#include "serialization/TopoContextTables.h"

class PALVEX_API FeatureModuleState {
public:
    void ReleaseSession() noexcept {}
};
