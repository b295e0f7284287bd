/*
 * Supplies a debug layer that records nothing: the object getters return null, the recording calls
 * drop their arguments, and branches and checks answer 1001. The classes recognise their own type
 * id alone. The zero vectors, empty extents and container list are function-local statics, built
 * on first use and shared by all callers.
 */
#include "iw/rk/IwRkDebug.h"

IwRkDebugContainer::~IwRkDebugContainer() = default;
std::uint32_t IwRkDebugContainer::GetTypeId() const { return kTypeId; }
bool IwRkDebugContainer::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

IwRkDebug::~IwRkDebug() = default;
std::uint32_t IwRkDebug::GetTypeId() const { return kTypeId; }
bool IwRkDebug::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

IwRkDebugStartProtectBranch::~IwRkDebugStartProtectBranch() = default;
std::uint32_t IwRkDebugStartProtectBranch::GetTypeId() const { return kTypeId; }
bool IwRkDebugStartProtectBranch::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId; }

// Both getters return null in every case, so a caller must test the result before using it.
IwRkDebug* IwRkGetDebugObject() noexcept { return nullptr; }
IwRkDebug* IwRkDbg() noexcept { return nullptr; }
void IwRkDebugRecordCurve(const IwObject*, const char*) noexcept {}
void IwRkDebugRecordSurface(const IwObject*, const char*) noexcept {}
void IwRkDebugRecordPoint(const IwVector3d&, const char*) noexcept {}
void IwRkDebugRecordValue(double, const char*) noexcept {}
std::uint32_t IwRkDebugBranch(const char*) noexcept { return 1001; }
std::uint32_t IwRkDebugCheck(const char*) noexcept { return 1001; }
long IwRkDebugQuery(const char*) noexcept { return 0; }

const IwVector2d& IwRkDebugZeroVector2d() {
    static const IwVector2d zero{0, 0};
    return zero;
}
const IwVector3d& IwRkDebugZeroVector3d() {
    static const IwVector3d zero{0, 0, 0};
    return zero;
}
const IwExtent2d& IwRkDebugEmptyExtent2d() {
    static const IwExtent2d empty{};
    return empty;
}
const IwExtent3d& IwRkDebugEmptyExtent3d() {
    static const IwExtent3d empty{};
    return empty;
}
// The list is handed out by non-const reference, so what one caller adds is seen by the others.
IwTA<IwRkDebugContainer*>& IwRkDebugContainers() {
    static IwTA<IwRkDebugContainer*> containers;
    return containers;
}
