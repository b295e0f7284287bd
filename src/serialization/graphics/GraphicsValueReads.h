#pragma once
// Value forms the graphics serializers share: 32-bit floats travel as
// Doubles, and PRC indices as index + 1 with 0 for none.

#include <cstdint>

#include "serialization/RkDeserialization.h"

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

inline std::uint32_t BiasedIndex(std::uint32_t index) { return index == 0xFFFFFFFFu ? 0 : index + 1; }
inline std::uint32_t UnbiasedIndex(std::uint32_t value) { return value == 0 ? 0xFFFFFFFFu : value - 1; }

}  // namespace palvex::detail
