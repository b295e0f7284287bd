/*
 * Turns markup text into a laid-out block of lines, each a chain of runs in either the text font
 * or the symbol font. RTF goes to its own builder; a plain string is split at CR LF, each line is
 * cut into plain and symbol tokens, and symbol characters are translated to suit the symbol font
 * before a run is made. Fonts come from a valid key given by the caller or else from the
 * tessellation parameter. Layout comes last, once all runs are linked.
 */
#include "markup/richtext/RichTextBuilder.h"

#include <cmath>
#include <string>

#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkRichText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr double kZero = 1e-12;
constexpr EPRCCharSet kAnyCharSet = static_cast<EPRCCharSet>(0x40000000);

// A null text becomes an empty one, so the functions below need a single test for both.
std::u16string Units(const RkString& text) {
    return text.GetText() == nullptr ? std::u16string() : std::u16string(text.GetText(), text.GetLength());
}

RkString FromUnits(const std::u16string& units) {
    RkString result(u"");
    if (!units.empty()) {
        result.Append(static_cast<int>(units.size()), units.data());
    }
    return result;
}

struct SymbolRow {
    // A symbol code, or -1 when the row matches `literal`.
    std::int32_t code;
    // Compared only when code is -1; the other rows hold 0 here.
    char16_t literal;
    char16_t replacement;
};

// Rows tested in order; the first match wins.
constexpr SymbolRow kType5Rows[] = {
    {10, 0, 0xEA62}, {11, 0, 0xEA61}, {3, 0, 0xEA63},  {5, 0, 0xEA64},  {12, 0, 0xEA65},   {13, 0, 0xEA66},
    {0, 0, 0xEA6A},  {7, 0, 0xEA69},  {6, 0, 0xEA68},  {32, 0, 0xEA67}, {4, 0, 0xEA6C},    {8, 0, 0xEA6D},
    {14, 0, 0xEA6B}, {28, 0, 0xEA6F}, {36, 0, 0xEA71}, {29, 0, 0xEA70}, {2, 0, 0xEA31},    {19, 0, 0xEA32},
    {-1, u'<', 0xEA3C}, {-1, u'>', 0xEA3E}, {25, 0, 0xEA72}, {18, 0, 0xEA75}, {16, 0, 0xEA78}, {15, 0, 0xEA76},
    {17, 0, 0xEA77}, {1, 0, 0xEA74},  {37, 0, 0xEA73}, {24, 0, 0xEA41}, {23, 0, 0xEA42},   {30, 0, 0xEA43},
    {27, 0, 0xEA44}, {31, 0, 0xEA45}, {9, 0, 0xEA47},  {33, 0, 0xEA48}, {-1, u'@', 0xEA49}, {26, 0, 0xEA49},
    {35, 0, 0xEA4A}, {38, 0, 0xEA4B},
};

// Pairs a character found in the text with a symbol code. The code is not a character itself:
// GetSymbolFontCharacter turns it into one for the current symbol font.
struct ForeignRow {
    char16_t character;
    std::uint32_t code;
};

constexpr ForeignRow kPsRows[] = {
    {0x00B5, 2},  {0x0394, 34}, {0x03A9, 20}, {0x2104, 18}, {0x2194, 35}, {0x2197, 14}, {0x21A7, 17},
    {0x2220, 0},  {0x2225, 6},  {0x2264, 21}, {0x2265, 22}, {0x22A5, 7},  {0x2300, 25}, {0x2312, 12},
    {0x2313, 13}, {0x2316, 32}, {0x232D, 5},  {0x232F, 8},  {0x2330, 9},  {0x2332, 24}, {0x2333, 23},
    {0x2334, 16}, {0x2335, 15}, {0x233E, 4},  {0x24BA, 38}, {0x24BB, 26}, {0x24C1, 27}, {0x24C2, 28},
    {0x24C5, 29}, {0x24C7, 40}, {0x24C8, 36}, {0x24C9, 30}, {0x25A1, 33}, {0x25EF, 3},  {0xF000, 11},
};

