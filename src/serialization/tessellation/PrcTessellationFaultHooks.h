#pragma once
// The fault hooks of the serialization, all in the write of the compressed 3D
// tessellation: where a test makes its write-and-check refuse a write.
// Exported for the tests only; never installed.

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// True: a bit is added to the scratch copy only, whose decode must then fail
// for the write to be refused.
PALVEX_API void SetCompressedTessScratchExtraBit(bool on) noexcept;

}  // namespace palvex::detail
