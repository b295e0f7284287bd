#pragma once
// Helpers of the bit-stream tests: outputs over memory, bit strings.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"

inline std::vector<std::uint8_t> LoadFixture(const std::string& name) {
    std::ifstream in(std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> ToVector(const RkgArray<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// The first `count` bits of the bytes, most significant first.
inline std::string BitString(const std::uint8_t* bytes, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        s += ((bytes[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
    }
    return s;
}

// Exactly the bits a writer holds.
inline std::string WriterBits(palvex::detail::BitWriter& w) {
    const std::uint64_t n = w.BitCount();
    w.PadAndDrain();
    return BitString(w.Bytes(), static_cast<std::size_t>(n));
}

inline std::string Strip(const std::string& spaced) {
    std::string s;
    for (char c : spaced) {
        if (c == '0' || c == '1') {
            s += c;
        }
    }
    return s;
}

// A serialization attached to an output over a memory array of its own.
class MemorySerialization : public RkgSerialization {
public:
    explicit MemorySerialization(std::uint32_t capacity = 0, std::uint8_t framing = 0) : out(&sink, capacity, framing) {
        SetOutput(&out);
    }

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out;
};
