// Reading a dimension markup into its representation (symbol, display mode,
// frame and line options, the formatted main and second values) before the
// variant's layout, and reading a datum markup that carries dimension data
// as a dimension laid out from its leaders.

#include <cmath>
#include <cstdint>
#include <string>

#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/kinds/MarkupNumberText.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/MarkupViewPlane.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/DimensionReading.h"
#include "markup/representation/dimensions/DimensionValueText.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "markup/representation/dimensions/RkKRiCADDimension.h"
#include "markup/representation/dimensions/RkKRiDimValue.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::PositionPoint2d;

namespace {

// Fills an RkKRiCADDimension by one of two routes. BuildFromMarkup copies the display settings,
// formats the main value and then the second through FormatValuePart, passes each to SetValue and
// leaves the geometry to BuildLayout. BuildLayoutFromDatum sets one plain text value and adds the
// line points itself from the leaders' 2D positions. On both routes FinishValueBlock follows
// SetValue, since it stamps the dimension and frame type on the finished block. Members are
// written as the reading proceeds, so a failing return can leave the representation partly filled.
constexpr std::uint32_t kDimensionMarkupType = 1000617;
constexpr std::uint32_t kDatumMarkupType = 1000614;

// Appends to a fresh string, so neither argument changes. The order matters: BuildFromMarkup puts
// the markup's trailing text ahead of the part's own suffix.
RkString Concatenated(const RkString& a, const RkString& b) {
    RkString out(u"");
    out.Append(a.GetLength(), a.GetText());
    out.Append(b.GetLength(), b.GetText());
    return out;
}

// The result is used as a divisor, so a factor whose magnitude is below 1e-12 becomes 1.0. A
// negative factor of usable size passes unchanged.
double UsableFactor(double f) { return std::fabs(f) < 1e-12 ? 1.0 : f; }

// The formatted texts of one value part.
struct ValueTexts {
    RkStringWithFont value;
    double factor = 1.0;
    // Stays -1 until FormatDimensionTolerance answers; an answer of 1 makes BuildFromMarkup blank
    // the value text.
    std::int32_t toleranceResult = -1;
    RkStringWithFont upper;
    RkStringWithFont lower;
    std::uint16_t opening = 0;
    std::uint16_t closing = 0;
    // Both deviations are kept undivided here; BuildFromMarkup divides them by the usable factor
    // when it calls SetValue.
    double upperDeviation = 0.0;
    double lowerDeviation = 0.0;
    double heightRatio = 1.0;
};

// A null text gives an empty string. The copy is made from the bare pointer, so it ends at the
// first zero character.
std::u16string Utf16(const RkString& text) {
    return text.GetText() != nullptr ? std::u16string(text.GetText()) : std::u16string();
}

ValueTexts FormatValuePart(const RkDimValue& stored, double storedValue, const RkMarkupTessParam& parameters) {
    ValueTexts texts;
    // The markup owns its values (an owned count no counted pointer may
    // take): the formatting reads a counted copy, whose formats are shared.
    const RkgCountedPtr<RkDimValue> part(new RkDimValue(stored));
    // A value given as text is read with the first "," as the decimal point.
    const double v = stored.valueKind == 1 ? palvex::detail::ValueTextNumber(stored.valueText) : storedValue;
    (void)FormatDimensionValue(v, part, 2, 0, texts.value, texts.factor, parameters);
    // The tolerance is formatted from the same v as the value, so a number given as text governs
    // both and storedValue is then ignored.
    texts.toleranceResult = FormatDimensionTolerance(parameters, v, part, texts.upper, texts.lower, texts.opening,
                                                     texts.closing, texts.upperDeviation, texts.lowerDeviation,
                                                     texts.heightRatio);
    return texts;
}

// Does nothing when the block is null. The datum route passes a null part, which leaves
// alignWithPrefixAndSuffix as it was.
void FinishValueBlock(const RkgCountedPtr<RkKRiDimValue>& block, std::uint32_t dimensionType, std::uint32_t frameType,
                      const RkDimValue* part) {
    RkKRiDimValue* const value = block.GetPointer();
    if (value == nullptr) {
        return;
    }
    value->dimensionType = dimensionType;
    value->frameType = frameType;
    if (part != nullptr) {
        // Tests bit 1 alone: flags 0x0006 give 1, flags 0x0005 give 0.
        value->alignWithPrefixAndSuffix = (part->valueFlags & 0x0002) != 0 ? 1 : 0;
    }
}

const RkgAxis2Placement* ViewPlane(const RkMarkup& markup) {
    const palvex::detail::MarkupViewAccess& views = palvex::detail::MarkupViews();
    // Both checks must come before the call below, which goes through the function pointer and
    // dereferences the view. The datum reading uses the answer just to learn whether a plane
    // exists.
    if (markup.GetView() == nullptr || views.planePlacement == nullptr) {
        return nullptr;
    }
    return views.planePlacement(*markup.GetView());
}

std::int32_t LeaderArrowKind(const RkMarkupLeader& leader) {
    const RkLeaderSymbol* const symbol = leader.GetEndSymbol().GetPointer();
    const std::int32_t kind =
        symbol != nullptr ? ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(symbol->Kind())) : -1;
    // A missing symbol and a kind the conversion does not know both arrive as -1 and become 1, so
    // a leader that was read never yields -1.
    return kind == -1 ? 1 : kind;
}

