#include "rkgeom/stream/RkgValueCoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "rkgeom/stream/RkgDoubleCodeTable.h"

namespace palvex::detail {

namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr std::uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr unsigned kShortBits = 11;
constexpr std::uint16_t kNoRow = 0xFFFF;

// A code of up to 11 bits as its decode needs it, by its 11-bit window: one
// load gives the length the next value's position depends on, without first
// going through the row. Length 0: no short code starts the window.
struct ShortCode {
    std::uint64_t value;  // the row's value (a pattern or a biased exponent)
    std::uint8_t length;
    std::uint8_t kind;
};

struct LongCode {
    std::uint32_t code;
    std::uint16_t row;
    bool operator<(const LongCode& other) const noexcept { return code < other.code; }
};

// Lookup structures built once from the table.
struct DoubleTables {
    // Encoding: per biased exponent, its row and the frequent-value rows of it.
    std::array<std::uint16_t, 2048> exponentRow{};
    std::array<std::uint8_t, 2048> valueCount{};
    std::array<std::uint16_t, 2048> firstValueRow{};
    // Decoding: codes of up to 11 bits by their 11-bit window; longer codes
    // sorted per length.
    std::array<std::uint16_t, 1u << kShortBits> shortRow{};
    std::array<ShortCode, 1u << kShortBits> shortCodes{};
    std::array<std::vector<LongCode>, kDoubleCodeMaxLength + 1> longCodes;

