#include "rkgeom/core/RkgUtf8.h"

namespace palvex::detail {

namespace {

bool IsContinuation(std::uint8_t b) noexcept { return (b & 0xC0) == 0x80; }

// The range the second byte of a sequence must lie in, by its lead byte; the
// sequence length is 0 for a byte that starts none. Encoded surrogates
// (ED A0..BF) are let through here and judged as pairs afterwards.
struct LeadRule {
    int length;
    std::uint8_t low;
    std::uint8_t high;
};

LeadRule RuleOf(std::uint8_t lead) noexcept {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// One sequence without the surrogate pairing: U+FFFD and i past the maximal
// subpart when ill-formed.
char32_t DecodeSequence(const std::uint8_t* bytes, std::size_t count, std::size_t& i) noexcept {
    const std::uint8_t lead = bytes[i++];
    if (lead < 0x80) {
        return lead;
    }
    const LeadRule rule = RuleOf(lead);
    if (rule.length == 0 || i == count || bytes[i] < rule.low || bytes[i] > rule.high) {
        return kReplacementCharacter;
    }
    char32_t c = lead & (0x7F >> rule.length);
    for (int k = 1; k < rule.length; ++k) {
        if (i == count || !IsContinuation(bytes[i])) {
            return kReplacementCharacter;
        }
        c = (c << 6) | (bytes[i++] & 0x3F);
    }
    return c;
}

}  // namespace

char32_t DecodeUtf8(const std::uint8_t* bytes, std::size_t count, std::size_t& i) noexcept {
    const char32_t c = DecodeSequence(bytes, count, i);
    if (c < 0xD800 || c > 0xDFFF) {
        return c;
    }
    if (c >= 0xDC00) {
        return kReplacementCharacter;
    }
    // A high surrogate pairs only with an encoded low one right after it.
    std::size_t next = i;
    if (next + 3 > count || bytes[next] != 0xED || bytes[next + 1] < 0xB0 || bytes[next + 1] > 0xBF) {
        return kReplacementCharacter;
    }
    const char32_t low = DecodeSequence(bytes, count, next);
    if (low < 0xDC00 || low > 0xDFFF) {
        return kReplacementCharacter;
    }
    i = next;
    return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace palvex::detail
