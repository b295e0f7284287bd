// Seeds: tests/fixtures
// The text conversions over arbitrary bytes: every UTF-8 route (PRC String,
// Utf8ToWide, DecodeUtf8Char, MultiByteToWideChar, RkString(const char*))
// reads the same units; what they read holds no unpaired surrogate and
// round-trips through every UTF-8 writer; the bytes read as UTF-16 units
// round-trip whenever they are well-formed.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "support/Utf8Routes.h"

namespace {

bool WellFormedUtf16(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// What a route read; a route that fails breaks the contract.
std::u16string Read(palvex::test::Utf8Route route, const std::string& bytes) {
    const std::optional<std::u16string> text = route(bytes);
    PALVEX_FUZZ_CHECK(text.has_value());
    return *text;
}

std::u16string ViaMultiByte(const std::string& bytes) {
    return Read(palvex::test::ViaMultiByteToWideChar, bytes);
}

std::string ViaWideCharToMultiByte(const std::u16string& text) {
    if (text.empty()) {
        return "";
    }
    const int n = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0);
    PALVEX_FUZZ_CHECK(needed > 0);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    PALVEX_FUZZ_CHECK(WideCharToMultiByte(CP_UTF8, 0, text.data(), n, bytes.data(), needed) == needed);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string units = ViaMultiByte(bytes);
    PALVEX_FUZZ_CHECK(WellFormedUtf16(units));
    PALVEX_FUZZ_CHECK(Read(palvex::test::ViaDecodeUtf8Char, bytes) == units);
    // The zero-terminated routes and a PRC name read up to the first NUL.
    const std::string head = bytes.substr(0, bytes.find('\0'));
    const std::u16string headUnits = units.substr(0, units.find(u'\0'));
    PALVEX_FUZZ_CHECK(Read(palvex::test::ViaUtf8ToWide, head) == headUnits);
    PALVEX_FUZZ_CHECK(Read(palvex::test::ViaRkString, head) == headUnits);
    PALVEX_FUZZ_CHECK(Read(palvex::test::ViaPrcString, bytes) == headUnits);

    // What was read writes back and reads again unchanged, through both writers.
    PALVEX_FUZZ_CHECK(ViaMultiByte(ViaWideCharToMultiByte(units)) == units);
    char* narrow = WideToUtf8(headUnits.c_str());
    PALVEX_FUZZ_CHECK(narrow != nullptr);
    PALVEX_FUZZ_CHECK(Read(palvex::test::ViaUtf8ToWide, narrow) == headUnits);
    std::free(narrow);

    // The bytes as UTF-16LE units.
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    if (WellFormedUtf16(wide)) {
        PALVEX_FUZZ_CHECK(ViaMultiByte(ViaWideCharToMultiByte(wide)) == wide);
    } else {
        PALVEX_FUZZ_CHECK(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0) ==
                          0);
    }
    return 0;
}
