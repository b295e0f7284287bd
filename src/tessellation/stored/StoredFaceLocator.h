#pragma once
// The stored face record's locating helpers that its bounds and walks share.

#include <cstdint>

#include "tessellation/prc/FaceTessLayout.h"

namespace palvex::detail {

// Offset, within one entity of the run, of the entry holding the point index
// of vertex k: 2k + 1 or k + 1 (one normal) untextured, (T + 2)k + T + 1 or
// (T + 1)(k + 1) (one normal) textured.
std::uint64_t StoredEntityPointEntry(const FaceTessRun& run, std::uint32_t textures, std::uint32_t vertex) noexcept;

}  // namespace palvex::detail
