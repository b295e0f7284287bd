#pragma once
// The word bit buffer of the compressed 3D tessellation: Huffman streams, the
// texture reuse bits and the coded double arrays travel in it. Inside a word,
// bits fill from bit 0 upwards; on the PRC stream each word goes as four
// bytes, low byte first.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkgSerialization;
class RkgDeserialization;

struct PALVEX_API PrcWordBitStream {
    RkgArray<std::uint32_t> words;
    std::uint32_t current = 0;
    std::uint8_t bitPosition = 0;
    std::uint32_t lastWordBits = 0;
    std::uint32_t readIndex = 0;

    // Each answers 0 on success.
    std::int32_t WriteBit(std::uint32_t bit);
    // Bits 0 .. n-1 of value, least significant first; n at most 32.
    std::int32_t WriteBits(std::uint32_t value, std::uint32_t n);
    // Nonzero at the first bit never written, out unchanged.
    std::int32_t ReadBit(std::uint32_t& out);
    // -1 as soon as a bit is missing.
    std::int32_t ReadBits(std::uint32_t n, std::uint32_t& out);
    // Closes the buffer once after the last write: the current word becomes
    // the last one, even when empty.
    std::int32_t FlushBits();

    // Written bits of a flushed or read buffer, and those not read yet.
    std::uint64_t BitsHeld() const noexcept;
    std::uint64_t BitsLeft() const noexcept;
    // Empties the buffer and every position; storage is kept.
    void Reset() noexcept;
};

// Second name of the same buffer.
using HuffmanBitBuffer = PrcWordBitStream;

// UnsignedInteger word count, each word as four 8-bit writes (low byte
// first), UnsignedInteger lastWordBits. Answers the stream's success (1).
PALVEX_API std::uint32_t WriteWordBitStream(const PrcWordBitStream& buffer, RkgSerialization& stream);
// Mirror of the write into a new buffer read from its start: 0, or -1 with
// the input status set when the stream runs out or the count cannot fit the
// bits left. A buffer of 0 words carries no last-word count.
PALVEX_API std::int32_t ReadWordBitStream(PrcWordBitStream& buffer, RkgDeserialization& stream);
