#pragma once
// The status words an owner of a product information writes around it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Word 1 holds the status bits that old streams carry as bools after a
// product information; words 2 and 3 travel in its base content.
struct PALVEX_API ProductStatusRecord {
    std::uint32_t Word1 = 0;
    std::int32_t Word2 = 0;
    std::int32_t Word3 = 0;
};
