/*
 * Turns a line welding markup into a weld symbol and draws it along a reference line.
 * BuildFromMarkup fills the two side values, the tail texts, the flag byte and the leader points;
 * CreateTexts then measures the texts, and GenerateGraphics draws from those measures, running
 * CreateTexts first while texts are due. Both sides share one set of slot widths and one box
 * width, so their columns line up and the line's length fits the wider side. Lengths are multiples
 * of the text height s, counted from the anchor.
 */
#include "markup/representation/symbols/welding/RkKRiLineWelding.h"

#include <algorithm>
#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

RkKRiLineWelding::RkKRiLineWelding() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiLineWelding::RkKRiLineWelding(const RkKRiLineWelding& other)
    : RkKRiLink(other),
      valueAbove(other.valueAbove),
      valueBelow(other.valueBelow),
      tailTexts(other.tailTexts),
      boxWidth(other.boxWidth),
      drawFlags(other.drawFlags),
      anchor(other.anchor),
      leaderPoints(other.leaderPoints),
      arrow(other.arrow),
      referenceLength(other.referenceLength) {
    // The tail's measured width is not copied either; it stays 0 beside the null tail rich text
    // until CreateTexts runs on the copy.
    for (std::uint32_t i = 0; i < RkKRiWeldingValue::kTextCount; ++i) {
        slotWidths[i] = other.slotWidths[i];
    }
    SetFlags(GetFlags() | kFlagNote);
}

RkKRiLineWelding::~RkKRiLineWelding() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiLineWelding, kKindLineWelding)

RKG_DEFINE_CLONE(RkKRiLineWelding, RkKRi)

bool RkKRiLineWelding::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    return palvex::detail::PlacedAnchor(*this, anchor, parameters, out);
}

bool RkKRiLineWelding::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

// Each call also appends the point to the leader, with kind -1 so that no arrow is made.
void RkKRiLineWelding::SetAnchor2d(const Point2& point) {
    anchor = point;
    (void)AddLeaderPoint(point, -1);
}

// GenerateGraphics rebuilds the anchor from Value2d, so an anchor set through SetAnchor2d survives
// the next drawing only if it has been copied here first.
void RkKRiLineWelding::ApplyPositionPoint() { Value2d = anchor; }

bool RkKRiLineWelding::AddLeaderPoint(const Point2& point, std::int32_t arrowKind) {
    (void)leaderPoints.Append(point);
    // The point is already appended at this stage, so a false answer below still leaves it in the
    // leader. The arrow is made once; later kinds are ignored.
    if (arrowKind < 0 || !arrow.IsNull()) {
        return true;
    }
    const std::uint8_t kind = static_cast<std::uint8_t>(arrowKind & 0xFF);
    if (kind >= 20) {
        return false;
    }
    arrow = new RkKRiArrow(kind);
    return true;
}

void RkKRiLineWelding::CreateValue(std::uint32_t kind, std::uint32_t contour, std::uint32_t finish,
                                   const RkStringWithFont& text0, const RkStringWithFont& text1,
                                   const RkStringWithFont& text2, const RkString& extraText, bool above) {
    // A new value replaces the side's old one instead of changing it, so a copy of this symbol
    // that shares the old value keeps it as it was.
    RkgCountedPtr<RkKRiWeldingValue> value(new RkKRiWeldingValue());
    value->kind = kind;
    value->contour = contour;
    (void)value->SetText(0, text0);
    (void)value->SetText(1, text1);
    (void)value->SetText(2, text2);
    // Kinds 21 and 22 carry their letters as a text in the box slot; for other kinds the slot is
    // emptied.
    const char16_t* box = kind == 22 ? u"MR" : kind == 21 ? u"M" : u"";
    (void)value->SetText(RkKRiWeldingValue::kBoxSlot, RkStringWithFont(RkString(box)));
    const char16_t* letter = RkKRiWeldingValue::FinishLetter(finish);
    (void)value->SetText(RkKRiWeldingValue::kFinishSlot, RkStringWithFont(RkString(letter != nullptr ? letter : u"")));
    value->extraText = extraText;
    (above ? valueAbove : valueBelow) = value;
}

