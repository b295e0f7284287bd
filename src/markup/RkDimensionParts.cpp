/*
 * Anchors the destructors of the dimension parts and answers the type queries of the two tolerance
 * formats, each by its own id.
 */
#include "markup/RkDimensionParts.h"

namespace {

constexpr std::uint32_t kSimpleToleranceFormatType = 1000638;
constexpr std::uint32_t kCombinateToleranceFormatType = 1000639;

}  // namespace

palvex::detail::NamedDimensionPart::~NamedDimensionPart() = default;

RkDimValueFormat::~RkDimValueFormat() = default;

RkToleranceFormat::~RkToleranceFormat() = default;

RkSimpleToleranceFormat::~RkSimpleToleranceFormat() = default;

std::uint32_t RkSimpleToleranceFormat::GetType() const { return kSimpleToleranceFormatType; }

bool RkSimpleToleranceFormat::IsOfType(std::uint32_t type) const {
    // The own id is tested first and any other is passed up, so a simple format also counts as
    // whatever its base classes accept. The base never learns of 1000638, so dropping the first
    // test would make the object deny its own type.
    return type == kSimpleToleranceFormatType || RkToleranceFormat::IsOfType(type);
}

RkCombinateToleranceFormat::~RkCombinateToleranceFormat() = default;

std::uint32_t RkCombinateToleranceFormat::GetType() const { return kCombinateToleranceFormatType; }

bool RkCombinateToleranceFormat::IsOfType(std::uint32_t type) const {
    return type == kCombinateToleranceFormatType || RkToleranceFormat::IsOfType(type);
}

RkDimLine::~RkDimLine() = default;

RkDimExtentionLine::~RkDimExtentionLine() = default;

RkDimLineSymbol::~RkDimLineSymbol() = default;
