#include "base/ErrorBlockSlot.h"

#include "win/ThreadLocalStorage.h"

namespace {

// Constant-initialised, so it reads "not attached" even before any load-time
// constructor runs.
constinit std::uint32_t errorBlockSlot = TLS_OUT_OF_INDEXES;

}  // namespace

namespace palvex::detail {

std::uint32_t ErrorBlockSlot() noexcept { return errorBlockSlot; }

void SetErrorBlockSlot(std::uint32_t slot) noexcept { errorBlockSlot = slot; }

}  // namespace palvex::detail
