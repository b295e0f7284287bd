#pragma once
// Root of the compressed-geometry objects.

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// No data and no id of its own at this level: it answers 1000040 like its
// base. The compressed-geometry classes derive from it.
class PALVEX_API RkTarget : public RkMemoryManageableObject {
public:
    RkTarget() noexcept = default;
    RkTarget(const RkTarget& other) = default;
    RkTarget& operator=(const RkTarget& other) = default;
    ~RkTarget() override;
};
