#pragma once
// Version numbers of the PRC streams this library writes.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The highest version gate of any writer, so that every field they know is written.
constexpr std::uint32_t kRkgPrcVersion = 8227;
// What the write context puts in the header as the minimal version for read.
constexpr std::uint32_t kRkgMinimalReadVersion = 7094;

PALVEX_API std::uint32_t GetPRCVersion();
PALVEX_API std::uint32_t GetPRCSecondVersion();
PALVEX_API std::uint32_t GetStreamVersion();
