// An RTF markup text of any content through the reader: the first byte picks
// the note mode (bit 0) and whether the rest is UTF-8 or raw UTF-16 units
// (bit 1). A parse answers one of its statuses and never leaves groups open
// after a success; every run reads; ParseRtfString agrees with the reader (the
// run texts joined, or the text unchanged and false). Text without braces,
// backslashes, line breaks and NULs escapes to RTF that reads back to itself.
// The text is then built into rich text over the fake font manager, laid out
// and drawn: the buffer a drawing makes is a valid stream (Validate keeps it).
#include <cstdint>
#include <string>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkLinesRichText.h"
#include "support/FakeFontManager.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/richtext/RtfReader.h"

namespace {

std::u16string Units(const RkString& text) {
    return text.GetText() == nullptr ? std::u16string() : std::u16string(text.GetText(), text.GetLength());
}

bool Escapable(const std::u16string& text) {
    for (const char16_t c : text) {
        if (c == u'{' || c == u'}' || c == u'\\' || c == u'\r' || c == u'\n' || c == 0) {
            return false;
        }
    }
    return !text.empty();
}

// Builds, lays out and draws the text; the drawing must be a stream that
// validation leaves as it is.
void BuildAndDraw(const RkString& text, bool spaced) {
    palvex::fuzz::SessionScope session;
    palvex::test::InstallFakeFontManager();
    RkMarkupTessParam param;
    param.DefaultFontName = RkString(u"Fake Sans");
    param.CharSpacing = spaced ? 0.25f : 0.0f;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(text, param, false);
    if (root) {
        RichTextLayoutState state;
        root->Layout(param, state);
        RkKGraphicState graphics;
        graphics.SetColor(0, 0, 0);
        for (std::uint32_t mode = 0; mode < 3; ++mode) {
            RkMarkupTessData data;
            DrawRichText(*root, data, param, graphics, mode == 1, false, mode);
            const std::uint32_t codes = data.Codes().size;
            const std::uint32_t floats = data.Floats().size;
            data.Validate();
            PALVEX_FUZZ_CHECK(data.Codes().size == codes && data.Floats().size == floats);
        }
        PALVEX_FUZZ_CHECK(graphics.MatrixDepth() == 1u);
    }
    FontLibDeleteFontMgr();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    RtfNoteMode = (mode & 1) != 0 ? 1 : 0;

    std::string bytes(reinterpret_cast<const char*>(data), size);
    RkString text;
    if ((mode & 2) != 0) {
        std::u16string units;
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
            if (unit == 0) {
                break;
            }
            units.push_back(unit);
        }
        text = units.c_str();
    } else {
        bytes = bytes.c_str();  // up to the first NUL
        text = bytes.c_str();
    }

    RtfReader reader;
    const std::int32_t status = reader.Parse(text);
    PALVEX_FUZZ_CHECK(status == 0 || status == 1 || status == 2 || status == 3 || status == 5 || status == 7 ||
                      status == 8);
    PALVEX_FUZZ_CHECK(status != 0 || reader.GroupDepth() == 0);
    PALVEX_FUZZ_CHECK(reader.GroupDepth() <= kRtfMaxGroupDepth);
    std::u16string joined;
    for (std::int32_t i = 0; i < reader.RunCount(); ++i) {
        RkString run;
        RtfRunProperties properties;
        PALVEX_FUZZ_CHECK(reader.GetRun(i, run, properties));
        PALVEX_FUZZ_CHECK(!run.IsEmpty());
        PALVEX_FUZZ_CHECK(properties.fontName.GetLength() > 0);
        joined += Units(run);
    }
    for (const RtfTableRow& row : reader.TableRows()) {
        PALVEX_FUZZ_CHECK(row.cells.size() <= kRtfMaxRowCells);
    }
    RkString run;
    RtfRunProperties properties;
    PALVEX_FUZZ_CHECK(!reader.GetRun(reader.RunCount(), run, properties));

    RkStringWithFont in(text);
    in.SetFont(RkString(u"QRV_RTF_CODE"));
    RkString flat;
    const bool parsed = ParseRtfString(in, flat);
    PALVEX_FUZZ_CHECK(parsed == (status == 0 && text.GetText() != nullptr));
    if (parsed) {
        PALVEX_FUZZ_CHECK(Units(flat) == joined);
    } else if (text.GetText() != nullptr) {
        PALVEX_FUZZ_CHECK(Units(flat) == Units(text));
    }

    if ((mode & 2) == 0) {
        RkString escaped;
        const bool made = EscapeTextForRtf(bytes.c_str(), escaped);
        const std::u16string decoded = Units(RkString(bytes.c_str()));
        PALVEX_FUZZ_CHECK(made == !decoded.empty());
        if (Escapable(decoded)) {
            RtfNoteMode = 0;
            RtfReader back;
            const std::u16string wrapped = u"{" + Units(escaped) + u"}";
            PALVEX_FUZZ_CHECK(back.Parse(RkString(wrapped.c_str())) == 0);
            std::u16string read;
            for (std::int32_t i = 0; i < back.RunCount(); ++i) {
                RkString piece;
                RtfRunProperties pieceProperties;
                back.GetRun(i, piece, pieceProperties);
                read += Units(piece);
            }
            PALVEX_FUZZ_CHECK(read == decoded);
        }
    }
    BuildAndDraw(text, (mode & 4) != 0);
    RtfNoteMode = 0;
    return 0;
}
