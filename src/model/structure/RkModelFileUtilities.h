#pragma once
// Model-wide utilities: item numbering in name order and the size of the
// source files a model was read from.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkModelFile;
class RkProductOccurence;

// Numbers the items of every root occurrence's tree (NumberOccurrenceItems
// on each root). 0.
PALVEX_API std::uint32_t AssignItemNumbers(RkModelFile& model);

// Gives the representation items of the occurrence's effective part, then its
// effective sons, CAD identifiers in name order, one counter for both lists:
// an entity with an identifier record takes the counter, one without gets a
// new record whose identifier is its position in its own list. The sons and
// then the prototype are numbered the same way. 0; a chain deeper than the
// walk bound raises RkStrongAssertFailed.
PALVEX_API std::uint32_t NumberOccurrenceItems(RkProductOccurence& occurrence);

// The sizes, in bytes, of the distinct files (exact name comparison) named by
// the product information of the model's definitions; files that cannot be
// queried count 0. 0xFFFFFFFF when the sum does not fit in 32 bits.
PALVEX_API std::uint32_t GetSourceFilesSize(RkModelFile& model);
