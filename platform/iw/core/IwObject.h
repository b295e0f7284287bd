#pragma once
// Root of the NURBS toolkit's objects: a type id with its kind test, the
// context the object was made in and a reference count for the toolkit's
// counted pointers.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class IwContext;

class PALVEX_API IwObject {
public:
    static constexpr std::uint32_t kTypeId = 11001;

    IwObject() noexcept = default;
    explicit IwObject(IwContext* madeIn) noexcept : context(madeIn) {}
    IwObject(const IwObject&) = delete;
    IwObject& operator=(const IwObject&) = delete;
    virtual ~IwObject();

    virtual std::uint32_t GetTypeId() const;
    virtual bool IsKindOf(std::uint32_t typeId) const;

    IwContext* GetContext() const noexcept { return context; }
    std::uint32_t GetReferenceCount() const noexcept { return referenceCount; }

    // Toolkit objects come zero-filled from the runtime allocator; null on
    // failure, so a new-expression yields null instead of throwing.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;

private:
    IwContext* context = nullptr;
    std::uint32_t referenceCount = 0;
};
