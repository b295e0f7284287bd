#pragma once
// Where a markup or a leader point sits. The position kinds and their
// evaluation come with the markup model; the leader holds them already.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// Counted, no RkStep: positions are no PRC entities of their own.
class PALVEX_API RkMarkupPosition : public RkMemoryManageableObject {
public:
    RkMarkupPosition() noexcept = default;
    RkMarkupPosition(const RkMarkupPosition& other) = default;
    RkMarkupPosition& operator=(const RkMarkupPosition&) = delete;
    ~RkMarkupPosition() override;

    // 1000750.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};

// A point on the frame of another markup.
class PALVEX_API RkMarkupPositionReference : public RkMarkupPosition {
public:
    RkMarkupPositionReference() noexcept = default;
    RkMarkupPositionReference(const RkMarkupPositionReference& other) = default;
    ~RkMarkupPositionReference() override;

    // 1000753.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
