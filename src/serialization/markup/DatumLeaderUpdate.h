#pragma once
// What reading a datum does to the leaders of older streams: the leaders of
// a datum identifier end in the datum triangle (symbol kind 25), and marks
// that older writers left on leaders (key 10202) meant something else.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMarkupDatum;

namespace palvex::detail {

// For a stream of 4071 to 6278 and an identifier, every leader (null entries
// skipped) gets an end symbol of kind 25 of its own: the size and angle of
// the one it had, else 0.0 and 30.0. A symbol already of kind 25 stays; one
// of another kind is not changed, since other markups may share it. For a
// stream of 4071 to 6299 the leaders lose their key-10202 data. 1, or 0 with
// status 2 when a new symbol cannot be made (the leaders done so far keep
// their new symbols).
PALVEX_API std::uint32_t UpdateOldDatumLeaders(RkDeserialization& stream, RkMarkupDatum& datum);

}  // namespace palvex::detail
