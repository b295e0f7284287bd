#pragma once
// The tie between a file structure and the file that holds it.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkUuid.h"
#include "rkgeom/core/RkgDefs.h"

// Copies share the name.
struct PALVEX_API RkSubFileNameRecord {
    static constexpr std::uint32_t kPlainEntry = 1;
    static constexpr std::uint32_t kDerivedName = 4;

    RkUuid Uuid;
    RkString FileName;
    // 1 plain; 4 derived name; the sub-file writers use the other values.
    std::uint32_t Kind = kPlainEntry;
};