    // Out of line: the lookup of the tables, inlined into every decode,
    // stays a test of the guard.
    [[gnu::noinline]] DoubleTables() {
        shortRow.fill(kNoRow);
        std::uint16_t pendingFirst = 0;
        std::uint8_t pendingCount = 0;
        for (std::uint16_t i = 0; i < kDoubleCodeRowCount; ++i) {
            const DoubleCodeRow& row = kDoubleCodeRows[i];
            if (row.kind == 0) {
                if (pendingCount == 0) {
                    pendingFirst = i;
                }
                ++pendingCount;
            } else {
                const std::size_t e = static_cast<std::size_t>(row.value);
                exponentRow[e] = i;
                valueCount[e] = pendingCount;
                firstValueRow[e] = pendingFirst;
                pendingCount = 0;
            }
            if (row.length <= kShortBits) {
                const unsigned spare = kShortBits - row.length;
                const std::uint32_t base = row.code << spare;
                for (std::uint32_t k = 0; k < (1u << spare); ++k) {
                    shortRow[base + k] = i;
                    shortCodes[base + k] = {row.value, row.length, row.kind};
                }
            } else {
                longCodes[row.length].push_back({row.code, i});
            }
        }
        for (auto& list : longCodes) {
            std::sort(list.begin(), list.end());
        }
    }
};

[[gnu::always_inline]] inline const DoubleTables& Tables() {
    static const DoubleTables tables;
    return tables;
}

std::uint8_t ByteOf(std::uint64_t bits, int i) {
    return static_cast<std::uint8_t>(bits >> (8 * i));
}

// A mantissa byte: a back-reference to the nearest equal byte among those
// already written (B5 down to B(i+1)), else a literal.
void PutMantissaByte(BitWriter& w, const std::uint8_t* b, int i) {
    for (int j = i + 1; j <= 5; ++j) {
        if (b[j] == b[i]) {
            w.Put(static_cast<std::uint32_t>(j - i), 4);  // 0 then the distance in 3 bits
            return;
        }
    }
    w.Put(0x100u | b[i], 9);
}

// The row whose code starts `window` (the next kDoubleCodeMaxLength bits),
// and its code length; kNoRow when none does.
std::uint16_t FindDoubleRow(const DoubleTables& t, std::uint32_t window, unsigned& length) {
    const std::uint16_t shortIndex = t.shortRow[window >> (kDoubleCodeMaxLength - kShortBits)];
    if (shortIndex != kNoRow) {
        length = kDoubleCodeRows[shortIndex].length;
        return shortIndex;
    }
    for (unsigned len = kShortBits + 1; len <= kDoubleCodeMaxLength; ++len) {
        const auto& list = t.longCodes[len];
        const LongCode key{window >> (kDoubleCodeMaxLength - len), 0};
        const auto it = std::lower_bound(list.begin(), list.end(), key);
        if (it != list.end() && it->code == key.code) {
            length = len;
            return it->row;
        }
    }
    return kNoRow;
}

// Finds the row whose code starts the stream.
std::uint32_t GetDoubleRow(BitReader& r, std::uint16_t& rowOut) {
    const DoubleTables& t = Tables();
    unsigned got = 0;
    const std::uint32_t window = r.Peek(kDoubleCodeMaxLength, got);
    unsigned length = 0;
    const std::uint16_t row = FindDoubleRow(t, window, length);
    if (row == kNoRow) {
        return got < kDoubleCodeMaxLength ? kCodingEnd : kCodingDamaged;
    }
    if (length > got) {
        return kCodingEnd;
    }
    r.Skip(length);
    rowOut = row;
    return kCodingOk;
}

std::uint32_t GetMantissa(BitReader& r, std::uint8_t* b) {
    std::uint32_t v = 0;
    if (!r.Get(4, v)) {
        return kCodingEnd;
    }
    b[6] = static_cast<std::uint8_t>((b[6] & 0xF0u) | v);
    for (int i = 5; i >= 0; --i) {
        if (!r.Get(1, v)) {
            return kCodingEnd;
        }
        if (v == 1) {
            if (!r.Get(8, v)) {
                return kCodingEnd;
            }
            b[i] = static_cast<std::uint8_t>(v);
            continue;
        }
        std::uint32_t d = 0;
        if (!r.Get(3, d)) {
            return kCodingEnd;
        }
        if (d == 0 || d == 6) {
            for (int k = i; k >= (d == 0 ? 0 : 1); --k) {
                b[k] = b[i + 1];
            }
            if (d == 6) {
                if (!r.Get(8, v)) {
                    return kCodingEnd;
                }
                b[0] = static_cast<std::uint8_t>(v);
            }
            return kCodingOk;
        }
        if (d == 7 || i + static_cast<int>(d) > 7) {
            return kCodingDamaged;
        }
        b[i] = b[i + d];
    }
    return kCodingOk;
}

// The bits a value's fast decode needs buffered: the longest integer is
// four groups of 1 + 8 bits and the closing 0 (37 bits, one 64-bit window);
// the longest Double a 22-bit code, the sign, the mantissa flag, then at most
// 4 + 5 x 9 + 12 mantissa bits (85), read through two windows, the second up
// to 28 bits on.
constexpr unsigned kIntegerBits = 64;
constexpr unsigned kDoubleBits = 96;

// The integer groups when all their bits are buffered: false, with nothing
// consumed, when fewer are or the groups are damaged (the checked path then
// reports which).
bool TakeByteGroups(BitReader& r, std::uint32_t& value, unsigned& groups) {
    if (r.Available() < kIntegerBits) {
        return false;
    }
    std::uint64_t window = r.WindowAhead(0);
    std::uint32_t v = 0;
    for (unsigned g = 0;; ++g) {
        if ((window >> 63) == 0) {
            value = v;
            groups = g;
            r.Skip(9 * g + 1);
            return true;
        }
        if (g == 4) {
            return false;
        }
        v |= static_cast<std::uint32_t>((window >> 55) & 0xFFu) << (8 * g);
        window <<= 9;
    }
}

// The groups of both integer codings: at most four, low byte first.
std::uint32_t GetByteGroups(BitReader& r, std::uint32_t& value, unsigned& groups) {
    if (TakeByteGroups(r, value, groups)) {
        return kCodingOk;
    }
    for (groups = 0;; ++groups) {
        std::uint32_t more = 0;
        if (!r.Get(1, more)) {
            return kCodingEnd;
        }
        if (more == 0) {
            return kCodingOk;
        }
        if (groups == 4) {
            return kCodingDamaged;
        }
        std::uint32_t byte = 0;
        if (!r.Get(8, byte)) {
            return kCodingEnd;
        }
        value |= byte << (8 * groups);
    }
}

}  // namespace

