#pragma once
// An entity designating topological items (faces, edges) of a B-rep by index.
// Only its identity is here so far: its fields and retargeting come with the
// topology references; part definitions already hand lists of them to the
// item conversions.

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReferenceOnTopoItem : public RkStep {
public:
    RkReferenceOnTopoItem() noexcept = default;
    RkReferenceOnTopoItem(const RkReferenceOnTopoItem&) = delete;
    RkReferenceOnTopoItem& operator=(const RkReferenceOnTopoItem&) = delete;
    ~RkReferenceOnTopoItem() override;

    // 1000077, PRC 206.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;
};
