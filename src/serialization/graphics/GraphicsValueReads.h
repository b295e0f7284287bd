#pragma once
// Value forms the graphics serializers share: 32-bit floats travel as
// Doubles, and PRC indices as index + 1 with 0 for none.

#include <cstdint>

#include "rkgeom/core/RkgOwnedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"

namespace palvex::detail {

// A Double narrowed into `out`; `out` changes only on success.
inline bool ReadFloatValue(RkDeserialization& stream, float& out) {
    double value = 0.0;
    if (stream.ReadDouble(value) == 0) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// A Bool into `out`; `out` changes only on success.
inline bool ReadFlag(RkDeserialization& stream, bool& out) {
    std::uint8_t value = 0;
    if (stream.ReadBool(value) == 0) {
        return false;
    }
    out = value != 0;
    return true;
}
inline bool ReadFlag(RkDeserialization& stream, std::uint8_t& out) {
    bool value = false;
    if (!ReadFlag(stream, value)) {
        return false;
    }
    out = value ? 1 : 0;
    return true;
}

// An optional entity slot: a Boolean, then when set a type code. `code`
// makes a new T in `slot`, owned before it reads so that a failed read frees
// it with its owner; an entity of another code is passed over and leaves the
// slot as it was. 1, or 0 with a status set.
template <class T>
std::uint32_t ReadOptionalEntity(RkDeserialization& stream, std::uint32_t code, RkgOwnedPtr<T>& slot) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    if (present == 0) {
        return 1;
    }
    std::uint32_t read = 0;
    if (stream.ReadUnsignedInteger(read) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (read != code) {
        return SkipPrcEntity(stream, read) != 0 ? 1 : PALVEX_TRACE_READ();
    }
    slot = new T();
    return slot->ReadPRC(stream) != 0 ? 1 : FailPrcRead(stream);
}

inline std::uint32_t BiasedIndex(std::uint32_t index) { return index == 0xFFFFFFFFu ? 0 : index + 1; }
inline std::uint32_t UnbiasedIndex(std::uint32_t value) { return value == 0 ? 0xFFFFFFFFu : value - 1; }

}  // namespace palvex::detail
