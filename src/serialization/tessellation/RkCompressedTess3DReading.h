#pragma once
// The field reads of the compressed 3D tessellation (PRC 173), after its type
// code, into the reader the rebuild consumes.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkXKDeserialization;
class XKRk3DTessDataReader;

// Every field in stream order: 0, or -1 with the input status set (1 for
// damage, 2 when memory ran out). Sets the XK tolerances and, with stored
// normals, the normal precision, process-wide.
PALVEX_API std::int32_t ReadTess3DCompressedStream(XKRk3DTessDataReader& reader);
// An UnsignedInteger count checked against the bits left, then that many
// Characters: 0, or -1 with the input status set.
PALVEX_API std::int32_t ReadCharArray(RkXKDeserialization& stream, RkgArray<std::uint8_t>& out);
// Whether ReadCompressedTess3D would read the stream into a fresh target:
// its result, with every check it makes and the input status it would leave,
// but without the decoded mesh wherever that cannot change the answer.
PALVEX_API std::int32_t CheckCompressedTess3D(RkDeserialization& stream);
