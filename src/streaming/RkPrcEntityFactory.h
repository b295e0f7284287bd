#pragma once
// Reads and drops an entity of any PRC type: a library class for the codes
// it reads, RKGEOM for the geometry codes, the stream's schema for a code a
// newer writer added. The objects made stay with the read context until it
// dies, since their reads may have registered them there.

#include <cstdint>
#include <string>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkSchemaInterpreter.h"

class RkDeserialization;
struct RkReferenceUniqueIdentifier;

// For a code of the table: made, read and kept by the read context;
// `handled` set and 1 when the read succeeds, 0 after a trace when it fails.
// Any other code: 1 with `handled` clear. The code itself is not read.
PALVEX_API std::int32_t MakePrcEntityByType(RkDeserialization& stream, std::uint32_t type, std::uint8_t& handled);
PALVEX_API std::int32_t ReadPrcEntityByType(SchemaExecutorState& state, std::uint32_t type, std::uint64_t* value);
// Whether the factory's table has a class for the code.
PALVEX_API bool IsFactoryPrcType(std::uint32_t type);
// The published name of a PRC type code ("PRC_TYPE_TESS_3D" for 172); null
// for a code the format does not publish.
PALVEX_API const char* PrcTypeName(std::uint32_t type);

namespace palvex::detail {
// Reads past an entity of a type its reader does not expect: the factory's
// read of that type.
PALVEX_API std::int32_t SkipPrcEntity(RkDeserialization& stream, std::uint32_t type);
// Codes RKGEOM reads.
PALVEX_API bool IsGeometryPrcType(std::uint32_t type);
// "entity type T (NAME) is not read by this version", the name left out for
// an unpublished code.
PALVEX_API std::string NotReadYetText(std::uint32_t type);
}  // namespace palvex::detail
