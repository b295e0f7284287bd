#pragma once
// The protections of entities held in memory, by level, and the guard that
// ends a level's protections when a scope ends.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkStepProtectedInMemory;

// One group of protections with the level of each; both lists have the same
// length.
struct PALVEX_API RkProtectionEntry {
    RkgArray<RkStepProtectedInMemory*> protections;
    RkgArray<std::int32_t> levels;
};

class PALVEX_API RkArrayOfProtectedInMemory {
public:
    RkArrayOfProtectedInMemory() noexcept = default;
    RkArrayOfProtectedInMemory(const RkArrayOfProtectedInMemory&) = delete;
    RkArrayOfProtectedInMemory& operator=(const RkArrayOfProtectedInMemory&) = delete;
    // Clears the entries; the protections are their owners'.
    virtual ~RkArrayOfProtectedInMemory();

    RkgArray<RkProtectionEntry> entries;
};

// Inert by default: with no array it ends nothing. The release of a level's
// protections joins with the protection classes.
class PALVEX_API RkProtectionLevelGuard {
public:
    RkProtectionLevelGuard() noexcept = default;
    ~RkProtectionLevelGuard() = default;
    RkProtectionLevelGuard(const RkProtectionLevelGuard&) = delete;
    RkProtectionLevelGuard& operator=(const RkProtectionLevelGuard&) = delete;

    bool IsActive() const noexcept { return active != 0; }
    RkArrayOfProtectedInMemory* GetArray() const noexcept { return array; }
    std::int32_t GetLevel() const noexcept { return level; }

private:
    std::uint8_t active = 1;
    RkArrayOfProtectedInMemory* array = nullptr;
    std::uint64_t value = 0;
    std::int32_t level = -1;
};
