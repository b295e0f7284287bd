#pragma once
// A holder that keeps an object of the counted trunk for one owner alone.

#include <cstdint>

// How an owner copies an object that someone else holds. The default is the
// copy constructor; classes whose owners must keep the source's exact class
// specialize it to call their virtual clone.
template <class T>
struct RkgOwnedCopy {
    static T* Copy(const T& source) { return new T(source); }
};

// One field, no virtual table. The held object's count reads 0xFFFFFFFF while
// it is owned, so no other owner or counted pointer can share it: handing an
// owner an object with a non-zero count makes a copy.
template <class T>
class RkgOwnedPtr {
public:
    static constexpr std::uint32_t kOwnedCount = 0xFFFFFFFF;

    RkgOwnedPtr() noexcept : pointer(nullptr) {}
    RkgOwnedPtr(T* object) : pointer(nullptr) { Hold(Choose(object)); }
    // Never shared, so never copied (arrays of owned pointers copy nothing in).
    RkgOwnedPtr(const RkgOwnedPtr&) = delete;
    RkgOwnedPtr& operator=(const RkgOwnedPtr&) = delete;

    // Deletes the held object (its count back to 0 first). The field keeps its
    // value: nothing reads a destroyed holder.
    ~RkgOwnedPtr() {
        if (pointer != nullptr) {
            pointer->SetReferenceCount(0);
            delete pointer;
        }
    }

    RkgOwnedPtr& operator=(T* object) {
        if (object == pointer) {
            return *this;
        }
        // The replacement is chosen (and copied) before the old object goes:
        // the source may live inside it.
        T* const chosen = Choose(object);
        T* const old = pointer;
        pointer = nullptr;
        if (old != nullptr) {
            old->SetReferenceCount(0);
            delete old;
        }
        Hold(chosen);
        return *this;
    }

    // The held object with count 0, not deleted; the caller owns it.
    T* Detach() noexcept {
        T* const held = pointer;
        pointer = nullptr;
        if (held != nullptr) {
            held->SetReferenceCount(0);
        }
        return held;
    }

    // The held object or null.
    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }
    bool IsNull() const noexcept { return pointer == nullptr; }

    bool operator==(const RkgOwnedPtr& other) const noexcept { return pointer == other.pointer; }
    bool operator==(const T* object) const noexcept { return pointer == object; }

private:
    // A new object (count 0) is taken over; anything held elsewhere is copied.
    static T* Choose(T* object) {
        if (object == nullptr || object->GetReferenceCount() == 0) {
            return object;
        }
        return RkgOwnedCopy<T>::Copy(*object);
    }
    void Hold(T* object) noexcept {
        pointer = object;
        if (pointer != nullptr) {
            pointer->SetReferenceCount(kOwnedCount);
        }
    }

    T* pointer;
};