// Used when the source font name lacks "(ps)". As in the table above, each character occurs once,
// so the order of the rows does not matter.
constexpr ForeignRow kPrivateUseRows[] = {
    {0xF0A1, 18}, {0xF0A2, 20}, {0xF0A3, 35}, {0xF0A4, 14}, {0xF0A5, 17}, {0xF0A6, 34}, {0xF0A7, 0},
    {0xF0A8, 6},  {0xF0AC, 21}, {0xF0AD, 22}, {0xF0AF, 7},  {0xF0B0, 37}, {0xF0B1, 1},  {0xF0B4, 25},
    {0xF0B5, 2},  {0xF0B6, 12}, {0xF0B8, 13}, {0xF0B9, 32}, {0xF0BC, 5},  {0xF0BD, 8},  {0xF0BE, 9},
    {0xF0BF, 24}, {0xF0C0, 23}, {0xF0C1, 16}, {0xF0C2, 15}, {0xF0C4, 4},  {0xF0C8, 38}, {0xF0C9, 26},
    {0xF0CA, 27}, {0xF0CB, 28}, {0xF0CC, 29}, {0xF0CD, 40}, {0xF0CE, 36}, {0xF0CF, 30}, {0xF0D7, 33},
    {0xF0DD, 3},  {0xF0E0, 11},
};

}  // namespace

RkWChar GetStringChar(const RkString& text, std::int32_t index) {
    if (index < 0 || index >= text.GetLength()) {
        RaiseStrongAssert();
    }
    return text.GetText()[index];
}

void SetStringChar(RkString& text, std::int32_t index, std::uint16_t character) {
    if (index < 0 || index >= text.GetLength()) {
        RaiseStrongAssert();
    }
    // Must come before the write, or other strings sharing the block would change as well.
    text.CopyBeforeWrite();
    // The block is this string's own after CopyBeforeWrite.
    const_cast<RkWChar*>(text.GetText())[index] = static_cast<RkWChar>(character);
}

// Only the pair CR LF ends a line; a lone CR or LF stays in the text. "A", CR LF, CR LF, "B" gives
// "A", an empty line and "B" and returns false, while "A", CR LF gives just "A" and returns true.
bool SplitRichTextLines(const RkString& text, std::vector<RkString>& lines) {
    lines.clear();
    const std::u16string units = Units(text);
    if (units.empty()) {
        return false;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t pair = units.find(u"\r\n", start);
        if (pair == std::u16string::npos) {
            break;
        }
        lines.push_back(FromUnits(units.substr(start, pair - start)));
        start = pair + 2;
    }
    if (start < units.size()) {
        lines.push_back(FromUnits(units.substr(start)));
        return false;
    }
    return true;
}

// Cuts one token off the front of rest, so calling it until it returns false walks the line:
// "ab<!c!>d" gives "ab", the symbol "c", then "d". Each successful call takes at least one
// character, so such a loop ends. On false the outputs are left as they were.
bool NextSymbolToken(bool& isSymbol, RkString& token, RkString& rest) {
    const std::u16string units = Units(rest);
    if (units.empty()) {
        return false;
    }
    isSymbol = false;
    std::u16string collected;
    std::size_t i = 0;
    while (i < units.size()) {
        // The first test keeps all five characters of the marker inside the text; an unfinished
        // one such as "<!c" is read as plain characters.
        if (i + 4 < units.size() && units[i] == u'<' && units[i + 1] == u'!' && units[i + 3] == u'!' &&
            units[i + 4] == u'>') {
            // A marker met after plain characters only ends the run. It stays in rest, and the
            // next call finds it at the front.
            if (collected.empty()) {
                collected.push_back(units[i + 2]);
                isSymbol = true;
                i += 5;
            }
            break;
        }
        collected.push_back(units[i]);
        ++i;
    }
    token = FromUnits(collected);
    rest = FromUnits(units.substr(i));
    return true;
}

