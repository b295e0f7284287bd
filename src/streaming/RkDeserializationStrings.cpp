// The string forms of the PRC stream: narrow optional texts, and RkString
// texts as UTF-16 bytes (below 4190), UTF-8 (from 4190, scrambled in old-form
// streams that carry a scrambler) and plain UTF-8 (from 6300).

#include <memory>

#include "streaming/RkDeserialization.h"
#include "model/options/RkSerializationFileInfo.h"

namespace {

constexpr std::uint32_t kUtf8StringVersion = 4190;

}  // namespace

std::uint32_t RkDeserialization::ReadAnsiString(char*& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (ReadBoolean(present) == 0) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (present == 0) {
        return 1;
    }
    std::uint32_t length = 0;
    // A Character takes at least 8 bits.
    if (!palvex::detail::ReadCount(*this, 8, length)) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    auto text = std::make_unique<char[]>(std::size_t{length} + 1);
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint8_t c = 0;
        if (ReadCharacter(c) == 0) {
            Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        text[i] = static_cast<char>(c);
    }
    text[length] = 0;
    out = text.release();
    return 1;
}

std::uint32_t RkDeserialization::ReadString(RkString& out) {
    const std::uint32_t version = GetVersion();
    // Streams from 6300 are never scrambled, whatever the block holds.
    if (version >= kUtf8StringVersion &&
        (version >= RkSerializationFileInfo::kCurrentFormVersion || !headerRecord.HasScrambler())) {
        std::unique_ptr<char16_t[]> text;
        if (RkgDeserialization::ReadString(text) == 0) {
            Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        out = RkString(text.get());
        return 1;
    }
    std::uint32_t present = 0;
    if (ReadBoolean(present) == 0) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    out = RkString();
    if (present == 0) {
        return 1;
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(*this, version >= kUtf8StringVersion ? 8 : 1, count)) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (count == 0) {
        return 1;
    }
    if (count > 0xFFFFFFFDu) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    std::uint8_t* raw = headerRecord.GetBuffer1(count + 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (version >= kUtf8StringVersion) {
            std::uint8_t c = 0;
            if (ReadCharacter(c) == 0) {
                Fail(kRkgInputDamaged);
                return PALVEX_TRACE_READ();
            }
            raw[i] = c;
        } else {
            std::uint32_t value = 0;
            if (ReadUnsignedInteger(value) == 0) {
                Fail(kRkgInputDamaged);
                return PALVEX_TRACE_READ();
            }
            raw[i] = static_cast<std::uint8_t>(value);
        }
    }
    std::uint8_t* plain = headerRecord.GetBuffer2(count + 2);
    headerRecord.Unscramble(raw, count, plain);
    plain[count] = 0;
    plain[count + 1] = 0;
    if (version >= kUtf8StringVersion) {
        Utf8ToRkString(reinterpret_cast<const char*>(plain), out);
    } else {
        // UTF-16 code units, least significant byte first; an odd last byte is dropped.
        std::unique_ptr<char16_t[]> units = std::make_unique<char16_t[]>(count / 2 + 1);
        for (std::uint32_t i = 0; i < count / 2; ++i) {
            units[i] = static_cast<char16_t>(plain[2 * i] | (plain[2 * i + 1] << 8));
        }
        units[count / 2] = 0;
        out = RkString(units.get());
    }
    // Bytes that end before their first character read as a count of 0 does
    // (the writer gives an empty text that count), so what was read writes
    // the same bits again.
    if (out.GetLength() == 0) {
        out = RkString();
    }
    return 1;
}
