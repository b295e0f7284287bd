/*
 * Implements the geometry base: kind tests, the guarded property byte and the destruction notice.
 */
#include "iw/core/IwGeometry.h"

// Derived parts are already destroyed here, so observers may use the object only as an IwGeometry.
IwGeometry::~IwGeometry() { NotifyChange(6); }

std::uint32_t IwGeometry::GetTypeId() const { return kTypeId; }

bool IwGeometry::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwAObject::IsKindOf(typeId); }

std::uint32_t IwGeometry::SetProperty(std::uint8_t value) noexcept {
    if (value != 0 && property != 0 && property != value) return 1007;
    property = value;
    return 1000;
}

bool IwGeometry::IsAnalytic() const { return false; }
