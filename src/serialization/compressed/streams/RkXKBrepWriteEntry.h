#pragma once
// The conversion step of the compressed B-rep write entry
// (WriteCompressedBrep, RkCompressedBodyWrites.h), which tests wrap to put
// face kinds of their own into a converted body.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkXKBrepDataWriter;

namespace palvex::detail {

using XKModelBuild = std::int32_t (*)(RkXKBrepDataWriter& writer);
// The conversion the entry runs from now on (null: BuildXKModel); answers
// the previous one.
PALVEX_API XKModelBuild SetXKModelBuild(XKModelBuild build) noexcept;

}  // namespace palvex::detail
