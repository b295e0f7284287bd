#pragma once
// Writing the compressed forms of B-rep data and single wire bodies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCurve;
class RkSerialization;
class RkSingleWireBody;

// B-rep data (streams/RkXKBrepWriteEntry.cpp): 1 when the compressed form
// was written, decoded first; 0 with nothing written but the Boolean 0 that
// says "plain" below 6300, and the caller writes the plain form.
PALVEX_API std::uint32_t WriteCompressedBrep(RkSerialization& stream, RkBrepData& body);

// A single wire body from 6300 (streams/RkXKCurveStreams.h): 1 when its
// type code 155, PRC part and compressed curve were written, having been
// read back from a scratch first; otherwise 0 with nothing written, and the
// caller writes the plain form.
PALVEX_API std::uint32_t WriteCompressedWireBody(RkSerialization& stream, RkSingleWireBody& body);

// The compressed curve form (streams/RkXKCurveStreams.h), below 6300 only:
// 1 when Boolean 1 and the compressed curve were written, having been read
// back from a scratch first; otherwise 0 with nothing written, and the
// caller writes Boolean false and the plain geometry.
PALVEX_API std::uint32_t WriteCompressedCurve(RkSerialization& stream, RkCurve& curve);
