#pragma once
// The boxes a face's coedges span, for the domain fitting on surfaces whose
// own domain is far larger than the face.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"

class RkFace;

// Unites the boxes of the edges' 3D curves (over the edges' intervals) into
// edgeBox and, for coedges without a 3D curve, those of their UV curves into
// uvBox, setting uvSeen. 200 for a coedge with neither curve; other values
// are statuses of the calls made. The boxes are united into, not reset.
std::int32_t UniteFaceEdgeBoxes(const RkFace& face, Box3& edgeBox, Box3& uvBox, bool& uvSeen);
