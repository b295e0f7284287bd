#pragma once
// The PRC base data of an RKGEOM curve or surface, kept beside it under the
// work-object key; a native read also makes one for each face of client
// B-rep data.

#include "base/RkGraphics.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// Holds one specific base data record (name, graphics, identifiers) in its
// default state until a read fills it.
class PALVEX_API RkSourceForRkg : public RkMemoryManageableObject {
public:
    RkSourceForRkg() = default;
    ~RkSourceForRkg() override;

    RkSpecificBaseData& BaseData() noexcept { return baseData; }
    const RkSpecificBaseData& BaseData() const noexcept { return baseData; }

private:
    RkSpecificBaseData baseData;
};
