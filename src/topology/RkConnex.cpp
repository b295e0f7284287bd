#include "topology/RkConnex.h"

#include "base/RkTypeIds.h"

RkConnex::~RkConnex() = default;

std::uint32_t RkConnex::GetType() const { return kRkConnexType; }

bool RkConnex::IsOfType(std::uint32_t type) const { return type == kRkConnexType || RkTopoItem::IsOfType(type); }

std::uint32_t RkConnex::GetPRCType() const { return 151; }

std::int32_t RkConnex::AddShell(const RkgCountedPtr<RkShell>& shell) {
    shells.Append(shell);
    return 0;
}
