#pragma once
// Helpers of the bit-stream tests: outputs over memory, bit strings.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "support/FileBytes.h"

inline std::vector<std::uint8_t> LoadFixture(const std::string& name) { return palvex::test::PrcFixtureBytes(name); }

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

// The bytes of the bits `write` puts, padded to a byte.
inline std::vector<std::uint8_t> WrittenBits(const std::function<void(palvex::detail::BitWriter&)>& write) {
    palvex::detail::BitWriter w;
    write(w);
    w.PadAndDrain();
    return std::vector<std::uint8_t>(w.Bytes(), w.Bytes() + w.ByteCount());
}

// One zlib stream of `prefix` followed by `zeros` zero bytes (at most 64 MiB),
// deflated piecewise so that the test never holds the inflated form.
inline std::vector<std::uint8_t> DeflatePrefixAndZeros(const std::vector<std::uint8_t>& prefix, std::size_t zeros) {
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(1 << 16);
    const std::vector<std::uint8_t> nothing(1 << 16, 0);
    const auto pump = [&](const std::uint8_t* in, std::size_t n, int flush) {
        z.next_in = const_cast<std::uint8_t*>(in);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(prefix.data(), prefix.size(), Z_NO_FLUSH);
    for (std::size_t left = zeros; left > 0;) {
        const std::size_t n = left < nothing.size() ? left : nothing.size();
        pump(nothing.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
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
