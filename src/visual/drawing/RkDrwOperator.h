#pragma once
// A drawing block that also carries an operand and an operator kind.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/drawing/RkDrawingBlock.h"

class PALVEX_API RkDrwOperator : public RkDrawingBlock {
public:
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFF;

    RkDrwOperator() noexcept = default;
    // The block copy, the operand shared, the kind copied.
    RkDrwOperator(const RkDrwOperator& other) = default;
    // The block's copy, no operand, no kind.
    explicit RkDrwOperator(const RkDrawingBlock& block) : RkDrawingBlock(block) {}
    ~RkDrwOperator() override;

    // 1000169, then the block's chain.
    RKG_KIND(RkDrawingBlock);

    // Both through the operator's copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // 0xFFFFFFFF without kind, 200 without operand, else the block's answer.
    std::uint32_t CheckValidity() const override;

    // Native form: the block's content, the operand as a native record
    // behind a Boolean, the kind as an Integer.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // 20, unchanged, for none.
    std::uint32_t SetKind(std::uint32_t value);
    std::uint32_t GetKind() const noexcept { return kind; }
    // 200 for null; else the operand replaced, 0.
    std::uint32_t SetOperand(const RkgCountedPtr<RkgCountedObjectWithType>& value);
    const RkgCountedPtr<RkgCountedObjectWithType>& GetOperand() const noexcept { return operand; }

private:
    RkgCountedPtr<RkgCountedObjectWithType> operand;
    std::uint32_t kind = kNoKind;
};
