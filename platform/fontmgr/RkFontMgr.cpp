// The font manager's front: its lifetime, the names the library keeps, lookup
// and measuring over the current backend, and what holds without a manager.
// The key's members that name no measure are defined here: they measure
// through the current manager, which the key itself does not know.
#include "fontmgr/RkFontMgr.h"

#include <memory>
#include <optional>
#include <string_view>

#include "fontmgr/FontBackend.h"
#include "fontmgr/FontFamilyRegistry.h"
#include "fontmgr/FontManager.h"
#include "fontmgr/FontText.h"
#include "fontmgr/FreeTypeFontBackend.h"
#include "fontmgr/RkFontMeasure.h"
#include "fontmgr/SymbolFontTable.h"

namespace {

constexpr std::u16string_view kSymbolFontName = u"QRV SYMBOLS";
constexpr std::u16string_view kUnknownFontName = u"QRV UNKNOWN";

// The functions below use the backend without testing it, so a manager must have one by the time
// it is placed in fontManager.
struct FontManager {
    RkFontMgrInitializationData data;
    std::vector<std::u16string> rejected;
    std::unique_ptr<rkfontmgr::detail::FontBackend> backend;
};

// A static owner, so that unload deletes a manager the host never deleted:
// its destructor runs with the process's other exit handlers, while
// fontconfig and FreeType are still loaded.
std::unique_ptr<FontManager> fontManager;
// These two names stand outside FontManager and so outlast a deleted or replaced manager. This
// symbolFontName chooses the family FontLibGetSymbolFontKey looks up, while the one in the
// manager's data chooses the face behind the internal font.
std::optional<std::u16string> symbolFontName;
std::optional<std::u16string> defaultFontName;

std::u16string_view TextOf(const char16_t* text) { return text != nullptr ? text : u""; }

// The family texts that name none use.
std::u16string DefaultFontName() {
    // The first name found wins: the one kept by FontLibSetDefaultFontName, then the manager's
    // data, then the backend's first family. The last two need a manager, so callers check for one
    // first.
    if (defaultFontName) {
        return *defaultFontName;
    }
    if (!fontManager->data.defaultFontName.empty()) {
        return fontManager->data.defaultFontName;
    }
    return fontManager->backend->FirstFamily();
}

// A key of the given size and attributes that names no family yet.
RkFontKey UnmatchedKey(std::uint16_t size, char attributes, EPRCCharSet charSet) {
    RkFontKey key;
    const bool bold = (attributes & FontAttributeBold) != 0;
    const bool italic = (attributes & FontAttributeItalic) != 0;
    // The style index packs two flags: attributes 6 (bold 2 and italic 4) give 1 + 2 = 3, and
    // italic alone gives 2. Family -1 stays in place when a lookup fails.
    key.Set(-1, (bold ? 1 : 0) + (italic ? 2 : 0), size);
    key.SetAttributes(attributes);
    key.SetCharSet(charSet);
    return key;
}

}  // namespace

void FontLibCreateFontMgr(const RkFontMgrInitializationData& data) {
    // The old manager goes before the new backend is built, so the two never exist together, and
    // an exception while building leaves no manager. The new one is published only once its
    // backend is set.
    fontManager.reset();
    auto manager = std::make_unique<FontManager>();
    manager->data = data;
    manager->backend = rkfontmgr::detail::CreateFreeTypeFontBackend(data, manager->rejected);
    fontManager = std::move(manager);
}

void FontLibDeleteFontMgr() { fontManager.reset(); }

void FontLibSetSymbolFontName(const char16_t* name) {
    if (name == nullptr) {
        symbolFontName.reset();
        return;
    }
    // The new string is complete before the old one is replaced, so `name` may be the very pointer
    // FontLibGetSymbolFontName returned.
    symbolFontName = std::u16string(name);
}

// The pointer leads into the kept string and holds only until the name is next set or forgotten.
// An empty name that was set comes back as "", not as null.
const char16_t* FontLibGetSymbolFontName() { return symbolFontName ? symbolFontName->c_str() : nullptr; }

bool FontLibFindFontKey(const char16_t* name, std::uint16_t size, char attributes, RkFontKey& key,
                        EPRCCharSet charSet) {
    // The key is filled before anything can fail, so after false it still carries the size,
    // attributes and character set asked for.
    key = UnmatchedKey(size, attributes, charSet);
    if (!fontManager) {
        return false;
    }
    std::u16string wanted(TextOf(name));
    // The default name replaces the wanted one before the symbol test below, so a default of "QRV
    // SYMBOLS" leads to the internal font.
    if (wanted.empty() || wanted == kUnknownFontName) {
        wanted = DefaultFontName();
        if (wanted.empty()) {
            return false;
        }
    }
    int family = -1;
    // The internal font is registered without asking the backend. The lookup therefore succeeds
    // even when no face stands behind it; FaceOfKey finds that out on measuring.
    if (wanted == kSymbolFontName) {
        family = rkfontmgr::detail::RegisterFontFamily(kSymbolFontName);
    } else {
        std::u16string matched;
        if (!fontManager->backend->MatchFamily(wanted, key.IsBold(), key.IsItalic(), matched)) {
            return false;
        }
        family = rkfontmgr::detail::RegisterFontFamily(matched);
    }
    key.Set(family, key.FontStyleIndex(), key.FontSizeIndex());
    return true;
}

