#pragma once
// The product flags and unit information that a product occurrence's PRC
// form carries after its structure positions.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkProductInformation;
class RkProductInformationGeneric;
class RkProductStatus;
class RkSerialization;

// Bool unit known (the information holds a unit value), Double unit; a null
// information writes false and 1.0.
PALVEX_API void WriteUnitInformation(RkSerialization& stream, const RkProductInformation* information);
// The unit information, then from version 7043 the product-information flags
// (flags & 31) as a Character and the load status code as an Integer; below
// 7043 one Bool, the internal flag.
PALVEX_API void WriteProductFlags(RkSerialization& stream, const RkProductStatus& flags,
                                  const RkProductInformation* information);
// What WriteUnitInformation wrote, into the information's unit-value flag and
// unit. 1, or 0 with status 1.
PALVEX_API std::uint32_t ReadUnitInformation(RkDeserialization& stream, RkProductInformationGeneric& information);
// What WriteProductFlags wrote: `information` becomes a new generic holding
// the unit information; from 7043 the flags become the Character (the
// behaviour flag keeps its value) and the load status code sets the load
// state, below 7043 the Bool sets or clears the internal flag. 1, or 0 with
// status 1 and `information` unchanged.
PALVEX_API std::uint32_t ReadProductFlags(RkDeserialization& stream, RkProductStatus& flags,
                                          RkgOwnedPtr<RkProductInformation>& information);

namespace palvex::detail {

// A tree entity asked to write outside a model file or file structure: the
// output fails (status 1 unless one is set) and the place is traced.
void FailUnboundTreeWrite(RkSerialization& stream, const char* file = __builtin_FILE(),
                          std::uint32_t line = __builtin_LINE());

}  // namespace palvex::detail
