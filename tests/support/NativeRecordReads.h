#pragma once
// Primitive reads that check each value arrived, for tests that decode native
// records field by field.

#include <gtest/gtest.h>

#include <cstdint>

#include "streaming/RkDeserialization.h"

namespace palvex::test {

inline std::uint32_t Unsigned(RkDeserialization& stream) {
    std::uint32_t value = 0xDEAD;
    EXPECT_EQ(stream.ReadUnsignedInteger(value), 1u);
    return value;
}

inline std::uint32_t Boolean(RkDeserialization& stream) {
    std::uint32_t value = 0xDEAD;
    EXPECT_EQ(stream.ReadBoolean(value), 1u);
    return value;
}

// The base block of an entity without record or attributes: the count only
// from 2302.
inline void SkipEmptyBase(RkDeserialization& stream, std::uint32_t version = 2302) {
    EXPECT_EQ(Boolean(stream), 0u);
    if (version >= 2302) {
        EXPECT_EQ(Unsigned(stream), 0u);
    }
}

}  // namespace palvex::test