void MapSymbolCharsToFontCodes(RkString& token) {
    std::u16string units = Units(token);
    bool inWord = false;
    for (char16_t& c : units) {
        if (inWord) {
            if (c != u' ') {
                continue;
            }
            // The blank that ends a backslash word is not skipped; it goes on to the rows like any
            // other character.
            inWord = false;
        } else if (c == u'\\') {
            inWord = true;
            continue;
        }
        for (const SymbolRow& row : kType5Rows) {
            const bool matches = row.code >= 0
                                     ? c == static_cast<char16_t>(GetSymbolFontCharacter(static_cast<std::uint32_t>(row.code)))
                                     : c == row.literal;
            if (matches) {
                c = row.replacement;
                // Stopping here keeps a replaced character from being tested against the later
                // rows.
                break;
            }
        }
    }
    token = FromUnits(units);
}

// One replaced character is enough for true, and the string builder then sets the whole token in
// the symbol font, including characters found in no row.
bool ConvertCatiaSymbolChars(RkString& token, bool nameHasPs) {
    std::u16string units = Units(token);
    bool replaced = false;
    for (char16_t& c : units) {
        const ForeignRow* rows = nameHasPs ? kPsRows : kPrivateUseRows;
        const std::size_t count = nameHasPs ? std::size(kPsRows) : std::size(kPrivateUseRows);
        for (std::size_t r = 0; r < count; ++r) {
            if (rows[r].character == c) {
                c = static_cast<char16_t>(GetSymbolFontCharacter(rows[r].code));
                replaced = true;
                break;
            }
        }
    }
    if (replaced) {
        token = FromUnits(units);
    }
    return replaced;
}

// The name is chosen in this order: the indexed font, the default font when forced, the name
// given, the source font, the default font. The result speaks for the text font alone; a failed
// symbol font lookup does not show in it.
bool ResolveRichTextFonts(const RkString& fontName, std::uint8_t style, const RkMarkupTessParam& param,
                          RkFontKey& textFont, RkFontKey& symbolFont) {
    std::u16string name = Units(param.DefaultFontName);
    std::uint16_t size = (param.Options & 0x01) != 0 ? 10
                         : param.FontSizeOverride != 0 ? param.FontSizeOverride
                                                       : param.DefaultFontSize;
    std::uint8_t st = style;
    // Without a font name the style argument is not used; the source style applies, or the default
    // style when that is 0.
    if (fontName.IsEmpty()) {
        st = param.SourceFontStyle != 0 ? param.SourceFontStyle : param.DefaultFontStyle;
    }
    if (static_cast<std::uint32_t>(param.TextFontIndex) == 0xFFFFFFFFu) {
        if (param.ForceDefaultFont != 0) {
            // The default font whatever the text names.
        } else if (fontName.IsEmpty()) {
            if (!param.SourceFontName.IsEmpty()) {
                name = Units(param.SourceFontName);
            }
        } else {
            name = Units(fontName);
        }
    } else {
        FontLibGetFontName(static_cast<int>(param.TextFontIndex), name);
        // A font chosen by index brings its own style, which replaces the one worked out above.
        st = param.IndexedFontStyle;
    }
    // The override wins over the fixed size too: with option 0x01 set, an override of 14 gives 14,
    // and an override of 0 leaves 10.
    if (param.FontSizeOverride != 0) {
        size = param.FontSizeOverride;
    }
    if (!FontLibFindFontKey(name.c_str(), size, static_cast<char>(st), textFont, kAnyCharSet)) {
        return false;
    }
    if ((param.Options & 0x01) != 0) {
        symbolFont = FontLibGetSymbolFontKey();
    } else {
        FontLibFindFontKey(GetSymbolFontName(), size, static_cast<char>(st), symbolFont, kAnyCharSet);
    }
    return textFont.IsValid();
}

