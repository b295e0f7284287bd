#pragma once
// The library's entry to the trimming of plane section curves to a toolkit
// face: the B-rep services cut faces by planes and keep the pieces on them.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class IwContext;
class IwCurve;
class IwFace;
class IwPlane;

// IwFace::TrimPlaneSectionCurves with the same arguments: 1000 with the
// pieces (the caller's) in result.
PALVEX_API std::uint32_t TrimSectionCurvesToFace(IwFace* face, IwContext* context, const IwPlane& plane,
                                                 const double* tolerance, const IwTA<IwCurve*>& curves,
                                                 IwTA<IwCurve*>& result);
