#pragma once
// The wrapper of a feature tree held by a feature-based entity. Its subclasses
// and operations come with the legacy feature model.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkFeatureParameter : public RkMemoryManageableObject {
public:
    // Every construction in the library passes 0.
    explicit RkFeatureParameter(std::uint64_t value) noexcept : value(value) {}
    RkFeatureParameter(const RkFeatureParameter& other) = default;
    RkFeatureParameter& operator=(const RkFeatureParameter&) = delete;
    ~RkFeatureParameter() override;

    // 1000252.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::uint64_t GetValue() const noexcept { return value; }

private:
    std::uint64_t value;
};