std::int32_t RkKRiLineWelding::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                               RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // The static_cast below relies on this type test, so it has to come first.
    if (!markupPointer->IsOfType(kRkMarkupLineWeldingType)) {
        RaiseStrongAssert();
    }
    const RkMarkupLineWelding& markup = static_cast<const RkMarkupLineWelding&>(*markupPointer);
    const std::uint32_t word = markup.optionWord;
    // With the bit set the first side goes below the line and the second above it; each
    // CreateValue call gets the opposite `above`.
    const bool exchanged = (word & 0x4000) != 0;
    const RkWeldSide& first = markup.sides[0];
    const RkWeldSide& second = markup.sides[1];
    CreateValue(first.weldKind, first.contour, first.finish, first.firstValueText, first.secondValueText,
                first.thirdValueText, markup.commonText, !exchanged);
    std::uint32_t secondKind = second.weldKind;
    // Needs the first CreateValue call to have run, as it writes to that value. With kind 12 on
    // both sides and no exchange, the value above keeps 12 and is centred, while the one below
    // gets kind 0 but keeps its texts, contour and finish.
    if (secondKind == first.weldKind && (secondKind == 12 || secondKind == 20)) {
        // One figure, drawn once on the line.
        secondKind = 0;
        (!exchanged ? valueAbove : valueBelow)->centred = 1;
    }
    CreateValue(secondKind, second.contour, second.finish, second.firstValueText, second.secondValueText,
                second.thirdValueText, markup.commonText, exchanged);
    tailTexts.AppendArray(markup.tailTexts);

    // Translates the option word into drawing flags: 0x1100 gives 0x01 | 0x04 = 0x05. The zigzag
    // has no bit in the word; a third value text on either side turns it on.
    std::uint8_t value = 0;
    value |= (word & 0x1000) != 0 ? kIdentificationLine : 0;
    value |= (word & 0x2000) != 0 ? kIdentificationAbove : 0;
    value |= (word & 0x100) != 0 ? kAllAround : 0;
    value |= (word & 0x200) != 0 ? kFieldWeld : 0;
    value |= (!first.thirdValueText.IsEmpty() || !second.thirdValueText.IsEmpty()) ? kZigzag : 0;
    value |= (word & 0x400) != 0 ? kTailFrame : 0;
    value |= (word & 0x800) != 0 ? kTail : 0;
    drawFlags = value;

    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    // Without a leader the markup's own position gives the placement, and no leader point or arrow
    // is made. The placement's result is not passed on; GenerateGraphics finds out through
    // GetAnchor3d whether it can draw.
    if (leaders.size == 0) {
        RkMarkupPosition* position = markup.GetPosition();
        if (position == nullptr) {
            return -1;
        }
        (void)ComputeMarkupPlacement(*this, markup, position, parameters, nullptr);
        return 0;
    }
    // Only the first leader is used, and its first position gives the plane for the whole symbol.
    // The size is tested before that position is read.
    const RkgArray<RkgCountedPtr<RkMarkupPosition>>& points = leaders[0].Get()->Positions();
    if (points.size == 0 || points[0].Get()->GetPlane() == nullptr) {
        return -1;
    }
    (void)ComputeMarkupPlacement(*this, markup, points[0].GetPointer(), parameters, nullptr);
    // Runs backwards, so the markup's last position becomes leader point 0, the arrow's end, and
    // its first position comes last, at the reference line. Kind 0 makes the arrow with the first
    // point added. Counting with k-- > 0 keeps the unsigned index from wrapping.
    for (std::uint32_t k = points.size; k-- > 0;) {
        const double* uv = points[static_cast<std::int32_t>(k)].Get()->GetPlaneCoordinates();
        if (uv != nullptr) {
            (void)AddLeaderPoint(Point2(uv[0], uv[1]), 0);
        }
    }
    return 0;
}

