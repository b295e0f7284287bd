#pragma once
// Owners for the adapters' temporaries: toolkit objects destroyed on every
// way out, and a hold that keeps an unreferenced adapter alive while counted
// pointers to it come and go, leaving its count as it was.

#include <memory>

#include "iw/core/IwObject.h"
#include "rkgeom/core/RkgCountedPtr.h"

struct IwRkDestroy {
    void operator()(IwRootObject* object) const noexcept {
        if (object != nullptr) object->Destroy(1);
    }
};

template <typename T>
using IwRkOwned = std::unique_ptr<T, IwRkDestroy>;

class IwRkHold {
public:
    explicit IwRkHold(const IwRootObject& object) noexcept : held(const_cast<IwRootObject&>(object)) {
        if (held.GetReferenceCount() == 0) {
            held.AddReference();
            added = true;
        }
    }
    IwRkHold(const IwRkHold&) = delete;
    IwRkHold& operator=(const IwRkHold&) = delete;
    // Only the reference it added goes; the object itself stays.
    ~IwRkHold() {
        if (added) held.RemoveReference();
    }

private:
    IwRootObject& held;
    bool added = false;
};

// A kit object made for one call, destroyed on every way out.
template <class T>
class IwRkKitObject {
public:
    IwRkKitObject() = default;
    IwRkKitObject(const IwRkKitObject&) = delete;
    IwRkKitObject& operator=(const IwRkKitObject&) = delete;
    ~IwRkKitObject() {
        if (object != nullptr) object->Destroy(1);
    }
    // Where a maker puts the object.
    T** Out() noexcept { return &object; }
    T*& Ref() noexcept { return object; }
    T* Get() const noexcept { return object; }
    T* operator->() const noexcept { return object; }
    T& operator*() const noexcept { return *object; }

private:
    T* object = nullptr;
};

// One reference on a caller's RKGEOM object for the length of a call, taken
// away again without deleting: the caller may hold the object uncounted, and
// the adapters made on it must not end it when they go.
template <class T>
class IwRkCallHold {
public:
    explicit IwRkCallHold(const T& object) : object(const_cast<T&>(object)) { this->object.AddReference(); }
    ~IwRkCallHold() { object.RemoveReference(); }
    IwRkCallHold(const IwRkCallHold&) = delete;
    IwRkCallHold& operator=(const IwRkCallHold&) = delete;
    T* Get() const noexcept { return &object; }
    RkgCountedPtr<T> Counted() const { return RkgCountedPtr<T>(&object); }

private:
    T& object;
};
