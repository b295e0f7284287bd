#pragma once
// The boolean node of a legacy CSG tree: an operation code over two shared
// operands. The operation is recorded, never evaluated.
// Members on other floors (see docs/layout.md): serialization/legacy.

#include <cstdint>

#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/CsgMembers.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBooleanResult : public RkCsgSelect {
public:
    RkBooleanResult() noexcept = default;
    // Both shared (either may be null).
    RkBooleanResult(RkCsgBooleanOperand* first, RkCsgBooleanOperand* second, std::uint32_t operation = 0);
    // The operand part; the copy shares the two operands.
    RkBooleanResult(const RkBooleanResult& other) = default;
    RkBooleanResult& operator=(const RkBooleanResult&) = delete;
    // Releases Second, then First.
    ~RkBooleanResult() override;
    // Forwards to the BooleanResult writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000104, then the select chain.
    RKG_KIND(RkCsgSelect);
    RkCsgBooleanOperand* Clone() const override;

    // True whatever the Flags byte holds.
    bool IsFlag0Set() const override;
    std::uint32_t BooleanOperation() const override;
    RkCsgBooleanOperand* FirstOperand() const override;
    RkCsgBooleanOperand* SecondOperand() const override;

    // The select content, Operation, then each operand's presence and record;
    // the read makes the operands through the CSG factory, each must be a
    // CSG operand.
    PALVEX_CSG_STREAM();
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Stored and returned unchanged.
    std::uint32_t Operation = 0;
    RkgCountedPtr<RkCsgBooleanOperand> First;
    RkgCountedPtr<RkCsgBooleanOperand> Second;
};
