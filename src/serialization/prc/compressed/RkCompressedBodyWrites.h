#pragma once
// Writing the compressed forms of B-rep data and single wire bodies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCurve;
class RkSerialization;
class RkSingleWireBody;

// The compressed B-rep streams come with the compressed geometry: until
// then both writes fail (0) and write nothing, so the plain form is written.
PALVEX_API std::uint32_t WriteCompressedBrep(RkSerialization& stream, RkBrepData& body);
PALVEX_API std::uint32_t WriteCompressedWireBody(RkSerialization& stream, RkSingleWireBody& body);

// The compressed curve form comes with the compressed geometry too: until
// then the write fails (0) and writes nothing, and the caller writes Boolean
// false and the plain geometry.
PALVEX_API std::uint32_t WriteCompressedCurve(RkSerialization& stream, RkCurve& curve);
