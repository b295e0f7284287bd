#pragma once
// A one-structure PRC file with bits of its geometry section replaced: the
// section is inflated, patched, deflated again and put back, with the
// offsets of everything after it moved. How a test makes a fixture hold an
// entity the fixtures lack.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace palvex::test {

namespace geometry_patch {

// One-structure files: the six offsets of the structure are words at 71
// (the geometry section's is the fifth), then the model-file offset and
// the file size.
constexpr std::size_t kOffsetsAt = 71;
constexpr std::size_t kGeometryAt = kOffsetsAt + 4 * 4;
constexpr std::size_t kExtraGeometryAt = kOffsetsAt + 4 * 5;
constexpr std::size_t kModelFileAt = 95;
constexpr std::size_t kFileSizeAt = 99;

inline std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
           (std::uint32_t{bytes[at + 3]} << 24);
}

inline void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

}  // namespace geometry_patch

// `bits` ("0" and "1") written over the inflated section `slot` (0 the
// structure header, 1 globals, 2 tree, 3 tessellation, 4 geometry, 5 extra
// geometry) from bit `at` on.
inline std::vector<std::uint8_t> PatchSectionBits(const std::vector<std::uint8_t>& file, std::size_t slot,
                                                  std::size_t at, const std::string& bits) {
    using namespace geometry_patch;
    const std::size_t beginAt = kOffsetsAt + 4 * slot;
    const std::size_t endAt = slot + 1 < 6 ? beginAt + 4 : kModelFileAt;
    const std::uint32_t begin = Word(file, beginAt);
    const std::uint32_t end = Word(file, endAt);
    std::vector<std::uint8_t> plain(1u << 16);
    uLongf plainSize = static_cast<uLongf>(plain.size());
    EXPECT_EQ(uncompress(plain.data(), &plainSize, file.data() + begin, end - begin), Z_OK);
    plain.resize(plainSize);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::size_t bit = at + i;
        const auto mask = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        if (bits[i] == '1') {
            plain[bit / 8] |= mask;
        } else {
            plain[bit / 8] &= static_cast<std::uint8_t>(~mask);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> packed(packedSize);
    EXPECT_EQ(compress2(packed.data(), &packedSize, plain.data(), static_cast<uLong>(plain.size()),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    packed.resize(packedSize);
    std::vector<std::uint8_t> out(file.begin(), file.begin() + begin);
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), file.begin() + end, file.end());
    const std::int64_t shift = static_cast<std::int64_t>(packedSize) - static_cast<std::int64_t>(end - begin);
    for (std::size_t word = endAt; word < kModelFileAt; word += 4) {
        PutWord(out, word, static_cast<std::uint32_t>(Word(file, word) + shift));
    }
    for (const std::size_t word : {kModelFileAt, kFileSizeAt}) {
        PutWord(out, word, static_cast<std::uint32_t>(Word(file, word) + shift));
    }
    return out;
}

inline std::vector<std::uint8_t> PatchGeometryBits(const std::vector<std::uint8_t>& file, std::size_t at,
                                                   const std::string& bits) {
    return PatchSectionBits(file, 4, at, bits);
}

// brep_compressed.prc (its bytes given) whose body is a compressed single
// wire body: the type code 156 at bit 70 of its geometry section becomes 155.
inline std::vector<std::uint8_t> CompressedWireBodyFile(const std::vector<std::uint8_t>& brepCompressed) {
    return PatchGeometryBits(brepCompressed, 70, "1100110110");
}

}  // namespace palvex::test
