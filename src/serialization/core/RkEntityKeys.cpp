// The key bytes that name an entity of another file structure.
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

// RkSerialization::WriteEntityKey is defined with the key writers.

std::uint32_t RkDeserialization::ReadEntityKey(std::int32_t /*fileStructureIndex*/, std::uint32_t /*entityIndex*/,
                                               RkgCountedPtr<RkPRCAllBase>& out) {
    out = nullptr;
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(*this, 8, count)) {
        Fail(kRkgInputDamaged);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        if (ReadCharacter(byte) == 0) {
            Fail(kRkgInputDamaged);
            return 0;
        }
    }
    // Matching the bytes against the entities of the file structure named
    // waits for the entity-key computation.
    return 1;
}
