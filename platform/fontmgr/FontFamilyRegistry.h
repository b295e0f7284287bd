#pragma once
// The process-wide family registry: each family name a lookup matches gets an
// index, in order of first match. It only grows, outlives every font manager
// (keys made under one stay meaningful under the next) and goes at unload.

#include <string_view>

namespace rkfontmgr::detail {

// The index of `family`, registering it on first sight.
int RegisterFontFamily(std::u16string_view family);

// The name at `index`, null when none is registered there. The text stays
// valid for the life of the process.
const char16_t* RegisteredFontFamily(int index) noexcept;

}  // namespace rkfontmgr::detail
