/*
 * Lays out and draws the text block of a dimension. Layout builds a rich text for every part that
 * has text and stores widths and heights in the members, so it must run before Draw and
 * MaxTextAngle, which read those stored results. Draw places the block by its total width, then
 * walks the value line from left to right with one cursor, while two spans collect what the frame
 * and the line cover. It reports the resulting extent to the caller. All lengths are in the plane
 * of the graphic state, with y pointing up and a text placed by its lower left corner.
 */
#include "markup/representation/dimensions/RkKRiDimValue.h"

#include <algorithm>
#include <string>

#include "fontmgr/RkFontKey.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"

namespace {

using RichPtr = RkgCountedPtr<RkLinesRichText>;

// Both flag bits must be set for the value to drop onto its last-line descent.
constexpr std::uint8_t kDescentBaselineBits = 0x30;
// Step of the arc drawn over the value, in degrees; smaller steps give a smoother arc with more
// points.
constexpr double kArcStepDegrees = 2.0;

// Both tests are needed: the text pointer may be null, and a non-null text may still have length
// 0.
bool HasText(const RkString& text) { return text.GetText() != nullptr && text.GetLength() > 0; }

// Turns a symbol number into the text that draws it. Numbers 1 and 2 become plain letters, 3
// becomes an S followed by a symbol font character, and other numbers are taken as the character
// itself between the "<!" and "!>" marks. No symbol is 32, not 0, and gives an empty string, which
// Layout tests for.
std::u16string SymbolText(std::uint16_t symbol) {
    switch (symbol) {
        case RkKRiDimValue::kNoSymbol:
            return {};
        case 1:
            return u"SR";
        case 2:
            return u"CR";
        case 3:
            return std::u16string(u"S<!") + static_cast<char16_t>(GetSymbolFontCharacter(25)) + u"!>";
        default:
            return std::u16string(u"<!") + static_cast<char16_t>(symbol) + u"!>";
    }
}

// The string is handed over as a zero-terminated pointer and no font is set here, so a caller that
// needs a certain font must set it afterwards.
RkStringWithFont MakeText(const std::u16string& text) {
    return RkStringWithFont(RkString(text.c_str()));
}

// Copies by the stored length and turns a null text into an empty string, so the result can be
// appended to a symbol without a further test.
std::u16string Units(const RkString& text) {
    return HasText(text) ? std::u16string(text.GetText(), static_cast<std::size_t>(text.GetLength()))
                         : std::u16string();
}

// The rich text of a non-empty text with its measured size; null otherwise.
RichPtr Build(const RkStringWithFont& text, RkMarkupTessParam& param, float scale, float& width, float& height) {
    // The sizes are cleared first, so an absent part adds nothing to the sums and maxima in
    // Layout.
    width = 0.0f;
    height = 0.0f;
    if (!HasText(text)) {
        return RichPtr();
    }
    RichPtr rich = CreateRichText(text, param, scale, 0.0f);
    if (!rich.IsNull()) {
        (void)rich->GetSize(width, height);
    }
    return rich;
}

// An absent text counts as descent 0, which lets Draw take maxima over parts without testing each
// one.
float LastDescent(const RichPtr& rich) { return rich.IsNull() ? 0.0f : rich->LastLineDescent(); }

// Accepts null and then draws nothing. The translation lives between its own push and pop, so x
// and y are relative to the block's origin and the next part starts from an unchanged matrix.
void DrawAt(RkLinesRichText* rich, double x, double y, RkMarkupTessData& data, const RkMarkupTessParam& param,
            RkKGraphicState& graphics) {
    if (rich == nullptr) {
        return;
    }
    graphics.PushMatrix();
    graphics.Translate(x, y, 0.0);
    DrawRichText(*rich, data, param, graphics, false, false, 0u);
    (void)graphics.PopMatrix();
}

void DrawSegment(RkMarkupTessData& data, RkKGraphicState& graphics, double x0, double x1, double y) {
    RkgArray<Point2> points;
    points.Append(Point2(x0, y));
    points.Append(Point2(x1, y));
    DrawPolyline(data, graphics, points);
}

// The first counted part opens a frame or a line; later parts only widen it.
struct Span {
    // A separate flag is needed because 0 is a valid start position and could not mark an unopened
    // span.
    bool started = false;
    float start = 0.0f;
    float width = 0.0f;