void PutDouble(BitWriter& w, double v) {
    const DoubleTables& t = Tables();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t magnitude = bits & ~kSignBit;
    const std::uint32_t sign = (bits & kSignBit) != 0 ? 1u : 0u;
    const std::size_t exponent = static_cast<std::size_t>(magnitude >> 52);

    const std::uint16_t first = t.firstValueRow[exponent];
    for (std::uint16_t i = first; i < first + t.valueCount[exponent]; ++i) {
        const DoubleCodeRow& row = kDoubleCodeRows[i];
        if (row.value == magnitude) {
            w.Put(row.code, row.length);
            if (magnitude != 0) {
                w.Put(sign, 1);
            }
            return;
        }
    }
    const DoubleCodeRow& row = kDoubleCodeRows[t.exponentRow[exponent]];
    w.Put(row.code, row.length);
    w.Put(sign, 1);
    if ((bits & kMantissaMask) == 0) {
        w.Put(0, 1);
        return;
    }
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = ByteOf(bits, i);
    }
    w.Put(0x10u | (b[6] & 0x0Fu), 5);
    int run = 1;
    while (run < 7 && b[run + 1] == b[1]) {
        ++run;
    }
    if (run == 1) {
        for (int i = 5; i >= 0; --i) {
            PutMantissaByte(w, b, i);
        }
        return;
    }
    for (int i = 5; i >= run; --i) {
        PutMantissaByte(w, b, i);
    }
    if (b[0] == b[1]) {
        w.Put(0, 4);
    } else {
        w.Put((0x6u << 8) | b[0], 12);
    }
}

std::uint32_t GetUnsignedInteger(BitReader& r, std::uint32_t& out) {
    std::uint32_t value = 0;
    unsigned groups = 0;
    const std::uint32_t status = GetByteGroups(r, value, groups);
    if (status == kCodingOk) {
        out = value;
    }
    return status;
}

std::uint32_t GetInteger(BitReader& r, std::int32_t& out) {
    std::uint32_t value = 0;
    unsigned groups = 0;
    const std::uint32_t status = GetByteGroups(r, value, groups);
    if (status != kCodingOk) {
        return status;
    }
    if (groups > 0 && groups < 4 && (value & (1u << (8 * groups - 1))) != 0) {
        value |= ~0u << (8 * groups);
    }
    out = static_cast<std::int32_t>(value);
    return kCodingOk;
}

std::uint32_t GetRawUInt32(BitReader& r, std::uint32_t& out) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t byte = 0;
        if (!r.Get(8, byte)) {
            return kCodingEnd;
        }
        value |= byte << (8 * i);
    }
    out = value;
    return kCodingOk;
}

