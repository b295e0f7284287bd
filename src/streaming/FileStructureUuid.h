#pragma once
// The unique identifier of a file structure written: a digest of bytes that
// describe it, a counter and the write clock.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Words 0 and 1 fold the MD5 digest of `bytes` (read as four words, least
// significant byte first) with 64 bits of the write's random source, word 2 is
// `counter`, word 3 the low 32 bits of the write clock. Answers 0.
PALVEX_API std::uint32_t MakeFileStructureUuid(RkUuid& out, const RkgArray<std::uint8_t>& bytes,
                                               std::uint32_t counter);
