#pragma once
// The shape of the readers that make an entity from the code before it: the
// code (0: none, and success), the entity its maker gives, then its read.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/core/RkDeserialization.h"

namespace palvex::detail {

// `make(code)` answers a new entity or null for a code no class answers;
// `read(entity)` its read. 1, or 0 with status 1 after a trace; `out` holds
// the entity only on success.
template <class T, class Make, class Read>
std::uint32_t ReadCodedEntity(RkDeserialization& stream, RkgCountedPtr<T>& out, Make make, Read read) {
    out = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (code == 0) {
        return 1;
    }
    RkgCountedPtr<T> entity(make(code));
    if (!entity || read(*entity.GetPointer()) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    out = entity;
    return 1;
}

}  // namespace palvex::detail
