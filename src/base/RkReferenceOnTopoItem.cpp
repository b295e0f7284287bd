#include "base/RkReferenceOnTopoItem.h"

RkReferenceOnTopoItem::~RkReferenceOnTopoItem() = default;

std::uint32_t RkReferenceOnTopoItem::GetType() const { return kRkReferenceOnTopoItemType; }

bool RkReferenceOnTopoItem::IsOfType(std::uint32_t type) const {
    return type == kRkReferenceOnTopoItemType || RkStep::IsOfType(type);
}

std::uint32_t RkReferenceOnTopoItem::GetPRCType() const { return 206; }