    // Sets the start without adding width. Draw uses it for a symbol whose width is added later,
    // together with the value's.
    void Open(float x) {
        if (!started) {
            started = true;
            start = x;
        }
    }
    // Sums widths instead of tracking a right edge. A symbol that opens at 20 and a value that
    // then adds 5 + 30 give start 20 and width 35.
    void Add(float x, float w) {
        Open(x);
        width += w;
    }
};

}  // namespace

RkKRiDimValue::RkKRiDimValue() noexcept = default;

// The dimension type, the frame type and the prefix and suffix alignment are not parameters. They
// keep their defaults until set through the public fields, and Draw reads them.
RkKRiDimValue::RkKRiDimValue(double toleranceScale, const RkStringWithFont& value, std::uint8_t frame,
                             std::uint8_t line, double upper, double lower, std::uint16_t opening,
                             std::uint16_t closing, const RkStringWithFont& upperTolerance,
                             const RkStringWithFont& lowerTolerance, const RkStringWithFont& prefix,
                             const RkStringWithFont& suffix, const RkStringWithFont& above,
                             const RkStringWithFont& below)
    : upperDeviation(upper),
      lowerDeviation(lower),
      toleranceTextScale(toleranceScale),
      upperToleranceText(upperTolerance),
      lowerToleranceText(lowerTolerance),
      openingChar(opening),
      closingChar(closing),
      prefixText(prefix),
      suffixText(suffix),
      aboveText(above),
      belowText(below),
      valueText(value),
      frameMode(frame),
      lineMode(line) {}

RkKRiDimValue::~RkKRiDimValue() = default;

