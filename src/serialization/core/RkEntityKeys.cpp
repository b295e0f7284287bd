// The key bytes that name an entity of another file structure.
#include "rkgeom/stream/RkgDeserialization.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

// The key bytes come from the entity-key computation of the filters; until
// it exists every key is empty, which the reader reads as naming nothing.
std::uint32_t RkSerialization::WriteEntityKey(const RkPRCAllBase* /*entity*/) { return WriteUnsignedInteger(0); }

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
