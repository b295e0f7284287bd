/*
 * Keeps the cache sizes, the owned parts and a flat list of object and observer pairs. A change
 * notice enters through ObjectChanged, which picks the observers of that object from the list and
 * calls them in order of registration. The list holds plain pointers, so an observer must be
 * removed before it is destroyed.
 */
#include "iw/core/IwContext.h"

#include <algorithm>
#include <utility>

#include "iw/core/IwAttribute.h"

IwChangeObserver::~IwChangeObserver() = default;

// Raises each size to its minimum: 50 for the first cache becomes 100, while 300 stays.
IwContext::IwContext(std::uint32_t cache0, std::uint32_t cache1, std::uint32_t cache2, std::uint32_t cache3) noexcept
    : cacheSizes{std::max(cache0, kMinimumCacheSizes[0]), std::max(cache1, kMinimumCacheSizes[1]),
                 std::max(cache2, kMinimumCacheSizes[2]), std::max(cache3, kMinimumCacheSizes[3])} {}

IwContextPart::~IwContextPart() = default;

// The parts first: a cache manager removes its observers as it goes.
IwContext::~IwContext() {
    // Slot 0 goes before slot 1, with the observer list still alive for RemoveObserver calls.
    for (std::unique_ptr<IwContextPart>& part : parts) part.reset();
}

IwContextPart* IwContext::GetPart(std::uint32_t slot) const noexcept {
    return slot < kPartCount ? parts[slot].get() : nullptr;
}

void IwContext::SetPart(std::uint32_t slot, std::unique_ptr<IwContextPart> part) {
    // With a slot out of range the part is not kept and is destroyed with the argument.
    if (slot < kPartCount) parts[slot] = std::move(part);
}

std::uint32_t IwContext::GetCacheSize(std::uint32_t cache) const noexcept {
    return cache < kCacheCount ? cacheSizes[cache] : 0;
}

void IwContext::AddObserver(const IwObject* object, IwChangeObserver* observer) {
    if (object == nullptr || observer == nullptr) return;
    for (const Registration& r : observers)
        if (r.object == object && r.observer == observer) return;
    observers.push_back({object, observer});
}

void IwContext::RemoveObserver(const IwObject* object, IwChangeObserver* observer) noexcept {
    std::erase_if(observers, [&](const Registration& r) { return r.object == object && r.observer == observer; });
}

void IwContext::ObjectChanged(const IwObject* object, int event) {
    // A copy: an observer may register or remove others while it hears.
    std::vector<IwChangeObserver*> hearing;
    for (const Registration& r : observers)
        if (r.object == object) hearing.push_back(r.observer);
    // An observer removed during this loop is still called from the copy, so it must stay alive
    // until the loop ends.
    for (IwChangeObserver* observer : hearing) observer->ObjectChanged(object, event);
    // Runs last, so pairs added during the notice go too; a later object at the same address
    // inherits none.
    if (event == 6) std::erase_if(observers, [&](const Registration& r) { return r.object == object; });
}

IwAttribute* IwContext::CreateAttribute(std::uint32_t identifier, std::uint32_t setting, std::uint8_t byteSetting,
                                        const IwTA<std::int32_t>& integers, const IwTA<double>& doubles,
                                        const IwTA<char>& characters) {
    return new (this) IwGenericAttribute(identifier, setting, byteSetting, integers, doubles, characters);
}
