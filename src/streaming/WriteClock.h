#pragma once
// The calendar time the writers stamp into old-form seeds and file-structure
// UUIDs, and the random bits that keep two UUIDs of one second apart; both
// replaceable so that a write can be repeated byte for byte.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

using WriteClockFunction = std::int64_t (*)();

// Seconds since 1970 from the installed clock (the system's by default).
PALVEX_API std::int64_t WriteClockSeconds();
// Installs `clock` (null: the system's); answers the previous one.
PALVEX_API WriteClockFunction SetWriteClock(WriteClockFunction clock) noexcept;

using WriteRandomFunction = std::uint64_t (*)();

// 64 bits from the installed source (the kernel's random source by default).
PALVEX_API std::uint64_t WriteRandomBits();
// Installs `source` (null: the kernel's); answers the previous one.
PALVEX_API WriteRandomFunction SetWriteRandom(WriteRandomFunction source) noexcept;

}  // namespace palvex::detail
