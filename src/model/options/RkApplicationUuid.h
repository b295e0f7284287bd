#pragma once
// The library's own application UUID: written when no writer data gives one,
// so the library reads its own extension blocks back.

#include "rkgeom/core/RkgDefs.h"
#include "base/RkUuid.h"

PALVEX_API void MakeOwnApplicationUuid(RkUuid& out) noexcept;
PALVEX_API bool IsOwnApplicationUuid(const RkUuid& uuid) noexcept;
