#include "geometry/RkCoordinateSystem.h"
#include "serialization/RkSerializationWriteContext.h"

// The write context's coordinate systems.

void RkSerializationWriteContext::AddCoordinateSystem(RkCoordinateSystem* system) {
    if (system == nullptr || coordinateSystems.Find(system) >= 0) {
        return;
    }
    // Listed before its preparation, so that a chain that comes back to it
    // stops.
    coordinateSystems.Append(system);
    system->PrepareWritePRC(*this);
}

std::int32_t RkSerializationWriteContext::CoordinateSystemIndex(const RkCoordinateSystem* system) const {
    return system != nullptr ? coordinateSystems.Find(const_cast<RkCoordinateSystem*>(system)) : -1;
}
