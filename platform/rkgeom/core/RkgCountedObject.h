#pragma once
// Roots of the counted class trunk: the intrusive reference count and the
// type-id slots that every kind test of the system goes through.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"

class RkgSchemaRegistry;

// An object shared through RkgCountedPtr. The count is 0 after construction
// (nobody holds it), 1..0xFFFFFFFE while counted pointers hold it, and
// 0xFFFFFFFF while an RkgOwnedPtr owns it.
class PALVEX_API RkgCountedObject : public RkgMemoryObject {
public:
    RkgCountedObject() noexcept : referenceCount(0) {}
    // A copy is a new object: nobody holds it yet.
    RkgCountedObject(const RkgCountedObject&) noexcept : referenceCount(0) {}
    // The target keeps its own holders.
    RkgCountedObject& operator=(const RkgCountedObject&) noexcept { return *this; }

    // Slot 0: releasing the last reference deletes the object through it.
    virtual ~RkgCountedObject();

    std::uint32_t GetReferenceCount() const noexcept { return referenceCount; }
    void SetReferenceCount(std::uint32_t count) noexcept { referenceCount = count; }
    // Both answer the new count.
    std::uint32_t AddReference() noexcept { return ++referenceCount; }
    std::uint32_t RemoveReference() noexcept { return --referenceCount; }

private:
    std::uint32_t referenceCount;
};

// Adds the type id and kind test slots; no data. Kind tests go through
// IsOfType only, never through run-time type information.
class PALVEX_API RkgCountedObjectWithType : public RkgCountedObject {
public:
    RkgCountedObjectWithType() noexcept = default;
    RkgCountedObjectWithType(const RkgCountedObjectWithType&) noexcept = default;
    RkgCountedObjectWithType& operator=(const RkgCountedObjectWithType&) noexcept = default;
    ~RkgCountedObjectWithType() override;

    // Slot 1: the root has no id of its own.
    virtual std::uint32_t GetType() const;
    // Slot 2: the root accepts no id.
    virtual bool IsOfType(std::uint32_t type) const;
    // Slot 3: base of every schema operation; the root adds nothing.
    virtual void BuildSchema(RkgSchemaRegistry& registry) const;
    // Slot 4: the PRC type code; 0 for classes that are no PRC entity.
    virtual std::uint32_t GetPRCType() const;
};
