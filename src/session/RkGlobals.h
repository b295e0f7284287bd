#pragma once
// Load-time globals and the clean-up stack.
//
// C++ leaves the order of static initialisation across files open and runs
// static destructors when it likes, so the library's process-wide objects live
// in raw storage instead: the load routine of RkGlobals.cpp builds them in one
// fixed order before the load entry runs, each registering its clean-up on one
// stack; defaults built on first use register theirs when built. After the
// unload message the stack runs in reverse. No such object has a C++ static
// destructor.

#include <array>
#include <cstdint>
#include <new>
#include <utility>

#include "rkgeom/RkgArray.h"
#include "rkgeom/RkgBox.h"
#include "rkgeom/RkgDefs.h"
#include "rkgeom/RkgPoint.h"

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

// The rows, in table order. Each accessor is valid from load to unload.
// Rows whose classes live elsewhere declare their accessors in their class's
// header and are defined in RkGlobals.cpp.

PALVEX_API RkgArray<void*>& FeatureHandlerList();                   // row 2
PALVEX_API RkgArray<void*>& ReaderHandlerList();                    // row 3
PALVEX_API RkgArray<void*>& FirstCompressedGeometryList();          // row 6
PALVEX_API RkgArray<void*>& SecondCompressedGeometryList();         // row 7
PALVEX_API Box2& TriangulationUvBox();                              // row 8
PALVEX_API Box3& TessellationBox();                                 // row 9
PALVEX_API RkgArray<Point3>& EmptyPointList();                      // row 10
PALVEX_API RkgArray<void*>& PlotList();                             // row 12

// Row 14: the vector-picture pattern sizes, indexed by pattern kind 0 to 8.
inline constexpr std::uint32_t kStandardPatternKindCount = 9;
PALVEX_API const std::array<Point2, kStandardPatternKindCount>& StandardPatternSizes() noexcept;

}  // namespace palvex::detail
