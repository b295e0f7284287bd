#include "rkgeom/stream/RkgValueCoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "rkgeom/stream/RkgDoubleCodeTable.h"

namespace palvex::detail {

namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr std::uint64_t kMantissaMask = 0x000FFFFFFFFFFFFFull;
constexpr unsigned kShortBits = 11;
constexpr std::uint16_t kNoRow = 0xFFFF;
// The magnitudes from this one on are not finite.
constexpr std::uint64_t kInfinityBits = 0x7FF0000000000000ull;

// A code of up to 11 bits as its decode needs it, by its 11-bit window: one
// load gives the length the next value's position depends on, without first
// going through the row. Length 0: no short code starts the window.
struct ShortCode {
    std::uint8_t length;
    std::uint8_t kind;
    // A biased exponent, or the place of a frequent pattern with kSignFollows
    // when a sign bit follows its code (not for 0), so that the value's
    // length is known before its pattern is loaded.
    std::uint16_t value;
};
constexpr std::uint16_t kSignFollows = 0x8000;
// The frequent patterns, few enough to sit beside the codes in the cache.
constexpr std::size_t kMaxFrequentValues = 64;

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
    std::array<std::uint64_t, kMaxFrequentValues> frequentValues{};
    std::array<std::vector<LongCode>, kDoubleCodeMaxLength + 1> longCodes;

