#pragma once
// Reading the compressed forms of B-rep data and single wire bodies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkCurve;
class RkDeserialization;
class RkSingleWireBody;

// One compressed body into the empty B-rep data, the stream after its type
// code 156 (from 6300; from there the body's PRC part comes first) or after
// the Boolean 1 of the older forms: topology, exact geometry and face base
// data, the context's second flag byte 1. 1, or 0 with a status and a
// trace (the body then holds what was built; the caller discards it).
// Defined with the body reader (streams/).
PALVEX_API std::uint32_t ReadCompressedBrep(RkDeserialization& stream, RkBrepData& body);
// A compressed single wire body, the stream after its type code 155: the
// body's PRC part, then its curve (streams/RkXKCurveStreams.h); the body
// gets a wire edge over the curve and its context the second flag byte.
// 1, or 0 with a status and a trace.
PALVEX_API std::uint32_t ReadCompressedWireBody(RkDeserialization& stream, RkSingleWireBody& body);

// The compressed form of a curve item, after its compressed flag: the curve
// becomes the item's geometry and its context gets the second flag byte. 1,
// or 0 with a status.
PALVEX_API std::uint32_t ReadCompressedCurve(RkDeserialization& stream, RkCurve& curve);
