#pragma once
// The toolkit's context: every toolkit object is made in one; it sizes the
// global evaluation caches, holds the memory pool and passes change notices
// of an object to the caches registered for it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "iw/core/IwTA.h"
#include "rkgeom/core/RkgDefs.h"

class IwMemPool;
class IwObject;
class IwAttribute;

// What a cache keyed on a toolkit object implements to hear of its changes.
class PALVEX_API IwChangeObserver {
public:
    virtual ~IwChangeObserver();
    virtual void ObjectChanged(const IwObject* object, int event) = 0;
};

// What a higher room keeps in the context (the surface cache manager): the
// context owns it and destroys it before anything else of its own.
class PALVEX_API IwContextPart {
public:
    virtual ~IwContextPart();
};

class PALVEX_API IwContext {
public:
    static constexpr std::uint32_t kCacheCount = 4;
    // The smallest size of each cache; a smaller request gets this one.
    static constexpr std::array<std::uint32_t, kCacheCount> kMinimumCacheSizes{100, 20, 20, 20};

    IwContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2, std::uint32_t cache3) noexcept;
    IwContext(const IwContext&) = delete;
    IwContext& operator=(const IwContext&) = delete;
    // The memory pool is its owner's to destroy first.
    virtual ~IwContext();

    std::uint32_t GetCacheSize(std::uint32_t cache) const noexcept;
    IwMemPool* GetMemoryPool() const noexcept { return memoryPool; }
    void SetMemoryPool(IwMemPool* pool) noexcept { memoryPool = pool; }

    // The observer hears every notice of the object until it is removed; a
    // pair registered twice hears each notice once.
    void AddObserver(const IwObject* object, IwChangeObserver* observer);
    void RemoveObserver(const IwObject* object, IwChangeObserver* observer) noexcept;
    // Hands the notice to the object's observers; after 6 (destruction)
    // they are forgotten.
    void ObjectChanged(const IwObject* object, int event);

    // A generic attribute made in this context from its identifier, settings
    // and the three arrays; null when the block cannot be had.
    IwAttribute* CreateAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting,
                                 const IwTA<std::int32_t>& integers, const IwTA<double>& doubles,
                                 const IwTA<char>& characters);

    // Slot 0 holds the surface cache manager, slot 1 the curve cache
    // manager. Setting a part destroys the slot's earlier one; null outside
    // the slots or when none was set.
    static constexpr std::uint32_t kPartCount = 2;
    IwContextPart* GetPart(std::uint32_t slot) const noexcept;
    void SetPart(std::uint32_t slot, std::unique_ptr<IwContextPart> part);

private:
    struct Registration {
        const IwObject* object;
        IwChangeObserver* observer;
    };
    std::array<std::uint32_t, kCacheCount> cacheSizes;
    IwMemPool* memoryPool = nullptr;
    std::vector<Registration> observers;
    std::array<std::unique_ptr<IwContextPart>, kPartCount> parts;
};
