#pragma once
// The UTF-8 form of library strings, for test expectations.

#include <memory>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"

namespace palvex::test {

// "" for an absent text.
inline std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> bytes(RkStringToNarrow(text));
    return bytes == nullptr ? std::string() : std::string(bytes.get());
}

inline std::vector<std::string> Utf8(const RkgArray<RkString>& texts) {
    std::vector<std::string> result;
    for (std::uint32_t i = 0; i < texts.size; ++i) {
        result.push_back(Utf8(texts[static_cast<std::int32_t>(i)]));
    }
    return result;
}

}  // namespace palvex::test
