#pragma once
// Tables of a read or write context that the serializers fill: feature
// module data, shared dimension parts, markup globals and the topology item
// tables by topological context.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "serialization/core/DimensionPartTables.h"
#include "serialization/core/FeatureModuleState.h"
#include "serialization/core/MarkupGlobalsTables.h"
#include "serialization/core/TopoContextTables.h"
