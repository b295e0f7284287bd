#pragma once
// Preparation of the old-style markup links of a product definition's sons
// for a native write.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductDefinition;
class RkSerializationWriteContext;

// For each son relationship of the definition, each of its markup links
// that targets the relationship and whose linked entity is a link with no
// link of its own gets, as pending target index, the write index of that
// link's target (entered as a referenced object when it has none yet), or
// 0xFFFFFFFF when the link has no target. Answers 0.
PALVEX_API std::uint32_t PrepareLegacyMarkupLinks(const RkgCountedPtr<RkProductDefinition>& definition,
                                                  RkSerializationWriteContext& context);
