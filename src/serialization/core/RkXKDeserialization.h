#pragma once
// Reader state of the compressed streams, one per deserialization: the
// compressed B-rep and tessellation readers read their values through it.

#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;

class PALVEX_API RkXKDeserialization {
public:
    RkXKDeserialization() noexcept = default;
    RkXKDeserialization(const RkXKDeserialization&) = delete;
    RkXKDeserialization& operator=(const RkXKDeserialization&) = delete;
    ~RkXKDeserialization();

    void Bind(RkDeserialization* owner) noexcept { deserialization = owner; }
    RkDeserialization* GetDeserialization() const noexcept { return deserialization; }

    // Read side. Each read answers nonzero on success and 0 at the end of the
    // data, on a damaged stream or without an owner (out untouched).
    RkDeserialization* GetBitStream() const noexcept { return deserialization; }
    // The owner's PRC version; 0 without owner or read context.
    std::uint32_t GetVersion() const;
    // Null without owner or read context.
    RkDeserializationContext* GetReadContext() const noexcept;
    // n raw bits (0..32) as WriteBits wrote them, the first read most
    // significant.
    std::uint32_t ReadInputBits(std::uint32_t n, std::uint32_t* out);
    std::uint32_t ReadBit(std::uint8_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadCharacter(std::uint8_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadUnsignedInteger(std::uint32_t* out, std::uint32_t flag = 1);
    std::uint32_t ReadDouble(double* out, std::uint32_t flag = 1);
    // Second names of ReadInputBits and ReadBit.
    std::uint32_t ReadBits(std::uint32_t n, std::uint32_t* out) { return ReadInputBits(n, out); }
    std::uint32_t ReadBoolean(std::uint8_t* out, std::uint32_t flag = 1) { return ReadBit(out, flag); }

private:
    RkDeserialization* deserialization = nullptr;
};

// Bit fields of the compressed streams, most significant bit first; 1, or 0
// with the value untouched when a bit cannot be read.
// Unsigned of width n (0..32; 0 reads nothing and gives 0).
PALVEX_API std::uint32_t ReadBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out);
// A sign bit (1: negative), then the magnitude in n − 1 bits. A width below 1
// or above 32 is damage: 0 with the input status 1, nothing read.
PALVEX_API std::uint32_t ReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out);
// A 5-bit width b, then an unsigned value of b bits.
PALVEX_API std::uint32_t ReadNumberOfBitsThenUnsignedInteger(RkXKDeserialization& stream, std::uint32_t& out);
// Second names of the three above.
inline std::uint32_t XKReadUnsignedBits(RkXKDeserialization& stream, std::uint32_t n, std::uint32_t& out) {
    return ReadBits(stream, n, out);
}
inline std::uint32_t XKReadSignedBits(RkXKDeserialization& stream, std::uint32_t n, std::int32_t& out) {
    return ReadSignedBits(stream, n, out);
}
inline std::uint32_t XKReadSizedUnsigned(RkXKDeserialization& stream, std::uint32_t& out) {
    return ReadNumberOfBitsThenUnsignedInteger(stream, out);
}
// Second name of SnapToGrid.
inline double RoundToMultiple(double value, double step) noexcept { return SnapToGrid(value, step); }

// The version of the compressed form being read: process-wide, set by the
// old-form header reader from the stream's compression version.
PALVEX_API void SetXKReadVersion(std::uint32_t version) noexcept;
PALVEX_API std::uint32_t GetXKReadVersion() noexcept;
