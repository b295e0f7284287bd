#pragma once
// A legacy feature-based entity, recorded on the items made from it. Its
// feature content and extraction come with the legacy feature model.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/RkgDefs.h"

class PALVEX_API RkOldFeatureBasedEntity : public RkRepresentationItem {
public:
    RkOldFeatureBasedEntity() noexcept = default;
    RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other) = default;
    ~RkOldFeatureBasedEntity() override;

    // 1000202.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // 239.
    std::uint32_t GetPRCType() const override;
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
};
