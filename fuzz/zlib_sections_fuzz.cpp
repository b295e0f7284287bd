// Seeds: tests/fixtures/prc
// zlib sections, well-formed and damaged. The leading byte picks the form:
// 0 deflates the rest, which must then read as the same values as the rest
// read plain; 1 reads the rest itself as a zlib section; 2 deflates the rest
// and damages one byte of the stream (position and mask from the next two
// bytes). Every read keeps its contract whatever the form.
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"

namespace {

using palvex::fuzz::CheckAnswer;

constexpr int kMostReads = 4096;

struct Value {
    std::uint32_t answer;
    std::uint64_t bits;
};

// Reads values of the five kinds in turn until one fails; what each answered.
std::vector<Value> ReadValues(RkgDeserialization& d) {
    std::vector<Value> values;
    for (int i = 0; i < kMostReads; ++i) {
        Value v{0, 0};
        switch (i % 5) {
        case 0: {
            std::uint32_t x = 0;
            v.answer = d.ReadUnsignedInteger(x);
            v.bits = x;
            break;
        }
        case 1: {
            double x = 0;
            v.answer = d.ReadDouble(x);
            v.bits = std::bit_cast<std::uint64_t>(x);
            break;
        }
        case 2: {
            std::int32_t x = 0;
            v.answer = d.ReadInteger(x);
            v.bits = static_cast<std::uint32_t>(x);
            break;
        }
        case 3: {
            std::uint8_t x = 0;
            v.answer = d.ReadCharacter(x);
            v.bits = x;
            break;
        }
        default: {
            std::uint32_t x = 0;
            v.answer = d.ReadBoolean(x);
            v.bits = x;
            break;
        }
        }
        CheckAnswer(d, v.answer);
        values.push_back(v);
        if (v.answer == 0) {
            break;
        }
    }
    return values;
}

std::vector<std::uint8_t> Deflate(const std::uint8_t* data, std::size_t size) {
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);
    return packed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > (1u << 20)) {
        return 0;
    }
    const int form = data[0] % 3;
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    if (form == 1) {
        RkgDeserialization d(rest, static_cast<std::uint32_t>(restSize), 0);
        ReadValues(d);
        const std::uint32_t status = d.GetStatus();
        PALVEX_FUZZ_CHECK(d.EndSection() == status || status == 0);
        return 0;
    }
    std::vector<std::uint8_t> packed = Deflate(rest, restSize);
    PALVEX_FUZZ_CHECK(!packed.empty());
    if (form == 2) {
        packed[data[1] % packed.size()] ^= static_cast<std::uint8_t>(data[2] | 1);
        RkgDeserialization d(packed.data(), static_cast<std::uint32_t>(packed.size()), 0);
        ReadValues(d);
        return 0;
    }
    RkgDeserialization plain(rest, static_cast<std::uint32_t>(restSize), 1);
    RkgDeserialization zlib(packed.data(), static_cast<std::uint32_t>(packed.size()), 0);
    const std::vector<Value> plainValues = ReadValues(plain);
    const std::vector<Value> zlibValues = ReadValues(zlib);
    PALVEX_FUZZ_CHECK(plainValues.size() == zlibValues.size());
    for (std::size_t i = 0; i < plainValues.size(); ++i) {
        PALVEX_FUZZ_CHECK(plainValues[i].answer == zlibValues[i].answer);
        PALVEX_FUZZ_CHECK(plainValues[i].answer == 0 || plainValues[i].bits == zlibValues[i].bits);
    }
    PALVEX_FUZZ_CHECK(plain.GetStatus() == zlib.GetStatus());
    return 0;
}