void RkKRiLineWelding::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The rich-text builders record options in the parameter, which the
    // request owns.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    // Must be zero before the loop: a side's CreateTexts sets the box width only while it is 0, so
    // the first side to measure it fixes it for both.
    boxWidth = 0.0f;
    float widths[2][RkKRiWeldingValue::kTextCount] = {};
    RkKRiWeldingValue* values[2] = {valueAbove.GetPointer(), valueBelow.GetPointer()};
    for (int side = 0; side < 2; ++side) {
        if (values[side] != nullptr) {
            // The height goes in and out: what the side above ends with is stored and becomes the
            // starting height of the side below.
            float height = GetTextScale();
            values[side]->CreateTexts(height, widths[side], boxWidth, parameters);
            SetTextScale(height);
            TakeRtfTextColor();
        }
    }
    // The wider side decides each slot: widths of 3 above and 5 below give 5 for both, which keeps
    // the figures at the same x.
    for (std::uint32_t i = 0; i < RkKRiWeldingValue::kTextCount; ++i) {
        slotWidths[i] = std::max(widths[0][i], widths[1][i]);
    }
    tailTextWidth = 0.0f;
    tailRichText = nullptr;
    for (std::uint32_t k = 0; k < tailTexts.size; ++k) {
        const RkStringWithFont& text = tailTexts[static_cast<std::int32_t>(k)];
        if (text.IsEmpty()) {
            continue;
        }
        // The first text that yields a rich text starts the block and later ones add lines to it.
        // If creation gives null, the next text tries again.
        if (tailRichText.IsNull()) {
            tailRichText = CreateRichText(text, parameters, 1.0f, 0.0f);
        } else {
            tailRichText->AppendLines(text, parameters, 1.0f);
        }
    }
    TakeRtfTextColor();
    if (!tailRichText.IsNull()) {
        tailTextWidth = tailRichText->Width();
    } else {
        // With nothing to show the list is emptied, so that drawing does not add a tail or a frame
        // on account of blank texts.
        tailTexts.size = 0;
    }
    SetTextsDue(0);
    ComputeDefaultTextScale(parameters);
    // Comes last because it needs the slot widths, the box width and the text scale as
    // ComputeDefaultTextScale leaves it.
    ComputeReferenceLength(GetTextScale());
}

namespace {

// The room a side's figure takes along the reference line for text height
// s, and one step of it (s or 1.1 s): kind 10 widens it by a step / sqrt(2)
// for a finish letter and again for any contour code but 0.
double SymbolRoom(const RkKRiWeldingValue* value, double step, float boxWidth, bool boxes) {
    // A missing side counts as kind 0 and takes one plain step. This also guards the reads below,
    // since kind 10 can only come from a value that exists. With a step of 10, kind 10 with a
    // finish letter and a contour takes 10 + 7.07 + 7.07 = 24.14.
    const std::uint32_t kind = value != nullptr ? value->kind : 0;
    double w = step;
    if (kind == 10) {
        if (value->HasText(static_cast<std::int32_t>(RkKRiWeldingValue::kFinishSlot))) {
            w += step / std::sqrt(2.0);
        }
        if (value->contour != 0) {
            w += step / std::sqrt(2.0);
        }
    } else if (boxes && IsBoxWeldKind(kind)) {
        // Replaces the step instead of adding to it, so the room follows the measured box text and
        // not the text height.
        w = 1.1 * boxWidth;
    }
    return w;
}

}  // namespace

