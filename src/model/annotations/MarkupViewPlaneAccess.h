#pragma once
// The view-plane slot of the markup representation engine, answered by the
// annotation views.

#include "markup/representation/MarkupViewPlane.h"

namespace palvex::detail {

MarkupViewAccess ViewPlaneAccess() noexcept;

}  // namespace palvex::detail
