#pragma once
// An exported empty node class of the geometry tree; nothing in the library
// makes one.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// Keeps the root's type id (1000040) and kind test; its three slots after the
// schema answer 0, the first being the PRC type code (none).
class PALVEX_API RkGeometryTreeComponent : public RkMemoryManageableObject {
public:
    RkGeometryTreeComponent() noexcept;
    ~RkGeometryTreeComponent() override;

    std::uint32_t GetPRCType() const override;
    virtual std::uint32_t ReservedSlot1() const;
    virtual std::uint32_t ReservedSlot2() const;
};
