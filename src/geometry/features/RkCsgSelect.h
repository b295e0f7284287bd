#pragma once
// The root chain of a legacy CSG tree: Boolean operand, CSG operand and the
// selection that roots a tree. The tree's content and operations come with
// the legacy solid model; these carry the identities and copies.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBooleanOperand : public RkStep {
public:
    RkBooleanOperand() noexcept = default;
    RkBooleanOperand(const RkBooleanOperand& other) = default;
    RkBooleanOperand& operator=(const RkBooleanOperand&) = delete;
    ~RkBooleanOperand() override;

    // 1000101.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};

class PALVEX_API RkCsgBooleanOperand : public RkBooleanOperand {
public:
    RkCsgBooleanOperand() noexcept = default;
    RkCsgBooleanOperand(const RkCsgBooleanOperand& other) = default;
    ~RkCsgBooleanOperand() override;
    // Forwards to the CsgBooleanOperand writer entry.
    std::uint32_t Write(void* argument) override;

    // The operands of a boolean result; null for every other node.
    virtual RkCsgBooleanOperand* GetFirstOperand() const;
    virtual RkCsgBooleanOperand* GetSecondOperand() const;

    // 1000204.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};

class PALVEX_API RkCsgSelect : public RkCsgBooleanOperand {
public:
    RkCsgSelect() noexcept = default;
    RkCsgSelect(const RkCsgSelect& other) = default;
    ~RkCsgSelect() override;

    // 1000102.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The native form of a CSG tree comes with the legacy solid model:
    // until then the write fails visibly (status 1 and a trace).
    void Serialize(RkSerialization& stream) override;
};
