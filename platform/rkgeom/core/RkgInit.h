#pragma once
// RKGEOM's session bracket: its host calls RkgInit when a session starts and
// RkgExit when it ends.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Opens one session level.
PALVEX_API void RkgInit();
// Closes one level; without an open level it does nothing.
PALVEX_API void RkgExit();
// Levels currently open.
PALVEX_API std::uint32_t RkgSessionLevel();
