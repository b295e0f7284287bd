// The texts of a roughness symbol: the lay symbol from its code or an RTF
// lay text, one rich text per field, the text height they fix and the field
// positions in the symbol frame, upright or upside down.

#include <algorithm>
#include <cmath>

#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RtfReader.h"

// Codes 1 to 6 give one plain character, and 7 gives the symbol font's character for 7 set between
// marks. Another code leaves `out` as the caller passed it, so the caller has to hand in an empty
// string.
void RkKRiRoughness::LaySymbolText(std::uint32_t code, RkString& out) {
    switch (code) {
    case 1: out = u"M"; break;
    case 2: out = u"C"; break;
    case 3: out = u"R"; break;
    case 4: out = u"P"; break;
    case 5: out = u"X"; break;
    case 6: out = u"="; break;
    case 7: out.Format(u"<!%c!>", static_cast<RkWChar>(GetSymbolFontCharacter(7))); break;
    default: break;
    }
}

void RkKRiRoughness::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The rich-text builders record options in the parameter, which the
    // request owns.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    layWidth = 0.0f;
    layRichText = nullptr;
    float descentD = 0.0f;
    // The code is settled in a local, so an RTF lay text can override layCode for this layout
    // without changing the field. A lay text that is not RTF is not looked at here.
    std::uint32_t workingCode = layCode;
    RkString workingText;
    float h = GetTextScale();

    if (!layText.IsEmpty() && layText.IsRtf()) {
        RkString plain;
        RtfRunProperties attributes;
        if (RkMarkupTessScope::FlattenRichText(layText, plain, attributes) == 0) {
            const RkWChar first = plain.GetLength() > 0 ? plain.GetText()[0] : 0;
            switch (first) {
            case u'M': workingCode = 1; break;
            case u'C': workingCode = 2; break;
            case u'R': workingCode = 3; break;
            case u'P': workingCode = 4; break;
            case u'X': workingCode = 5; break;
            case u'=': workingCode = 6; break;
            default:
                // A leading n or an empty text keeps layCode. Another character offers the whole
                // plain text, which is used below only while the code is 0: with layCode 3 the
                // symbol stays R.
                if (first != 0 && first != u'n') {
                    workingText = plain;
                }
                break;
            }
            // A size of 0 leaves h at the current text scale.
            if (attributes.size != 0.0f) {
                h = static_cast<float>(attributes.size / parameters.TextSizeDivisor *
                                       palvex::detail::ExtraFactor(parameters));
            }
        }
    }
    if (workingCode != 0 || !workingText.IsEmpty()) {
        RkString symbol;
        if (workingCode != 0) {
            // Codes outside 1-7 leave the null text, which makes no rich text.
            LaySymbolText(workingCode, symbol);
        } else {
            symbol = workingText;
        }
        RkStringWithFont text(symbol);
        text.SetFont(RkString(u""));
        layRichText = CreateRichText(text, parameters, 1.0f, h);
        TakeRtfTextColor();
        if (!layRichText.IsNull()) {
            layWidth = layRichText->Width();
            // From here h is a measured height, no longer the requested scale, and the field loop
            // can only raise it.
            h = layRichText->Height();
            descentD = std::max(descentD, layRichText->LastLineDescent());
        }
    }

    float descents[kFieldCount] = {};
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        widths[i] = 0.0f;
        richTexts[i] = nullptr;
        if (fields[i].IsEmpty()) {
            continue;
        }
        richTexts[i] = CreateRichText(fields[i], parameters, 1.0f, 0.0f);
        TakeRtfTextColor();
        if (richTexts[i].IsNull()) {
            continue;
        }
        widths[i] = richTexts[i]->Width();
        h = std::max(h, richTexts[i]->Height());
        descents[i] = richTexts[i]->LastLineDescent();
        // These three share one row when upright. Each is placed at descentD minus its own
        // descent, so y plus descent is the same for all: with descentD 3 and a descent of 1, y is
        // 2.
        if (i == 2 || i == 5 || i == 6) {
            descentD = std::max(descentD, descents[i]);
        }
    }
    SetTextScale(h);
    ComputeDefaultTextScale(parameters);
    // Read back after ComputeDefaultTextScale, so that the positions follow the scale then in
    // force and not the local maximum.
    h = GetTextScale();
    extensionWidth = std::max({widths[3], widths[4], widths[5]});

    const double hd = h;
    // The constant is pi / 3, so s is the run of a 60 degree line that rises by h. Field 3 sits n
    // steps up that line: with h = 3 and n = 2, s is about 1.73 and the place is (3.46, 6).
    const double s = hd / std::tan(1.0471975511965976);
    const double n = widths[10] > 0.0f ? 3.0 : 2.0;
    // The wider of field 9 and the lay symbol, so that fields 4 and 5 start to the right of both.
    const double m = std::max(widths[9], layWidth);
    // Moves field 2 further left past fields 7, 8 and 1: widths of 4, 6 and 2 give 6 + 2 = 8.
    const double t = (optionFlags & kToleranceFields) != 0 ? std::max(widths[7], widths[8]) + widths[1] : 0.0;
    auto set = [&](std::uint32_t i, double x, double y) {
        positions[i].x = x;
        positions[i].y = y;
        positions[i].z = 0.0;
    };
    // Fields 9 and 10 take their upright places in both layouts, so a new
    // object and a copy draw them alike.
    set(9, hd, hd);
    set(10, hd + widths[9], 2.0 * hd);
    // In both layouts field 6 is computed from positions[5].x, so field 5 must be set before it.
    if (!IsUpsideDown()) {
        set(0, -widths[0], 2.0 * hd);
        set(1, -widths[1], hd);
        set(2, -widths[2] - hd - t, descentD - descents[2]);
        set(3, n * s, n * hd);
        set(4, hd + m, hd);
        set(5, hd + m, descentD - descents[5]);
        set(6, positions[5].x + widths[5] + hd, descentD - descents[6]);
        set(7, -widths[7] - hd - widths[1], hd);
        set(8, -widths[8] - hd - widths[1], 0.0);
    } else {
        set(0, 0.0, 3.0 * hd);
        set(1, 0.0, 2.0 * hd);
        set(2, -hd, hd);
        set(3, widths[3] + hd, 3.0 * hd);
        set(4, widths[4] + hd, 2.0 * hd);
        set(5, widths[5] + layWidth + 0.8 * hd, hd);
        set(6, positions[5].x + widths[5] + hd, hd);
        set(7, -2.0 * hd - widths[1], hd);
        set(8, -2.0 * hd - widths[1], 2.0 * hd);
    }
    SetTextsDue(0);
}
