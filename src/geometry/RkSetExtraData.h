#pragma once
// What a set made from a legacy feature-based entity carries besides its
// items: copies of the entity's feature parameters, the items its features
// refer to (its second list) and its own counted member, so that the entity
// can be rebuilt from the set.

#include "geometry/features/RkFeatureParameter.h"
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
    // Released first, then the items, then the parameters.
    RkgCountedPtr<RkgCountedObject> EntityPointer;
};
