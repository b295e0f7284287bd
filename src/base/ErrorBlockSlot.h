#pragma once
// The thread-local slot that holds each thread's error block (see
// PalvexException.h). The blocks read it; the load and unload entry
// (runtime/DllMain) allocates and frees it.

#include <cstdint>

namespace palvex::detail {

// TLS_OUT_OF_INDEXES while the library is not attached.
std::uint32_t ErrorBlockSlot() noexcept;
// Written only by process attach and detach.
void SetErrorBlockSlot(std::uint32_t slot) noexcept;

}  // namespace palvex::detail
