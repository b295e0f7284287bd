/*
 * Computes a message digest over input that may arrive in pieces of differing size. Md5Init sets
 * the starting state, Md5Update gathers bytes in the context's 64-byte buffer and runs Transform
 * each time it fills, and Md5Final pads through Md5Update before writing the state out. The
 * buffer's fill level is not stored but derived from bitCount. A context needs Md5Init before its
 * first update, and again after Md5Final, which zeroes it.
 */
#include "streaming/Md5.h"

#include <cstring>

namespace {

constexpr std::uint32_t kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), as the RFC tabulates them.
constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay within 1 to 31, since a shift by 32 is undefined; kShifts holds 4 to 23.
std::uint32_t RotateLeft(std::uint32_t x, std::uint32_t n) { return (x << n) | (x >> (32 - n)); }

void Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Words are assembled low byte first by shifts, so host byte order and alignment do not
        // matter: bytes 01 02 03 04 give 0x04030201.
        m[i] = std::uint32_t{block[4 * i]} | (std::uint32_t{block[4 * i + 1]} << 8) |
               (std::uint32_t{block[4 * i + 2]} << 16) | (std::uint32_t{block[4 * i + 3]} << 24);
    }
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
        std::uint32_t f = 0;
        std::uint32_t g = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each later round visits the 16 words in another order; here i = 16, 17, 18 picks
            // words 1, 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // d is saved because c overwrites it before a can take it; b changes last, from the old a.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void Md5Init(Md5Context& context) noexcept {
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
    context.bitCount = 0;
    std::memset(context.buffer, 0, sizeof(context.buffer));
}

void Md5Update(Md5Context& context, const std::uint8_t* data, std::size_t size) noexcept {
    // Taken before bitCount advances: after 70 bytes bitCount is 560, so 6 bytes wait in the
    // buffer.
    std::size_t used = static_cast<std::size_t>((context.bitCount / 8) % 64);
    context.bitCount += static_cast<std::uint64_t>(size) * 8;
    while (size > 0) {
        const std::size_t take = size < 64 - used ? size : 64 - used;
        std::memcpy(context.buffer + used, data, take);
        used += take;
        data += take;
        size -= take;
        if (used == 64) {
            Transform(context.state, context.buffer);
            used = 0;
        }
    }
}

void Md5Final(std::uint8_t digest[16], Md5Context& context) noexcept {
    // Saved first, because the padding updates advance bitCount and the length must cover the
    // message alone.
    const std::uint64_t bits = context.bitCount;
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    const std::size_t used = static_cast<std::size_t>((bits / 8) % 64);
    // Pads to 56 modulo 64, leaving 8 bytes for the length, with at least one byte for the 0x80
    // mark: 55 used gives 1, 56 gives 64, 60 gives 60.
    const std::size_t padding = used < 56 ? 56 - used : 120 - used;
    static constexpr std::uint8_t kPadding[64] = {0x80};
    Md5Update(context, kPadding, padding);
    Md5Update(context, length, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(context.state[i] >> (8 * j));
        }
    }
    // Volatile stores, so that the wipe is not optimised away.
    volatile std::uint8_t* wipe = reinterpret_cast<volatile std::uint8_t*>(&context);
    for (std::size_t i = 0; i < sizeof(context); ++i) {
        wipe[i] = 0;
    }
}
