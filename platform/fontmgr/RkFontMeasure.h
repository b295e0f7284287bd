#pragma once
// What a font key measures with: the face behind a key and the metrics of
// faces, in ems. A key knows no font manager: its caller hands it a measure,
// and the font manager hands its own to the key's members that take none.

class RkFontKey;

class RkFontMeasure {
public:
    // The face the key measures with, or -1 when it has none.
    virtual int FaceOf(const RkFontKey& key) const = 0;
    // Ascender (positive) and descender (negative) of a face FaceOf answered,
    // -1 included.
    virtual float Ascent(int face) const = 0;
    virtual float Descent(int face) const = 0;
    // The advance of a text (null-terminated, null is empty) in the key's
    // face; `missing` is set when a glyph is missing.
    virtual float Advance(const RkFontKey& key, const char16_t* text, bool& missing) const = 0;

protected:
    // Measures are lent, never deleted through this interface.
    ~RkFontMeasure() = default;
};
