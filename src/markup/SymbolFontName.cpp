#include "markup/SymbolFontName.h"

#include <memory>

#include "fontmgr/RkFontMgr.h"

namespace {

std::unique_ptr<RkString> symbolFontName;
std::uint8_t symbolFontIsDefault = 0;

}  // namespace

void SetSymbolFontName(RkString* name) {
    symbolFontName.reset(name);
    symbolFontIsDefault = name != nullptr && name->Compare(kDefaultSymbolFontName) == 0 ? 1 : 0;
    if (name != nullptr) {
        FontLibSetSymbolFontName(name->GetText());
    }
}

const RkWChar* GetSymbolFontName(std::uint8_t* isDefaultFont) {
    if (symbolFontName == nullptr) {
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
    }
    if (isDefaultFont != nullptr) {
        *isDefaultFont = symbolFontIsDefault;
    }
    return symbolFontName->GetText();
}