float RkKRiDimValue::Layout(RkMarkupTessParam& param, std::uint16_t symbolChar, std::uint8_t symbolAfter,
                            float& ascent, float& valueHeight) {
    // A repeated layout starts from zero. This also undoes the widening of valueWidth that Draw
    // does for a framed tolerance, so run Layout again before drawing the block again.
    symbolWidth = valueWidth = toleranceWidth = openingWidth = closingWidth = suffixWidth = prefixWidth = 0.0f;
    lineHeight = blockHeight = totalWidth = 0.0f;
    valueHeight = 0.0f;
    // The symbol and the brackets are built only under conditions further down, so without this
    // reset a text from an earlier layout would stay and be drawn.
    for (RichPtr* rich : {&symbolRichText, &valueRichText, &prefixRichText, &suffixRichText, &aboveRichText,
                          &belowRichText, &upperToleranceRichText, &lowerToleranceRichText, &openingRichText,
                          &closingRichText}) {
        *rich = nullptr;
    }

    const std::u16string symbol = SymbolText(symbolChar);
    float symbolHeight = 0.0f;
    float symbolAscent = 0.0f;
    RkStringWithFont value = valueText;
    // The symbol gets its own rich text when it follows the value, or when the value is RTF and
    // plain characters cannot simply be put in front of its markup. Otherwise symbol and value
    // become one text.
    const bool ownSymbolText = !symbol.empty() && (valueText.IsRtf() || symbolAfter != 0);
    if (ownSymbolText) {
        symbolRichText = Build(MakeText(symbol), param, 1.0f, symbolWidth, symbolHeight);
        if (!symbolRichText.IsNull()) {
            symbolAscent = symbolRichText->FirstLineAscent();
        }
    } else if (!symbol.empty()) {
        // Symbol 1 with value "5" becomes "SR5". symbolWidth then stays 0 and valueWidth covers
        // both, so the sums below hold in either case. The joined text starts without the value's
        // font, so the font is copied over.
        value = MakeText(symbol + Units(valueText));
        value.SetFont(valueText.GetFont());
    }

    float unusedHeight = 0.0f;
    valueRichText = Build(value, param, 1.0f, valueWidth, valueHeight);
    if (!valueRichText.IsNull()) {
        lineHeight = std::max(lineHeight, valueHeight);
        ascent = valueRichText->FirstLineAscent();
    }
    // A separate symbol can be taller than the value, so it may raise both the line height and the
    // ascent. The maximum reads the incoming ascent when there is no value text, so the caller
    // must pass an initialised number.
    if (!symbolRichText.IsNull()) {
        lineHeight = std::max(lineHeight, symbolHeight);
        ascent = std::max(ascent, symbolAscent);
    }

    float aboveWidth = 0.0f;
    float belowWidth = 0.0f;
    float prefixHeight = 0.0f;
    float suffixHeight = 0.0f;
    // The heights of the texts above and below are dropped here, since these texts stand outside
    // the value line; Draw measures them again when it places them.
    aboveRichText = Build(aboveText, param, 1.0f, aboveWidth, unusedHeight);
    belowRichText = Build(belowText, param, 1.0f, belowWidth, unusedHeight);
    prefixRichText = Build(prefixText, param, 1.0f, prefixWidth, prefixHeight);
    suffixRichText = Build(suffixText, param, 1.0f, suffixWidth, suffixHeight);
    for (const RichPtr* rich : {&aboveRichText, &belowRichText, &prefixRichText, &suffixRichText}) {
        if (!rich->IsNull()) {
            ascent = (*rich)->FirstLineAscent();
        }
    }
    lineHeight = std::max({lineHeight, prefixHeight, suffixHeight});

    // The line height leaves the tolerances out, while the block height covers their stack. With a
    // line height of 10 and tolerances of 6 and 7, lineHeight stays 10 and blockHeight becomes 13.
    blockHeight = lineHeight;
    const float toleranceScale = static_cast<float>(toleranceTextScale);
    float upperWidth = 0.0f;
    float upperHeight = 0.0f;
    float lowerWidth = 0.0f;
    float lowerHeight = 0.0f;
    upperToleranceRichText = Build(upperToleranceText, param, toleranceScale, upperWidth, upperHeight);
    lowerToleranceRichText = Build(lowerToleranceText, param, toleranceScale, lowerWidth, lowerHeight);
    // The tolerances stand one above the other, so the wider one sets the width while their
    // heights add up.
    toleranceWidth = std::max(upperWidth, lowerWidth);
    blockHeight = std::max(blockHeight, upperHeight + lowerHeight);

    // Brackets span the whole stack: one tolerance scale per text in it.
    float bracketScale = 0.0f;
    // With a tolerance scale of 0.6, two texts give brackets of scale 1.2 and a single one gives
    // 0.6. With no tolerance text the sum stays 0 and the brackets fall back to scale 1.
    for (const RkStringWithFont* text : {&upperToleranceText, &lowerToleranceText}) {
        if (HasText(*text)) {
            bracketScale += toleranceScale;
        }
    }
    if (bracketScale == 0.0f) {
        bracketScale = 1.0f;
    }
    if (openingChar != 0) {
        openingRichText = Build(MakeText(std::u16string(1, static_cast<char16_t>(openingChar))), param, bracketScale,
                                openingWidth, unusedHeight);
    }
    if (closingChar != 0) {
        closingRichText = Build(MakeText(std::u16string(1, static_cast<char16_t>(closingChar))), param, bracketScale,
                                closingWidth, unusedHeight);
    }

    // The texts above and below are not part of this sum. Draw takes them into account only for
    // the width it reports.
    totalWidth = suffixWidth + symbolWidth + valueWidth + prefixWidth + openingWidth + closingWidth + toleranceWidth;
    return totalWidth;
}

