#pragma once
// One closed section of the bit stream written into memory through a fresh
// write context of a version: item blocks, entity keys and other records that
// travel as byte strings.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;
class RkSerialization;
class RkSerializationWriteContext;

namespace palvex::detail {

// Runs `write` on a serialization bound to `object` (may be null) and to a
// context of `version`, ends the section and appends its bytes to `bytes`
// when the stream and its output kept status 0. The size appended (0 when
// nothing was).
PALVEX_API std::uint32_t WriteMemorySection(
    std::uint32_t version, RkPRCAllBase* object,
    const std::function<void(RkSerialization&, RkSerializationWriteContext&)>& write, RkgArray<std::uint8_t>& bytes);

}  // namespace palvex::detail
