/*
 * Answers message lookups with the default text and prints formatted wide text to stdout. The
 * print callback walks the format once, collects UTF-8 in a string, and writes it in one go at the
 * end. Its result counts UTF-16 code units, not bytes.
 */
#include "base/RkMessageText.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends UTF-16 text as UTF-8; answers the count of code units read.
int AppendWide(std::string& out, const RkWChar* text) {
    int count = 0;
    for (const RkWChar* p = text; *p != 0; ++p, ++count) {
        char32_t c = *p;
        // Reading p[1] is in bounds because at worst it is the terminating zero. A pair counts as
        // two units: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
            ++count;
        }
        AppendUtf8(out, c);
    }
    return count;
}

}  // namespace

const RkWChar* GetMsgText(const RkWChar*, const RkWChar* defaultText) {
    return defaultText;
}

int PrintMessageCallback(const RkWChar* format, ...) {
    if (format == nullptr) {
        return 0;
    }
    std::string out;
    int count = 0;
    va_list args;
    va_start(args, format);
    for (const RkWChar* p = format; *p != 0; ++p) {
        if (*p == u'%' && p[1] == u'%') {
            out += '%';
            ++count;
            ++p;
        } else if (*p == u'%' && p[1] == u's') {
            // The argument is consumed even when null, which prints nothing, so later %s
            // specifiers still match their own arguments. Other specifiers are copied literally
            // and consume none.
            const RkWChar* arg = va_arg(args, const RkWChar*);
            if (arg != nullptr) {
                count += AppendWide(out, arg);
            }
            ++p;
        } else {
            const RkWChar one[2] = {*p, 0};
            count += AppendWide(out, one);
        }
    }
    va_end(args);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return count;
}
