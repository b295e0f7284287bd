/*
 * Formats wide text, converts it to UTF-8 and writes it to standard output; PrintText only wraps
 * its arguments for PrintTextV.
 */
#include "base/RkPrint.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "win/TextConversion.h"
#include "win/WideFormat.h"

int PrintText(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = palvex::detail::PrintTextV(format, args);
    va_end(args);
    return length;
}

int palvex::detail::PrintTextV(const RkWChar* format, va_list args) {
    const std::u16string text = FormatWideV(format, args);
    if (text.empty()) {
        return 0;
    }
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // or written.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (needed > 0) {
        std::string bytes(static_cast<std::size_t>(needed), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), needed);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    std::fflush(stdout);
    // Counts UTF-16 units, not bytes: a lone é answers 1 though two bytes go out.
    return static_cast<int>(text.size());
}
