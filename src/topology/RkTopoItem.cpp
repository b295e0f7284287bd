/*
 * Gives topology items their kind identity and PRC type 140.
 */
#include "topology/RkTopoItem.h"

#include "base/RkTypeIds.h"

RkTopoItem::~RkTopoItem() = default;

RKG_DEFINE_KIND(RkTopoItem, kRkTopoItemType)

std::uint32_t RkTopoItem::GetPRCType() const { return 140; }
