#pragma once
// Reading the compressed forms of B-rep data and single wire bodies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCurve;
class RkDeserialization;
class RkSingleWireBody;

// The compressed B-rep streams come with the compressed geometry: until
// then both reads fail with status 1 and build nothing. 1 on success.
PALVEX_API std::uint32_t ReadCompressedBrep(RkDeserialization& stream, RkBrepData& body);
PALVEX_API std::uint32_t ReadCompressedWireBody(RkDeserialization& stream, RkSingleWireBody& body);

// The same for the compressed curve form, which gives the curve its geometry.
PALVEX_API std::uint32_t ReadCompressedCurve(RkDeserialization& stream, RkCurve& curve);
