#pragma once
// One zlib stream over one block of bytes.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkgCompressor {
public:
    RkgCompressor() = default;
    // Replaces `out` with the stream; false (out empty) when zlib fails.
    bool Deflate(const std::uint8_t* bytes, std::uint32_t count, RkgArray<std::uint8_t>& out) const;
};

class PALVEX_API RkgDecompressor {
public:
    // `limit` bounds the inflated size (2 GiB by default).
    explicit RkgDecompressor(std::uint64_t limit = std::uint64_t{2} << 30) noexcept : maxSize(limit) {}
    // Replaces `out` with the inflated bytes of exactly one whole stream;
    // false with out empty on anything else.
    bool Inflate(const std::uint8_t* bytes, std::uint32_t count, RkgArray<std::uint8_t>& out) const;

private:
    std::uint64_t maxSize;
};
