#pragma once
// The factory of the native format: a record opens with its class type id,
// from which the reader creates an empty object that reads its content.

#include <cstdint>

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

// Reads a type id and the record of that class into `out` (emptied first):
// 1 with the object, or with none for type id 0; 0 on failure. An id outside
// the factory's table is traced and sets status 1; a failed creation sets
// status 2. When the object's own read fails, `out` keeps the object and the
// object's reader has marked the stream. Records nested more than 64 deep
// through their entries fail with status 1.
PALVEX_API std::uint32_t CreateObjectFromTypeId(RkDeserialization& stream,
                                                RkgCountedPtr<RkgCountedObjectWithType>& out);

namespace palvex::detail {

// CreateObjectFromTypeId; without upgradeLegacyItems a legacy solid or
// surface stays what was written (for members that must be legacy solids).
PALVEX_API std::uint32_t CreateObjectFromTypeIdAs(RkDeserialization& stream,
                                                  RkgCountedPtr<RkgCountedObjectWithType>& out,
                                                  bool upgradeLegacyItems);

// Whether the factory creates objects of this class type id: the writers of
// records that the factory reads back write an object only then.
PALVEX_API bool IsNativeFactoryType(std::uint32_t typeId) noexcept;

}  // namespace palvex::detail
