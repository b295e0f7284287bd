#pragma once
// The compressed body of brep_compressed.prc (written by an independent
// writer), as a string of bits: the inflated geometry section from the bit
// after the body's type code 156 to its end (padding included).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileBytes.h"

namespace palvex::test {

// The body starts here in the inflated geometry section, after the type code.
constexpr std::uint32_t kBrepCompressedBodyBit = 80;

// The geometry section of the file, inflated (offset word 4 of the
// structure's six at byte 71, the next section's after it).
inline std::vector<std::uint8_t> BrepCompressedGeometrySection() {
    const std::vector<std::uint8_t> file = PrcFixtureBytes("brep_compressed.prc");
    EXPECT_EQ(file.size(), 609u);
    if (file.size() != 609u) {
        return {};
    }
    const auto word = [&](std::size_t at) {
        return std::uint32_t{file[at]} | (std::uint32_t{file[at + 1]} << 8) | (std::uint32_t{file[at + 2]} << 16) |
               (std::uint32_t{file[at + 3]} << 24);
    };
    const std::uint32_t begin = word(71 + 16);
    const std::uint32_t end = word(71 + 20);
    std::vector<std::uint8_t> plain(4096);
    uLongf size = static_cast<uLongf>(plain.size());
    EXPECT_EQ(uncompress(plain.data(), &size, file.data() + begin, end - begin), Z_OK);
    plain.resize(size);
    return plain;
}

// The body's bits, as '0' and '1'.
inline std::string BrepCompressedBodyBits() {
    const std::vector<std::uint8_t> section = BrepCompressedGeometrySection();
    std::string bits;
    for (std::size_t bit = kBrepCompressedBodyBit; bit < section.size() * 8; ++bit) {
        bits.push_back(((section[bit / 8] >> (7 - bit % 8)) & 1) != 0 ? '1' : '0');
    }
    return bits;
}

}  // namespace palvex::test
