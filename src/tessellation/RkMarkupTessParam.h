#pragma once
// The caller's settings for markup tessellation requests. The engine reads
// and writes them during a request; until its layout lands the record only
// travels from the caller to the entry points.

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkMarkupTessParam {
public:
    RkMarkupTessParam() noexcept = default;
};
