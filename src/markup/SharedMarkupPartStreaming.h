#pragma once
// The own-format records of the parts that markups of a file structure
// share: value and tolerance formats, dimension lines, extension lines, line
// symbols, leader symbols, leader stubs and text properties. The records'
// content comes with the markup serializers: until then a write puts nothing
// on the stream and a read makes a default part and reads nothing, so that
// the tables around them keep their counts and order.

#include <cstdint>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"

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

}  // namespace palvex::detail
