#pragma once
// Root of the NURBS toolkit's objects. IwRootObject carries the reference
// count of the toolkit's counted pointers and the deleting destructor;
// IwObject adds the kind id with its kind test and the context the object
// was made in.

#include <cstddef>
#include <cstdint>

#include "iw/core/IwTypeIds.h"
#include "rkgeom/core/RkgDefs.h"

class IwContext;

class PALVEX_API IwRootObject {
public:
    IwRootObject() noexcept = default;
    IwRootObject(const IwRootObject&) = delete;
    IwRootObject& operator=(const IwRootObject&) = delete;
    virtual ~IwRootObject();

    virtual std::uint32_t GetTypeId() const;
    virtual bool IsKindOf(std::uint32_t typeId) const;

    // Runs the destructor; with bit 0 of the flags set the block goes back
    // to the runtime allocator too. Destroy(0) leaves the block to the caller.
    void Destroy(std::uint32_t flags);

    std::uint32_t GetReferenceCount() const noexcept { return referenceCount; }
    void AddReference() noexcept { ++referenceCount; }
    // The count left; never goes below 0.
    std::uint32_t RemoveReference() noexcept { return referenceCount != 0 ? --referenceCount : 0; }

    // Toolkit objects come zero-filled from the runtime allocator; null on
    // failure, so a new-expression yields null instead of throwing.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;

private:
    std::uint32_t referenceCount = 0;
};

class PALVEX_API IwObject : public IwRootObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Object;

    // Takes the context of the allocation that made this block, if any.
    IwObject() noexcept;
    explicit IwObject(IwContext* madeIn) noexcept;
    ~IwObject() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    IwContext* GetContext() const noexcept { return context; }

    // Change notices to the context's observers of this object: 3 before an
    // in-place change, 4 after a successful one, 6 at destruction.
    void NotifyChange(int event) const;

    // Declared here rather than taken from IwRootObject, so that every block
    // made by either form below is freed by a delete of the same class.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;
    // A zero-filled block whose object records the context (null allowed).
    static void* operator new(std::size_t bytes, IwContext* madeIn) noexcept;
    static void operator delete(void* block, IwContext*) noexcept;

private:
    IwContext* context = nullptr;
};
