#pragma once
// Writing the compressed forms of B-rep data and single wire bodies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkSerialization;
class RkSingleWireBody;

// The compressed B-rep streams come with the compressed geometry: until
// then both writes fail (0) and write nothing, so the plain form is written.
PALVEX_API std::uint32_t WriteCompressedBrep(RkSerialization& stream, RkBrepData& body);
PALVEX_API std::uint32_t WriteCompressedWireBody(RkSerialization& stream, RkSingleWireBody& body);
