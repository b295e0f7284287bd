// The note's layout and drawing: the text box from the rich text, the anchor
// shift, the frame the leaders attach to, the leaders, the landing stroke and
// the text in its placement or in a frame-draw block.

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RkLinesRichText.h"

namespace {

constexpr std::uint32_t kNoaMarkupType = 1000640;
constexpr double kDegreesToRadians = 0.017453292519943295;

// The factor is 1.0 unless UseTextScale is on: an ArrowSize of 2 with a TextScale of 1.5 gives 3,
// and stays 2 with the switch off.
double ScaleFactor(const RkMarkupTessParam& parameters) noexcept {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

// The placement's matrix for the parameter with its translation cleared.
RkMatrix LinearPlacementMatrix(const RkKRiPlacement& placement, const RkMarkupTessParam& parameters) {
    RkMatrix matrix;
    placement.GetMatrix(matrix, parameters);
    // The callers supply the position on their own, DrawText by translating to the reference point
    // first, so a translation kept here would move the text twice.
    matrix.SetTranslation(0.0, 0.0, 0.0);
    return matrix;
}

// The rich text's alignment mode for the link part's text kind; -1 leaves it.
std::int32_t AlignmentModeFor(std::int32_t textKind, std::uint32_t lineCount, std::int32_t anchorCode) noexcept {
    switch (textKind) {
    case 0: return 0;
    case 1:
        // A single line takes mode 1 whatever its anchor code. With more lines the code decides: 0
        // to 2 give 1, 20 to 22 give 2, the rest 0, so three lines at code 21 get 2 and at code 11
        // get 0.
        if (lineCount == 1) {
            return 1;
        }
        if (anchorCode >= 0 && anchorCode <= 2) {
            return 1;
        }
        if (anchorCode >= 20 && anchorCode <= 22) {
            return 2;
        }
        return 0;
    case 2: return 3;
    case 3: return 4;
    // DrawText sets no mode on a negative result, so the tree keeps the alignment it already has.
    default: return -1;
    }
}

}  // namespace

void RkKRiNote::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state) {
    // Each run starts again from layoutPoint, because the offset and the anchor shift are added to
    // positionPoint below and would otherwise pile up from one drawing to the next.
    positionPoint = layoutPoint;
    if (parameters.UseOffset != 0) {
        positionPoint.x += parameters.OffsetVector.x;
        positionPoint.y += parameters.OffsetVector.y;
        positionPoint.z += parameters.OffsetVector.z;
    }
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    if (richText.IsNull()) {
        return;
    }
    RkLinesRichText& text = *richText;
    std::uint8_t freeSize = 1;
    // A value of -1 in either dimension switches the minimum off for both. With a minimum height
    // of 10 and a text height of 6, the last line gains 4 and the height is then fixed at 10. This
    // must precede GetSize, so that the box and the anchor pivot see the enlarged text.
    if (minWidth != -1.0f && minHeight != -1.0f) {
        const float w = text.Width();
        const float h = text.Height();
        if (minWidth > w) {
            text.SetFixedWidth(minWidth, true);
        }
        if (minHeight > h) {
            text.AddToLastLineHeight(minHeight - h);
            text.SetFixedHeight(minHeight, true);
        }
        freeSize = 0;
    }
    // Leaving here skips the text as well as the leaders, since both are drawn further down.
    if (!LinkPart().HasDrawableLeaders(parameters)) {
        return;
    }
    RkMatrix m;
    if (!GetMainPlacement().IsNull()) {
        palvex::detail::PlacementMatrix(GetMainPlacement()->Axes, m);
    } else if (UsesSecondPlacement()) {
        palvex::detail::PlacementMatrix(GetSecondPlacement()->Axes, m);
    }
    // The reference point must be taken before the anchor shift is added: DrawText recovers that
    // shift as the difference between the position point and this one.
    referencePoint = positionPoint;
    float w = 0.0f;
    float h = 0.0f;
    (void)text.GetSize(w, h);
    textBox = Box2(Point2(0.0, 0.0), Point2(w, h));
    const Point2 pivot = AnchorPivot(anchorCode, w, h);
    // The shift is the negated pivot, which brings the named box point onto the note's position: a
    // pivot of (10, -3) moves the text origin by (-10, 3).
    const Point2 shift(-pivot.x, -pivot.y);
    Point3 offset;
    Matrix4TransformPoint(m, Point3(shift.x, shift.y, 0.0), offset, false);
    positionPoint.x += offset.x;
    positionPoint.y += offset.y;
    positionPoint.z += offset.z;
    // EditLayout has to run first, because it fills the frame that DrawText hands to the text, and
    // its result decides whether a landing stroke is drawn.
    const bool leaderDrawn = EditLayout(buffer, parameters, state, offset);
    DrawText(buffer, parameters, state, leaderDrawn ? 1 : 0, shift, freeSize);
}

