#pragma once

// FNV-1a over the eight bytes of each word, low byte first: the pin of a
// result that must not change, word for word.

#include <cstdint>

namespace palvex::test {

struct WordHash {
    std::uint64_t value = 0xcbf29ce484222325ull;

    void Add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 0x100000001b3ull;
        }
    }
};

}  // namespace palvex::test