// Adds the three text slots, the wider figure, and room for zigzag and flag. Slots of 4, 5 and 6
// with s = 10 and plain figures give 15 + 11 = 26; the zigzag adds 10 and the field weld flag
// 3.33, in all 39.33. The box and finish slots add no width of their own.
void RkKRiLineWelding::ComputeReferenceLength(float s) {
    double length = static_cast<double>(slotWidths[0]) + slotWidths[1] + slotWidths[2];
    length += std::max(SymbolRoom(valueAbove.GetPointer(), 1.1 * s, boxWidth, true),
                       SymbolRoom(valueBelow.GetPointer(), 1.1 * s, boxWidth, true));
    if ((drawFlags & kZigzag) != 0) {
        length += s;
    }
    if ((drawFlags & kFieldWeld) != 0) {
        length += s / 3.0;
    }
    referenceLength = static_cast<float>(length);
}

// Slot 0 starts at 0, slot 1 one text height after slot 0, and slot 2 behind both texts, the
// figure and the zigzag. With widths 4 and 5, s = 10 and plain figures, slot 1 is at 14 and slot 2
// at 19, or 29 with a zigzag. The figure counts with a step of s here, not 1.1 s.
void RkKRiLineWelding::GetTextSlotPosition(std::int32_t slot, float s, bool above, double& x, double& y) const {
    x = 0.0;
    if (slot == 1) {
        x = static_cast<double>(slotWidths[0]) + s;
    } else if (slot == 2) {
        x = static_cast<double>(slotWidths[0]) + slotWidths[1] +
            std::max(SymbolRoom(valueAbove.GetPointer(), s, boxWidth, false),
                     SymbolRoom(valueBelow.GetPointer(), s, boxWidth, false));
        if ((drawFlags & kZigzag) != 0) {
            x += s;
        }
    }
    // The flag stands at the start of the line and is s / 3 wide, so every slot moves right by
    // that much.
    if ((drawFlags & kFieldWeld) != 0) {
        x += s / 3.0;
    }
    // Leaves a gap of 0.1 s on either side of the line for a text of height s: with s = 10 the
    // levels are 1 and -11.
    y = above ? 0.1 * s : -1.1 * s;
}

namespace {

// Points are taken through the state's current matrix, so placement and translation must be set
// before the call.
void Polyline(RkMarkupTessData& buffer, RkKGraphicState& state, std::initializer_list<Point2> points) {
    buffer.BeginPolyLine();
    for (const Point2& p : points) {
        const double* q = state.TransformPoint(p.x, p.y, 0.0);
        buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
    }
    buffer.EndPolyLine();
}

}  // namespace

