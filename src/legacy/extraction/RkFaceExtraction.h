#pragma once
// One face taken out of a representation item: as a named item, as the
// faceted items of its stored tessellation, or as the axis of a face bounded
// by a circle and a straight segment.

#include <cstdint>

#include "legacy/RkBrepExtractParameters.h"
#include "legacy/extraction/RkCanonicFaceAxe.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkCoordinateSystem;
class RkPRCAllBase;
class RkRepresentationItem;

using RkExtractedItems = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The face as a new item named "Extracted face" (faceted items) or as a named
// one-face model (B-rep items), handed out with count 0. 200 when the pointer
// holds no representation item; 0xFFFFFFFF for any other failure. out is null
// on every failure.
PALVEX_API std::uint32_t ExtractFace(const RkgCountedPtr<RkPRCAllBase>* item, std::uint32_t faceIndex,
                                     RkRepresentationItem** out);

// The item's single poly B-rep model hands the request to its stored
// tessellation; 0 whatever that answers (the output tells), 0xFFFFFFFF
// without exactly one model or without tessellation.
PALVEX_API std::uint32_t ExtractPolyFaceItems(const RkgCountedPtr<RkPRCAllBase>* item,
                                              const RkBrepExtractParameters& parameters, std::uintptr_t unused,
                                              std::uint8_t unusedFlag, RkCoordinateSystem* coordinateSystem,
                                              RkExtractedItems& output);

// One record per face (0xFFFFFFFF: every face, else only that one) whose
// extraction gives a circle and a straight segment: the circle's axis through
// the segment's midpoint, its frame, the segment's length and the radius.
// Each record carries its own face's index. The array is emptied first.
// 0xFFFFFFFF for a non-item, an item without exactly one B-rep model or
// without data, and a face index outside the faces.
PALVEX_API std::uint32_t ComputeCanonicFaceAxes(const RkgCountedPtr<RkPRCAllBase>* item,
                                                RkCanonicFaceAxeArray& axes, std::uint32_t faceIndex);

// The axis items of one extracted face: when the edge items hold two parallel
// circles with distinct centres (beyond the tolerance) and two lines equally
// inclined to the line of centres, the first circle and the segment from the
// second centre to the first are appended to output (unnamed, without
// context). 0 also when nothing fits; the segment maker's status when it
// fails (the circle stays appended).
PALVEX_API std::uint32_t AppendFaceAxisItems(const RkExtractedItems& edgeItems, double tolerance,
                                             RkExtractedItems& output);
