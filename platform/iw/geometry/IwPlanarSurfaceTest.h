#pragma once
// Whether a toolkit B-spline surface is flat: the plane sections of B-reps
// take a face whose surface is flat and whose edges lie in the cutting plane
// as lying in it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwBSplineSurface;
class IwContext;
class IwPlane;

// True in planar when the surface over its current domain lies within the
// tolerance of one plane; with plane given, that plane is made in the
// context and handed out (the caller's; null when not planar). 1000 with the
// answer, 1007 for a surface of no native form or a tolerance that is not
// positive, 1006 when the plane cannot be made.
PALVEX_API std::uint32_t IwTestPlanarSurface(IwContext* context, const IwBSplineSurface& surface, double tolerance,
                                             bool& planar, IwPlane** plane);
