#pragma once
// The PRC codings of single values over a bit writer and reader. Reads answer
// a status code: 0 read, 1 damaged, 4 the bits ran out; the value is assigned
// only on 0.

#include <bit>
#include <cstdint>

#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

constexpr std::uint32_t kCodingOk = 0;
constexpr std::uint32_t kCodingDamaged = 1;
constexpr std::uint32_t kCodingEnd = 4;

// Groups of a 1 bit and 8 bits, low byte first, ended by a 0 bit: put whole
// (with the closing bit) up to three groups, in two puts for four.
inline void PutUnsignedInteger(BitWriter& w, std::uint32_t v) {
    const std::uint32_t g0 = 0x100u | (v & 0xFFu);
    if (v < 0x100u) {
        if (v == 0) {
            w.Put(0, 1);
        } else {
            w.Put(g0 << 1, 10);
        }
        return;
    }
    const std::uint32_t g1 = 0x100u | ((v >> 8) & 0xFFu);
    if (v < 0x10000u) {
        w.Put((g0 << 10) | (g1 << 1), 19);
        return;
    }
    const std::uint32_t g2 = 0x100u | ((v >> 16) & 0xFFu);
    if (v < 0x1000000u) {
        w.Put((g0 << 19) | (g1 << 10) | (g2 << 1), 28);
        return;
    }
    w.Put((g0 << 9) | g1, 18);
    w.Put(((g2 << 9) | 0x100u | (v >> 24)) << 1, 19);
}

// The same groups over the two's complement, stopping once the rest is only
// sign extension of the last byte written.
inline void PutInteger(BitWriter& w, std::int32_t v) {
    std::uint32_t last = 0;
    for (;;) {
        const bool lastNegative = (last & 0x80u) != 0;
        if ((v == 0 && !lastNegative) || (v == -1 && lastNegative)) {
            break;
        }
        last = static_cast<std::uint32_t>(v) & 0xFFu;
        w.Put(0x100u | last, 9);
        v >>= 8;
    }
    w.Put(0, 1);
}

// Least significant byte first, each as 8 bits.
inline void PutRawUInt32(BitWriter& w, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        w.Put((v >> (8 * i)) & 0xFFu, 8);
    }
}

PALVEX_API void PutDouble(BitWriter& w, double v);

// The bits the integer groups' fast decode needs buffered: the longest
// integer is four groups of 1 + 8 bits and the closing 0 (37 bits, one
// 64-bit window).
constexpr unsigned kIntegerWindowBits = 64;

// The groups of both integer codings when all their bits are buffered, from
// one window and without a branch per group (inline: most integers of a
// read come through here): false, with nothing consumed, when fewer bits
// are buffered or a fifth group follows (the checked path then reports
// which).
inline bool TakeByteGroups(BitReader& r, std::uint32_t& value, unsigned& groups) {
    if (r.Available() < kIntegerWindowBits) {
        return false;
    }
    const std::uint64_t w = r.WindowAhead(0);
    // Most integers of a read are 0 or below 256 (type codes, counts, flags,
    // indices): those take one test each.
    if ((w >> 63) == 0) {
        value = 0;
        groups = 0;
        r.Skip(1);
        return true;
    }
    if (((w >> 54) & 1u) == 0) {
        value = static_cast<std::uint32_t>(w >> 55) & 0xFFu;
        groups = 1;
        r.Skip(10);
        return true;
    }
    // Group g's flag stands at bit 63 - 9g, its byte in the 8 bits below.
    const auto flags = static_cast<unsigned>(((w >> 63) & 1u) | ((w >> 53) & 2u) | ((w >> 43) & 4u) |
                                             ((w >> 33) & 8u) | ((w >> 23) & 16u));
    const auto g = static_cast<unsigned>(std::countr_one(flags));
    if (g > 4) {
        return false;
    }
    const std::uint64_t bytes = ((w >> 55) & 0xFFu) | (((w >> 46) & 0xFFu) << 8) | (((w >> 37) & 0xFFu) << 16) |
                                (((w >> 28) & 0xFFu) << 24);
    value = static_cast<std::uint32_t>(bytes & ((std::uint64_t{1} << (8 * g)) - 1));
    groups = g;
    r.Skip(9 * g + 1);
    return true;
}

PALVEX_API std::uint32_t GetUnsignedInteger(BitReader& r, std::uint32_t& out);
PALVEX_API std::uint32_t GetInteger(BitReader& r, std::int32_t& out);
PALVEX_API std::uint32_t GetRawUInt32(BitReader& r, std::uint32_t& out);
PALVEX_API std::uint32_t GetDouble(BitReader& r, double& out);
// A Double whose longest coding is buffered whole, decoded without reading
// ahead: false, with nothing consumed, when fewer bits are buffered or the
// code is damaged (GetDouble then reads it field by field and says which).
bool TakeDouble(BitReader& r, double& out);
// Up to n Doubles decoded as TakeDouble does, stopping before the first
// that is not buffered whole, is damaged or is not finite: how many.
std::uint32_t TakeFiniteDoubles(BitReader& r, double* out, std::uint32_t n);

inline std::uint32_t GetBitsCoded(BitReader& r, unsigned n, std::uint32_t& out) {
    return r.Get(n, out) ? kCodingOk : kCodingEnd;
}

}  // namespace palvex::detail
