// RTF code of a symbol text read into one plain string and one set of
// attributes; symbol-font characters are marked so that the text drawing can
// tell them from ordinary ones.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RtfReader.h"

// Returns 0, or the reader's nonzero code with `record` untouched. Font name and size replace the
// record's values only when the runs gave one, so the caller's presets survive; styles and colour
// are overwritten on each success.
std::int32_t RkMarkupTessScope::FlattenRichText(const RkStringWithFont& source, RkString& text,
                                                RtfRunProperties& record) {
    RkString fontName;
    float size = 0.0f;
    std::uint8_t styles[3] = {0, 0, 0};
    std::int32_t color = -1;
    std::uint8_t colorFound = 0;
    const std::int32_t result = ReadRichTextRuns(source, text, fontName, size, styles, color, colorFound);
    if (result != 0) {
        return result;
    }
    if (!fontName.IsEmpty()) {
        record.fontName = fontName;
    }
    if (size != 0.0f) {
        record.size = size;
    }
    record.bold = styles[0];
    record.italic = styles[1];
    record.underline = styles[2];
    if (colorFound != 0) {
        // Undoes the packing of ReadRichTextRuns, where red is the low byte: 33023 (0x0080FF)
        // gives red 255, green 128, blue 0.
        record.red = color & 0xFF;
        record.green = (color >> 8) & 0xFF;
        record.blue = (color >> 16) & 0xFF;
    } else {
        // -1 lies outside 0 to 255, so "no colour given" stays distinct from black.
        record.red = -1;
        record.green = -1;
        record.blue = -1;
    }
    return 0;
}

// Joins the text of the runs in order, while later runs override earlier ones: the last ordinary
// font, the last nonzero size and the last colour present are what the caller gets.
std::int32_t RkMarkupTessScope::ReadRichTextRuns(const RkStringWithFont& source, RkString& text,
                                                 RkString& fontName, float& size, std::uint8_t styles[3],
                                                 std::int32_t& color, std::uint8_t& colorFound) {
    if (source.GetText() == nullptr) {
        return -1;
    }
    colorFound = 0;
    RtfReader reader;
    if (reader.Parse(source) != 0) {
        // Once Parse has been called, both ways out release the reader's tables.
        reader.ReleaseTables();
        text.Empty();
        return -1;
    }
    text.Empty();
    const RkString symbolFont(GetSymbolFontName());
    const std::int32_t count = reader.RunCount();
    for (std::int32_t i = 0; i < count; ++i) {
        RkString runText;
        RkString runFont;
        std::uint32_t red = 0;
        std::uint32_t green = 0;
        std::uint32_t blue = 0;
        std::uint32_t runSize = 0;
        if (!reader.GetRunFields(i, runText, runFont, red, green, blue, runSize, styles[0], styles[1],
                                 styles[2])) {
            continue;
        }
        // Exact comparison: a null name equals only a null name.
        if (!(runFont != symbolFont)) {
            // A symbol run leaves `fontName` alone. With symbol runs only it stays empty, and
            // FlattenRichText then keeps the record's font.
            RkString marked;
            MarkSymbolCharacters(runText, marked);
            text.Append(marked.GetLength(), marked.GetText());
        } else {
            text.Append(runText.GetLength(), runText.GetText());
            fontName = runFont;
        }
        // Red with all bits set means the run has no colour, so an earlier run's colour stands.
        if (red != 0xFFFFFFFFu) {
            colorFound = 1;
            color = static_cast<std::int32_t>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
        }
        if (runSize != 0) {
            // Run sizes count thousandths: 3500 becomes 3.5.
            size = static_cast<float>(static_cast<std::int32_t>(runSize) / 1000.0);
        }
    }
    reader.ReleaseTables();
    return 0;
}

void RkMarkupTessScope::MarkSymbolCharacters(const RkString& runText, RkString& out) {
    out.Empty();
    const RkWChar* units = runText.GetText();
    const int length = runText.GetLength();
    for (int i = 0; i < length; ++i) {
        const RkWChar c = units[i];
        // Line breaks stay bare so that they still split lines.
        if (c == 13 || c == 10) {
            out.Append(1, &c);
            continue;
        }
        // Each character is wrapped singly: "AB" becomes "<!A!><!B!>".
        const RkWChar piece[5] = {u'<', u'!', c, u'!', u'>'};
        out.Append(5, piece);
    }
}
