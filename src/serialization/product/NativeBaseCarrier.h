#pragma once
// The native base block of an entity that is no RkStep (filters, the model
// file): a temporary step carries its name, identifiers and attributes, as
// the reader's temporary step takes them back.

#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// A new step holding the base's name and identifiers (a record only when one
// of them is set) and a copy of its attributes.
PALVEX_API RkgCountedPtr<RkStep> StepCarrying(const RkPRCBase& base);

}  // namespace palvex::detail