bool RkKRiNote::EditLayout(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                           const Point3& offset) {
    const std::uint8_t* color = GetOwnColor() != nullptr ? GetOwnColor() : parameters.BaseTextColor;
    const std::int32_t entries = parameters.CountLeaderEntries();
    // Any entry count other than one, zero included, marks the leaders as present. The mark is
    // only ever raised in this method, so it lasts into later drawings until it is set from
    // outside.
    if (entries != 1) {
        leadersPresent = 1;
    }
    if (leadersPresent == 0 && entries == 1 && !HasContent() && LinkPart().GetLeaderPointCount(0) != 1) {
        leadersPresent = 1;
    }
    Point3 anchor;
    (void)GetAnchor3d(anchor, parameters, state);
    const RkKRiPlacement* main = GetMainPlacement().GetPointer();
    Point3 normal(0.0, 0.0, 0.0);
    if (main != nullptr) {
        normal = main->Axes.GetZDirection();
    }
    if (main != nullptr || UsesSecondPlacement()) {
        RkKRiFrame& frame = LinkPart().Frame;
        const double x0 = std::fmin(textBox.min.x, textBox.max.x);
        const double y0 = std::fmin(textBox.min.y, textBox.max.y);
        frame.BoxX = static_cast<float>(x0);
        frame.BoxY = static_cast<float>(y0);
        frame.BoxWidth = static_cast<float>(textBox.max.x - textBox.min.x);
        frame.BoxHeight = static_cast<float>(textBox.max.y - textBox.min.y);
        // An override of -1 follows the note's own frame type and 1 asks for a frame; other values
        // give type 1 without growth. A note of type 0 still gets a type 1 frame, but hidden, so
        // the leaders have an outline to attach to.
        const std::int8_t override = parameters.FrameOverride;
        if (override != -1 && override != 1) {
            frame.SetType(1);
            frame.Grow(0.0f);
        } else {
            const std::uint32_t type = GetFrameType();
            frame.SetType(type != 0 ? type : 1);
            if (type == 0) {
                frame.SetHidden(true);
            }
            if (override == -1 && type == 0) {
                frame.Grow(0.0f);
            } else {
                // At a text scale of 4 the frame grows by 2. DrawText sets the same 0.5 as the
                // text's frame offset, so the two should change together.
                frame.Grow(0.5f * richText->GetScale());
            }
        }
        frame.Placement = main != nullptr ? GetMainPlacement() : GetSecondPlacement();
        // positionPoint already contains the anchor shift here, while the pivot set below comes
        // from the unshifted reference point.
        frame.Position = positionPoint;
        Point3 reference;
        (void)ComputeReferencePoint(reference, parameters, state);
        frame.SetPivot(reference);
    }
    const Point3 leaderOffset(layoutPoint.x + offset.x, layoutPoint.y + offset.y, layoutPoint.z + offset.z);
    float size = parameters.ArrowSize * static_cast<float>(ScaleFactor(parameters));
    if (!richText.IsNull()) {
        // The scaled arrow size stands only when there is no rich text; otherwise half the text
        // height replaces it, 3.5 for a height of 7.
        size = static_cast<float>(richText->Height() / 2.0);
    }
    LinkPart().RichText = richText.GetPointer();
    // Only a main placement passes its turn on to the leaders; without one the matrix is null and
    // the flag after it 0.
    if (main != nullptr) {
        const RkMatrix linear = LinearPlacementMatrix(*main, parameters);
        return LinkPart().DrawLeaders(buffer, parameters, state, anchor, parameters.LineColor, color, size,
                                      leadersPresent, normal, &leaderOffset, &linear, 1, nullptr);
    }
    return LinkPart().DrawLeaders(buffer, parameters, state, anchor, parameters.LineColor, color, size,
                                  leadersPresent, normal, &leaderOffset, nullptr, 0, nullptr);
}

