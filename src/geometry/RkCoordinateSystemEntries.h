#pragma once
// The one rule by which representation items and entity references keep
// their coordinate systems: entries of the session's table, shared within the
// item tolerance, null for the identity.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkCoordinateSystem;
class RkTransformation3d;

namespace palvex::detail {

// Null for null or an identity system; else the table entry equal to the
// system, entered when new. A table answering an index outside itself raises
// RkStrongAssertFailed.
RkCoordinateSystem* AssignedCoordinateSystemEntry(RkCoordinateSystem* system);

// The entry for `current` (null: the identity) moved by `transformation`, in
// `moved`. An identity transformation answers 0 and leaves `moved` as
// `current`; a failed transform of the system answers its status and leaves
// `moved` as `current` too.
std::uint32_t MovedCoordinateSystemEntry(RkCoordinateSystem* current, const RkTransformation3d& transformation,
                                         RkCoordinateSystem*& moved);

// The session table's entry for `system`: the same system, else the first
// entry equal to it within `tolerance`, else `system` itself, entered. Raises
// RkStrongAssertFailed outside a session.
RkCoordinateSystem* SessionCoordinateSystemEntry(RkCoordinateSystem* system, double tolerance);
// The same entry's index in the session table.
std::uint32_t SessionCoordinateSystemIndex(RkCoordinateSystem* system, double tolerance);

// The session table's entry at `index`; null outside the table or a session.
RkCoordinateSystem* SessionCoordinateSystemAt(std::uint32_t index);

}  // namespace palvex::detail
