// The session's table of shared coordinate systems.

#include "session/RkStepSession.h"
#include "geometry/RkCoordinateSystem.h"

std::uint32_t RkStepSession::FindOrAddCoordinateSystem(RkCoordinateSystem* system, double tolerance) {
    if (system == nullptr) {
        return 0xFFFFFFFF;
    }
    // Compared by address: a temporary counted pointer would delete a system
    // that nobody holds yet.
    for (std::uint32_t i = 0; i < coordinateSystems.size; ++i) {
        if (coordinateSystems.data[i].GetPointer() == system) {
            return i;
        }
    }
    for (std::uint32_t i = 0; i < coordinateSystems.size; ++i) {
        if (RkCoordinateSystem::IsEqual(*coordinateSystems[static_cast<std::int32_t>(i)].Get(), *system, tolerance)) {
            return i;
        }
    }
    return coordinateSystems.Append(RkgCountedPtr<RkCoordinateSystem>(system));
}