bool FontLibFindFontKey(const char16_t* name, std::uint16_t size, RkFontKey& key, bool bold, bool italic,
                        bool underlined, bool strikeOut) {
    // Bold and underlined give 2 | 8 = 10. With no flag set the byte is 0, not
    // FontAttributeNormal.
    const std::uint32_t attributes = (bold ? FontAttributeBold : 0u) | (italic ? FontAttributeItalic : 0u) |
                                     (underlined ? FontAttributeUnderlined : 0u) |
                                     (strikeOut ? FontAttributeStrikeOut : 0u);
    return FontLibFindFontKey(name, size, static_cast<char>(attributes), key, PRCCharSetDefault);
}

// The lookup's result is not passed on: when it fails, the returned key is invalid, which IsValid
// shows. A kept name that is empty counts as a name, so it leads to the default font and not to
// the internal one.
RkFontKey FontLibGetSymbolFontKey() {
    const std::u16string_view name = symbolFontName ? std::u16string_view(*symbolFontName) : kSymbolFontName;
    RkFontKey key;
    const std::u16string terminated(name);
    FontLibFindFontKey(terminated.c_str(), 10, FontAttributeNormal, key, PRCCharSetDefault);
    return key;
}

void FontLibSetDefaultFontName(const char16_t* name) {
    if (name == nullptr || *name == 0) {
        defaultFontName.reset();
        return;
    }
    defaultFontName = std::u16string(name);
}

void FontLibGetFontName(int index, std::u16string& name) {
    name.clear();
    if (!fontManager || index < 0) {
        return;
    }
    const std::vector<std::u16string>& families = fontManager->backend->Families();
    if (static_cast<std::size_t>(index) < families.size()) {
        name = families[static_cast<std::size_t>(index)];
    }
}

void FontLibGetFontNameForRTF(std::u16string&) {}

void FontLibGetFontNameWithPrefix(std::u16string&, bool* flag) {
    if (flag != nullptr) {
        *flag = false;
    }
}

// Unlike FontLibFindFontKey, this puts no default in place of a name: an empty one has no type,
// and "QRV UNKNOWN" goes to the backend like any other.
EFontType FontLibGetTypeFontFromName(const char16_t* name) {
    const std::u16string_view wanted = TextOf(name);
    if (!fontManager || wanted.empty()) {
        return FontTypeNone;
    }
    if (wanted == kSymbolFontName) {
        return FontTypeInternal;
    }
    return fontManager->backend->TypeOfName(wanted);
}

float FontLibCreateTextByVector(const RkFontKey& key, const char16_t* text, bool* missing) {
    bool anyMissing = false;
    const float advance = rkfontmgr::detail::TextAdvance(key, text, anyMissing);
    if (missing != nullptr) {
        *missing = anyMissing;
    }
    return advance * key.GetFontScale();
}

// The text is not looked at, so missing glyphs do not make the answer false.
bool FontLibCreateTextByBmp(const RkFontKey& key, const char16_t*) {
    return rkfontmgr::detail::FaceOfKey(key) >= 0;
}

float FontLibEstimateLength(bool resolved, const char16_t* text, const char16_t* fontName, EFontType type,
                            float& descentRatio, float& characterWidth, float& descent, float& ascent,
                            float& heightFactor, bool& attributeFlag, EPRCCharSet& charSet, bool& ok) {
    attributeFlag = false;
    charSet = PRCCharSetDefault;
    ok = false;
    // The backend fills a local estimate, so one that gives up halfway cannot leave the caller's
    // five measures partly changed.
    rkfontmgr::detail::LengthEstimate estimate;
    if (!fontManager ||
        !fontManager->backend->EstimateLength(resolved, TextOf(text), TextOf(fontName), type, estimate)) {
        return 0.0f;
    }
    descentRatio = estimate.descentRatio;
    characterWidth = estimate.characterWidth;
    descent = estimate.descent;
    ascent = estimate.ascent;
    heightFactor = estimate.heightFactor;
    attributeFlag = estimate.attributeFlag;
    charSet = estimate.charSet;
    ok = true;
    return estimate.length;
}

int FontLibGetResolution() { return 96; }

