#pragma once
// Entity guards: while one lives, the topological contexts reachable from its
// entity stay in memory.

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

// Swapping is off in this library (no threshold can be set yet), and a guard
// made while swapping is off is inert for its whole life: it holds its entity
// and pins nothing. The marking walks join with swapping.
class PALVEX_API RkStepOnDisk {
public:
    RkStepOnDisk() noexcept = default;
    explicit RkStepOnDisk(const RkgCountedObjectWithType* entity) noexcept : entity(entity) {}

    // Nothing at this level.
    virtual void SetEntity(const RkgCountedObjectWithType* newEntity);
    // False.
    virtual bool IsOnDisk() const;

    const RkgCountedObjectWithType* GetEntity() const noexcept { return entity; }

protected:
    ~RkStepOnDisk() = default;
    RkStepOnDisk(const RkStepOnDisk&) = default;
    RkStepOnDisk& operator=(const RkStepOnDisk&) = default;

private:
    const RkgCountedObjectWithType* entity = nullptr;
};

class PALVEX_API RkStepProtectedInMemory : public RkStepOnDisk {
public:
    RkStepProtectedInMemory() noexcept = default;
    explicit RkStepProtectedInMemory(const RkgCountedObjectWithType* entity) noexcept : RkStepOnDisk(entity) {}
    RkStepProtectedInMemory(const RkStepProtectedInMemory&) = default;
    RkStepProtectedInMemory& operator=(const RkStepProtectedInMemory&) = default;
    ~RkStepProtectedInMemory() = default;

    // An inert guard keeps its old entity.
    void SetEntity(const RkgCountedObjectWithType* newEntity) override;
    bool IsOnDisk() const override;
};
