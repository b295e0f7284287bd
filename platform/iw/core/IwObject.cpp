#include "iw/core/IwObject.h"

#include <cstdlib>

#include "iw/core/IwContext.h"

namespace {
// The block handed out by the context allocation whose object is not built
// yet; the first IwObject constructed inside it takes the context. Objects
// built elsewhere meanwhile (constructor arguments) are not inside it.
struct PendingBlock {
    const char* begin = nullptr;
    std::size_t bytes = 0;
    IwContext* context = nullptr;
};
thread_local PendingBlock pending;

// The pending context when the object lies in the pending block, which is
// then no longer pending; null otherwise.
IwContext* TakePendingContext(const void* object) noexcept {
    const char* const self = static_cast<const char*>(object);
    if (pending.begin == nullptr || self < pending.begin || self >= pending.begin + pending.bytes) return nullptr;
    IwContext* const context = pending.context;
    pending = PendingBlock{};
    return context;
}
}  // namespace

IwRootObject::~IwRootObject() = default;

std::uint32_t IwRootObject::GetTypeId() const { return 0; }

bool IwRootObject::IsKindOf(std::uint32_t) const { return false; }

void IwRootObject::Destroy(std::uint32_t flags) {
    void* const block = dynamic_cast<void*>(this);
    this->~IwRootObject();
    if ((flags & 1U) != 0) std::free(block);
}

void* IwRootObject::operator new(std::size_t bytes) noexcept { return std::calloc(1, bytes); }

void IwRootObject::operator delete(void* block) noexcept { std::free(block); }

IwObject::IwObject() noexcept : context(TakePendingContext(this)) {}

// The context given wins over the allocation's.
IwObject::IwObject(IwContext* madeIn) noexcept : context(madeIn) { TakePendingContext(this); }

IwObject::~IwObject() = default;

std::uint32_t IwObject::GetTypeId() const { return kTypeId; }

bool IwObject::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

void IwObject::NotifyChange(int event) const {
    if (context != nullptr) context->ObjectChanged(this, event);
}

void* IwObject::operator new(std::size_t bytes) noexcept { return IwRootObject::operator new(bytes); }

void IwObject::operator delete(void* block) noexcept { IwRootObject::operator delete(block); }

void* IwObject::operator new(std::size_t bytes, IwContext* madeIn) noexcept {
    void* const block = std::calloc(1, bytes);
    if (block != nullptr) pending = PendingBlock{static_cast<const char*>(block), bytes, madeIn};
    return block;
}

void IwObject::operator delete(void* block, IwContext*) noexcept {
    pending = PendingBlock{};
    std::free(block);
}
