#pragma once
// The legacy feature-based solid: its exact B-rep and its feature elements.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "geometry/features/RkFeature.h"
#include "legacy/RkOldSolidModel.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// The features' behaviour, the native record and the extraction come with
// the feature model; here the solid holds what the B-rep model's creation
// from it takes over.
class PALVEX_API RkOldFeatureBasedSolid : public RkOldSolidModel {
public:
    using ElementList = RkgArray<RkgCountedPtr<RkFeature>>;

    RkOldFeatureBasedSolid() noexcept = default;
    // The item part, a deep copy of the B-rep item, the elements shared.
    RkOldFeatureBasedSolid(const RkOldFeatureBasedSolid& other);
    ~RkOldFeatureBasedSolid() override;

    // 1000200, then the solid model chain; PRC 232.
    RKG_KIND(RkOldSolidModel);
    // The resulting item and the features' native preparations, all under
    // the resulting item's scale.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    RkRepresentationItem* Clone() const override;
    // A new solid sharing the B-rep item and the elements.
    RkRepresentationItem* ShallowCopy() const override;
    RkOldPureBrep* GetBrepItem() const override;
    void SetBrepItem(const RkgCountedPtr<RkOldPureBrep>& item) override;
    // Own format. The item preparation, then the result's and the features'
    // under the result's scale. 1000200, the solid content, Boolean has
    // result and its record, UnsignedInteger feature count and each
    // feature's record, all under the result's scale. The read: 1, or 0
    // with the status set (a feature read answers its own result).
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);

    ElementList& Elements() noexcept { return elements; }
    const ElementList& Elements() const noexcept { return elements; }

private:
    RkgCountedPtr<RkOldPureBrep> brepItem;
    ElementList elements;
};
