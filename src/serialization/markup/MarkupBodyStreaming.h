#pragma once
// What the own-format bodies of the text and graphics markups share: the
// failed-base rule of their writers, lists of strings behind a checked
// count, and the graphics entity some of them carry behind a flag.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkStep;

namespace palvex::detail {

// A body whose base body failed: the output fails (status 1 unless one is
// set) with a trace; answers 0.
PALVEX_API std::uint32_t FailMarkupBodyWrite(RkSerialization& stream);

// UnsignedInteger count, then each string.
PALVEX_API void WriteMarkupStrings(RkSerialization& stream, const RkgArray<RkString>& strings);
// The count checked against the bits left before anything is reserved,
// then the strings; `strings` is replaced by what was read, also on a
// failure part way. False with the input's status set.
PALVEX_API bool ReadMarkupStrings(RkDeserialization& stream, RkgArray<RkString>& strings);

// Boolean present, then the entity's record with its type id. An entity
// the own-format factory cannot make again travels as absent and fails the
// output (status 1 unless one is set): its record would leave the stream
// unreadable past it.
PALVEX_API void WriteMarkupEntity(RkSerialization& stream, RkStep* entity);
// The Boolean and, when set, a record of the factory that must be an
// entity. False with the input's status set; a false flag leaves `out`.
PALVEX_API bool ReadMarkupEntity(RkDeserialization& stream, RkgCountedPtr<RkStep>& out);

}  // namespace palvex::detail