    // Out of line: the lookup of the tables, inlined into every decode,
    // stays a test of the guard.
    [[gnu::noinline]] DoubleTables() {
        shortRow.fill(kNoRow);
        std::uint16_t pendingFirst = 0;
        std::uint8_t pendingCount = 0;
        std::uint16_t frequentCount = 0;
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
                std::uint16_t value = static_cast<std::uint16_t>(row.value);
                if (row.kind == 0) {
                    // Its pattern by its place (the table has 29).
                    frequentValues.at(frequentCount) = row.value;
                    value = static_cast<std::uint16_t>(frequentCount++ | (row.value != 0 ? kSignFollows : 0));
                }
                for (std::uint32_t k = 0; k < (1u << spare); ++k) {
                    shortRow[base + k] = i;
                    shortCodes[base + k] = {row.length, row.kind, value};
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

// The bits a Double's fast decode needs buffered: the longest is a 22-bit
// code, the sign, the mantissa flag, then at most 4 + 5 x 9 + 12 mantissa
// bits (85), read through two windows, the second up to 28 bits on.
constexpr unsigned kDoubleBits = 96;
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
            // The zero row has no sign bit: the published coding writes -0.0
            // as +0.0, and a file must match its encoder byte for byte.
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

namespace {

// The eight bytes from byte `at` of `data`, the first most significant.
[[gnu::always_inline]] inline std::uint64_t BigEndianAt(const std::uint8_t* data, std::uint64_t at) noexcept {
    std::uint64_t w = 0;
    std::memcpy(&w, data + at, sizeof w);
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap64(w);
    }
    return w;
}

// The bits from a value's first on, carried from one value to the next:
// `real` of them are the stream's (the rest 0), so that a run of short values
// decodes without a load per value.
struct DoubleWindow {
    std::uint64_t bits = 0;
    unsigned real = 0;
};

// A value's code, sign, mantissa flag and B6's low half take at most 28 bits.
constexpr unsigned kDoubleHeadBits = 28;

// The Double whose coding starts at bit `at` of `data`, as the checked path
// reads it, when its longest coding (kDoubleBits) is there: its pattern in
// `out` and the bits it took, or 0 for a damaged code. `window` holds the
// bits from `at` on (loaded afresh when it holds fewer than the head needs),
// and then those after the value. The mantissa bytes (at most 57 bits: five
// literals and a closing run with its last byte) come from the 16 bytes from
// the value's first byte on, so that every field is one shift of a register;
// with kDoubleBits buffered, those past the buffered bytes lie in the first
// four of the reader's eight bytes of slack.
[[gnu::always_inline]] inline unsigned DecodeDouble(const DoubleTables& tables, const std::uint8_t* data,
                                                    std::uint64_t at, DoubleWindow& window, std::uint64_t& out) {
    if (window.real < kDoubleHeadBits) {
        window.bits = BigEndianAt(data, at >> 3) << (at & 7);
        window.real = 64 - static_cast<unsigned>(at & 7);
    }
    std::uint64_t bits = window.bits;
    unsigned used = 0;
    const auto take = [&](unsigned n) {
        const auto v = static_cast<std::uint32_t>(bits >> (64 - n));
        bits <<= n;
        used += n;
        return v;
    };
    const ShortCode code = tables.shortCodes[bits >> (64 - kShortBits)];
    unsigned length = code.length;
    unsigned kind = code.kind;
    std::uint64_t value = code.value;
    // A frequent value's sign bit, if one follows (not for 0): known from the
    // code, before the pattern is loaded.
    unsigned signs = (value & kSignFollows) != 0 ? 1 : 0;
    if (length == 0) [[unlikely]] {
        const std::uint16_t rowIndex =
            FindDoubleRow(tables, static_cast<std::uint32_t>(bits >> (64 - kDoubleCodeMaxLength)), length);
        if (rowIndex == kNoRow) {
            return 0;
        }
        kind = kDoubleCodeRows[rowIndex].kind;
        value = kDoubleCodeRows[rowIndex].value;
        signs = kind == 0 && value != 0 ? 1 : 0;
    } else if (kind == 0) {
        value = tables.frequentValues[value & ~kSignFollows];
    }
    if (kind == 0) {
        // One shift past the code and its sign to the next value.
        out = value | (signs != 0 ? (bits << length) & kSignBit : 0);
        window.bits = bits << (length + signs);
        window.real -= length + signs;
        return length + signs;
    }
    bits <<= length;
    used = length;
    const std::uint32_t sign = take(1);
    const std::uint64_t head = (std::uint64_t{sign} << 63) | (value << 52);
    if (take(1) == 0) {
        out = head;
        window.bits = bits;
        window.real -= used;
        return used;
    }
    // The mantissa bytes go straight into the value's bits, B6's low half
    // first, then B5 down to B0: a literal, a copy of a byte above, or the
    // byte above repeated to the end (B0 then a literal or not).
    std::uint64_t pattern = head | (std::uint64_t{take(4)} << 48);
    // The 16 bytes from the value's byte on, whose addresses do not wait for
    // the head's length: the mantissa's bits, 8 to 35 on from that byte,
    // come from them by a shift. All 64 are the stream's.
    const std::uint64_t first = BigEndianAt(data, at >> 3);
    const std::uint64_t second = BigEndianAt(data, (at >> 3) + 8);
    const unsigned from = static_cast<unsigned>(at & 7) + used;
    bits = (first << from) | (second >> (64 - from));
    window.real = 64;
    const unsigned headBits = used;
    for (int i = 5; i >= 0; --i) {
        const unsigned place = 8 * static_cast<unsigned>(i);
        // Literals and copies alternate at random in real data: both are
        // decoded and one is selected, so that only the closing run and a
        // damaged distance branch.
        const bool literal = (bits >> 63) != 0;
        const auto d = static_cast<unsigned>(bits >> 60) & 7u;
        if (!literal && (d == 0 || d >= 6 || i + static_cast<int>(d) > 7)) {
            if (d == 7 || (d != 0 && d != 6)) {
                return 0;
            }
            take(4);
            const std::uint64_t above = (pattern >> (place + 8)) & 0xFFu;
            // Bytes B(i) down to B0, or to B1 when B0 follows as a literal.
            std::uint64_t span = (std::uint64_t{1} << (place + 8)) - 1;
            if (d == 6) {
                span &= ~std::uint64_t{0xFF};
            }
            pattern |= (above * 0x0101010101010101ull) & span;
            if (d == 6) {
                pattern |= take(8);
            }
            break;
        }
        const std::uint64_t literalByte = (bits >> 55) & 0xFFu;
        // Masked: a literal's bits read as a distance may point past B7.
        const std::uint64_t copiedByte = (pattern >> ((place + 8 * d) & 63u)) & 0xFFu;
        const unsigned tokenBits = literal ? 9u : 4u;
        pattern |= (literal ? literalByte : copiedByte) << place;
        // Both shifts by constants, then one select: the next token waits
        // for the flag alone, not for a shift by a count.
        const std::uint64_t afterLiteral = bits << 9;
        const std::uint64_t afterCopy = bits << 4;
        bits = literal ? afterLiteral : afterCopy;
        used += tokenBits;
    }
    out = pattern;
    window.bits = bits;
    window.real -= used - headBits;
    return used;
}

}  // namespace

bool TakeDouble(BitReader& r, double& out) {
    if (r.Available() < kDoubleBits) {
        return false;
    }
    std::uint64_t bits = 0;
    DoubleWindow window;
    const unsigned used = DecodeDouble(Tables(), r.BufferBytes(), r.BufferBit(), window, bits);
    if (used == 0) {
        return false;
    }
    out = std::bit_cast<double>(bits);
    r.Skip(used);
    return true;
}

std::uint32_t TakeFiniteDoubles(BitReader& r, double* out, std::uint32_t n) {
    // The place stays in a register through the run and goes back once; a
    // value the run stops at is not consumed.
    const DoubleTables& tables = Tables();
    const std::uint8_t* const data = r.BufferBytes();
    const std::uint64_t buffered = r.BufferedBits();
    std::uint64_t at = r.BufferBit();
    std::uint32_t i = 0;
    DoubleWindow window;
    for (; i < n && buffered - at >= kDoubleBits; ++i) {
        std::uint64_t bits = 0;
        const unsigned used = DecodeDouble(tables, data, at, window, bits);
        // Damaged or not finite: left for the checked read, which reports it.
        if (used == 0 || (bits & ~kSignBit) >= kInfinityBits) {
            break;
        }
        out[i] = std::bit_cast<double>(bits);
        at += used;
    }
    r.MoveToBufferBit(at);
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