// Builds the lines from left to right, one run per token, and takes the root's font from the first
// run made.
RkgCountedPtr<RkLinesRichText> BuildRichTextFromString(const RkString& text, const RkFontKey& font,
                                                       const RkMarkupTessParam& param, float scale,
                                                       float textHeight) {
    RkFontKey textFont;
    RkFontKey symbolFont;
    // A valid key from the caller bypasses the parameter's font choice altogether, size and style
    // included.
    if (font.IsValid()) {
        textFont = font;
        symbolFont = FontLibGetSymbolFontKey();
    } else {
        ResolveRichTextFonts(RkString(), 0, param, textFont, symbolFont);
    }
    std::vector<RkString> lines;
    SplitRichTextLines(text, lines);
    RkgCountedPtr<RkLinesRichText> root(new RkLinesRichText(true, 0.0f, kRichTextNoColor));
    if (!root) {
        return root;
    }
    const bool type5 = symbolFont.IsValid() && symbolFont.GetType() == FontType5;
    // Spacing smaller than kZero in either direction counts as none.
    const float spacing = std::fabs(static_cast<double>(param.CharSpacing)) >= kZero ? param.CharSpacing : 0.0f;
    const std::u16string sourceFont = Units(param.SourceFontName);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    const bool foreignSymbols = !sourceFont.empty() && sourceFont.rfind(u"CATIA Symbols", 0) == 0;
    const bool nameHasPs = sourceFont.find(u"(ps)") != std::u16string::npos;
    bool first = true;
    for (const RkString& line : lines) {
        RkString rest = line;
        RkString token;
        bool isSymbol = false;
        // Reset for each line: the first run of a line is added to the root as a new line, and
        // later runs are linked to the one before.
        RkBaseRichText* previous = nullptr;
        while (NextSymbolToken(isSymbol, token, rest)) {
            if (type5 && isSymbol) {
                MapSymbolCharsToFontCodes(token);
            }
            // Own symbols are left out, as their characters already belong to the symbol font and
            // must not be translated a second time.
            if (!isSymbol && foreignSymbols) {
                isSymbol = ConvertCatiaSymbolChars(token, nameHasPs);
            }
            const RkFontKey& runFont = isSymbol ? symbolFont : textFont;
            RkgCountedPtr<RkBaseRichText> element(new RkRichText(token, runFont, isSymbol, textHeight, scale,
                                                                 kRichTextNoColor, 0, 0.0f, param.CharScaleX, 0.0f, 0));
            if (!element) {
                continue;
            }
            element->SetSpacing(spacing);
            if (!sourceFont.empty()) {
                element->SetFontName(param.SourceFontName);
            }
            if (first) {
                root->SetFontKey(runFont);
                if ((param.Options & 0x08) != 0) {
                    root->SetScale(textHeight);
                }
                first = false;
            }
            if (previous == nullptr) {
                root->AddLine(element);
            } else {
                previous->SetNext(element);
            }
            previous = element.GetPointer();
        }
    }
    RichTextLayoutState state;
    // Has to follow the last run, since a run linked afterwards would not be in the layout.
    root->Layout(param, state);
    return root;
}

// The font, scale and height given here reach the string builder only; RTF text is built from the
// text and the parameter.
RkgCountedPtr<RkLinesRichText> CreateRichText(const RkStringWithFont& text, const RkFontKey& font,
                                              RkMarkupTessParam& param, float scale, float textHeight) {
    if (text.GetText() == nullptr) {
        return RkgCountedPtr<RkLinesRichText>();
    }
    if (text.IsRtf()) {
        return BuildRichTextFromRtf(text, param, false);
    }
    return BuildRichTextFromString(RkString(text.GetText()), font, param, scale, textHeight);
}

RkgCountedPtr<RkLinesRichText> CreateRichText(const RkStringWithFont& text, RkMarkupTessParam& param, float scale,
                                              float textHeight) {
    // With a key that is not valid, the string builder takes its fonts from the parameter.
    return CreateRichText(text, RkFontKey(), param, scale, textHeight);
}
