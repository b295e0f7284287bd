#pragma once
// Entity guards: while one lives, the topological contexts reachable from its
// entity stay in memory (RkStepProtectedInMemory) or on disk
// (RkStepProtectedOnDisk).
// Members on other floors (see docs/layout.md): RkStepOnDisk in model/structure; RkStepProtectedInMemory in
//   model/structure; RkStepProtectedOnDisk in model/structure.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkTopoContext;

// The guard keeps the swap threshold it was made under: made while swapping
// was off it is inert for its whole life (it holds its entity and marks
// nothing, whatever the setting becomes). The contexts it stands in the
// guard list of are kept in the order they were marked. No reference counts
// change.
class PALVEX_API RkStepOnDisk {
public:
    RkStepOnDisk() noexcept;
    explicit RkStepOnDisk(const RkgCountedObjectWithType* entity) noexcept;
    // Virtual: guards are held and destroyed through this base.
    virtual ~RkStepOnDisk();

    // Nothing at this level.
    virtual void SetEntity(const RkgCountedObjectWithType* newEntity);
    // False.
    virtual bool IsOnDisk() const;

    const RkgCountedObjectWithType* GetEntity() const noexcept { return entity; }
    bool IsInert() const noexcept;
    std::uint32_t GetThresholdSnapshot() const noexcept { return thresholdSnapshot; }
    const RkgArray<RkTopoContext*>& MarkedContexts() const noexcept { return marked; }

protected:
    RkStepOnDisk(const RkStepOnDisk& other);
    RkStepOnDisk& operator=(const RkStepOnDisk& other);

    // Marks (or unmarks) every context reachable from the entity for this
    // guard; nothing for an inert guard or a null entity.
    void Mark(bool mark);
    void TakeEntity(const RkgCountedObjectWithType* newEntity) noexcept { entity = newEntity; }

private:
    const RkgCountedObjectWithType* entity = nullptr;
    std::uint32_t thresholdSnapshot;
    RkgArray<RkTopoContext*> marked;
};

// At its end, and when it leaves an entity, the contexts it pinned are
// offered for swapping out.
class PALVEX_API RkStepProtectedInMemory : public RkStepOnDisk {
public:
    RkStepProtectedInMemory() noexcept = default;
    explicit RkStepProtectedInMemory(const RkgCountedObjectWithType* entity);
    // The copy marks the tree again for itself.
    RkStepProtectedInMemory(const RkStepProtectedInMemory& other);
    RkStepProtectedInMemory& operator=(const RkStepProtectedInMemory& other);
    ~RkStepProtectedInMemory() override;

    // Unmarks the old tree and offers it for swapping out, then marks the new
    // one. An inert guard keeps its old entity.
    void SetEntity(const RkgCountedObjectWithType* newEntity) override;
    bool IsOnDisk() const override;
};

class PALVEX_API RkStepProtectedOnDisk : public RkStepOnDisk {
public:
    RkStepProtectedOnDisk() noexcept = default;
    explicit RkStepProtectedOnDisk(const RkgCountedObjectWithType* entity);
    RkStepProtectedOnDisk(const RkStepProtectedOnDisk& other);
    RkStepProtectedOnDisk& operator=(const RkStepProtectedOnDisk& other);
    ~RkStepProtectedOnDisk() override;

    // As the in-memory guard, without the swap-out of the old tree.
    void SetEntity(const RkgCountedObjectWithType* newEntity) override;
    bool IsOnDisk() const override;
};

// Adds the guard to (mark) or removes it from (unmark) the guard list of
// every topological context reachable from the entity, keeping the marked
// list: each context once. Nothing for an inert guard or a null entity.
// Cyclic or damaged trees raise RkStrongAssertFailed at the walk bound.
// Defined in model, with the product-tree walk it runs.
PALVEX_API void MarkEntityTree(RkStepOnDisk* guard, const RkgCountedObjectWithType* entity, bool mark,
                               RkgArray<RkTopoContext*>& marked);
