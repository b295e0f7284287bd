#pragma once
// One face record between its stored and its PRC form: the steps the
// face-record tessellation's conversions take per face.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"

class Rk3DTessData;
class RkAnySolidFaceTessData;
class RkFaceTessData;
class RkStoredSTessData;

namespace palvex::detail {

// RkFaceTessData::SetFromFaceRecord in its four forms: the PRC face filled
// from the stored record of `owner`. With share the record's arrays are
// copied, else moved out (the record is left empty). Without perTriangle the
// face keeps the record's layout over the target's triangulated indices and
// one style (the first, 0xFFFF for none); with it every entity is appended to
// the target's triangulated indices as plain triangles of the triangle kinds,
// colours follow their corners, and several styles become one per triangle.
// 0. An index outside an array raises RkStrongAssertFailed.
std::uint32_t SetFromFaceRecord(RkFaceTessData& face, const RkStoredSTessData& owner, RkAnySolidFaceTessData& record,
                                Rk3DTessData& target, bool share, bool perTriangle);

// RkAnySolidFaceTessData::TakeFromFaceTessData under its conversion name.
std::uint32_t SetFromFaceTessData(RkAnySolidFaceTessData& record, RkFaceTessData& source);

// RkAnySolidFaceTessData::RemapIndices over the given entries.
void RenumberRecordIndices(const RkAnySolidFaceTessData& record, RkgArray<std::uint32_t>& entries,
                           const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap);

}  // namespace palvex::detail