void RkKRiDimValue::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                         std::uint8_t textPlacement, std::uint8_t above, std::uint8_t firstValue,
                         std::uint8_t /*unused*/, std::uint8_t symbolAfter, float ascent, float verticalOffset,
                         float& width, RkKRiFrame& frame, std::uint32_t linePosition, std::uint8_t outlineOnly) {
    width = 0.0f;
    const bool hasBelow = !belowRichText.IsNull();
    const bool hasAbove = !aboveRichText.IsNull();

    // A value that is not the first hangs below the origin: with a block height of 10 its lower
    // edge is at -10 and its upper edge at 0, and a text below moves it down by one more line
    // height. The first value starts at the given offset and is raised by the ascent if requested
    // and a text above exists.
    float y = 0.0f;
    if (firstValue == 0) {
        y = -blockHeight;
        if (hasBelow) {
            y -= lineHeight;
        }
    } else {
        y = verticalOffset;
        if (above != 0 && hasAbove) {
            y += ascent;
        }
    }
    if ((param.Options & kDescentBaselineBits) == kDescentBaselineBits && !valueRichText.IsNull()) {
        y -= valueRichText->LastLineDescent();
    }

    // Without alignment by prefix and suffix only the core is placed, and the prefix is then moved
    // out to the left. For a total of 100 with prefix 20 and suffix 10 the core is 70; centred, x0
    // is -35 - 20 = -55, so the core runs from -35 to 35.
    float alignWidth = totalWidth;
    if (alignWithPrefixAndSuffix == 0) {
        alignWidth -= prefixWidth + suffixWidth;
    }
    float x0 = 0.0f;
    if (textPlacement == 1) {
        x0 = -alignWidth / 2.0f;
    } else if (textPlacement == 2) {
        x0 = -alignWidth;
    }
    if (alignWithPrefixAndSuffix == 0) {
        x0 -= prefixWidth;
    }

    if (outlineOnly != 0) {
        // The outline counts one line height for the value and one each for a text above and
        // below. With a line height of 10 and both texts, h is 30 and b is -10, so the box reaches
        // from -10 to 20.
        const float h = lineHeight * (1.0f + (hasAbove ? 1.0f : 0.0f) + (hasBelow ? 1.0f : 0.0f));
        const float b = hasBelow ? -lineHeight : 0.0f;
        graphics.PushMatrix();
        graphics.Translate(x0, y, 0.0);
        // The first corner is appended again at the end to close the outline.
        RkgArray<Point2> box;
        box.Append(Point2(0.0, b));
        box.Append(Point2(totalWidth, b));
        box.Append(Point2(totalWidth, b + h));
        box.Append(Point2(0.0, b + h));
        box.Append(Point2(0.0, b));
        DrawPolyline(data, graphics, box);
        (void)graphics.PopMatrix();
        // The caller still clips its line at the block, so the outline is its extent.
        frame.Circular = false;
        frame.BoxX = x0;
        frame.BoxY = y + b;
        frame.BoxWidth = totalWidth;
        frame.BoxHeight = h;
        frame.SetType(1);
        return;
    }

    graphics.PushMatrix();
    graphics.Translate(x0, y, 0.0);

    const bool symbolBefore = !symbolRichText.IsNull() && symbolAfter == 0;
    const bool symbolBehind = !symbolRichText.IsNull() && symbolAfter != 0;
    const bool hasTolerance = !upperToleranceRichText.IsNull() || !lowerToleranceRichText.IsNull();
    const float symbolDescent = LastDescent(symbolRichText);
    const float valueDescent = std::max(LastDescent(valueRichText), symbolDescent);
    // The deepest descent on the line sets the common baseline, and a text is lowered by its own
    // descent from there. With no symbol, a prefix descent of 3 and a value descent of 2, the
    // prefix goes to y 0 and the value to y 1, so their baselines meet at 3.
    const float baseline = std::max({0.0f, LastDescent(prefixRichText), LastDescent(suffixRichText), valueDescent});
    const bool wholeFrame = dimensionType == 17 || dimensionType == 3;
    const bool framed = frameMode != kNoFrame;
    // Dimension types 3 and 17 count a part whatever the frame mode. This holds even without a
    // frame, where the span still supplies the start of the reported box.
    auto frameCounts = [&](bool byMode) { return (framed && byMode) || wholeFrame; };

    Span frameSpan;
    Span lineSpan;
    // Mode 2 starts at the left edge of the block. Mode 1 leaves the span closed, so that the
    // symbol or the value opens it after the prefix.
    if (lineMode != 1) {
        lineSpan.Open(0.0f);
    }
    float running = 0.0f;
    float x = 0.0f;
    float arcStart = 0.0f;

    if (!prefixRichText.IsNull()) {
        DrawAt(prefixRichText.GetPointer(), x, baseline - LastDescent(prefixRichText), data, param, graphics);
        if (frameCounts(frameMode == 2)) {
            frameSpan.Add(x, prefixWidth);
        }
        if (lineMode == 2) {
            lineSpan.Add(x, prefixWidth);
        }
        running += prefixWidth;
        x += prefixWidth;
    }
    if (symbolBefore) {
        DrawAt(symbolRichText.GetPointer(), x, baseline - symbolDescent, data, param, graphics);
        // Only the start is taken here; the value step adds the symbol's width along with its own.
        // Adding it here too would count it twice.
        if (frameCounts(true)) {
            frameSpan.Open(x);
        }
        if (lineMode == 1) {
            lineSpan.Open(x);
        }
        arcStart = x;
        x += symbolWidth;
    }
    const bool valueDrawn = !valueRichText.IsNull();
    if (valueDrawn) {
        if (!symbolBefore) {
            arcStart = x;
        }
        DrawAt(valueRichText.GetPointer(), x, baseline - valueDescent, data, param, graphics);
        // symbolWidth is included even when the symbol follows the value, so the symbol step
        // behind the tolerance adds no width of its own.
        if (frameCounts(true)) {
            frameSpan.Add(x, symbolWidth + valueWidth);
        }
        if (lineMode != 0) {
            lineSpan.Add(x, symbolWidth + valueWidth);
        }
        running += symbolWidth + valueWidth;
        x += valueWidth;
    }
    // Brackets stand only around a tolerance. Where the frame or the line
    // takes the tolerance in, it takes its brackets too: the frame encloses
    // what stands between value and suffix.
    const bool frameTakesTolerance = frameCounts(frameMode == 1 || frameMode == 2);
    // Call this only after the bracket is drawn, because it moves the cursor past it.
    const auto bracketCounts = [&](float w) {
        if (frameTakesTolerance) {
            frameSpan.Add(x, w);
        }
        if (lineMode == 2) {
            lineSpan.Add(x, w);
        }
        running += w;
        x += w;
    };
    if (hasTolerance && openingChar != 0 && !openingRichText.IsNull()) {
        DrawAt(openingRichText.GetPointer(), x, 0.0, data, param, graphics);
        bracketCounts(openingWidth);
    }
    if (hasTolerance) {
        float upperShift = 0.0f;
        float lowerShift = 0.0f;
        const bool pair = !upperToleranceRichText.IsNull() && !lowerToleranceRichText.IsNull();
        if (pair) {
            // Both signs are measured with the lower text's font, and the two scales are applied
            // separately afterwards. The first characters can be read because a rich text exists
            // only for a non-empty text, so the texts must not change between Layout and Draw.
            const RichPtr& fontSource = lowerToleranceRichText;
            const RkWChar upperFirst = upperToleranceText.GetText()[0];
            const RkWChar lowerFirst = lowerToleranceText.GetText()[0];
            const auto isSign = [](RkWChar c) { return c == u'+' || c == u'-'; };
            // A shift is needed only if the first characters differ and at least one is a sign.
            // "+" over "+" lines up by itself, and two texts without signs keep their left edges.
            if (upperFirst != lowerFirst && (isSign(upperFirst) || isSign(lowerFirst))) {
                RkFontKey key;
                fontSource->GetFontKey(key);
                SignAlignmentOffsets(key, upperFirst, lowerFirst, upperShift, lowerShift);
                // The advances are in font units; each text's scale makes them plane lengths.
                upperShift *= upperToleranceRichText->GetScale();
                lowerShift *= lowerToleranceRichText->GetScale();
            }
        }
        // A stacked pair starts at the bottom of the block. A single tolerance in another scale is
        // lifted by the descent of the value, or of the leading symbol if there is no value.
        float base = 0.0f;
        if (!pair && toleranceTextScale != 1.0) {
            if (valueDrawn) {
                base = LastDescent(valueRichText);
            } else if (symbolBefore) {
                base = symbolDescent;
            }
        }
        // The upper text stands on top of the lower one. Without a lower text this height stays 0
        // and the upper text moves down to the base.
        float lowerHeight = 0.0f;
        if (!lowerToleranceRichText.IsNull()) {
            float lowerWidth = 0.0f;
            (void)lowerToleranceRichText->GetSize(lowerWidth, lowerHeight);
            DrawAt(lowerToleranceRichText.GetPointer(), x + lowerShift, base, data, param, graphics);
        }
        DrawAt(upperToleranceRichText.GetPointer(), x + upperShift, lowerHeight + base, data, param, graphics);
        if (frameTakesTolerance) {
            frameSpan.Add(x, toleranceWidth);
        }
        // When the frame takes in the tolerance, the texts above and below and the arc are centred
        // over value and tolerance together. A value of 20 and a tolerance of 10 count as 30 from
        // here on.
        if (framed && (frameMode == 1 || frameMode == 2)) {
            valueWidth += toleranceWidth;
        }
        if (lineMode == 2) {
            lineSpan.Add(x, toleranceWidth);
        }
        running += toleranceWidth;
        x += toleranceWidth;
    }
    if (hasTolerance && closingChar != 0 && !closingRichText.IsNull()) {
        DrawAt(closingRichText.GetPointer(), x, 0.0, data, param, graphics);
        bracketCounts(closingWidth);
    }
    if (symbolBehind) {
        DrawAt(symbolRichText.GetPointer(), x, baseline - symbolDescent, data, param, graphics);
        // This matters only when no value was drawn; otherwise the span is already open and keeps
        // its start.
        if (frameCounts(true)) {
            frameSpan.Open(x);
        }
        if (lineMode == 1) {
            lineSpan.Open(x);
        }
        x += symbolWidth;
    }
    if (!suffixRichText.IsNull()) {
        DrawAt(suffixRichText.GetPointer(), x, baseline - LastDescent(suffixRichText), data, param, graphics);
        if (frameCounts(frameMode == 2)) {
            frameSpan.Add(x, suffixWidth);
        }
        if (lineMode == 2 || wholeFrame) {
            lineSpan.Add(x, suffixWidth);
        }
        running += suffixWidth;
    }

    float aboveWidth = 0.0f;
    float aboveHeight = 0.0f;
    float belowWidth = 0.0f;
    float belowHeight = 0.0f;
    if (hasAbove) {
        (void)aboveRichText->GetSize(aboveWidth, aboveHeight);
        // The text is centred over the value, starting from the end of the prefix: prefix 10,
        // value 40 and text 20 give x = 10 + 10 = 20. It stands on the block height, so a tall
        // tolerance stack does not run into it.
        DrawAt(aboveRichText.GetPointer(), prefixWidth + (valueWidth - aboveWidth) / 2.0f, blockHeight, data, param,
               graphics);
    }
    if (hasBelow) {
        (void)belowRichText->GetSize(belowWidth, belowHeight);
        DrawAt(belowRichText.GetPointer(), prefixWidth + (valueWidth - belowWidth) / 2.0f, -belowHeight, data, param,
               graphics);
    }
    // A text above or below that is wider than the value line widens the reported extent.
    running = std::max({running, aboveWidth, belowWidth});

    const float extentHeight = blockHeight + aboveHeight + belowHeight;
    // This frame is drawn under the block's own translation, so its box leaves out x0 and y.
    if (framed) {
        RkKRiFrame drawn;
        drawn.BoxX = frameSpan.start;
        drawn.BoxY = -belowHeight;
        drawn.BoxWidth = frameSpan.width;
        drawn.BoxHeight = extentHeight;
        drawn.SetType(frameType);
        drawn.Grow(ascent / 4.0f);
        drawn.Draw(data, graphics, param);
    }

    // The caller gets the box in the coordinates that hold outside the block, hence x0 and y are
    // added. It is grown by the same quarter of the ascent as the drawn frame, so both match.
    frame.Circular = false;
    frame.BoxX = x0 + frameSpan.start;
    frame.BoxY = y - belowHeight;
    frame.BoxWidth = framed ? frameSpan.width : running;
    frame.BoxHeight = extentHeight;
    if (frame.BoxWidth != 0.0f && framed) {
        frame.Grow(ascent / 4.0f);
    }
    frame.SetType(framed ? frameType : 1u);

    if (lineMode != 0) {
        // Position 2 puts the line through the middle of the ascent and 3 on top of it; other
        // positions leave it at y 0.
        float lineY = 0.0f;
        if (linePosition == 2) {
            lineY = ascent / 2.0f;
        } else if (linePosition == 3) {
            lineY = ascent;
        }
        DrawSegment(data, graphics, lineSpan.start, lineSpan.start + lineSpan.width, lineY);
    }

    if (dimensionType == 3 || (dimensionType == 17 && firstValue != 0)) {
        // The arc's ends lie symmetrically about the middle of the value at the height of the
        // ascent, and its centre lies one ascent below y 0. With arcStart 10, value width 40 and
        // ascent 8, x1 is 22, the ends are (38, 8) and (22, 8), and the centre is (30, -8).
        const double r = ascent;
        const double x1 = arcStart + (valueWidth - 2.0 * r) / 2.0;
        DrawArc2d(data, graphics, Point2(x1 + r, -r), Point2(x1 + 2.0 * r, r), Point2(x1, r), true, false,
                  kArcStepDegrees);
    }
    (void)graphics.PopMatrix();
}

