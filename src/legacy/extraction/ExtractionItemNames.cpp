/*
 * Turns catalogue texts into item names. FormatItemName expands the text with its arguments and
 * bounds the result, while ItemName and NameItem pass the text on at whatever length it has.
 */
#include "legacy/extraction/ExtractionItemNames.h"

#include <cstdarg>
#include <string>

#include "base/output/RkMessageText.h"
#include "win/WideFormat.h"

namespace palvex::extraction {

namespace {

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

RkString FormatItemName(const RkWChar* key, const RkWChar* defaultFormat, ...) {
    va_list args;
    va_start(args, defaultFormat);
    std::u16string text = FormatWideV(GetMsgFormat(key, defaultFormat), args);
    va_end(args);
    if (text.size() > kMaxItemNameLength) {
        std::size_t length = kMaxItemNameLength;
        // A pair cut in two would leave a lone lead unit.
        if (IsLeadSurrogate(text[length - 1])) {
            // With a lead surrogate at index 254, its trail unit at 255 is already lost to the
            // cut, so the name ends at 254 units.
            --length;
        }
        text.resize(length);
    }
    return RkString(text.c_str());
}

RkString ItemName(const RkWChar* key, const RkWChar* defaultText) { return RkString(GetMsgText(key, defaultText)); }

void NameItem(RkStep& item, const RkWChar* key, const RkWChar* defaultText) {
    item.SetName(RkString(GetMsgText(key, defaultText)));
}

}  // namespace palvex::extraction
