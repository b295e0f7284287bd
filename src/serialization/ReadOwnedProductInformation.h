#pragma once
// How the owners of a product information read it back and make its class.

#include <cstdint>

#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"
#include "model/RkOwnedCopies.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
struct ProductStatusRecord;

// A default-constructed information of the reader class of a modeller type;
// null for a type without one. The caller owns it.
PALVEX_API RkProductInformation* CreateProductInformationForType(std::uint32_t modellerType);

// The generic flag, for a reader's information its modeller type, then the
// object's content. 1 with `out` holding the information, else 0 with the
// input status set and `out` unchanged.
PALVEX_API std::uint32_t ReadOwnedProductInformation(RkDeserialization& stream, ProductStatusRecord& status,
                                                     RkgOwnedPtr<RkProductInformation>& out);
