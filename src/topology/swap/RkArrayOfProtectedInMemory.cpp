/*
 * Pins entities in groups and walks or releases them again. Ending a guard's hold means giving it
 * a null entity; the entry itself stays in its array, so sizes and indexes hold and GetNext skips
 * the emptied places. ReleaseUpTo picks guards by value, RkProtectionLevelGuard calls it when a
 * scope ends, and GetNext can empty each group as it leaves it.
 */
#include "topology/swap/RkArrayOfProtectedInMemory.h"

#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

RkArrayOfProtectedInMemoryItem::~RkArrayOfProtectedInMemoryItem() = default;

RkArrayOfProtectedInMemory::~RkArrayOfProtectedInMemory() { items.Clear(); }

std::int32_t RkArrayOfProtectedInMemory::ReleaseUpTo(std::uint64_t /*unused*/, std::int32_t limit) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkArrayOfProtectedInMemoryItem& item = items.data[i];
        // Groups before the unequal one stay released when this returns; later ones are not
        // reached.
        if (item.guards.size != item.values.size) {
            return -1;
        }
        for (std::uint32_t k = 0; k < item.guards.size; ++k) {
            // The signed reading matters for 0xFFFFFFFF: it counts as -1, so a limit of 2 releases
            // it along with 0, 1 and 2, and keeps 3.
            if (static_cast<std::int32_t>(item.values.data[k]) <= limit) {
                item.guards.data[k].SetEntity(nullptr);
            }
        }
    }
    return 0;
}

std::int32_t RkArrayOfProtectedInMemoryByContext::Add(RkgCountedPtr<RkStep> entity, std::uint32_t value) {
    return RkArrayOfProtectedInMemory::Add(entity.GetPointer(), value);
}

// The position lives in the two cursors between calls, so a walk left halfway goes on from there.
RkStep* RkArrayOfProtectedInMemoryByContext::GetNext(bool release, std::uint32_t& value, bool& last) {
    value = 0xFFFFFFFF;
    if (cursor == 0xFFFFFFFF) {
        cursor = 0;
    }
    for (; cursor < items.size; ++cursor) {
        RkArrayOfProtectedInMemoryItem& item = items.data[cursor];
        const std::uint32_t from = innerCursor == 0xFFFFFFFF ? 0 : innerCursor + 1;
        for (std::uint32_t k = from; k < item.guards.size; ++k) {
            const RkgCountedObjectWithType* const entity = item.guards.data[k].GetEntity();
            if (entity == nullptr) {
                continue;
            }
            innerCursor = k;
            value = k < item.values.size ? item.values.data[k] : 0xFFFFFFFF;
            last = k + 1 == item.guards.size;
            return static_cast<RkStep*>(const_cast<RkgCountedObjectWithType*>(entity));
        }
        last = true;
        innerCursor = 0xFFFFFFFF;
        // A group is emptied only by the call after the one that returned its last entity, so that
        // entity stays pinned while the caller uses it.
        if (release) {
            if (item.guards.size != item.values.size) {
                return nullptr;
            }
            for (std::uint32_t k = 0; k < item.guards.size; ++k) {
                item.guards.data[k].SetEntity(nullptr);
            }
        }
    }
    last = true;
    cursor = 0xFFFFFFFF;
    return nullptr;
}

// Leaving out the words keeps two holders from deleting the same array.
RkArrayOfProtectedEntities::RkArrayOfProtectedEntities(const RkArrayOfProtectedEntities& other) noexcept
    : owner(other.owner) {}

RkArrayOfProtectedEntities::RkArrayOfProtectedEntities(void* owner, std::uint8_t flag) noexcept
    : owner(owner), flag(flag) {}

RkArrayOfProtectedEntities::~RkArrayOfProtectedEntities() {
    // Guards go before the counted pointers, since they hold plain pointers to entities whose last
    // reference may be in this array.
    guards.Clear();
    delete[] words;
    entities.Clear();
}

RkProtectionLevelGuard::~RkProtectionLevelGuard() {
    if (array != nullptr && active != 0) {
        (void)array->ReleaseUpTo(value, level);
    }
}
