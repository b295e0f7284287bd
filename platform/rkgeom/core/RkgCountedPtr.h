#pragma once
// A holder of one reference to an object of the counted trunk.

#include <cstdint>
#include <type_traits>

#include "rkgeom/core/RkStrongAssertFailed.h"

// One field, no virtual table: arrays of counted pointers are arrays of
// addresses. Counts are plain u32, used from one thread at a time.
template <class T>
class RkgCountedPtr {
public:
    RkgCountedPtr() noexcept : pointer(nullptr) {}
    RkgCountedPtr(T* object) noexcept : pointer(object) {
        if (pointer != nullptr) {
            pointer->AddReference();
        }
    }
    RkgCountedPtr(const RkgCountedPtr& other) noexcept : RkgCountedPtr(other.pointer) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    RkgCountedPtr(const RkgCountedPtr<U>& other) noexcept : RkgCountedPtr(other.GetPointer()) {}
    ~RkgCountedPtr() { Release(); }

    RkgCountedPtr& operator=(T* object) {
        if (object != pointer) {
            Assign(object);
        }
        return *this;
    }
    RkgCountedPtr& operator=(const RkgCountedPtr& other) {
        if (&other != this) {
            Assign(other.pointer);
        }
        return *this;
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    RkgCountedPtr& operator=(const RkgCountedPtr<U>& other) {
        return *this = static_cast<T*>(other.GetPointer());
    }

    // Drops this holder's reference and always empties the holder, so that a
    // later release of this pointer cannot take a reference of someone else.
    // The object is deleted when this was its last reference.
    void Release() {
        T* const held = pointer;
        if (held == nullptr) {
            return;
        }
        pointer = nullptr;
        if (held->RemoveReference() == 0) {
            delete held;
        }
    }

    // Takes over the other holder's reference without touching the count;
    // the other holder empties. This holder must be empty.
    void TakeFrom(RkgCountedPtr& other) noexcept {
        pointer = other.pointer;
        other.pointer = nullptr;
    }

    // The held object; an empty pointer raises RkStrongAssertFailed.
    T* Get() const {
        if (pointer == nullptr) {
            RaiseStrongAssert();
        }
        return pointer;
    }
    // The held object or null, unchecked.
    T* GetPointer() const noexcept { return pointer; }

    // Takes the object out of reference counting: its count becomes 0 whatever
    // it was, the holder empties, and the caller owns the object.
    T* Detach() noexcept {
        T* const held = pointer;
        if (held == nullptr) {
            return nullptr;
        }
        pointer = nullptr;
        held->SetReferenceCount(0);
        return held;
    }

    // Dereferencing an empty pointer raises, as Get does.
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const noexcept { return pointer != nullptr; }
    bool IsNull() const noexcept { return pointer == nullptr; }

    // Equality is the held object's address.
    bool operator==(const RkgCountedPtr& other) const noexcept { return pointer == other.pointer; }
    bool operator==(const T* object) const noexcept { return pointer == object; }

private:
    // The new reference is taken before the old one is released: the new
    // object may be reachable only through the old one.
    void Assign(T* object) {
        if (object != nullptr) {
            object->AddReference();
        }
        Release();
        pointer = object;
    }

    T* pointer;
};
