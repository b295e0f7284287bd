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

// The tessellation's own texture coordinates for the mode, then its face
// records rewritten to the textured form. Every record must take the rewrite
// before anything changes: 0xFFFFFFFF, nothing changed, when one cannot.
// Points all on one axis get no coordinates and leave the records as they
// are. 0.
std::uint32_t GenerateTexturedFaces(RkStoredSTessData& tessellation, RkAnySolidFaceTessData* faces,
                                    std::uint32_t count, std::uint32_t mode);

}  // namespace palvex::detail
