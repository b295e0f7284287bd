#pragma once
// The owner look-ups through which a view's native form names its
// annotations: a product definition, a part definition or a product
// occurrence; any other owner gives no result.

#include <cstdint>

#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;

// Appends the owner's markups; false for another kind of owner.
PALVEX_API bool CollectOwnerMarkups(RkPRCAllBase* owner, RkMarkupList& markups);
// The entity's index path inside the owner's annotation tree; false when it
// is not found.
PALVEX_API bool FindAnnotationPath(RkPRCAllBase* owner, RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path);
// The entity at the path; null when the path leads nowhere.
PALVEX_API RkgCountedPtr<RkAnnotationEntity> FindAnnotationByPath(RkPRCAllBase* owner,
                                                                  const RkgArray<std::uint32_t>& path);
