/*
 * Guards that register themselves on an entity's tree while they live, in two kinds: one answers
 * that the entity belongs in memory, the other that it belongs on disk. Both mark the tree on
 * construction and unmark it on destruction or when given another entity. The shared base holds
 * the entity, the list of marked objects and the swap threshold read at construction, which
 * decides whether the guard is inert.
 */
#include "topology/swap/RkStepProtectedInMemory.h"

#include "topology/swap/RkSwapState.h"
#include "topology/RkTopoContext.h"
#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"

RkStepOnDisk::RkStepOnDisk() noexcept : thresholdSnapshot(GetSwapThreshold()) {}

RkStepOnDisk::RkStepOnDisk(const RkgCountedObjectWithType* entity) noexcept
    : entity(entity), thresholdSnapshot(GetSwapThreshold()) {}

// Takes the other guard's snapshot instead of reading the current threshold, so a copy is inert
// exactly when its source is.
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

// The base ignores the new entity; the derived guards override this with an unmark, take and mark
// sequence.
void RkStepOnDisk::SetEntity(const RkgCountedObjectWithType* /*newEntity*/) {}

bool RkStepOnDisk::IsOnDisk() const { return false; }

// Judged by the snapshot, so a later change of the global threshold does not turn a living guard
// inert or active.
bool RkStepOnDisk::IsInert() const noexcept { return thresholdSnapshot == SwapSettings::kSwappingOff; }

void RkStepOnDisk::Mark(bool mark) {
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
    Mark(false);
    // Follows the unmarking, so this guard's protection is given up before the tree is offered for
    // swapping out.
    if (GetEntity() != nullptr) {
        SwapOutEntityTree(const_cast<RkgCountedObjectWithType*>(GetEntity()), false);
    }
}

void RkStepProtectedInMemory::SetEntity(const RkgCountedObjectWithType* newEntity) {
    if (IsInert()) {
        return;
    }
    // Mark works on the entity currently held, so the old tree has to be unmarked before
    // TakeEntity replaces it. An inert guard returns earlier and keeps its old entity.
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
    // Unlike the in-memory guard, this one requests no swap-out when it goes.
    if (!IsInert()) {
        Mark(false);
    }
}

void RkStepProtectedOnDisk::SetEntity(const RkgCountedObjectWithType* newEntity) {
    if (IsInert()) {
        return;
    }
    Mark(false);
    TakeEntity(newEntity);
    Mark(true);
}

bool RkStepProtectedOnDisk::IsOnDisk() const { return true; }
