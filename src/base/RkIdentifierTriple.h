#pragma once
// The three identifiers of a PRC entity's base data.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// CAD identifier, CAD persistent identifier and PRC unique identifier, in the
// order the PRC base data of a referencable entity carries them; 0 = unset.
struct PALVEX_API RkIdentifierTriple {
    std::uint32_t CadIdentifier = 0;
    std::uint32_t CadPersistentIdentifier = 0;
    std::uint32_t PrcUniqueIdentifier = 0;

    bool operator==(const RkIdentifierTriple& other) const noexcept {
        if (this == &other) {
            return true;
        }
        return CadIdentifier == other.CadIdentifier && CadPersistentIdentifier == other.CadPersistentIdentifier &&
               PrcUniqueIdentifier == other.PrcUniqueIdentifier;
    }
    bool operator!=(const RkIdentifierTriple& other) const noexcept { return !(*this == other); }
};
