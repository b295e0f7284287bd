#pragma once
// The toolkit side's counted pointer: holds one reference on a toolkit
// object and destroys it through Destroy(1) when the last one goes.

#include <cstdint>

template <typename T>
class IwRkCstPtr {
public:
    IwRkCstPtr() noexcept = default;
    // Marks the pointer read-only and takes a reference on a non-null pointee.
    IwRkCstPtr(T* object) noexcept : pointee(object), readOnly(1) { Acquire(); }
    IwRkCstPtr(const IwRkCstPtr& other) noexcept : pointee(other.pointee), readOnly(other.readOnly) { Acquire(); }
    ~IwRkCstPtr() { Release(); }

    // The same pointee again changes nothing; the flag is kept.
    IwRkCstPtr& operator=(T* object) noexcept {
        if (object == pointee) return *this;
        Release();
        pointee = object;
        Acquire();
        return *this;
    }
    IwRkCstPtr& operator=(const IwRkCstPtr& other) noexcept {
        if (this != &other) {
            *this = other.pointee;
            readOnly = other.readOnly;
        }
        return *this;
    }

    // Drops the reference; the pointee is destroyed when it was the last.
    void Release() noexcept {
        if (pointee == nullptr) return;
        T* const object = pointee;
        pointee = nullptr;
        if (object->RemoveReference() == 0) object->Destroy(1);
    }

    T* Get() const noexcept { return pointee; }
    T* operator->() const noexcept { return pointee; }
    T& operator*() const noexcept { return *pointee; }
    explicit operator bool() const noexcept { return pointee != nullptr; }
    std::uint8_t GetReadOnly() const noexcept { return readOnly; }

private:
    void Acquire() noexcept {
        if (pointee != nullptr) pointee->AddReference();
    }

    T* pointee = nullptr;
    std::uint8_t readOnly = 0;
};
