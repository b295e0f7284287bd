#pragma once
// Whether a stored face agrees with its tessellation's arrays: the readers
// that take raw array pointers trust it, so the slots that hand them out
// ask first.

#include "tessellation/stored/RkAnySolidFaceTessData.h"

class RkStoredSTessData;

namespace palvex::detail {

// The face's triangulated run lies in the triangulated indices, its first
// wire run in the wire indices, and every point entry of both names a whole
// point of the coordinates.
bool StoredFaceFitsArrays(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation);

}  // namespace palvex::detail
