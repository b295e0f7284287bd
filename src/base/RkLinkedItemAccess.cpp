/*
 * Holds one shared table of linked-item accessors: installing replaces it whole, and readers get a
 * reference to it.
 */
#include "base/RkLinkedItemAccess.h"

namespace {

constinit palvex::detail::LinkedItemAccess linkedItemAccess;

}  // namespace

namespace palvex::detail {

void InstallLinkedItemAccess(const LinkedItemAccess& access) noexcept { linkedItemAccess = access; }

const LinkedItemAccess& LinkedItems() noexcept { return linkedItemAccess; }

}  // namespace palvex::detail