// A whole Double, as the checked path reads it, when all its bits are
// buffered: false, with nothing consumed, when fewer are or the code is
// damaged. It decodes from two 64-bit windows, one for the code, sign, flag
// and B6's low half (at most 28 bits), one for the mantissa bytes that
// follow (at most 57 bits: five literals and a closing run with its last
// byte), so that every field is one shift of a register.
bool TakeDouble(BitReader& r, double& out) {
    if (r.Available() < kDoubleBits) {
        return false;
    }
    std::uint64_t window = r.WindowAhead(0);
    unsigned used = 0;
    const auto take = [&](unsigned n) {
        const auto v = static_cast<std::uint32_t>(window >> (64 - n));
        window <<= n;
        used += n;
        return v;
    };
    const DoubleTables& tables = Tables();
    ShortCode code = tables.shortCodes[window >> (64 - kShortBits)];
    if (code.length == 0) {
        unsigned length = 0;
        const std::uint16_t rowIndex =
            FindDoubleRow(tables, static_cast<std::uint32_t>(window >> (64 - kDoubleCodeMaxLength)), length);
        if (rowIndex == kNoRow) {
            return false;
        }
        const DoubleCodeRow& row = kDoubleCodeRows[rowIndex];
        code = {row.value, static_cast<std::uint8_t>(length), row.kind};
    }
    window <<= code.length;
    used = code.length;
    if (code.kind == 0) {
        const std::uint32_t sign = code.value != 0 ? take(1) : 0;
        out = std::bit_cast<double>(code.value | (sign != 0 ? kSignBit : 0));
        r.Skip(used);
        return true;
    }
    const std::uint32_t sign = take(1);
    const std::uint64_t head = (std::uint64_t{sign} << 63) | (code.value << 52);
    if (take(1) == 0) {
        out = std::bit_cast<double>(head);
        r.Skip(used);
        return true;
    }
    // The mantissa bytes go straight into the value's bits, B6's low half
    // first, then B5 down to B0: a literal, a copy of a byte above, or the
    // byte above repeated to the end (B0 then a literal or not).
    std::uint64_t bits = head | (std::uint64_t{take(4)} << 48);
    window = r.WindowAhead(used);
    for (int i = 5; i >= 0; --i) {
        const unsigned at = 8 * static_cast<unsigned>(i);
        // Literals and copies alternate at random in real data: both are
        // decoded and one is selected, so that only the closing run and a
        // damaged distance branch.
        const bool literal = (window >> 63) != 0;
        const auto d = static_cast<unsigned>(window >> 60) & 7u;
        if (!literal && (d == 0 || d >= 6 || i + static_cast<int>(d) > 7)) {
            if (d == 7 || (d != 0 && d != 6)) {
                return false;
            }
            take(4);
            const std::uint64_t above = (bits >> (at + 8)) & 0xFFu;
            // Bytes B(i) down to B0, or to B1 when B0 follows as a literal.
            std::uint64_t span = (std::uint64_t{1} << (at + 8)) - 1;
            if (d == 6) {
                span &= ~std::uint64_t{0xFF};
            }
            bits |= (above * 0x0101010101010101ull) & span;
            if (d == 6) {
                bits |= take(8);
            }
            break;
        }
        const std::uint64_t literalByte = (window >> 55) & 0xFFu;
        // Masked: a literal's bits read as a distance may point past B7.
        const std::uint64_t copiedByte = (bits >> ((at + 8 * d) & 63u)) & 0xFFu;
        const unsigned length = literal ? 9u : 4u;
        bits |= (literal ? literalByte : copiedByte) << at;
        window <<= length;
        used += length;
    }
    out = std::bit_cast<double>(bits);
    r.Skip(used);
    return true;
}

// Flattened: the run decodes without a call per value.
[[gnu::flatten]] std::uint32_t TakeFiniteDoubles(BitReader& r, double* out, std::uint32_t n) {
    std::uint32_t i = 0;
    for (double value = 0.0; i < n; ++i) {
        const std::uint64_t before = r.BitsConsumed();
        if (!TakeDouble(r, value)) {
            break;
        }
        if (!std::isfinite(value)) {
            // Left for the checked read, which reports it.
            r.Rewind(before);
            break;
        }
        out[i] = value;
    }
    return i;
}

std::uint32_t GetDouble(BitReader& r, double& out) {
    if (TakeDouble(r, out)) {
        return kCodingOk;
    }
    std::uint16_t rowIndex = 0;
    const std::uint32_t found = GetDoubleRow(r, rowIndex);
    if (found != kCodingOk) {
        return found;
    }
    const DoubleCodeRow& row = kDoubleCodeRows[rowIndex];
    std::uint32_t sign = 0;
    if (row.kind == 0) {
        if (row.value != 0 && !r.Get(1, sign)) {
            return kCodingEnd;
        }
        out = std::bit_cast<double>(row.value | (sign != 0 ? kSignBit : 0));
        return kCodingOk;
    }
    std::uint32_t hasMantissa = 0;
    if (!r.Get(1, sign) || !r.Get(1, hasMantissa)) {
        return kCodingEnd;
    }
    const std::uint64_t head = (std::uint64_t{sign} << 63) | (row.value << 52);
    if (hasMantissa == 0) {
        out = std::bit_cast<double>(head);
        return kCodingOk;
    }
    std::uint8_t b[8] = {};
    b[7] = ByteOf(head, 7);
    b[6] = ByteOf(head, 6);
    const std::uint32_t mantissa = GetMantissa(r, b);
    if (mantissa != kCodingOk) {
        return mantissa;
    }
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | b[i];
    }
    out = std::bit_cast<double>(bits);
    return kCodingOk;
}

}  // namespace palvex::detail