// The crossing of the supporting lines a0-a1 and b0-b1; false when they are
// parallel (or a line has no direction).
bool LineIntersection(const Point2& a0, const Point2& a1, const Point2& b0, const Point2& b1, Point2& out) {
    const Point2 u = Vector2Difference(a1, a0);
    const Point2 v = Vector2Difference(b1, b0);
    const double cross = u.x * v.y - u.y * v.x;
    const double scale = std::sqrt((u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y));
    // The scale is the product of the two lengths, so the test bounds the sine of the angle
    // between the lines and does not depend on the drawing's size.
    if (scale == 0.0 || std::fabs(cross) <= 1e-12 * scale) {
        return false;
    }
    const Point2 w = Vector2Difference(b0, a0);
    // Position of the crossing along a0-a1, which may lie outside 0 to 1 because the lines are
    // extended. For (0,0)-(2,0) and (3,-1)-(3,1), cross is 4, w is (3,-1), s is 6/4 = 1.5 and the
    // crossing is (3,0).
    const double s = (w.x * v.y - w.y * v.x) / cross;
    out = Vector2Add(a0, Vector2Scale(u, s));
    return true;
}

}  // namespace

std::int32_t RkKRiCADDimension::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                                RkMarkupTessParam& parameters, double& angle) {
    const RkMarkup* const source = markupPointer.GetPointer();
    // The type test guards the static_cast below; a null or differently typed markup leaves every
    // member untouched.
    if (source == nullptr || !source->IsOfType(kDimensionMarkupType)) {
        return -1;
    }
    const auto& markup = static_cast<const RkMarkupDimension&>(*source);
    dimensionType = markup.dimensionKind;
    fromDatum = 0;
    valueSymbolChar = DimensionSymbolCharacter(markup.valueSymbol, valueSymbolFlag);
    textDisplayMode = static_cast<std::uint16_t>(markup.GetFlagBits5To6());
    // These starting modes matter, because the options reader writes just the modes its targets
    // address and the rest reach SetValue as set here.
    std::uint8_t mainFrameMode = RkKRiDimValue::kNoFrame;
    std::uint8_t secondFrameMode = RkKRiDimValue::kNoFrame;
    std::uint8_t mainLineMode = 0;
    std::uint8_t secondLineMode = 0;
    std::uint32_t frameKind = 0;
    if (ReadValueFrameAndLineOptions(markup, mainFrameMode, mainLineMode, secondFrameMode, secondLineMode,
                                     frameKind)) {
        // Must precede the value blocks, since FinishValueBlock is given GetFrameType().
        SetFrameFlag(1);
        SetFrameType(static_cast<std::uint32_t>(DimensionFrameType(static_cast<std::int32_t>(frameKind))));
    }
    const double scale = palvex::detail::UsableDimensionScale(parameters);
    const RkString& leading = markup.prefixText;
    const RkString& trailing = markup.firstText;
    const RkDimValue* const mainPart = markup.value.Get();
    double mainFactor = 1.0;
    if (mainPart != nullptr) {
        ValueTexts texts = FormatValuePart(*mainPart, markup.measuredValue, parameters);
        if (std::fabs(texts.factor) >= 1e-12) {
            // A factor near zero is skipped and leaves the unit as it was. A factor of 25.4 with a
            // scale of 2 passes 12.7.
            Unit(texts.factor / scale);
        }
        if (texts.toleranceResult == 1) {
            texts.value = RkStringWithFont();
        } else {
            // A stacked (RTF) value keeps the leading text inside its
            // document, and the representation's text is set either way.
            PrependToValueText(Utf16(leading), texts.value, parameters);
            SetText(texts.value);
        }
        const RkStringWithFont& partSuffix = mainPart->additionalTexts[1];
        RkStringWithFont suffix = partSuffix;
        // A plain suffix is joined behind the trailing text: " TYP" and " mm" give " TYP mm". An
        // RTF suffix is not joined with plain characters and goes through unchanged when there is
        // no trailing text.
        if (!partSuffix.IsRtf()) {
            suffix = RkStringWithFont(Concatenated(trailing, partSuffix));
        } else if (!trailing.IsEmpty()) {
            suffix = RkStringWithFont(trailing);
        }
        // Brings the measured value and its deviations into the displayed unit: 50.8 with a factor
        // of 25.4 is passed as 2.0, and a deviation of 0.254 as 0.01.
        mainFactor = UsableFactor(texts.factor);
        SetValue(texts.heightRatio, texts.value, mainFrameMode, mainLineMode, markup.measuredValue / mainFactor,
                 texts.upperDeviation / mainFactor, texts.lowerDeviation / mainFactor, texts.opening, texts.closing,
                 texts.upper, texts.lower, mainPart->additionalTexts[0], suffix, mainPart->additionalTexts[2],
                 mainPart->additionalTexts[3], 1);
        FinishValueBlock(mainValue, dimensionType, GetFrameType(), mainPart);
    }
    secondValueMode = markup.dualDisplay;
    const RkDimValue* const secondPart = markup.secondValue.Get();
    // A stored second value is ignored while the dual display mode is 0.
    if (secondPart != nullptr && secondValueMode != 0) {
        // The second value is the same measurement formatted by its own part. The markup's prefix
        // and trailing text are not added to it.
        ValueTexts texts = FormatValuePart(*secondPart, markup.measuredValue, parameters);
        if (std::fabs(texts.factor) >= 1e-12) {
            Unit(texts.factor / scale);
        }
        if (texts.toleranceResult == 1) {
            texts.value = RkStringWithFont();
        }
        const double secondFactor = UsableFactor(texts.factor);
        const double shown = markup.measuredValue / (mainPart != nullptr ? mainFactor : secondFactor);
        SetValue(texts.heightRatio, texts.value, secondFrameMode, secondLineMode, shown,
                 texts.upperDeviation / secondFactor, texts.lowerDeviation / secondFactor, texts.opening,
                 texts.closing, texts.upper, texts.lower, secondPart->additionalTexts[0],
                 secondPart->additionalTexts[1], secondPart->additionalTexts[2], secondPart->additionalTexts[3], 0);
        FinishValueBlock(secondValue, dimensionType, GetFrameType(), secondPart);
    }
    // Runs last, when both value blocks are complete. Any non-zero layout answer is reported as
    // -1.
    return BuildLayout(markup, parameters, angle) == 0 ? 0 : -1;
}

