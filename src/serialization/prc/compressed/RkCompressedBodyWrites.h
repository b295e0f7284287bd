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

// The compressed curve form (streams/RkXKCurveStreams.h), below 6300 only:
// 1 when Boolean 1 and the compressed curve were written, having been read
// back from a scratch first; otherwise 0 with nothing written, and the
// caller writes Boolean false and the plain geometry.
PALVEX_API std::uint32_t WriteCompressedCurve(RkSerialization& stream, RkCurve& curve);
