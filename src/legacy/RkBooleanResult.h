#pragma once
// The boolean node of a legacy CSG tree: an operation over two operands.
// The operation's meaning, copies by node and the native record come with
// the legacy solid model; here the node holds what tree walks need.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBooleanResult : public RkCsgSelect {
public:
    RkBooleanResult() noexcept = default;
    // Both shared (either may be null).
    RkBooleanResult(RkCsgBooleanOperand* first, RkCsgBooleanOperand* second, std::uint32_t operation = 0);
    // Copies share the operands.
    RkBooleanResult(const RkBooleanResult& other) = default;
    RkBooleanResult& operator=(const RkBooleanResult&) = delete;
    ~RkBooleanResult() override;

    // 1000104, then the selection chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    RkCsgBooleanOperand* GetFirstOperand() const override { return First.GetPointer(); }
    RkCsgBooleanOperand* GetSecondOperand() const override { return Second.GetPointer(); }

    // Stored and returned unchanged.
    std::uint32_t Operation = 0;
    RkgCountedPtr<RkCsgBooleanOperand> First;
    RkgCountedPtr<RkCsgBooleanOperand> Second;
};
