#pragma once
// Helpers of the read-core tests: plain-bit streams written with RKGEOM and
// read back through a deserialization bound to a context of a given version.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "rkgeom/RkgBitStreamTestSupport.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"

// The bytes of one plain-bit section that `write` fills.
inline std::vector<std::uint8_t> PlainBits(const std::function<void(RkgSerialization&)>& write) {
    MemorySerialization out(0, 0);
    write(out);
    out.EndSection();
    return ToVector(out.bytes);
}

// A deserialization over plain bits, bound to a context of `version`.
struct PlainReader {
    explicit PlainReader(std::vector<std::uint8_t> data, std::uint32_t version = 8137)
        : bytes(std::move(data)),
          context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};
