#pragma once
// The load-time globals: the library's process-wide rows, built at load in
// table order before the load entry runs (RkGlobals.cpp), each registering its
// clean-up on the library's stack.

#include <array>
#include <cstdint>

#include "base/hooks/RkLoadTimeGlobal.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "plugins/readers/ReaderRegistry.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "topology/RkVertex.h"

namespace palvex::detail {

// The rows, in table order. Each accessor is valid from load to unload.
// Rows whose classes live elsewhere declare their accessors in their class's
// header and are defined in RkGlobals.cpp.

// Rows 6 and 7, the deletion lists of the compressed readers, are declared
// with their read state.
PALVEX_API Box2& TriangulationUvBox();                              // row 8
PALVEX_API Box3& TessellationBox();                                 // row 9
// Row 10, EmptyPointList, is declared with the vertices.
PALVEX_API RkgArray<void*>& PlotList();                             // row 12

// Row 14: the vector-picture pattern sizes, indexed by pattern kind 0 to 8.
inline constexpr std::uint32_t kStandardPatternKindCount = 9;
PALVEX_API const std::array<Point2, kStandardPatternKindCount>& StandardPatternSizes() noexcept;

}  // namespace palvex::detail
