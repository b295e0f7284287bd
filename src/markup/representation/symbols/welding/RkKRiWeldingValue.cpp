/*
 * Holds one side of a weld symbol: its texts by slot, and their measuring into rich texts, widths
 * and a text height. SetText fills the slots first; CreateTexts then reports to the owner, which
 * merges the numbers of both sides.
 */
#include "markup/representation/symbols/welding/RkKRiWeldingValue.h"

#include "markup/RkMarkupTessParam.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RtfReader.h"

RkKRiWeldingValue::RkKRiWeldingValue() : extraText(u"") {}

RkKRiWeldingValue::~RkKRiWeldingValue() = default;

bool RkKRiWeldingValue::SetText(std::uint32_t slot, const RkStringWithFont& text) {
    if (slot >= kTextCount) {
        return false;
    }
    // Trimming a copy finds texts made of spaces alone, which are stored as empty; others keep
    // their leading spaces.
    RkString rest(text);
    rest.TrimLeft(u" ");
    if (rest.IsEmpty()) {
        texts[slot] = RkStringWithFont(RkString(u""));
    } else {
        texts[slot] = text;
    }
    return true;
}

bool RkKRiWeldingValue::HasText(std::int32_t slot) const noexcept {
    return slot >= 0 && slot < static_cast<std::int32_t>(kTextCount) && !texts[slot].IsEmpty();
}

const char16_t* RkKRiWeldingValue::FinishLetter(std::uint32_t code) noexcept {
    static const char16_t* const kLetters[] = {u"C", u"F", u"G", u"H", u"M", u"R", u"U",
                                               u"C", u"G", u"H", u"M", u"R", u"P"};
    // Codes count from 1, and some letters occur twice: 1 and 8 both give C. 0 and 14 give null.
    return code >= 1 && code <= 13 ? kLetters[code - 1] : nullptr;
}

void RkKRiWeldingValue::CreateTexts(float& textHeight, float widths[kTextCount], float& boxWidth,
                                    RkMarkupTessParam& parameters) {
    float scale = 0.0f;
    for (std::uint32_t i = 0; i < kTextCount; ++i) {
        widths[i] = 0.0f;
        if (texts[i].IsEmpty()) {
            continue;
        }
        // A plain text takes the scale of the text before it, while an RTF text is passed 0 and
        // not that scale.
        richTexts[i] = CreateRichText(texts[i], parameters, 1.0f, texts[i].IsRtf() ? 0.0f : scale);
        if (!richTexts[i].IsNull()) {
            // The last text that yields a rich text decides the height.
            textHeight = richTexts[i]->Height();
            scale = richTexts[i]->GetScale();
            widths[i] = richTexts[i]->Width() + 0.1f * textHeight;
        } else if (RtfLastFontSize != 0.0f) {
            // An RTF text that yields nothing can still hand its font size to the texts after it.
            scale = static_cast<float>(RtfLastFontSize / parameters.TextSizeDivisor *
                                       palvex::detail::ExtraFactor(parameters));
            if (textHeight == 0.0f) {
                textHeight = scale;
            }
        }
    }
    // Measured with MR whatever the kind, so M and MR get boxes of equal width.
    const RkgCountedPtr<RkLinesRichText> box = CreateRichText(RkStringWithFont(RkString(u"MR")), parameters, 1.0f, scale);
    if (!box.IsNull() && boxWidth == 0.0f) {
        boxWidth = box->Width();
    }
    if (widths[0] == 0.0f && kind != 0 && kind != 0xFFFFFFFFu) {
        // A figure always has one text height of room before it.
        widths[0] = textHeight;
    }
}

bool IsBoxWeldKind(std::uint32_t kind) noexcept { return kind == 11 || kind == 15 || kind == 21 || kind == 22; }