void RkKRiLineWelding::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                        RkKGraphicState& state) {
    // Starts again from Value2d on each drawing, so that the offset is not added twice when the
    // symbol is drawn repeatedly.
    anchor = Value2d;
    if (parameters.UseOffset != 0) {
        anchor.x += parameters.Offset2d.x;
        anchor.y += parameters.Offset2d.y;
    }
    Point3 modelAnchor;
    // Leaves before a matrix is pushed, so the state's stack stays balanced.
    if (!GetAnchor3d(modelAnchor, parameters, state)) {
        return;
    }
    // Has to precede the reads of the text scale and the reference length, both of which
    // CreateTexts sets.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    RkMatrix placement;
    GetMainPlacement()->GetMatrix(placement, parameters);
    const double s = GetTextScale();
    state.PushMatrix();
    state.MultMatrix(placement);
    ApplyColor(buffer, parameters, state, 0);
    {
        RkMarkupTessData& leaderBuffer = palvex::detail::SymbolLeaderBuffer(*this, buffer, parameters, state);
        palvex::detail::DrawPlanePolyline(leaderBuffer, state, leaderPoints);
        if (leaderPoints.Size() > 1) {
            leaderPoints[leaderPoints.Size() - 1] = anchor;
        }
        palvex::detail::DrawArrowAtStart(leaderBuffer, parameters, state, leaderPoints, arrow.GetPointer());
    }
    // Comes after the leader, whose points are plane coordinates; what follows is measured from
    // the anchor.
    state.Translate(anchor.x, anchor.y, 0.0);
    const double length = referenceLength;
    Polyline(buffer, state, {Point2(0, 0), Point2(length, 0)});
    // Two strokes at 45 degrees, ending s to the right of the line. Remaining tail texts bring the
    // tail even when its flag is off.
    if ((drawFlags & kTail) != 0 || tailTexts.size != 0) {
        Polyline(buffer, state, {Point2(length, 0), Point2(length + s, s)});
        Polyline(buffer, state, {Point2(length, 0), Point2(length + s, -s)});
    }
    if ((drawFlags & kAllAround) != 0) {
        state.PushMatrix();
        DrawCircle12(buffer, state, 0.1 * s, true);
        (void)state.PopMatrix();
    }
    if ((drawFlags & kIdentificationLine) != 0) {
        const double d = (drawFlags & kIdentificationAbove) != 0 ? 0.1 * s : -0.1 * s;
        state.PushColor();
        const std::uint16_t style = palvex::detail::FindOrAddLongDashLineStyle();
        buffer.BeginLineStipple(style);
        Polyline(buffer, state, {Point2(0, d), Point2(length, d)});
        state.PopColor();
        buffer.EndLineStipple();
    }
    const bool fieldWeld = (drawFlags & kFieldWeld) != 0;
    if (fieldWeld) {
        // The pennant hangs from the mast's top: with s = 6 its points are (0, 6), (2, 5) and (0,
        // 4).
        const double h = s / 6.0;
        Polyline(buffer, state, {Point2(0, 0), Point2(0, s)});
        Polyline(buffer, state, {Point2(0, s), Point2(s / 3.0, s - h), Point2(0, s - 2.0 * h)});
    }
    const bool zigzag = (drawFlags & kZigzag) != 0;
    if (zigzag) {
        double x = 0.0;
        double y = 0.0;
        GetTextSlotPosition(2, static_cast<float>(s), true, x, y);
        // Slot 2 already includes the zigzag's width of s, so stepping back by s gives the place
        // where the zigzag begins.
        x -= s;
        Polyline(buffer, state,
                 {Point2(x, 1.5 * s), Point2(x + s, 1.5 * s), Point2(x, -1.5 * s), Point2(x + s, -1.5 * s)});
    }
    if ((drawFlags & kTailFrame) != 0 && tailTexts.size != 0) {
        // Half the frame's height, at 1.1 s for each entry in tailTexts: three entries with s = 10
        // give 16.5 above and below the line.
        const double h = 1.1 * s * tailTexts.size / 2.0;
        const double w = tailTextWidth;
        const double x = length + s;
        Polyline(buffer, state, {Point2(x, -h), Point2(x + w, -h), Point2(x + w, h), Point2(x, h), Point2(x, -h)});
    }
    const bool line = (drawFlags & kIdentificationLine) != 0;
    const bool lineAbove = (drawFlags & kIdentificationAbove) != 0;
    // The side that holds the dashed line is given 0.1 s as its distance, the other side 0.
    if (!valueAbove.IsNull()) {
        valueAbove->DrawSymbol(buffer, parameters, state, static_cast<float>(s), fieldWeld, true, zigzag,
                               line && lineAbove ? 0.1 * s : 0.0, slotWidths, boxWidth);
    }
    if (!valueBelow.IsNull()) {
        valueBelow->DrawSymbol(buffer, parameters, state, static_cast<float>(s), fieldWeld, false, zigzag,
                               line && !lineAbove ? 0.1 * s : 0.0, slotWidths, boxWidth);
    }
    if (!tailRichText.IsNull()) {
        state.PushMatrix();
        // Half the height down, so that the block is centred on the reference line, starting where
        // the tail's strokes end.
        state.Translate(length + s, -tailRichText->Height() / 2.0, 0.0);
        DrawRichText(*tailRichText, buffer, parameters, state, true, false, 0);
        (void)state.PopMatrix();
    }
    (void)state.PopMatrix();
}

namespace palvex::detail {

RkKRiLink* NewRkKRiLineWelding() { return new RkKRiLineWelding(); }

}  // namespace palvex::detail