// Answers -1 for a null markup or unusable positions, 1 for a markup that is not a datum, and 0
// when done.
std::int32_t RkKRiCADDimension::BuildLayoutFromDatum(const RkgCountedPtr<RkMarkup>& markupPointer,
                                                     RkMarkupTessParam& parameters, std::uint32_t type) {
    const RkMarkup* const source = markupPointer.GetPointer();
    if (source == nullptr) {
        return -1;
    }
    if (!source->IsOfType(kDatumMarkupType)) {
        return 1;
    }
    const auto& datum = static_cast<const RkMarkupDatum&>(*source);
    dimensionType = type;
    fromDatum = 1;
    SetText(datum.firstText);
    SetFrameFlag(1);
    SetFrameType(1);
    const RkStringWithFont none;
    // The text is shown as stored, without number formatting, so the numeric arguments are zero
    // and the other texts empty.
    SetValue(1.0, RkStringWithFont(datum.firstText), 0, 0, 0.0, 0.0, 0.0, 0, 0, none, none, none, none, none, none,
             1);
    FinishValueBlock(mainValue, dimensionType, 1, nullptr);

    RkMarkupPosition* const textPosition = datum.GetPosition();
    if (textPosition == nullptr) {
        return -1;
    }
    // Either the view or the text position has to supply a plane.
    if (ViewPlane(datum) == nullptr && textPosition->GetPlane() == nullptr) {
        return -1;
    }
    const auto& leaders = datum.Leaders();
    if (leaders.size == 0) {
        (void)ComputeMarkupPlacement(*this, datum, textPosition, parameters, nullptr);
        // Without leaders the value and the placement from the text position are the whole result;
        // no line points are added.
        return 0;
    }
    palvex::detail::TakeFirstLeaderColor(*this, datum);
    const bool radiusForm = type == kTypeRadius || type == kTypeDiameter;
    std::int32_t kindFirst = -1;
    std::int32_t kindOther = -1;
    // A first pass settles the arrow kinds and rejects null leaders before any point is added. In
    // the radius form a single leader lends its kind to both ends; otherwise the last leader
    // decides kindOther.
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        // A missing leader is a leader without positions.
        if (leaders.data[i].IsNull()) {
            return -1;
        }
        const RkMarkupLeader& leader = *leaders.data[i].GetPointer();
        if (i == 0) {
            kindFirst = LeaderArrowKind(leader);
            if (radiusForm) {
                kindOther = kindFirst;
            }
        } else {
            kindOther = LeaderArrowKind(leader);
        }
    }
    Point2 e0;
    Point2 e1;
    Point2 lastKept;
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        const RkMarkupLeader& leader = *leaders.data[i].GetPointer();
        const auto& positions = leader.Positions();
        if (positions.size == 0) {
            return -1;
        }
        (void)ComputeMarkupPlacement(*this, datum, positions.data[0].GetPointer(), parameters, nullptr);
        bool firstVisited = true;
        Point2 last;
        bool any = false;
        // Walks backwards, testing before the decrement so the unsigned index never wraps into
        // use: size 3 visits 2, 1, 0. The last point kept is therefore the leader's first stored
        // 2D position.
        for (std::uint32_t k = positions.size; k-- > 0;) {
            Point2 p;
            if (!PositionPoint2d(positions.data[k].GetPointer(), p)) {
                continue;
            }
            if (radiusForm) {
                AddLinePoint(p, firstVisited ? kindFirst : kindOther, firstVisited ? 1 : 0);
            } else {
                AddExtensionLinePoint(p, i == 0 ? 1 : 0);
            }
            // Cleared after an accepted point, so skipped positions do not use up the first-point
            // flag.
            firstVisited = false;
            last = p;
            lastKept = p;
            any = true;
        }
        if (any) {
            (i == 0 ? e0 : e1) = last;
        }
    }
    Point2 anchor;
    (void)PositionPoint2d(textPosition, anchor);
    if (radiusForm) {
        // The leader line runs from the last 2D point kept to the text, with -1 given as the arrow
        // kind at both points.
        AddLeaderPoint(lastKept, -1);
        AddLeaderPoint(anchor, -1);
    } else {
        AddLinePoint(e0, kindFirst, 1);
        AddLinePoint(e1, kindOther, 0);
        // An angle read from a datum turns about the crossing of its two
        // extension lines, not about the plane's origin.
        const RkKRiDimensionWire* const first = firstExtensionLine.GetPointer();
        const RkKRiDimensionWire* const second = secondExtensionLine.GetPointer();
        // Each extension line needs two points to have a direction. If the lines are parallel,
        // arcCenter keeps its value.
        if (type == kTypeAngle && first != nullptr && second != nullptr && first->points.Size() >= 2 &&
            second->points.Size() >= 2) {
            Point2 centre;
            if (LineIntersection(first->points[0], first->points[1], second->points[0], second->points[1],
                                 centre)) {
                arcCenter = centre;
            }
        }
    }
    SetAnchor2d(anchor);
    return 0;
}
