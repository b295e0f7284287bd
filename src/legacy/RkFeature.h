#pragma once
// A node of a feature tree, shared by the trees and the product definitions
// that list it. Its content comes with the legacy feature model.

#include <cstdint>

#include "legacy/RkCsgSelect.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkFeature : public RkBooleanOperand {
public:
    RkFeature() noexcept = default;
    RkFeature(const RkFeature& other) = default;
    ~RkFeature() override;
    // Forwards to the Feature writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000251.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
