// Font keys: plain values over the family registry; their metrics come from
// the current manager's face for the key's family and style.
#include "fontmgr/RkFontKey.h"

#include <string_view>
#include <type_traits>

#include "fontmgr/FontFamilyRegistry.h"
#include "fontmgr/FontManager.h"

static_assert(std::is_trivially_copyable_v<RkFontKey>, "arrays of keys copy them bitwise");

void RkFontKey::Set(int familyIndex, int styleIndex, int sizeIndex) {
    family_ = familyIndex;
    style_ = styleIndex;
    size_ = sizeIndex;
}

void RkFontKey::SetAttributes(char attributes) { attributes_ = static_cast<std::uint8_t>(attributes); }

void RkFontKey::AddAttributes(EFontAttributes attributes) {
    if (static_cast<std::uint32_t>(attributes) <= 0xFF) {
        attributes_ = static_cast<std::uint8_t>(attributes_ | attributes);
    }
}

bool RkFontKey::IsValid() const { return rkfontmgr::detail::RegisteredFontFamily(family_) != nullptr; }

bool RkFontKey::operator==(const RkFontKey& other) const {
    return family_ == other.family_ && style_ == other.style_ && size_ == other.size_ &&
           attributes_ == other.attributes_;
}

const char16_t* RkFontKey::GetFontFamilyName() const {
    const char16_t* name = rkfontmgr::detail::RegisteredFontFamily(family_);
    return name != nullptr ? name : u"";
}

EFontType RkFontKey::GetType() const { return rkfontmgr::detail::TypeOfKey(*this); }

bool RkFontKey::IsInternal() const { return std::u16string_view(GetFontFamilyName()) == u"QRV SYMBOLS"; }

bool RkFontKey::LoadInternal() const { return IsInternal() && rkfontmgr::detail::FaceOfKey(*this) >= 0; }

float RkFontKey::GetFontAscent(bool) const {
    return rkfontmgr::detail::FaceAscent(rkfontmgr::detail::FaceOfKey(*this));
}

float RkFontKey::GetFontDescent(bool) const {
    return rkfontmgr::detail::FaceDescent(rkfontmgr::detail::FaceOfKey(*this));
}

float RkFontKey::GetFontAdvance(const char16_t* text, bool) const {
    bool missing = false;
    return rkfontmgr::detail::TextAdvance(*this, text, missing);
}

void RkFontKey::GetTextBox(const char16_t* text, float& width, float& height, bool) const {
    width = GetFontAdvance(text, true);
    height = GetFontAscent(true);
}
