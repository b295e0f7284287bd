#pragma once
// Raises the calling thread's flag for the length of a block.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Saves the flag and sets it to 1; the destructor puts the saved value back,
// also when an exception leaves the block. Destroy it on the thread that
// built it: the flag is per thread.
class PALVEX_API RkThreadFlagGuard {
public:
    RkThreadFlagGuard();
    ~RkThreadFlagGuard();
    RkThreadFlagGuard(const RkThreadFlagGuard&) = delete;
    RkThreadFlagGuard& operator=(const RkThreadFlagGuard&) = delete;

private:
    std::uint8_t savedFlag;
};
