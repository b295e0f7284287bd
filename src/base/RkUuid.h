#pragma once
// The 16-byte identifier of a file structure.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkgDeserialization;
class RkgSerialization;

// Four u32 words in order; all zero means "no file structure".
struct PALVEX_API RkUuid {
    std::uint32_t Words[4] = {0, 0, 0, 0};

    constexpr RkUuid() noexcept = default;
    constexpr RkUuid(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) noexcept
        : Words{w0, w1, w2, w3} {}

    constexpr bool IsZero() const noexcept { return (Words[0] | Words[1] | Words[2] | Words[3]) == 0; }

    // Byte-for-byte comparison of the four words.
    constexpr bool operator==(const RkUuid& other) const noexcept {
        return Words[0] == other.Words[0] && Words[1] == other.Words[1] && Words[2] == other.Words[2] &&
               Words[3] == other.Words[3];
    }
    constexpr bool operator!=(const RkUuid& other) const noexcept { return !(*this == other); }

    // Word 0 first, each as an unsigned value: -1, 0 or 1.
    constexpr int Compare(const RkUuid& other) const noexcept {
        for (int i = 0; i < 4; ++i) {
            if (Words[i] != other.Words[i]) {
                return Words[i] < other.Words[i] ? -1 : 1;
            }
        }
        return 0;
    }
    // Four UnsignedIntegers; 0, with status 1 unless one is set, when a read fails.
    std::uint32_t Read(RkgDeserialization& stream);
    // Four UnsignedIntegers.
    std::uint32_t Write(RkgSerialization& stream) const;
};
