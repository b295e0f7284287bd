#pragma once
// Raw storage for the library's process-wide objects and the clean-up stack
// they register on.
//
// C++ leaves the order of static initialisation across files open and runs
// static destructors when it likes, so process-wide objects live in raw
// storage instead: built in a fixed order at load (the load-time globals of
// the session) or on first use, each registering its clean-up on one stack,
// which runs in reverse after the unload message. No such object has a C++
// static destructor.

#include <new>
#include <utility>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// One registered clean-up. It lives inside the object it cleans up, so
// registering never allocates and cannot fail.
struct CleanupNode {
    void (*run)(void* owner) noexcept = nullptr;
    void* owner = nullptr;
    CleanupNode* next = nullptr;
};

// Last registered, first run; a node leaves the stack before it runs, so each
// runs once, and a clean-up may register another (it runs next).
class PALVEX_API CleanupStack {
public:
    constexpr CleanupStack() noexcept = default;
    CleanupStack(const CleanupStack&) = delete;
    CleanupStack& operator=(const CleanupStack&) = delete;

    void Push(CleanupNode& node) noexcept;
    void RunAll() noexcept;
    bool IsEmpty() const noexcept { return top == nullptr; }

private:
    CleanupNode* top = nullptr;
};

// The stack of the library's rows and first-use defaults.
PALVEX_API CleanupStack& LibraryCleanups() noexcept;

// Raw storage for one process-wide object: constant-initialised, trivially
// destructible. `Build` constructs the object and registers its destruction;
// `GetOrBuild` is the first-use form.
template <class T>
class LoadTimeGlobal {
public:
    constexpr LoadTimeGlobal() noexcept = default;
    LoadTimeGlobal(const LoadTimeGlobal&) = delete;
    LoadTimeGlobal& operator=(const LoadTimeGlobal&) = delete;

    template <class... Args>
    T& Build(CleanupStack& cleanups, Args&&... args) {
        T* const object = ::new (static_cast<void*>(storage)) T(std::forward<Args>(args)...);
        built = true;
        cleanup.run = &Destroy;
        cleanup.owner = this;
        cleanups.Push(cleanup);
        return *object;
    }

    T& GetOrBuild(CleanupStack& cleanups = LibraryCleanups()) { return built ? Get() : Build(cleanups); }

    T& Get() noexcept { return *std::launder(reinterpret_cast<T*>(storage)); }
    bool IsBuilt() const noexcept { return built; }

private:
    static void Destroy(void* owner) noexcept {
        auto& self = *static_cast<LoadTimeGlobal*>(owner);
        self.built = false;
        self.Get().~T();
    }

    alignas(T) unsigned char storage[sizeof(T)] = {};
    CleanupNode cleanup;
    bool built = false;
};

}  // namespace palvex::detail
