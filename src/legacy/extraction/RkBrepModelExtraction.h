#pragma once
// What the face-by-face extraction of surface B-rep models needs besides the
// model's own slot: the box of a transformed box.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkTransformation3d;

// The box becomes the box of its eight corners transformed as points. An
// invalid box has no corners and stays the empty box: it never turns into
// the transformed origin. 0.
PALVEX_API std::uint32_t TransformBox3(Box3& box, const RkTransformation3d& transformation);
