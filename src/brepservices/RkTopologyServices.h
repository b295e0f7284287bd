#pragma once
// The entries of the B-rep services that topology calls, as the load
// installs them in topology's slot.

#include "topology/operations/RkBrepServiceAccess.h"

namespace palvex::detail {

BrepServiceAccess EvaluatorBrepServices() noexcept;

}  // namespace palvex::detail
