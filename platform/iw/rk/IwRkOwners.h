#pragma once
// Owners for the adapters' temporaries: toolkit objects destroyed on every
// way out, and a hold that keeps an unreferenced adapter alive while counted
// pointers to it come and go, leaving its count as it was.

#include <memory>

#include "iw/core/IwObject.h"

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
