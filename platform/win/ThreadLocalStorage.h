#pragma once
// Thread-local slots (TlsAlloc and its family) over POSIX thread keys.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The index TlsAlloc answers when no slot is left.
inline constexpr std::uint32_t TLS_OUT_OF_INDEXES = 0xFFFFFFFF;

// Linux form of the thread-detach notice: called as a thread exits, with the
// value its slot held when that value is not null. The system has already
// emptied the slot, so the hook owns the value and must not read or rewrite
// the slot.
using TlsThreadExitHook = void (*)(void* value);

// A new slot, empty on every thread; TLS_OUT_OF_INDEXES when none is left.
PALVEX_API std::uint32_t TlsAlloc(TlsThreadExitHook onThreadExit = nullptr);

// The calling thread's value of the slot; null when empty or for an invalid index.
PALVEX_API void* TlsGetValue(std::uint32_t index);

PALVEX_API bool TlsSetValue(std::uint32_t index, void* value);

// Releases the slot. Values still held by live threads are not handed to the
// exit hook: they stay with their owners.
PALVEX_API bool TlsFree(std::uint32_t index);
