#pragma once
// The user data of markup and leader entities: a length in bits and that
// many bits. The library's own block is parsed from a stream of its own over
// exactly those bits, so that a block that fails or runs past its length
// leaves the entity as its content read it and keeps the bits raw, and the
// read of the file goes on.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkPRCAllBase;

namespace palvex::detail {

enum class UserDataOutcome {
    // L was 0: no block.
    kEmpty,
    // The block was read in full within L bits.
    kRead,
    // The block failed or ran past L: the bits are kept under key 10152.
    kKept,
};

// Reads the block `parse` knows from a stream over the field's bits, under
// the linked read context of `stream` (when it has one), starting from the
// current name and graphics of `stream` and handing back the ones it reached.
// 1 with `outcome` set, or 0 with status 1 when the length or the bits
// cannot be read.
PALVEX_API std::uint32_t ReadUserDataBlock(RkDeserialization& stream, RkPRCAllBase& keeper,
                                           const std::function<bool(RkDeserialization& block)>& parse,
                                           UserDataOutcome& outcome);

}  // namespace palvex::detail
