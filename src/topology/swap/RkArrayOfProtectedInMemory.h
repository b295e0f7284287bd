#pragma once
// Entities pinned in memory in groups, one group per topological context, so
// that a caller walking many entities has each context read once; and the
// guard that releases the protections of a level when a scope ends.
// Members on other floors (see docs/layout.md): geometry.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/swap/RkStepProtectedInMemory.h"

class RkTopoContext;

// One group: a guard per added entity with the caller's value at the same
// index, and the context they all use.
class PALVEX_API RkArrayOfProtectedInMemoryItem {
public:
    RkArrayOfProtectedInMemoryItem() noexcept = default;
    // The guards are copied, each marking for itself.
    RkArrayOfProtectedInMemoryItem(const RkArrayOfProtectedInMemoryItem& other) = default;
    RkArrayOfProtectedInMemoryItem& operator=(const RkArrayOfProtectedInMemoryItem& other) = default;
    // Every guard ends, once.
    ~RkArrayOfProtectedInMemoryItem();

    RkgArray<RkStepProtectedInMemory> guards;
    RkgArray<std::uint32_t> values;
    RkTopoContext* context = nullptr;
};

class PALVEX_API RkArrayOfProtectedInMemory {
public:
    RkArrayOfProtectedInMemory() noexcept = default;
    RkArrayOfProtectedInMemory(const RkArrayOfProtectedInMemory&) = delete;
    RkArrayOfProtectedInMemory& operator=(const RkArrayOfProtectedInMemory&) = delete;

    // Pins the entity in the group of its context: the group's index, or -1
    // for a null entity or one whose B-rep models do not use exactly one
    // context (nothing is pinned then). Defined in geometry, which reads the
    // models.
    virtual std::int32_t Add(RkStep* entity, std::uint32_t value);
    // Destroys the items: every guard ends, and its contexts are offered for
    // swapping out.
    virtual ~RkArrayOfProtectedInMemory();

    // Releases every guard whose value, as a signed value, is at most the
    // limit: it leaves its entity (which unpins and offers its contexts) and
    // ends with its item. 0, or -1 at the first item whose two arrays differ
    // in length. The pointer is not used.
    std::int32_t ReleaseUpTo(std::uint64_t unused, std::int32_t limit);

    RkgArray<RkArrayOfProtectedInMemoryItem> items;
};

// Walks the pinned entities group after group.
class PALVEX_API RkArrayOfProtectedInMemoryByContext : public RkArrayOfProtectedInMemory {
public:
    RkArrayOfProtectedInMemoryByContext() noexcept = default;

    using RkArrayOfProtectedInMemory::Add;
    // As the base; the reference the pointer holds goes on return.
    virtual std::int32_t Add(RkgCountedPtr<RkStep> entity, std::uint32_t value);

    // The next pinned entity with its value, and whether it is the last of
    // its group. At the end of a group, with release, every guard of the
    // group leaves its entity before the next group starts (null and value
    // -1 when the group's arrays differ in length). Past the last group: null,
    // last true, value -1, and the next call starts again.
    RkStep* GetNext(bool release, std::uint32_t& value, bool& last);

private:
    std::uint32_t cursor = 0xFFFFFFFF;
    std::uint32_t innerCursor = 0xFFFFFFFF;
};

// Releases by value (ReleaseUpTo); adds nothing to the base.
class PALVEX_API RkArrayOfProtectedInMemoryByIndex : public RkArrayOfProtectedInMemory {
public:
    RkArrayOfProtectedInMemoryByIndex() noexcept = default;
};

// A holder of entities and their guards for hosts.
class PALVEX_API RkArrayOfProtectedEntities {
public:
    RkArrayOfProtectedEntities() noexcept = default;
    // Takes the source's first field only.
    RkArrayOfProtectedEntities(const RkArrayOfProtectedEntities& other) noexcept;
    RkArrayOfProtectedEntities(void* owner, std::uint8_t flag) noexcept;
    RkArrayOfProtectedEntities& operator=(const RkArrayOfProtectedEntities&) = delete;
    ~RkArrayOfProtectedEntities();

    void* GetOwner() const noexcept { return owner; }
    std::uint8_t GetFlag() const noexcept { return flag; }

private:
    void* owner = nullptr;
    std::uint8_t flag = 0;
    RkgArray<RkgCountedPtr<RkStep>> entities;
    std::uint64_t* words = nullptr;
    RkgArray<RkStepProtectedInMemory> guards;
};

// Inert by default: with no array it ends nothing. Over an array, its end
// releases the protections up to its level.
class PALVEX_API RkProtectionLevelGuard {
public:
    RkProtectionLevelGuard() noexcept = default;
    RkProtectionLevelGuard(RkArrayOfProtectedInMemory* array, std::int32_t level) noexcept
        : array(array), level(level) {}
    ~RkProtectionLevelGuard();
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
