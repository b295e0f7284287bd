#pragma once
// WideCharToMultiByte in Linux form: narrow text at the system boundary is
// UTF-8, so every code page converts to UTF-8.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

inline constexpr std::uint32_t CP_ACP = 0;
inline constexpr std::uint32_t CP_UTF8 = 65001;

// Converts `length` UTF-16 units of `text` (-1: through its terminating null,
// which the result then counts) to UTF-8 in `out` of `outSize` bytes. With
// `outSize` 0 it answers the bytes needed and writes nothing. Answers 0 on
// failure: null text, `length` 0, an unpaired surrogate (never replaced, so a
// path never names another file), or an `out` too small. `flags`,
// `defaultChar` and `usedDefaultChar` have no meaning for UTF-8; a non-null
// `usedDefaultChar` is set to 0.
PALVEX_API int WideCharToMultiByte(std::uint32_t codePage, std::uint32_t flags, const RkWChar* text, int length,
                                   char* out, int outSize, const char* defaultChar = nullptr,
                                   int* usedDefaultChar = nullptr);

// MultiByteToWideChar in Linux form: every code page is read as UTF-8. Converts
// `length` bytes of `text` (-1: through its terminating null, which the result
// then counts) to UTF-16 in `out` of `outSize` units; with `outSize` 0 it
// answers the units needed and writes nothing. Each ill-formed sequence
// becomes one U+FFFD (palvex::detail::DecodeUtf8), so a non-empty input never
// fails to convert.
// Answers 0 for a null text, `length` 0, or an `out` too small.
PALVEX_API int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                                   RkWChar* out, int outSize);
