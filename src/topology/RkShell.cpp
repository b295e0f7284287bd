#include "topology/RkShell.h"

#include "base/RkTypeIds.h"

RkShell::~RkShell() = default;

std::uint32_t RkShell::GetType() const { return kRkShellType; }

bool RkShell::IsOfType(std::uint32_t type) const { return type == kRkShellType || RkTopoItem::IsOfType(type); }

std::uint32_t RkShell::GetPRCType() const { return 150; }

std::int32_t RkShell::AddFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation) {
    if (orientation > 2) {
        return -1;
    }
    faces.Append(face);
    orientations.Append(orientation);
    return 0;
}
