#pragma once
// What every fuzz entry function shares: the contract check that stops the
// run, and the reader over memory that the stream targets read through.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"

// A broken contract is a finding: abort, so that libFuzzer keeps the input and
// the replay test fails.
#define PALVEX_FUZZ_CHECK(condition)                                                              \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: contract broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace palvex::fuzz {

// A serialization into memory: what a value re-encodes to.
class MemoryWriter : public RkgSerialization {
public:
    explicit MemoryWriter(std::uint8_t framing) : out(&sink, 0, framing) { SetOutput(&out); }
    // Ends the section and answers the bytes written.
    std::vector<std::uint8_t> Finish() {
        EndSection();
        return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
    }

    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out;
};

// A stream version from 3000 to 8227 picked by the input's first two bytes,
// so that every version form is reached.
inline std::uint32_t PickVersion(const std::uint8_t* data) {
    constexpr std::uint32_t span = 8227 - 3000 + 1;
    return 3000 + (std::uint32_t{data[0]} << 8 | data[1]) % span;
}

// The fuzz input read as little-endian values; past its end every byte
// reads 0, so a target never runs off the input.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}
    bool More() const { return at < end; }
    std::uint8_t Byte() { return at < end ? *at++ : 0; }
    // Sequenced reads: the low byte is the first, whatever the compiler.
    std::uint16_t Word() {
        const std::uint32_t low = Byte();
        return static_cast<std::uint16_t>(low | std::uint32_t{Byte()} << 8);
    }
    std::uint32_t Long() {
        const std::uint32_t low = Word();
        return low | std::uint32_t{Word()} << 16;
    }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

// The read contract: 1 with the input fine, or 0 with a status set.
inline void CheckAnswer(RkgDeserialization& d, std::uint32_t answer) {
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    PALVEX_FUZZ_CHECK((answer == 1) == (d.GetStatus() == 0));
}

}  // namespace palvex::fuzz
