#pragma once
// GlobalMemoryStatus in Linux form.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The memory record, 56 bytes as the callers size it.
struct MEMORYSTATUS {
    std::uint32_t dwLength;
    std::uint32_t dwMemoryLoad;
    std::uint64_t dwTotalPhys;
    std::uint64_t dwAvailPhys;
    std::uint64_t dwTotalPageFile;
    std::uint64_t dwAvailPageFile;
    std::uint64_t dwTotalVirtual;
    std::uint64_t dwAvailVirtual;
};

// Fills the record from /proc/meminfo (MemTotal, MemAvailable, SwapTotal,
// SwapFree). A 64-bit process's address space is never the scarce part, so
// the virtual figures repeat the physical ones: a test of the free virtual
// share then follows the machine's available memory. When the file cannot be
// read every figure is 0 and the load 100.
PALVEX_API void GlobalMemoryStatus(MEMORYSTATUS* status);