float RkKRiDimValue::MaxTextAngle() const {
    // Starting at 0 means that negative angles are not reported, and that a block without rich
    // texts answers 0.
    float angle = 0.0f;
    for (const RichPtr* rich : {&symbolRichText, &valueRichText, &prefixRichText, &suffixRichText, &aboveRichText,
                                &belowRichText, &upperToleranceRichText, &lowerToleranceRichText, &openingRichText,
                                &closingRichText}) {
        if (!rich->IsNull()) {
            angle = std::max(angle, (*rich)->TextAngle());
        }
    }
    return angle;
}

void RkKRiDimValue::SignAlignmentOffsets(const RkFontKey& font, std::uint16_t upperFirst, std::uint16_t lowerFirst,
                                         float& upperShift, float& lowerShift) {
    const auto advance = [&font](std::uint16_t c) {
        // Any other character counts as having no sign, so a text that starts with a digit is
        // moved by the full width of the other text's sign.
        if (c != u'+' && c != u'-') {
            return 0.0f;
        }
        const char16_t text[2] = {static_cast<char16_t>(c), 0};
        return font.GetFontAdvance(text, true);
    };
    const float upper = advance(upperFirst);
    const float lower = advance(lowerFirst);
    // The text with the narrower sign moves right and the other stays. Advances of 0.6 for "+"
    // above and 0.4 for "-" below give shifts of 0 and 0.2, so the digits start at the same x.
    upperShift = upper >= lower ? 0.0f : lower - upper;
    lowerShift = lower >= upper ? 0.0f : upper - lower;
    upperShift *= font.GetFontScale();
    lowerShift *= font.GetFontScale();
}
