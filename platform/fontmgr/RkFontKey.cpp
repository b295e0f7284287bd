// Font keys: plain values over the family registry; their metrics come from
// the face the given measure finds for the key's family and style.
#include "fontmgr/RkFontKey.h"

#include <string_view>
#include <type_traits>

#include "fontmgr/FontFamilyRegistry.h"
#include "fontmgr/RkFontMeasure.h"

static_assert(std::is_trivially_copyable_v<RkFontKey>, "arrays of keys copy them bitwise");

void RkFontKey::Set(int familyIndex, int styleIndex, int sizeIndex) {
    family_ = familyIndex;
    style_ = styleIndex;
    size_ = sizeIndex;
}

// The whole byte is replaced. Where char is signed, bit 128 arrives as a negative value, and the
// cast keeps its bits: -128 is stored as 128.
void RkFontKey::SetAttributes(char attributes) { attributes_ = static_cast<std::uint8_t>(attributes); }

void RkFontKey::AddAttributes(EFontAttributes attributes) {
    // Without this test the cast would cut a larger value down to its low byte: 0x102 would set
    // bold, where now it changes nothing.
    if (static_cast<std::uint32_t>(attributes) <= 0xFF) {
        attributes_ = static_cast<std::uint8_t>(attributes_ | attributes);
    }
}

// Validity rests on the family alone, so a key with size 0 can be valid.
bool RkFontKey::IsValid() const { return rkfontmgr::detail::RegisteredFontFamily(family_) != nullptr; }

bool RkFontKey::operator==(const RkFontKey& other) const {
    return family_ == other.family_ && style_ == other.style_ && size_ == other.size_ &&
           attributes_ == other.attributes_;
}

const char16_t* RkFontKey::GetFontFamilyName() const {
    const char16_t* name = rkfontmgr::detail::RegisteredFontFamily(family_);
    return name != nullptr ? name : u"";
}

// The characters are compared, not the pointers. An invalid key has the name "" and so is not
// internal.
bool RkFontKey::IsInternal() const { return std::u16string_view(GetFontFamilyName()) == u"QRV SYMBOLS"; }

bool RkFontKey::LoadInternal(const RkFontMeasure& measure) const {
    return IsInternal() && measure.FaceOf(*this) >= 0;
}

float RkFontKey::GetFontAscent(const RkFontMeasure& measure, bool) const {
    return measure.Ascent(measure.FaceOf(*this));
}

float RkFontKey::GetFontDescent(const RkFontMeasure& measure, bool) const {
    return measure.Descent(measure.FaceOf(*this));
}

// A missing glyph is not reported here, since the local flag is dropped. Callers who need to know
// use FontLibCreateTextByVector.
float RkFontKey::GetFontAdvance(const RkFontMeasure& measure, const char16_t* text, bool) const {
    bool missing = false;
    return measure.Advance(*this, text, missing);
}

// The height does not depend on the text: an empty one still gets the full ascent.
void RkFontKey::GetTextBox(const RkFontMeasure& measure, const char16_t* text, float& width, float& height,
                           bool) const {
    width = GetFontAdvance(measure, text, true);
    height = GetFontAscent(measure, true);
}
