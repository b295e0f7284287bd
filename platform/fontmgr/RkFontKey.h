#pragma once
// A font key: which family, style, size and attributes a text is set in. Keys
// are plain values (arrays of them are copied bitwise); their family is an
// index into the process-wide family registry, so a key stays meaningful
// across font managers. A key measures through the RkFontMeasure its caller
// gives; the members that take none are the font manager's (RkFontMgr.cpp
// defines them over the current manager).

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkFontMeasure;

// What kind of font a name or key designates.
enum EFontType : std::int32_t {
    FontTypeNone = -1,
    FontTypeOutline = 0,
    // Kinds only a configured test manager answers; they steer length
    // estimates and symbol remapping in the layout.
    FontType2 = 2,
    FontTypeInternal = 3,
    FontType4 = 4,
    FontType5 = 5,
};

// Character sets: 0 to 31 are PRC's own and are kept as given.
enum EPRCCharSet : std::uint32_t {
    PRCCharSetRoman = 0,
    PRCCharSetDefault = 0x40000000,
};

// Attribute bits of a key's attribute byte.
enum EFontAttributes : std::uint32_t {
    // What callers pass for a regular face; it sets no style.
    FontAttributeNormal = 1,
    FontAttributeBold = 2,
    FontAttributeItalic = 4,
    FontAttributeUnderlined = 8,
    FontAttributeStrikeOut = 16,
    FontAttributeOverlined = 32,
    // Marks callers add to a key; the manager gives them no meaning.
    FontAttribute64 = 64,
    FontAttribute128 = 128,
    // Does not fit the attribute byte: adding it changes nothing.
    FontAttribute256 = 256,
};

class PALVEX_API RkFontKey {
public:
    // An invalid key: no family, size 0, no attributes, the default character set.
    RkFontKey() = default;

    // Rebuilds a key from the indices another key gave; with SetAttributes of
    // its byte the result equals that key.
    void Set(int familyIndex, int styleIndex, int sizeIndex);
    void SetAttributes(char attributes);
    // Sets the given bits; values that do not fit the byte are ignored.
    void AddAttributes(EFontAttributes attributes);
    char GetAttributes() const { return static_cast<char>(attributes_); }

    int FontFamilyIndex() const { return family_; }
    // Bold + 2 x italic, as the key was looked up or set.
    int FontStyleIndex() const { return style_; }
    int FontSizeIndex() const { return size_; }

    // True when the family index names a registered family.
    bool IsValid() const;
    // Family, style, size and attribute byte; the character set takes no part.
    bool operator==(const RkFontKey& other) const;

    // The family name, "" for an invalid key; valid for the life of the process.
    const char16_t* GetFontFamilyName() const;
    // The size as looked up; 0 means none.
    std::uint16_t GetFontSize() const { return static_cast<std::uint16_t>(size_); }
    EFontType GetType() const;
    EPRCCharSet GetCharSet() const { return static_cast<EPRCCharSet>(charSet_); }
    void SetCharSet(EPRCCharSet charSet) { charSet_ = charSet; }

    // The library's own symbol font, measured through a real face behind it.
    bool IsInternal() const;
    // Loads the face behind the internal font; true when it is ready.
    bool LoadInternal(const RkFontMeasure& measure) const;
    bool LoadInternal() const;
    bool IsQRVSymbols() const { return IsInternal(); }

    bool IsBold() const { return (attributes_ & FontAttributeBold) != 0; }
    bool IsItalic() const { return (attributes_ & FontAttributeItalic) != 0; }
    bool IsUnderlined() const { return (attributes_ & FontAttributeUnderlined) != 0; }
    bool IsStrikeOut() const { return (attributes_ & FontAttributeStrikeOut) != 0; }
    bool IsOverlined() const { return (attributes_ & FontAttributeOverlined) != 0; }

    // Metrics are in ems: one font unit is one em, so both scales are 1.0.
    float GetFontScale() const { return 1.0f; }
    float GetFontScalePixel() const { return 1.0f; }
    // The face's ascender; 0 without a face. The flag is accepted and ignored.
    float GetFontAscent(const RkFontMeasure& measure, bool exact) const;
    // The face's descender, negative; 0 without a face.
    float GetFontDescent(const RkFontMeasure& measure, bool exact) const;
    // The sum of the code points' advances; a null text is empty.
    float GetFontAdvance(const RkFontMeasure& measure, const char16_t* text, bool exact) const;
    // Width is the advance, height the ascent.
    void GetTextBox(const RkFontMeasure& measure, const char16_t* text, float& width, float& height,
                    bool exact) const;
    // The same through the current font manager.
    float GetFontAscent(bool exact) const;
    float GetFontDescent(bool exact) const;
    float GetFontAdvance(const char16_t* text, bool exact) const;
    void GetTextBox(const char16_t* text, float& width, float& height, bool exact) const;

private:
    std::int32_t family_ = -1;
    std::int32_t style_ = 0;
    std::int32_t size_ = 0;
    std::uint8_t attributes_ = 0;
    std::uint32_t charSet_ = PRCCharSetDefault;
};
