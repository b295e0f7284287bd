#pragma once
// The trim curves of a whole B-rep: IwFace::CreateTrimCurves on each face in
// the B-rep's face order.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwBrep;

// 1000 once every face has run; the first failing status stops it (faces
// done so far keep their trim curves); 1006 without a B-rep.
PALVEX_API std::uint32_t CreateIwBrepTrimCurves(IwBrep* brep, std::uint32_t updateTolerances);
