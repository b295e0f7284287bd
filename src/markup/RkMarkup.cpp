#include "markup/RkMarkup.h"

#include "base/RkTypeIds.h"

RkMarkup::~RkMarkup() = default;

std::uint32_t RkMarkup::GetType() const { return kRkMarkupType; }

bool RkMarkup::IsOfType(std::uint32_t type) const { return type == kRkMarkupType || RkStep::IsOfType(type); }
