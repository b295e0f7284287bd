#pragma once
// The directories an assembly read searches for its part files, and the cache
// of files found under them.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// One search directory.
class PALVEX_API RkAssemblySearchItem {
public:
    RkAssemblySearchItem() = default;
    RkAssemblySearchItem(const RkAssemblySearchItem&) = default;
    // Shares both texts and copies the flag.
    RkAssemblySearchItem& operator=(const RkAssemblySearchItem&) = default;
    virtual ~RkAssemblySearchItem();

    RkString Directory{u""};
    RkString LogicalName{u""};
    std::uint8_t Recursive = 0;
};

// Destroyed file cache first, then the items (reverse order of the fields).
class PALVEX_API RkAssemblySearchOptions {
public:
    RkAssemblySearchOptions() = default;
    ~RkAssemblySearchOptions() = default;

    // Newest first.
    RkgArray<RkAssemblySearchItem> SearchItems;
    std::uint8_t SearchInOtherDDNAME = 1;
    // File paths, empty until first needed.
    RkgArray<RkString> FileCache;
};
