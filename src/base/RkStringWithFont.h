#pragma once
// A text with the name of the font it is written in.

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// The base part is the text; an empty font name (null or zero length) means no
// font. The reserved font name "QRV_RTF_CODE" marks a text that is RTF code.
// The serialization slots join with the serializer's string and font-name
// tables.
class PALVEX_API RkStringWithFont : public RkString {
public:
    RkStringWithFont() = default;
    // Shares the text's block; no font.
    explicit RkStringWithFont(const RkString& text) : RkString(text) {}
    RkStringWithFont(const RkStringWithFont& other) = default;
    RkStringWithFont& operator=(const RkStringWithFont& other) = default;
    // Releases the font name, then the text.
    virtual ~RkStringWithFont();

    // The font name is exactly "QRV_RTF_CODE".
    bool IsRtf() const noexcept;
    // The font name becomes a new reference to the string's block.
    void SetFont(const RkString& font) noexcept { fontName = font; }
    const RkString& GetFont() const noexcept { return fontName; }

private:
    RkString fontName;
};
