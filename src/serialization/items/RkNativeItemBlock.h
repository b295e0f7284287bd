#pragma once
// The own-format item base content of an item written as the class a record
// is read as (see streaming/RkNativeBaseBlock.h): the base block and
// the CAD identifier that travels beside it both follow that class, the rest
// is the item's own. RkRepresentationItem's members take the item's PRC type.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkRepresentationItem;
class RkSerialization;
class RkSerializationWriteContext;

namespace palvex::detail {

PALVEX_API void PrepareItemDataAs(RkRepresentationItem& item, RkSerializationWriteContext& context,
                                  std::uint32_t recordPrcType);
// Always 1.
PALVEX_API std::uint32_t SerializeItemDataAs(RkRepresentationItem& item, RkSerialization& stream,
                                             std::uint32_t recordPrcType);
// 1, or 0 with the input status set.
PALVEX_API std::uint32_t DeserializeItemDataAs(RkRepresentationItem& item, RkDeserialization& stream,
                                               std::uint32_t recordPrcType);

}  // namespace palvex::detail
