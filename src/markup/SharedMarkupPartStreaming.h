#pragma once
// The own-format records of the parts that markups of a file structure
// share: value and tolerance formats, dimension lines, extension lines, line
// symbols, leader symbols, leader stubs and text properties, each through its
// Serialize and its creating reader.

#include <cstdint>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

namespace palvex::detail {

// A part's record, and its creating reader (1, or 0 with the input's status
// set). Every part a table holds has its own pair below.
template <class Part>
std::uint32_t WriteSharedMarkupPart(RkSerialization& stream, const Part& part);
template <class Part>
std::uint32_t ReadSharedMarkupPart(RkDeserialization& stream, RkgCountedPtr<Part>& out);

// Their Serialize and their creating readers.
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
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkDimValueFormat>(RkSerialization& stream, const RkDimValueFormat& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkDimValueFormat>(RkDeserialization& stream, RkgCountedPtr<RkDimValueFormat>& out);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkToleranceFormat>(RkSerialization& stream, const RkToleranceFormat& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkToleranceFormat>(RkDeserialization& stream, RkgCountedPtr<RkToleranceFormat>& out);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkDimLineSymbol>(RkSerialization& stream, const RkDimLineSymbol& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkDimLineSymbol>(RkDeserialization& stream, RkgCountedPtr<RkDimLineSymbol>& out);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkDimLine>(RkSerialization& stream, const RkDimLine& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkDimLine>(RkDeserialization& stream, RkgCountedPtr<RkDimLine>& out);
template <>
PALVEX_API std::uint32_t WriteSharedMarkupPart<RkDimExtentionLine>(RkSerialization& stream, const RkDimExtentionLine& part);
template <>
PALVEX_API std::uint32_t ReadSharedMarkupPart<RkDimExtentionLine>(RkDeserialization& stream, RkgCountedPtr<RkDimExtentionLine>& out);

}  // namespace palvex::detail
