/*
 * Registers a guard on the topological contexts reached from an entity, and takes it off again
 * when the guard dies or moves to another entity. Mark walks the entity tree, and MarkContext
 * updates each context's guard list together with the guard's own list of marked contexts. The
 * derived classes drive this from their constructors, SetEntity and destructors, because the base
 * destructor unregisters nothing. RkStepProtectedInMemory also requests a swap-out of the tree it
 * lets go.
 */
#include "topology/RkStepProtectedInMemory.h"

#include "model/RkEntityTreeWalk.h"
#include "topology/RkSwapState.h"
#include "topology/RkTopoContext.h"
#include "topology/SwapOutEntity.h"
#include "base/SwapSettings.h"

namespace {

void MarkContext(RkStepOnDisk* guard, RkTopoContext& context, bool mark, RkgArray<RkTopoContext*>& marked) {
    // The list size stands for "not found": with three marked contexts and no match, at stays 3,
    // so marking appends and unmarking removes nothing from the list.
    std::uint32_t at = marked.size;
    for (std::uint32_t i = 0; i < marked.size; ++i) {
        if (marked.data[i] == &context) {
            at = i;
            break;
        }
    }
    if (mark) {
        // Done even for a context already in the list, since a copied guard starts with its
        // source's list but is not yet registered itself.
        RkSwapState::AddGuard(context, guard);
        if (at == marked.size) {
            marked.Append(&context);
        }
        return;
    }
    RkSwapState::RemoveGuard(context, guard);
    if (at < marked.size) {
        marked.RemoveAt(at);
    }
}

}  // namespace

void MarkEntityTree(RkStepOnDisk* guard, const RkgCountedObjectWithType* entity, bool mark,
                    RkgArray<RkTopoContext*>& marked) {
    if (guard == nullptr || guard->IsInert() || entity == nullptr) {
        return;
    }
    palvex::detail::WalkEntityTree(const_cast<RkgCountedObjectWithType*>(entity), palvex::detail::EntityTreeWalk::Mark,
                                   [&](RkTopoContext& context, RkBrepData*) { MarkContext(guard, context, mark, marked); });
}

RkStepOnDisk::RkStepOnDisk() noexcept : thresholdSnapshot(GetSwapThreshold()) {}

RkStepOnDisk::RkStepOnDisk(const RkgCountedObjectWithType* entity) noexcept
    : entity(entity), thresholdSnapshot(GetSwapThreshold()) {}

RkStepOnDisk::RkStepOnDisk(const RkStepOnDisk& other)
    : entity(other.entity), thresholdSnapshot(other.thresholdSnapshot), marked(other.marked) {}

RkStepOnDisk& RkStepOnDisk::operator=(const RkStepOnDisk& other) {
    if (this != &other) {
        entity = other.entity;
        thresholdSnapshot = other.thresholdSnapshot;
        marked = other.marked;
    }
    return *this;
}

RkStepOnDisk::~RkStepOnDisk() = default;

void RkStepOnDisk::SetEntity(const RkgCountedObjectWithType* /*newEntity*/) {}

bool RkStepOnDisk::IsOnDisk() const { return false; }

// Judged by the threshold captured at construction, not the current one, so a later threshold
// change cannot make a guard that registered itself skip its unregistering.
bool RkStepOnDisk::IsInert() const noexcept { return thresholdSnapshot == SwapSettings::kSwappingOff; }

void RkStepOnDisk::Mark(bool mark) {
    // If this raises inside a derived constructor, that class's destructor never runs, so the
    // registrations recorded so far must be undone here.
    try {
        MarkEntityTree(this, entity, mark, marked);
    } catch (...) {
        // A walk that raised leaves no guard list holding this guard.
        for (std::uint32_t i = 0; i < marked.size; ++i) {
            RkSwapState::RemoveGuard(*marked.data[i], this);
        }
        marked.Clear();
        throw;
    }
}

RkStepProtectedInMemory::RkStepProtectedInMemory(const RkgCountedObjectWithType* entity) : RkStepOnDisk(entity) {
    Mark(true);
}

RkStepProtectedInMemory::RkStepProtectedInMemory(const RkStepProtectedInMemory& other) : RkStepOnDisk(other) {
    Mark(true);
}

RkStepProtectedInMemory& RkStepProtectedInMemory::operator=(const RkStepProtectedInMemory& other) {
    if (this != &other) {
        RkStepOnDisk::operator=(other);
        Mark(true);
    }
    return *this;
}

RkStepProtectedInMemory::~RkStepProtectedInMemory() {
    if (IsInert()) {
        return;
    }
    // Unregister first, so that this guard is off the contexts' lists when the swap-out runs.
    Mark(false);
    if (GetEntity() != nullptr) {
        SwapOutEntityTree(const_cast<RkgCountedObjectWithType*>(GetEntity()), false);
    }
}

void RkStepProtectedInMemory::SetEntity(const RkgCountedObjectWithType* newEntity) {
    if (IsInert()) {
        return;
    }
    // The old tree must be unmarked before TakeEntity, because Mark walks whichever entity is
    // currently held. A null new entity leaves the guard registered nowhere.
    Mark(false);
    if (GetEntity() != nullptr) {
        SwapOutEntityTree(const_cast<RkgCountedObjectWithType*>(GetEntity()), false);
    }
    TakeEntity(newEntity);
    Mark(true);
}

bool RkStepProtectedInMemory::IsOnDisk() const { return false; }

RkStepProtectedOnDisk::RkStepProtectedOnDisk(const RkgCountedObjectWithType* entity) : RkStepOnDisk(entity) {
    Mark(true);
}

RkStepProtectedOnDisk::RkStepProtectedOnDisk(const RkStepProtectedOnDisk& other) : RkStepOnDisk(other) {
    Mark(true);
}

RkStepProtectedOnDisk& RkStepProtectedOnDisk::operator=(const RkStepProtectedOnDisk& other) {
    if (this != &other) {
        RkStepOnDisk::operator=(other);
        Mark(true);
    }
    return *this;
}

RkStepProtectedOnDisk::~RkStepProtectedOnDisk() {
    if (!IsInert()) {
        Mark(false);
    }
}

void RkStepProtectedOnDisk::SetEntity(const RkgCountedObjectWithType* newEntity) {
    if (IsInert()) {
        return;
    }
    // Same order as for the in-memory guard, but the old tree is released without a swap-out
    // request.
    Mark(false);
    TakeEntity(newEntity);
    Mark(true);
}

bool RkStepProtectedOnDisk::IsOnDisk() const { return true; }
