#pragma once
// The library's load and unload entry, with the reasons Windows gives it.
//
// On Linux nothing calls it by itself: the load sentinel (the last global of
// RkGlobals.cpp) drives process attach from its constructor and process
// detach from its destructor, at the last dlclose or at exit. Thread attach
// has no Linux counterpart; a thread gets its error block on first use.
// Thread detach comes from the exit hook of the error-block slot.
//
// Process attach writes "PALVEX.DLL Initializing!" and process detach
// "PALVEX.DLL Terminating!", each one line on standard error (never standard
// output, which belongs to the program).

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

inline constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;
inline constexpr std::uint32_t DLL_THREAD_ATTACH = 2;
inline constexpr std::uint32_t DLL_THREAD_DETACH = 3;

// 1, or 0 when process attach finds no free thread-local slot. An ELF load
// cannot be refused, so the library then stays without error blocks: flags
// read 0, writes are ignored, raises return, and unload prints nothing.
// For DLL_THREAD_DETACH, `reserved` is the block the exiting thread's slot
// held (the system empties the slot before the hook runs).
PALVEX_API int DllMain(HMODULE module, std::uint32_t reason, void* reserved);
