#pragma once
// What the header of a stream sets up for its strings: the seed, the 256-byte
// table built from it, the unscrambler made from the table (old-form streams
// only), the key text handed on to sub-files, work buffers, and the names an
// old-form header section lists.

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkStringCodingBlock {
public:
    static constexpr std::uint32_t kTableSize = 256;

    RkStringCodingBlock() noexcept;
    // Everything but the scrambler, which the copy has none of.
    RkStringCodingBlock(const RkStringCodingBlock& other);
    RkStringCodingBlock& operator=(const RkStringCodingBlock& other);
    ~RkStringCodingBlock();

    // Work buffers of at least n bytes; both grow together, contents dropped.
    std::uint8_t* GetBuffer1(std::uint32_t n);
    std::uint8_t* GetBuffer2(std::uint32_t n);

    // The key text handed on to sub-files: -1 for a null or empty text, or
    // one whose narrow form does not fit the 256-byte text; else 0.
    std::int32_t SetKeyText(const RkString& text);

    // Builds the decoding square from the table; the previous one is freed.
    void MakeDecodingScrambler();
    // The same with the encoding square, for a write.
    void MakeEncodingScrambler();
    bool HasScrambler() const noexcept { return scrambler != nullptr; }
    // `count` bytes unscrambled into `out` (which may be `in`).
    void Unscramble(const std::uint8_t* in, std::uint32_t count, std::uint8_t* out) const;
    // `count` bytes scrambled into `out` (which may be `in`); copied as they
    // are without a scrambler.
    void Scramble(const std::uint8_t* in, std::uint32_t count, std::uint8_t* out) const;

    std::uint64_t Seed = 0;
    std::uint8_t Table[kTableSize] = {};
    char SecondText[kTableSize] = {};
    char KeyText[kTableSize] = {};
    RkgArray<std::uint8_t> Bytes;
    // The names of an old-form header section.
    RkgArray<RkString> Names;

private:
    void FreeScrambler() noexcept;
    void Grow(std::uint32_t n);

    std::uint8_t* scrambler = nullptr;
    std::uint32_t bufferSize = 0;
    std::unique_ptr<std::uint8_t[]> buffer1;
    std::unique_ptr<std::uint8_t[]> buffer2;
};

// The header record every deserialization embeds is this block.
using PrcHeaderRecord = RkStringCodingBlock;
