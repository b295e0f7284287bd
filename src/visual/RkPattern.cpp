/*
 * Answers the pattern's type id, and accepts that id or the base's ids.
 */
#include "visual/RkPattern.h"

#include "base/RkTypeIds.h"

RkPattern::~RkPattern() = default;

std::uint32_t RkPattern::GetType() const { return kRkPatternType; }

bool RkPattern::IsOfType(std::uint32_t type) const { return type == kRkPatternType || RkPRCBase::IsOfType(type); }
