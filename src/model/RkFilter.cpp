/*
 * Gives the filter its type identity; a type test tries the filter's own id before the base class
 * chain.
 */
#include "model/RkFilter.h"

#include "base/RkTypeIds.h"

RkFilter::~RkFilter() = default;

std::uint32_t RkFilter::GetType() const { return kRkFilterType; }

bool RkFilter::IsOfType(std::uint32_t type) const { return type == kRkFilterType || RkPRCBase::IsOfType(type); }

std::uint32_t RkFilter::GetPRCType() const { return 320; }
