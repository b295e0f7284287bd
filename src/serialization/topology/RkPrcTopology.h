#pragma once
// Reading topology item references: the factory of the topology records.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkFace;
class RkSerialization;
class RkSerializationWriteContext;
class RkTopoItem;
class RkgGeometry;

// Reads one item reference: an index into the reader's item table, a null
// item, or a record that is created, entered in the table and read. 1 on
// success (also for a null item), 0 on failure with the input status set.
PALVEX_API std::uint32_t CreatePrcTopoItem(RkDeserialization& stream, RkgCountedPtr<RkTopoItem>& out);

namespace palvex::detail {
// References nest no deeper than this; a sound body nests nine levels.
constexpr std::uint32_t kMaxTopoReferenceDepth = 64;
// Sets the input status to `status` unless one is already set; answers 0.
PALVEX_API std::uint32_t FailTopoRead(RkDeserialization& stream, std::uint32_t status);
// The end-of-entity step of a record's class level: 1, or 0 after a trace.
PALVEX_API std::uint32_t EndTopoEntity(RkDeserialization& stream, std::uint32_t code);
// A Boolean, then the Double when the value is not 0.0 (the tolerances).
void WriteOptionalDouble(RkSerialization& stream, double value);
// That form back; 0.0 when the Boolean is false.
bool ReadOptionalDouble(RkDeserialization& stream, double& value);
// The reads on this thread whose B-rep faces the behaviour bit 3 walk must
// visit: the faces read with a geometry kind that walk answers true for, and
// the compressed bodies and items (their faces are not counted). A context
// record compares the count before and after its bodies; unchanged, every
// face it read is of the tested kinds and the walk can only answer false.
// The count only grows.
PALVEX_API std::uint64_t TopoReadsToWalk() noexcept;
// One more such read.
PALVEX_API void CountTopoReadToWalk() noexcept;
// The preparation of a surface or curve a topology record writes: the
// graphics its base data names. Nothing for null.
void PrepareTopoGeometry(RkSerializationWriteContext& context, const RkgGeometry* geometry);
// The faces' walks ahead of face `at` of the `count` at `faces`: starts
// loading the records the prepare and write walks of the next faces reach,
// `spacing` faces between two steps down the records. Nothing is changed;
// out-of-range and null faces are passed over.
PALVEX_API void LookAheadOfFace(const RkgCountedPtr<RkFace>* faces, std::uint32_t count, std::uint32_t at,
                                std::uint32_t spacing);
}  // namespace palvex::detail
