// The font manager library: font keys, lookup and text metrics land here.
#include "fontmgr/RkFontMgr.h"

#include <memory>
#include <optional>

namespace {

// The manager's state so far: what it was made from. Lookup and metrics will
// read it.
struct FontManager {
    RkFontMgrInitializationData data;
};

std::unique_ptr<FontManager> fontManager;
std::optional<std::u16string> symbolFontName;

}  // namespace

void FontLibCreateFontMgr(const RkFontMgrInitializationData& data) {
    fontManager = std::make_unique<FontManager>(FontManager{data});
}

void FontLibDeleteFontMgr() { fontManager.reset(); }

void FontLibSetSymbolFontName(const char16_t* name) {
    if (name == nullptr) {
        symbolFontName.reset();
        return;
    }
    symbolFontName = std::u16string(name);
}

const char16_t* FontLibGetSymbolFontName() { return symbolFontName ? symbolFontName->c_str() : nullptr; }

const RkFontMgrInitializationData* rkfontmgr::detail::CurrentFontMgrData() noexcept {
    return fontManager ? &fontManager->data : nullptr;
}