void RkKRiNote::DrawText(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                         std::uint8_t leaderDrawn, const Point2& shift, std::uint8_t freeSize) {
    if (richText.IsNull()) {
        return;
    }
    RkLinesRichText& text = *richText;
    // The push comes after the null check and is matched by the pop at the end, so the caller's
    // matrix survives on both paths.
    state.PushMatrix();
    Point3 t;
    (void)ComputeReferencePoint(t, parameters, state);
    const RkKRiPlacement* main = GetMainPlacement().GetPointer();
    const bool second = main == nullptr && UsesSecondPlacement();
    if (main != nullptr) {
        // The order of these calls matters: the text is moved to the reference point, turned into
        // the plane, rotated and slanted, and only then shifted by d. The anchor shift therefore
        // turns and slants with the text, which pivots about the reference point.
        state.Translate(t.x, t.y, t.z);
        const RkMatrix linear = LinearPlacementMatrix(*main, parameters);
        state.MultMatrix(linear);
        state.RotateZ(main->Angle);
        // Slant is in degrees and becomes a shear factor through its tangent, so 45 gives a shear
        // of 1.
        state.ShearX(std::tan(main->Slant * kDegreesToRadians));
        Point3 e;
        (void)GetAnchor3d(e, parameters, state);
        RkMatrix inverse(linear);
        Point3 d(e.x - t.x, e.y - t.y, e.z - t.z);
        // The difference is in the outer coordinates, while the next Translate works inside the
        // plane, so it goes back through the inverse of the linear part.
        if (inverse.Invert()) {
            Matrix4TransformPoint(inverse, d, d, false);
        }
        state.Translate(d.x, d.y, d.z);
    } else {
        if (second) {
            (void)GetAnchor3d(t, parameters, state);
            buffer.BeginFrameDrawMode(static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z));
        } else {
            buffer.BeginFrameDrawMode(static_cast<float>(t.x), static_cast<float>(t.y), static_cast<float>(t.z));
            state.Translate(shift.x, shift.y, 0.0);
        }
        state.RotateZ(GetOwnAngle());
    }
    float w = 0.0f;
    float h = 0.0f;
    (void)text.GetSize(w, h);
    const float ascent = text.FirstLineAscent();
    bool landed = false;
    // Only a note with neither placement gets the landing stroke. With an ascent of 3 it runs from
    // (0, 0) to (3, 0), the second anchor moves 3 to the right and the text starts where the
    // stroke ends.
    if (main == nullptr && leaderDrawn != 0 && !second) {
        ApplyColor(buffer, parameters, state, 0);
        buffer.BeginPolyLine();
        const double* start = state.TransformPoint(0.0, 0.0, 0.0);
        buffer.AddPolyLinePoint(Point3(start[0], start[1], start[2]));
        const double* end = state.TransformPoint(ascent, 0.0, 0.0);
        buffer.AddPolyLinePoint(Point3(end[0], end[1], end[2]));
        buffer.EndPolyLine();
        buffer.SetSecondAnchor(Point2(shift.x + ascent, shift.y));
        landed = true;
    }
    state.Translate(landed ? ascent : 0.0, 0.0, 0.0);

    bool allowed = true;
    const RkMarkup* source = GetSourceMarkup().GetPointer();
    if (source != nullptr && source->IsOfType(kNoaMarkupType)) {
        const RkMarkupNoa& noa = static_cast<const RkMarkupNoa&>(*source);
        // Such a markup loses its frame even when FrameOverride is 1.
        if ((noa.ownFlagWord & 1u) == 0 && source->GetFlagBits5To6() != 0) {
            allowed = false;
        }
    }
    ApplyColor(buffer, parameters, state, 0);
    const std::int8_t override = parameters.FrameOverride;
    if (allowed && (override == 1 || (override == -1 && GetFrameFlag() == 1))) {
        text.SetFramed(true);
        text.SetFrameType(GetFrameType());
        text.SetFrameOffset(0.5f);
    } else {
        // The tree is kept between drawings, so the framed state has to be cleared explicitly or
        // an earlier one would remain.
        text.SetFramed(false);
    }
    const float angle = text.TextAngle();
    if (angle != 0.0f) {
        // Moving to the pivot, turning and moving back keeps that box point fixed: a pivot of (10,
        // 0) maps onto itself at any angle.
        const Point2 pivot = AnchorPivot(anchorCode, w, h);
        state.Translate(pivot.x, pivot.y, 0.0);
        state.RotateZ(angle);
        state.Translate(-pivot.x, -pivot.y, 0.0);
    }
    text.SetFrame(&LinkPart().Frame);
    const std::int32_t mode = AlignmentModeFor(LinkPart().TextKind, text.LineCount(), anchorCode);
    if (mode >= 0) {
        text.SetAlignmentMode(static_cast<std::uint32_t>(mode));
    }
    // A note held at its minimum size keeps its text: the size is fixed on
    // the tree itself, and the drawing's skip flag would leave every line
    // element out, showing the frame alone.
    static_cast<void>(freeSize);
    DrawRichText(text, buffer, parameters, state, false, false, second ? 1u : 0u);
    // Both branches without a main placement opened a frame-draw block, and it is closed before
    // the second drawing, which lies outside it.
    if (main == nullptr) {
        buffer.EndFrameDrawMode();
    }
    if (second) {
        RkMatrix g;
        GetSecondPlacement()->GetMatrix(g, parameters);
        g.SetTranslation(t.x, t.y, t.z);
        // The second drawing starts from a fresh matrix, dropping the turns and shifts gathered
        // above, and takes the second placement's directions with t as its origin.
        state.LoadIdentity();
        state.MultMatrix(g);
        DrawRichText(text, buffer, parameters, state, false, false, 2u);
    }
    (void)state.PopMatrix();
}
