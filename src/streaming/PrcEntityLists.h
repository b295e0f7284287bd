#pragma once
// Counted lists of PRC entities of one type, as owners write and read them:
// the count of the entries that write an entity, then those entities; on
// reading, entities of another type are read past and leave no entry.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"

namespace palvex::detail {

// Null entries are left out of the count and of the list.
template <class T>
void WritePrcEntityList(RkSerialization& stream, const RkgArray<RkgCountedPtr<T>>& list) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        count += list.data[i] ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (T* const entity = list.data[i].GetPointer()) {
            entity->WritePRC(stream);
        }
    }
}

// A count checked against the bits left, then per entry a type code: `type`
// makes a new T that reads itself and is appended to `out`; any other code is
// read past. The list grows as entities arrive, so a false count allocates
// nothing. False, with a status set, on any failure; what was appended stays.
template <class T>
bool ReadPrcEntityList(RkDeserialization& stream, std::uint32_t type, RkgArray<RkgCountedPtr<T>>& out) {
    std::uint32_t count = 0;
    // A type code takes a bit at least.
    if (!ReadCount(stream, 1, count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            stream.Fail(kRkgInputDamaged);
            return false;
        }
        if (code != type) {
            if (SkipPrcEntity(stream, code) == 0) {
                stream.Fail(kRkgInputDamaged);
                return false;
            }
            continue;
        }
        RkgCountedPtr<T> entity(new T());
        if (entity->ReadPRC(stream) == 0) {
            stream.Fail(kRkgInputDamaged);
            return false;
        }
        out.Append(entity);
    }
    return true;
}

}  // namespace palvex::detail
