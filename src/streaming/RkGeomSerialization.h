#pragma once
// The in-memory serialization of geometry items: the B-rep data record it
// writes carries the geometry mode (0 full, 1 face surfaces only, 2 all but
// surfaces) and is never compressed.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkSerialization.h"

class PALVEX_API RkGeomSerialization : public RkSerialization {
public:
    explicit RkGeomSerialization(std::int32_t mode = 0) { SetGeometryMode(mode); }
    ~RkGeomSerialization() override;

    bool IsGeometrySerialization() const override { return true; }
};
