#pragma once
// The creating readers of standards, norms and standard attributes, and the
// standards list of a file structure's globals.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkNorme;
class RkSerialization;
class RkStandard;
class RkStandardAttrib;
class RkStandardsMap;

// The type id that stands for an entry without object.
constexpr std::uint32_t kNoStandardTypeId = 10000;

// Each reads a type id, then the object of that class: 10000 is an entry
// without object (1, `out` null). The object is in `out` before its content
// is read and stays there when that fails (0). An id of another class is
// traced and answers 0 without touching the input status; an allocation
// failure sets status 2.
// 1001530 (norm).
PALVEX_API std::uint32_t CreateStandardFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkNorme>& out);
// 1001531 and 1001532 (standards). Nesting deeper than 64 fails with status 1.
PALVEX_API std::uint32_t CreateStandardEntryFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out);
// 1001581 to 1001588 (attributes; the root 1001580 has no record).
PALVEX_API std::uint32_t CreateStandardAttribFromTypeId(RkDeserialization& stream,
                                                        RkgCountedPtr<RkStandardAttrib>& out);

// The names the tables' readers use.
inline std::uint32_t ReadStandard(RkDeserialization& stream, RkgCountedPtr<RkStandard>& out) {
    return CreateStandardEntryFromTypeId(stream, out);
}
inline std::uint32_t ReadStandardAttrib(RkDeserialization& stream, RkgCountedPtr<RkStandardAttrib>& out) {
    return CreateStandardAttribFromTypeId(stream, out);
}

namespace palvex::detail {

// A file structure's standards: the count, then each standard's record.
PALVEX_API void WriteStandardsTable(RkSerialization& stream, const RkStandardsMap& standards);
// Reads that list into the session's standards map, an entry equal to one
// already there taking its position: `positions` gets the session position of
// each file index (0xFFFFFFFF for an entry without standard). False with the
// input status set.
PALVEX_API bool ReadStandardsTable(RkDeserialization& stream, RkgArray<std::uint32_t>& positions);

}  // namespace palvex::detail
