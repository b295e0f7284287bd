#pragma once
// The identity of a file structure in a write: its UUID, the sub-file it goes
// to and how it is written. The identity hook receives and edits it.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkUuid.h"
#include "rkgeom/core/RkgDefs.h"

// Copies share the path.
struct PALVEX_API RkFileStructureIdentity {
    // Write kinds. On reading, a description marked external gives kind 3.
    static constexpr std::uint32_t kInFull = 1;
    static constexpr std::uint32_t kOwnFileNewUuid = 4;
    static constexpr std::uint32_t kReferenceOnly = 5;
    static constexpr std::uint32_t kOwnFileKeptUuid = 6;

    RkUuid Uuid;
    RkString Path;
    std::uint32_t WriteKind = kInFull;
};
