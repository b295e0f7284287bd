#pragma once
// The MD5 message digest (RFC 1321), from which file-structure identifiers
// are made.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API Md5Context {
    std::uint32_t state[4];
    // Bits fed so far, modulo 2^64.
    std::uint64_t bitCount;
    std::uint8_t buffer[64];
};

PALVEX_API void Md5Init(Md5Context& context) noexcept;
PALVEX_API void Md5Update(Md5Context& context, const std::uint8_t* data, std::size_t size) noexcept;
// The 16-byte digest; the context is wiped.
PALVEX_API void Md5Final(std::uint8_t digest[16], Md5Context& context) noexcept;
