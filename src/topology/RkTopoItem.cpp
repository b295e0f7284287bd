#include "topology/RkTopoItem.h"

#include "base/RkTypeIds.h"

RkTopoItem::~RkTopoItem() = default;

std::uint32_t RkTopoItem::GetType() const { return kRkTopoItemType; }

bool RkTopoItem::IsOfType(std::uint32_t type) const { return type == kRkTopoItemType || RkStep::IsOfType(type); }

std::uint32_t RkTopoItem::GetPRCType() const { return 140; }
