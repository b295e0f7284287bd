/*
 * Keeps one process-wide symbol font name and turns symbol codes into characters that suit it. The
 * name is set on first use, and its default-font flag decides which column of the symbol table the
 * lookups read. The RTF writer builds on the plain lookup and adds escaping. Name and flag are
 * plain globals without a lock, so callers must not change the font while another thread looks
 * symbols up.
 */
#include "markup/SymbolFontName.h"

#include <memory>
#include <string>

#include "fontmgr/RkFontMgr.h"
#include "fontmgr/SymbolFontTable.h"

namespace {

std::unique_ptr<RkString> symbolFontName;
std::uint8_t symbolFontIsDefault = 0;

}  // namespace

void SetSymbolFontName(RkString* name) {
    // `name` must not be the object already kept: reset deletes that one, and the lines below
    // still read `name`.
    symbolFontName.reset(name);
    symbolFontIsDefault = name != nullptr && name->Compare(kDefaultSymbolFontName) == 0 ? 1 : 0;
    if (name != nullptr) {
        FontLibSetSymbolFontName(name->GetText());
    }
}

const RkWChar* GetSymbolFontName(std::uint8_t* isDefaultFont) {
    // Also runs after SetSymbolFontName(nullptr), so a cleared name comes back as the default.
    if (symbolFontName == nullptr) {
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
    }
    if (isDefaultFont != nullptr) {
        *isDefaultFont = symbolFontIsDefault;
    }
    // The text belongs to the kept name; copy it if it must outlast a later SetSymbolFontName.
    return symbolFontName->GetText();
}

namespace {

constexpr std::uint32_t kOwnFontMissing = 32;
constexpr std::uint32_t kUnicodeMissing = 63;

const rkfontmgr::detail::SymbolFontRow* RowOf(std::uint32_t symbolCode) {
    for (const rkfontmgr::detail::SymbolFontRow& row : rkfontmgr::detail::SymbolFontTable()) {
        if (row.code == symbolCode) {
            return &row;
        }
    }
    return nullptr;
}

bool OwnFontIsCurrent() {
    std::uint8_t isDefault = 0;
    GetSymbolFontName(&isDefault);
    return isDefault != 0;
}

void AppendUnicodeEscape(RkString& out, std::uint32_t character) {
    const std::string digits = "\\u" + std::to_string(character) + "?";
    for (const char c : digits) {
        const RkWChar unit = static_cast<RkWChar>(c);
        out.Append(1, &unit);
    }
}

}  // namespace

std::uint32_t GetSymbolFontCharacter(std::uint32_t symbolCode) {
    const bool own = OwnFontIsCurrent();
    const rkfontmgr::detail::SymbolFontRow* const row = RowOf(symbolCode);
    if (row == nullptr) {
        return own ? kOwnFontMissing : kUnicodeMissing;
    }
    return own ? row->own : row->unicode;
}

RkString& GetSymbolFontCharacterRtf(RkString& out, std::uint32_t symbolCode) {
    out = RkString(u"");
    // The pair of private-use characters these two codes stand for.
    constexpr std::uint32_t kFirst = 58369;
    constexpr std::uint32_t kSecond = 58370;
    // Tested before the single lookup, because these codes need two characters and a table row
    // gives one.
    if (!OwnFontIsCurrent() && (symbolCode == 43 || symbolCode == 44)) {
        AppendUnicodeEscape(out, symbolCode == 43 ? kFirst : kSecond);
        AppendUnicodeEscape(out, symbolCode == 43 ? kSecond : kFirst);
        return out;
    }
    const std::uint32_t character = GetSymbolFontCharacter(symbolCode);
    if (character >= 128) {
        AppendUnicodeEscape(out, character);
        return out;
    }
    const RkWChar unit = static_cast<RkWChar>(character);
    // Unescaped, these would open or close an RTF group or start a control word.
    if (unit == u'{' || unit == u'}' || unit == u'\\') {
        const RkWChar escape = u'\\';
        out.Append(1, &escape);
    }
    out.Append(1, &unit);
    return out;
}

std::uint16_t GetSymbolFontCharUnicode(std::uint16_t ownCharacter) {
    // The first row with this character wins if several codes share it.
    for (const rkfontmgr::detail::SymbolFontRow& row : rkfontmgr::detail::SymbolFontTable()) {
        if (row.own == ownCharacter) {
            return row.unicode;
        }
    }
    return kUnicodeMissing;
}
