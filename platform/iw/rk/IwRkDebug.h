#pragma once
// The toolkit's instrumentation hooks. In this library none has an effect:
// getters answer null, recorders do nothing, branch and check hooks answer
// 1001 (callers keep the value and go on), other queries 0.

#include <cstdint>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkDebugContainer : public IwRootObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkDebugContainer;
    IwRkDebugContainer() noexcept = default;
    explicit IwRkDebugContainer(const char*) noexcept {}
    ~IwRkDebugContainer() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
};

class PALVEX_API IwRkDebug : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkDebug;
    IwRkDebug() noexcept = default;
    explicit IwRkDebug(IwContext*) noexcept {}
    ~IwRkDebug() override;
    std::uint32_t GetTypeId() const override;
    // Only its own id: the debug object is no kind of IwObject to the hooks.
    bool IsKindOf(std::uint32_t typeId) const override;
};

// Marks a protected branch for the time it lives.
class PALVEX_API IwRkDebugStartProtectBranch : public IwRootObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkDebugStartProtectBranch;
    explicit IwRkDebugStartProtectBranch(const char* = nullptr) noexcept {}
    ~IwRkDebugStartProtectBranch() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
};

// The debug object; there is none.
PALVEX_API IwRkDebug* IwRkGetDebugObject() noexcept;
PALVEX_API IwRkDebug* IwRkDbg() noexcept;
// Recorders of what an operation met ("IwSPGlobalSolver Surface %d" and
// the like, formatted by the callers).
PALVEX_API void IwRkDebugRecordCurve(const IwObject* curve, const char* label) noexcept;
PALVEX_API void IwRkDebugRecordSurface(const IwObject* surface, const char* label) noexcept;
PALVEX_API void IwRkDebugRecordPoint(const IwVector3d& point, const char* label) noexcept;
PALVEX_API void IwRkDebugRecordValue(double value, const char* label) noexcept;
// Branch and check hooks, named with the calling operation
// ("IwFace::CurveOnClassify"): 1001.
PALVEX_API std::uint32_t IwRkDebugBranch(const char* operation) noexcept;
PALVEX_API std::uint32_t IwRkDebugCheck(const char* operation) noexcept;
// Any other question to the instrumentation: 0.
PALVEX_API long IwRkDebugQuery(const char* question) noexcept;

// Dummies handed out by reference, made on first use and destroyed at exit.
PALVEX_API const IwVector2d& IwRkDebugZeroVector2d();
PALVEX_API const IwVector3d& IwRkDebugZeroVector3d();
PALVEX_API const IwExtent2d& IwRkDebugEmptyExtent2d();
PALVEX_API const IwExtent3d& IwRkDebugEmptyExtent3d();
PALVEX_API IwTA<IwRkDebugContainer*>& IwRkDebugContainers();
