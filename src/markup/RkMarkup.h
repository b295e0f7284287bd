#pragma once
// The markup entity (product manufacturing information). Its content and
// operations come with the markup model; the annotation tree holds markups
// through counted pointers already.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/RkgDefs.h"

class PALVEX_API RkMarkup : public RkStep {
public:
    RkMarkup() noexcept = default;
    RkMarkup(const RkMarkup& other) = default;
    RkMarkup& operator=(const RkMarkup&) = delete;
    ~RkMarkup() override;

    // 1000601.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
