#pragma once
// A text with the name of the font it is written in.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// The base part is the text; an empty font name (null or zero length) means no
// font. The reserved font name "QRV_RTF_CODE" marks a text that is RTF code.
class PALVEX_API RkStringWithFont : public RkString {
public:
    RkStringWithFont() = default;
    // Shares the text's block; no font.
    explicit RkStringWithFont(const RkString& text) : RkString(text) {}
    RkStringWithFont(const RkStringWithFont& other) = default;
    RkStringWithFont& operator=(const RkStringWithFont& other) = default;
    // Releases the font name, then the text.
    virtual ~RkStringWithFont();

    // Own format: the text, a 32-bit Boolean true for no font, then the
    // font's index in the write context's font names, and after -1 the name.
    virtual std::uint32_t Serialize(RkSerialization& stream) const;
    // The same; an index outside the read context's font names (below -1
    // too) gives no font. 1, or 0 with the input's status set.
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers a font name in the write context's font names.
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // The font name is exactly "QRV_RTF_CODE".
    bool IsRtf() const noexcept;
    // The font name becomes a new reference to the string's block.
    void SetFont(const RkString& font) noexcept { fontName = font; }
    const RkString& GetFont() const noexcept { return fontName; }

private:
    RkString fontName;
};
