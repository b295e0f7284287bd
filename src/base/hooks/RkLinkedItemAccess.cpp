/*
 * Keeps the linked-item functions in their InstalledHook slot; both pointers are null until a
 * table is installed.
 */
#include "base/hooks/RkLinkedItemAccess.h"

#include "base/hooks/RkInstalledHook.h"

namespace palvex::detail {

void InstallLinkedItemAccess(const LinkedItemAccess& access) noexcept { InstalledHook<LinkedItemAccess>() = access; }

const LinkedItemAccess& LinkedItems() noexcept { return InstalledHook<LinkedItemAccess>(); }

}  // namespace palvex::detail
