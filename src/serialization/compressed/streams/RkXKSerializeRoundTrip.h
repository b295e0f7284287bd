#pragma once
// The globals tables of a write context carried into a read context through
// memory, so that a compressed item read back at once finds the tables its
// base data refer to.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserializationContext;
class RkSerializationWriteContext;
class RkgCountedObjectWithType;

// Writes the tables of `writeContext` (in the form of its version) into
// memory and reads them into `readContext`, which takes that version. The
// write context is bound without the side effects of a file's binding (no
// sub-file split, no header section): nothing of it changes. 0, or -1 when
// a context is missing or the read fails.
PALVEX_API std::int32_t SerializeRoundTrip(RkgCountedObjectWithType* object, RkSerializationWriteContext* writeContext,
                                           RkDeserializationContext* readContext);
