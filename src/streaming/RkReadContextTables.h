#pragma once
// Tables of a read or write context that the serializers fill: feature
// module data, shared dimension parts, markup globals and the topology item
// tables by topological context.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/FeatureModuleState.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/TopoContextTables.h"
