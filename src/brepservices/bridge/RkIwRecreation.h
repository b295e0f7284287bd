#pragma once
// Library B-rep data sent through the kit and back: a recreation into a new
// context, and the UV curves of every coedge made by the kit.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;

// New B-rep data, in a copy of the data's context with behaviour bit 0 set,
// from the data's kit B-rep; the data keeps its topology (apart from the
// conversion's repairs). 0 with the result in *out (its previous pointee
// released); otherwise the status of the conversion or of the way back,
// *out untouched.
PALVEX_API std::int32_t RecreateThroughKit(RkBrepData* data, RkgCountedPtr<RkBrepData>* out);

// Every coedge gets its UV curve: the kit makes the trim curves of all faces
// and the data's topology is rebuilt from the kit B-rep. 0 on success; -1
// when the kit's trim curves fail or a rebuild checking 6 leaves a coedge
// without UV curve; otherwise the conversion's or the rebuild's status. A
// failed conversion or rebuild leaves the data's topology in place.
// RkStrongAssertFailed for data without a context.
PALVEX_API std::int32_t ComputeUVTrimCurves(RkBrepData* data, std::uint8_t flag);
