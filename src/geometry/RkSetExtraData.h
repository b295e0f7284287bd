#pragma once
// What a set made from a legacy feature-based entity carries besides its
// items: the entity's feature parameters and result items.

#include "legacy/RkFeatureParameter.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkRepresentationItem;

class PALVEX_API RkSetExtraData : public RkgCountedObject {
public:
    RkSetExtraData() noexcept = default;
    RkSetExtraData(const RkSetExtraData&) = delete;
    RkSetExtraData& operator=(const RkSetExtraData&) = delete;
    ~RkSetExtraData() override;

    RkgArray<RkgOwnedPtr<RkFeatureParameter>> FeatureParameters;
    RkgArray<RkgCountedPtr<RkRepresentationItem>> ResultItems;
};
