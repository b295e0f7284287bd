#pragma once
// Every route by which the libraries read UTF-8, each over the same bytes:
// the tests and the text fuzz target check that they agree. Each answers the
// UTF-16 units read, or nothing when the route failed.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/RkString.h"
#include "rkgeom/core/RkgUtf8.h"
#include "rkgeom/stream/RkgBitStream.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgValueCoding.h"
#include "win/TextConversion.h"

namespace palvex::test {

using Utf8Route = std::optional<std::u16string> (*)(const std::string& bytes);

// Zero-terminated: reads up to the first NUL.
inline std::optional<std::u16string> ViaUtf8ToWide(const std::string& bytes) {
    RkWChar* wide = Utf8ToWide(bytes.c_str());
    if (wide == nullptr) {
        return std::nullopt;
    }
    std::u16string text(wide);
    std::free(wide);
    return text;
}

inline std::optional<std::u16string> ViaDecodeUtf8Char(const std::string& bytes) {
    std::u16string text;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* before = p;
        const std::int32_t c = DecodeUtf8Char(p, static_cast<int>(end - p), &p);
        if (c < 0 || c > 0x10FFFF || p <= before || p > end) {
            return std::nullopt;
        }
        palvex::detail::AppendUtf16(static_cast<char32_t>(c), text);
    }
    return text;
}

inline std::optional<std::u16string> ViaMultiByteToWideChar(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    if (length == 0) {
        return std::u16string();
    }
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(needed > 0 ? needed : 0), u'?');
    if (needed <= 0 || MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text.data(), needed) != needed) {
        return std::nullopt;
    }
    return text;
}

// Zero-terminated: reads up to the first NUL.
inline std::optional<std::u16string> ViaRkString(const std::string& bytes) {
    const RkString s(bytes.c_str());
    if (s.GetText() == nullptr) {
        return std::nullopt;
    }
    return std::u16string(s.GetText());
}

// The bytes as a present PRC String in a plain stream; the text answered ends
// at its first NUL, as a name does.
inline std::optional<std::u16string> ViaPrcString(const std::string& bytes) {
    palvex::detail::BitWriter w;
    w.Put(1, 1);
    palvex::detail::PutUnsignedInteger(w, static_cast<std::uint32_t>(bytes.size()));
    for (char c : bytes) {
        w.Put(static_cast<std::uint8_t>(c), 8);
    }
    w.PadAndDrain();
    RkgDeserialization d(w.Bytes(), static_cast<std::uint32_t>(w.ByteCount()), 1);
    std::unique_ptr<char16_t[]> text;
    if (d.ReadString(text) == 0 || text == nullptr) {
        return std::nullopt;
    }
    return std::u16string(text.get());
}

inline const std::pair<const char*, Utf8Route> kUtf8Routes[] = {
    {"Utf8ToWide", ViaUtf8ToWide},
    {"DecodeUtf8Char", ViaDecodeUtf8Char},
    {"MultiByteToWideChar", ViaMultiByteToWideChar},
    {"RkString(const char*)", ViaRkString},
    {"PRC String", ViaPrcString},
};

}  // namespace palvex::test
