#pragma once
// Old-form topology blocks (streams below 6300) held in a context's swap
// file: stored from the stream bit for bit, decoded from the file, and
// copied from the file into an output stream. The file holds the block as the
// stream's input copies it: N in the unsigned-integer coding, then the N
// bits.

#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBody;
class RkDeserialization;
class RkSerialization;
class RkTopoContext;

// Copies the context's block from the stream into its swap file (made when
// it has none) and marks the context out: 1. Else 0 with error 1 recorded on
// the stream (unless one is recorded already): a stream of 6300 or later, a
// file that does not open or a copy that fails; the context is left as it
// was and a file made for the occasion is deleted.
PALVEX_API std::int32_t StoreStreamBlockInSwapFile(RkTopoContext& context, RkDeserialization& stream);
// Decodes the block in the swap file into the context's bodies: 0 when done
// or nothing is to be done (in memory, or held on disk); -1 when the file
// does not open or the block does not read or match: the context stays out.
PALVEX_API std::int32_t SwapInLegacyEntity(RkTopoContext& context, std::uint32_t version);
// Copies the block from the swap file into the output, bit for bit: 1; 0 on
// a read failure; -1 when the file does not open.
PALVEX_API std::int32_t CopySwapFileToStream(RkTopoContext& context, RkSerialization& stream);
// The writer the stream's input copies a block through: the count when all
// bytes were written, else 0.
PALVEX_API std::uint32_t WriteBlockBytes(std::FILE* file, const std::uint8_t* bytes, std::uint32_t count);

namespace palvex::detail {
// The read bodies' content goes to the context's bodies of the same index,
// the context marked in memory and unmodified: 0. -1, nothing moved and the
// context left as it was, when the counts differ or a read body's kind is
// not its counterpart's (both B-rep data, or both wire bodies).
PALVEX_API std::int32_t MoveLegacyBodies(RkTopoContext& context, const RkgArray<RkgCountedPtr<RkBody>>& read);
}  // namespace palvex::detail
