#pragma once
// The PRC codings of single values over a bit writer and reader. Reads answer
// a status code: 0 read, 1 damaged, 4 the bits ran out; the value is assigned
// only on 0.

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
