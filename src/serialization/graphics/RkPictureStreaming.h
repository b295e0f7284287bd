#pragma once
// The uncompressed files that pictures name by position in PRC.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerializationWriteContext;

// Position of the first entry of the write context with these bytes and this
// raw-bitmap flag; -1 when none.
PALVEX_API std::int32_t FindUncompressedFile(const RkSerializationWriteContext& context,
                                             const RkgArray<std::uint8_t>& bytes, bool rawBitmap);
