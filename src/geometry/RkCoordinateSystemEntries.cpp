/*
 * Turns a given or moved coordinate system into the entry that its holders share in the session
 * table. Both functions answer early for an identity argument and look up the rest with the same
 * tolerance.
 */
#include "geometry/RkCoordinateSystemEntries.h"

#include "base/RkTypeIds.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

namespace {

// The type test must come first, since it makes the cast valid; a transformation of another type
// counts as not identity.
bool IsIdentity(const RkTransformation3d& transformation) {
    return transformation.IsOfType(kRkCartesianTransformation3dType) &&
           static_cast<const RkCartesianTransformation3d&>(transformation).IsIdentity();
}

}  // namespace

RkCoordinateSystem* AssignedCoordinateSystemEntry(RkCoordinateSystem* system) {
    if (system == nullptr) {
        return nullptr;
    }
    // IsEqual compares effective transformations, so a system whose own shift of 5 is undone by
    // its parent's shift of -5 also becomes null, provided the base data match.
    const RkCoordinateSystem identity;
    if (RkCoordinateSystem::IsEqual(*system, identity, kCoordinateSystemTolerance)) {
        return nullptr;
    }
    return SessionCoordinateSystemEntry(system, kCoordinateSystemTolerance);
}

std::uint32_t MovedCoordinateSystemEntry(RkCoordinateSystem* current, const RkTransformation3d& transformation,
                                         RkCoordinateSystem*& moved) {
    // Set before the early returns, so they leave the caller with the current entry.
    moved = current;
    if (IsIdentity(transformation)) {
        return 0;
    }
    RkgCountedPtr<RkCoordinateSystem> candidate;
    if (current != nullptr) {
        // A copy: the current entry may be shared by other holders.
        candidate = new RkCoordinateSystem(*current);
        const std::uint32_t status = candidate.Get()->Transform(transformation);
        if (status != 0) {
            return status;
        }
    } else {
        candidate = new RkCoordinateSystem(transformation.Clone());
    }
    moved = SessionCoordinateSystemEntry(candidate.Get(), kCoordinateSystemTolerance);
    return 0;
}

}  // namespace palvex::detail
