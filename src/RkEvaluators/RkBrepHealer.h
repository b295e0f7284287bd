#pragma once
// The B-rep healer's repair of non-manifold topology. Until the healer is
// written it repairs nothing: a body that is manifold already answers 0,
// any other 1, so the compressed writer stores such a body plain.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;

class PALVEX_API RkBrepHealer {
public:
    // 0 when every coedge of the body is used by one loop; 1 otherwise,
    // the body unchanged.
    static std::int32_t MakeManifold(RkBrepData& body);
};
