/*
 * Adds an operand and a kind to a drawing block. The setters refuse the unset values, and the
 * validity check wants both before it asks the block.
 */
#include "visual/drawing/RkDrwOperator.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kBadArgument = 20;
constexpr std::uint32_t kMissing = 200;
constexpr std::uint32_t kRefused = 0xFFFFFFFF;

}  // namespace

RkDrwOperator::~RkDrwOperator() = default;

RKG_DEFINE_KIND(RkDrwOperator, kRkDrwOperatorType)

RKG_DEFINE_CLONE(RkDrwOperator, RkRepresentationItem)

RkRepresentationItem* RkDrwOperator::ShallowCopy() const { return new RkDrwOperator(*this); }

std::uint32_t RkDrwOperator::CheckValidity() const {
    // The kind is tested first, so a default-built operator answers 0xFFFFFFFF although its
    // operand is missing too.
    if (kind == kNoKind) {
        return kRefused;
    }
    if (operand.IsNull()) {
        return kMissing;
    }
    return RkDrawingBlock::CheckValidity();
}

std::uint32_t RkDrwOperator::SetKind(std::uint32_t value) {
    if (value == kNoKind) {
        return kBadArgument;
    }
    kind = value;
    return 0;
}

std::uint32_t RkDrwOperator::SetOperand(const RkgCountedPtr<RkgCountedObjectWithType>& value) {
    // Null is turned away before the assignment, so an operand once set can be replaced here but
    // not cleared.
    if (value.IsNull()) {
        return kMissing;
    }
    operand = value;
    return 0;
}
