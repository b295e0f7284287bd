#pragma once
// The own-format records of the parts that markups of a file structure
// share: value and tolerance formats, dimension lines, extension lines, line
// symbols, leader symbols, leader stubs and text properties. Leader symbols,
// leader stubs and text properties travel as their own-format records. The
// dimension parts' records come with their own layouts: until then a write
// puts nothing on the stream and a read makes a default part and reads
// nothing, so that the tables around them keep their counts and order.

#include <cstdint>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

namespace palvex::detail {

// 1.
template <class Part>
std::uint32_t WriteSharedMarkupPart(RkSerialization& /*stream*/, const Part& /*part*/) {
    return 1;
}

// The part made into `out`; 1.
template <class Part>
std::uint32_t ReadSharedMarkupPart(RkDeserialization& /*stream*/, RkgCountedPtr<Part>& out) {
    out = new Part;
    return 1;
}

// A tolerance format is read as the kind its type id names; without the
// type id on the stream yet, the simple kind.
template <>
inline std::uint32_t ReadSharedMarkupPart<RkToleranceFormat>(RkDeserialization& /*stream*/,
                                                             RkgCountedPtr<RkToleranceFormat>& out) {
    out = new RkSimpleToleranceFormat;
    return 1;
}

// The parts with records of their own: their Serialize, and their creating
// readers (1, or 0 with the input's status set).
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkLeaderSymbol>(RkSerialization& stream, const RkLeaderSymbol& part);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkMarkupLeaderStub>(RkSerialization& stream,
                                                                   const RkMarkupLeaderStub& part);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkMarkupTextProperties>(RkSerialization& stream,
                                                                       const RkMarkupTextProperties& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkLeaderSymbol>(RkDeserialization& stream,
                                                              RkgCountedPtr<RkLeaderSymbol>& out);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkMarkupLeaderStub>(RkDeserialization& stream,
                                                                  RkgCountedPtr<RkMarkupLeaderStub>& out);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkMarkupTextProperties>(RkDeserialization& stream,
                                                                      RkgCountedPtr<RkMarkupTextProperties>& out);

}  // namespace palvex::detail