namespace rkfontmgr::detail {

// The pointer holds until the manager is deleted or replaced.
const RkFontMgrInitializationData* CurrentFontMgrData() noexcept {
    return fontManager ? &fontManager->data : nullptr;
}

const std::vector<std::u16string>& RejectedFontFiles() noexcept {
    // The empty list is static because a reference to it is returned. The manager's own list, in
    // contrast, ends with the manager.
    static const std::vector<std::u16string> none;
    return fontManager ? fontManager->rejected : none;
}

void InstallFontBackend(std::unique_ptr<FontBackend> backend) {
    // A manager without a backend could answer nothing: none is no manager.
    if (!backend) {
        fontManager.reset();
        return;
    }
    // An existing manager keeps its data and rejected files and changes only its backend; a new
    // one starts with empty data. Keys stay usable, as their faces are looked up again for each
    // measurement.
    if (!fontManager) {
        fontManager = std::make_unique<FontManager>();
    }
    fontManager->backend = std::move(backend);
}

// Bold and italic come from the attribute byte, not from the style index, so AddAttributes alone
// can change the face. For the internal font the family is the one in the manager's data, or the
// default font when that is empty.
int FaceOfKey(const RkFontKey& key) {
    if (!fontManager || !key.IsValid()) {
        return -1;
    }
    FontBackend& backend = *fontManager->backend;
    if (key.IsInternal()) {
        const std::u16string& behind = fontManager->data.symbolFontName;
        const std::u16string name = behind.empty() ? DefaultFontName() : behind;
        return name.empty() ? -1 : backend.FindFace(name, key.IsBold(), key.IsItalic());
    }
    return backend.FindFace(key.GetFontFamilyName(), key.IsBold(), key.IsItalic());
}

EFontType TypeOfKey(const RkFontKey& key) {
    if (!fontManager || !key.IsValid()) {
        return FontTypeNone;
    }
    return key.IsInternal() ? FontTypeInternal : fontManager->backend->TypeOfName(key.GetFontFamilyName());
}

// Without a manager FaceOfKey answers -1, and the test then keeps fontManager from being used. A
// face of 0 or more must come from the current backend.
float FaceAscent(int face) { return face >= 0 ? fontManager->backend->Ascent(face) : 0.0f; }

float FaceDescent(int face) { return face >= 0 ? fontManager->backend->Descent(face) : 0.0f; }

// `missing` is only ever set here, never cleared, so the caller starts it at false.
float TextAdvance(const RkFontKey& key, const char16_t* text, bool& missing) {
    if (text == nullptr || *text == 0) {
        // An empty text is no measure of the key.
        if (!key.IsValid() || !fontManager) {
            missing = true;
        }
        return 0.0f;
    }
    const int face = FaceOfKey(key);
    if (face < 0) {
        missing = true;
        return 0.0f;
    }
    FontBackend& backend = *fontManager->backend;
    const bool internal = key.IsInternal();
    // The sum is kept in double so that rounding does not build up over a long text; it is
    // narrowed once, at the end.
    double advance = 0.0;
    while (*text != 0) {
        // NextCodePoint moves `text` on, which is what ends the loop.
        char32_t codePoint = NextCodePoint(text);
        // The internal font's text is in its own characters.
        if (internal && codePoint != kNoCodePoint) {
            // A character without a row in the table becomes kNoCodePoint. It still goes to the
            // backend and is not skipped.
            codePoint = SymbolFontUnicode(codePoint);
        }
        advance += backend.Advance(face, codePoint, missing);
    }
    return static_cast<float>(advance);
}

}  // namespace rkfontmgr::detail

namespace {

// What keys measure with when their caller names no measure.
class CurrentManagerMeasure final : public RkFontMeasure {
public:
    // The class holds no state: each call reaches whatever manager is current, so the one constant
    // object below stays right when managers change.
    int FaceOf(const RkFontKey& key) const override { return rkfontmgr::detail::FaceOfKey(key); }
    float Ascent(int face) const override { return rkfontmgr::detail::FaceAscent(face); }
    float Descent(int face) const override { return rkfontmgr::detail::FaceDescent(face); }
    float Advance(const RkFontKey& key, const char16_t* text, bool& missing) const override {
        return rkfontmgr::detail::TextAdvance(key, text, missing);
    }
};

// Constant-initialised: keys may be measured from other libraries' load-time code.
constexpr CurrentManagerMeasure currentManagerMeasure{};

}  // namespace

EFontType RkFontKey::GetType() const { return rkfontmgr::detail::TypeOfKey(*this); }

// The argument selects the overload that takes a measure, so this does not call itself. The
// members below work the same way.
bool RkFontKey::LoadInternal() const { return LoadInternal(currentManagerMeasure); }

float RkFontKey::GetFontAscent(bool exact) const { return GetFontAscent(currentManagerMeasure, exact); }

float RkFontKey::GetFontDescent(bool exact) const { return GetFontDescent(currentManagerMeasure, exact); }

float RkFontKey::GetFontAdvance(const char16_t* text, bool exact) const {
    return GetFontAdvance(currentManagerMeasure, text, exact);
}

void RkFontKey::GetTextBox(const char16_t* text, float& width, float& height, bool exact) const {
    GetTextBox(currentManagerMeasure, text, width, height, exact);
}
