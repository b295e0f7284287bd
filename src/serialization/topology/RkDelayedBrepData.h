#pragma once
// The short record that a serializer delaying B-rep data writes in place of
// the body's topology; RkClientBrepData reads it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkSerialization;

namespace palvex::detail {

// A delayed index beyond this names no plausible delayed body: a damaged
// record would otherwise make the reader build the list up to it.
constexpr std::int32_t kMaxDelayedIndex = std::int32_t{1} << 20;

// After the Boolean false: without a serving-side model the Integer -1 alone;
// else the body is recorded in the model's delayed items and its index, face
// count, from 3279 its topology indices and from 3336 its faces' base data
// follow. 1.
PALVEX_API std::uint32_t WriteDelayedBrepRecord(RkSerialization& stream, RkBrepData& body);

}  // namespace palvex::detail
