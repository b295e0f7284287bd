// Leader attachment: the piece that joins a leader's last point to the text
// frame or the text boxes, with its stub, its alignment on the text's lines,
// its clipping where it passes through the text, and the landing of leaders
// that end level beside the text.

#include <cmath>

#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "markup/richtext/RkBaseRichText.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kLengthEpsilon = 1e-12;

double ScaleOf(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

const RkMarkupLeaderStub* StubOf(const RkgCountedPtr<RkMemoryManageableObject>& object) {
    return dynamic_cast<const RkMarkupLeaderStub*>(object.GetPointer());
}

Point3 UnitFromTo(const Point3& from, const Point3& to) {
    Point3 d = Vector3Difference(to, from);
    Vector3Normalize(d);
    return d;
}

Point3 Linear(const RkMatrix& matrix, const Point3& point) {
    Point3 out;
    Matrix4TransformPoint(matrix, point, out, false);
    return out;
}

void AddPlaced(RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& point) {
    const double* placed = state.TransformPoint(point.x, point.y, point.z);
    buffer.AddPolyLinePoint(Point3(placed[0], placed[1], placed[2]));
}

void DrawSegment(RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& a, const Point3& b) {
    buffer.BeginPolyLine();
    AddPlaced(buffer, state, a);
    AddPlaced(buffer, state, b);
    buffer.EndPolyLine();
}

// The pieces X[k - 1] -> X[k] for k = 1, 3, 5, ...
void DrawPairs(RkMarkupTessData& buffer, RkKGraphicState& state, const RkgArray<Point3>& points) {
    // The segments are disjoint: four points draw 0-1 and 2-3 and leave the gap 1-2 open. An
    // unpaired last point, such as the third of three, draws nothing.
    for (std::uint32_t k = 1; k < points.size; k += 2) {
        DrawSegment(buffer, state, points.data[k - 1], points.data[k]);
    }
}

// A line's length as the text answers it: 0 for a text that is not a laid
// out block of lines, or a line it does not have.
float LineLength(const RkLinesRichText* lines, std::uint32_t line) {
    return lines != nullptr ? lines->FirstElementWidth(line) : 0.0f;
}

}  // namespace

// Answers 0 for a missing record or a value not found, which ComputeFrameStub and ComputeBoxStub
// take to mean that there is no stub.
double GetLeaderStubLength(const RkMarkupLeaderStub* stub, std::int32_t box, std::int32_t code) {
    double value = 0.0;
    if (stub == nullptr || !stub->FindValueFor(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(box),
                                               value)) {
        return 0.0;
    }
    return value;
}

void AlignAnchorToLineEnd(std::int32_t code, const Point3& right, float frameWidth, const RkBaseRichText* richText,
                          Point3& point) {
    const auto* lines = dynamic_cast<const RkLinesRichText*>(richText);
    const std::uint32_t n = lines != nullptr ? lines->LineCount() : 0;
    double length = 0.0;
    switch (code) {
    case 2:
        length = LineLength(lines, 0);
        break;
    case 22:
        // n is unsigned, so n - 1 would wrap around for a text without lines.
        length = n == 0 ? 0.0 : LineLength(lines, n - 1);
        break;
    case 12:
        if (n % 2 == 1) {
            length = LineLength(lines, n / 2);
        } else {
            // The two middle lines compare as whole numbers; the upper one on a tie.
            const double a = n == 0 ? 0.0 : std::trunc(static_cast<double>(LineLength(lines, n / 2 - 1)));
            const double b = std::trunc(static_cast<double>(LineLength(lines, n / 2)));
            length = b > a ? b : a;
        }
        break;
    default:
        return;
    }
    point = Vector3Difference(point, Vector3Scale(right, static_cast<double>(frameWidth) - length));
}

// Moves a corner anchor by half an ascent towards the middle of its line: down from the top
// corners 0 and 2, up from the bottom corners 20 and 22. An ascent of 10 moves it by 5. Other
// codes stay put.
void AlignAnchorToLineHeight(std::int32_t code, const Point3& down, const RkBaseRichText* richText, Point3& point) {
    if (richText == nullptr) {
        return;
    }
    if (code == 0 || code == 2) {
        point = Vector3Add(point, Vector3Scale(down, richText->FirstLineAscent() / 2.0));
    } else if (code == 20 || code == 22) {
        const auto* lines = dynamic_cast<const RkLinesRichText*>(richText);
        const double ascent = lines != nullptr ? lines->LastLineAscent() : 0.0;
        point = Vector3Difference(point, Vector3Scale(down, ascent / 2.0));
    }
}

// Signed distance from a to the foot of c on the line through b and a, positive beyond a. With b
// at x 0, a at x 4 and c at (7, 5) it gives 3; with c at x 1 it gives -3. The answer is 0 when no
// angle can be computed.
float ProjectedDistance(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 along = Vector3Difference(a, b);
    const Point3 toC = Vector3Difference(c, a);
    double angle = 0.0;
    if (Vector3Angle(along, toC, angle) != 0) {
        return 0.0f;
    }
    return static_cast<float>(std::sqrt(Vector3Dot(toC, toC)) * std::cos(angle));
}

bool RkKLinkRiGi::ComputeFrameStub(RkKGraphicState& state, const RkMarkupTessParam& parameters, std::int32_t code,
                                   const RkMarkupLeaderStub* stub, Point3& out) const {
    // With boxes on this refuses, so on the frame path chosen by kOptionUseFrame just the side
    // codes 13 and 23, which go to ComputeFrameSideStub, can yield a stub.
    if (BoxesMode != 0 || code == 23 || code == -1 || code == 11 || stub == nullptr) {
        return false;
    }
    const double value = GetLeaderStubLength(stub, 0, code);
    if (value == 0.0) {
        return false;
    }
    Point3 direction;
    Frame.GetAnchorDirection(code, state, parameters, direction);
    Vector3Normalize(direction);
    Point3 anchor;
    Frame.GetAnchorPoint(code, anchor, state, parameters);
    out = Vector3Add(anchor, Vector3Scale(direction, value * ScaleOf(parameters)));
    return true;
}

bool RkKLinkRiGi::ComputeBoxStub(RkKGraphicState&, const RkMarkupTessParam& parameters, std::int32_t box,
                                 std::int32_t code, const RkMarkupLeaderStub* stub, Point3& out) const {
    if (BoxesMode == 0 || code == 23 || stub == nullptr) {
        return false;
    }
    // The stub runs parallel to the box's bottom edge, so it follows turned text: left codes go
    // against that direction, right codes with it. A value of 3 at scale 2 puts the end 6 to the
    // left for code 10 and 6 to the right for code 12.
    double sign = 0.0;
    if (code == 0 || code == 10 || code == 20) {
        sign = -1.0;
    } else if (code == 2 || code == 12 || code == 22) {
        sign = 1.0;
    } else {
        return false;
    }
    const double value = GetLeaderStubLength(stub, box, code);
    if (value == 0.0) {
        return false;
    }
    Point3 lowLeft;
    Point3 lowRight;
    Point3 anchor;
    // A box index without a box has no stub.
    if (!PrimaryBoxes.GetAnchorPoint(box, 20, lowLeft) || !PrimaryBoxes.GetAnchorPoint(box, 22, lowRight) ||
        !PrimaryBoxes.GetAnchorPoint(box, code, anchor)) {
        return false;
    }
    const Point3 d = Vector3Scale(UnitFromTo(lowLeft, lowRight), value * ScaleOf(parameters));
    out = Vector3Add(anchor, Vector3Scale(d, sign));
    return true;
}

namespace {

// The left and right anchor codes a nearer-side code (13 middle, 23 bottom)
// chooses between; false for any other code.
bool SideCodesOf(std::int32_t code, std::int32_t& leftCode, std::int32_t& rightCode) {
    if (code != 13 && code != 23) {
        return false;
    }
    // 13 gives 10 and 12; 23 gives 20 and 22.
    leftCode = code - 3;
    rightCode = code - 1;
    return true;
}

}  // namespace

// Picks the frame side nearer to reference, the right one on a tie, and writes the chosen code
// back into code, so that the caller's anchor and alignment steps work on the same side. Once a
// side is chosen the answer is true even for a stub length of 0, when out is the anchor itself.
bool RkKLinkRiGi::ComputeFrameSideStub(std::int32_t i, std::int32_t& code, RkKGraphicState& state,
                                       const RkMarkupTessParam& parameters, const Point3& reference,
                                       Point3& out) const {
    if (i < 0 || i >= GetLeaderCount()) {
        return false;
    }
    std::int32_t leftCode = 0;
    std::int32_t rightCode = 0;
    if (!SideCodesOf(code, leftCode, rightCode)) {
        return false;
    }
    Point3 left;
    Point3 right;
    Frame.GetAnchorPoint(leftCode, left, state, parameters);
    Frame.GetAnchorPoint(rightCode, right, state, parameters);
    const Point3 d = UnitFromTo(left, right);
    const RkMarkupLeaderStub* stub = StubOf(lists.data[i]->LinkedObject);
    const double scale = ScaleOf(parameters);
    if (Point3SquaredDistance(reference, right) <= Point3SquaredDistance(reference, left)) {
        code = rightCode;
        out = Vector3Add(right, Vector3Scale(d, GetLeaderStubLength(stub, 0, rightCode) * scale));
    } else {
        code = leftCode;
        out = Vector3Difference(left, Vector3Scale(d, GetLeaderStubLength(stub, 0, leftCode) * scale));
    }
    return true;
}

bool RkKLinkRiGi::ComputeBoxSideStub(std::int32_t i, std::int32_t box, std::int32_t& code, RkKGraphicState&,
                                     const RkMarkupTessParam& parameters, const Point3& reference,
                                     Point3& out) const {
    if (i < 0 || i >= GetLeaderCount()) {
        return false;
    }
    std::int32_t leftCode = 0;
    std::int32_t rightCode = 0;
    if (!SideCodesOf(code, leftCode, rightCode)) {
        return false;
    }
    Point3 end;
    Point3 d;
    std::int32_t side = 0;
    // The query needs the undecided code, so code is replaced afterwards. Side 0 is handled as
    // left, and d is subtracted there and added on the right.
    if (!PrimaryBoxes.FindNearestEnd(code, reference, end, side, d)) {
        return false;
    }
    const RkMarkupLeaderStub* stub = StubOf(lists.data[i]->LinkedObject);
    const double scale = ScaleOf(parameters);
    if (side == 0) {
        code = leftCode;
        out = Vector3Difference(end, Vector3Scale(d, GetLeaderStubLength(stub, box, leftCode) * scale));
    } else {
        code = rightCode;
        out = Vector3Add(end, Vector3Scale(d, GetLeaderStubLength(stub, box, rightCode) * scale));
    }
    return true;
}

// Draws the parts of a segment that clipping leaves, from a list of points taken in pairs. Without
// clipping, or when neither set of boxes nor the frame cuts it, that is the whole segment. False
// means that nothing was drawn, and the caller then decides whether to draw the segment whole.
bool RkKLinkRiGi::DrawClippedSegment(const Point3& from, const Point3& to, RkMarkupTessData& buffer,
                                     RkKGraphicState& state, const RkMarkupTessParam& parameters, bool stub,
                                     std::uint8_t clip) {
    RkgArray<Point3> crossings;
    bool found = true;
    if (clip != 0) {
        if (BoxesMode != 0) {
            found = PrimaryBoxes.IntersectSegment(from, to, crossings, true);
        } else {
            found = Frame.IntersectSegment(from, to, crossings, state, parameters, true, stub, false, true);
        }
    }
    if (!found) {
        return false;
    }
    // from opens the first pair: with crossings c1, c2 and c3 the pieces drawn are from-c1 and
    // c2-c3. The end point itself is not put in the list.
    crossings.InsertAt(0, from);
    const bool secondaryRow = BoxesMode != 0 && SecondaryBoxes.RowCount() == 1 && SecondaryBoxes.QuadCount(0) >= 1;
    if (crossings.size == 1) {
        RkgArray<Point3> secondary;
        if (secondaryRow && clip != 0) {
            (void)SecondaryBoxes.IntersectSegment(from, to, secondary, false);
        }
        if (secondary.size < 2) {
            DrawSegment(buffer, state, to, from);
            return true;
        }
        crossings.AppendArray(secondary);
        DrawPairs(buffer, state, crossings);
        return true;
    }
    // Secondary crossings go between the first two points, in their own order: from, c1 with s1
    // and s2 become from, s1, s2, c1, and the pairs then leave s1-s2 open.
    if (secondaryRow && clip != 0) {
        RkgArray<Point3> secondary;
        if (SecondaryBoxes.IntersectSegment(crossings.data[0], crossings.data[1], secondary, false)) {
            for (std::uint32_t j = 0; j < secondary.size; ++j) {
                crossings.InsertAt(j + 1, secondary.data[j]);
            }
        }
    }
    DrawPairs(buffer, state, crossings);
    return true;
}

// Joins the leader's end to the text: it finds the attach point and the stub end on the frame or
// the boxes, draws the stub, then the piece from the leader's last point. last and attach are
// results too, since DrawLeaders takes the terminators' places and direction from them. With a
// stub, attach comes back as the stub's free end.
void RkKLinkRiGi::DrawLeaderAttachment(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                       RkKGraphicState& state, std::int32_t i, Point3& last, const Point3& anchor,
                                       bool hasNormal, const RkgArray<Point3>& points,
                                       const RkMarkupTessLeaderEntry* entry, Point3& attach, std::uint8_t clip) {
    // A leader without points (read from a null or empty markup leader) has
    // nothing to join.
    if (i < 0 || i >= GetLeaderCount() || points.size == 0) {
        return;
    }
    last = points.data[points.size - 1];
    // Just the copy in last is transformed; DrawLeaderPolyline applies the same matrix to the
    // points itself.
    if (entry != nullptr && entry->ApplyMatrix != 0) {
        Matrix4TransformPoint(entry->Matrix, last, last, true);
    }
    const RkKListPointGi& list = *lists.data[i];
    const RkMarkupLeaderStub* stubRecord = StubOf(list.LinkedObject);
    Point3 stubEnd;
    bool stub = false;
    const bool framePath = BoxesMode == 0 || (parameters.Options & RkMarkupTessParam::kOptionUseFrame) != 0;
    if (framePath) {
        float width = 0.0f;
        Point3 down;
        Point3 right;
        if (Frame.IsValid()) {
            width = Frame.GetWidth();
            // Moves the frame itself to the anchor before its points are asked for; the old
            // position is not put back.
            Frame.Position = anchor;
            Point3 corner0;
            Point3 corner2;
            Point3 corner20;
            Frame.GetAnchorPoint(0, corner0, state, parameters);
            Frame.GetAnchorPoint(2, corner2, state, parameters);
            Frame.GetAnchorPoint(20, corner20, state, parameters);
            down = UnitFromTo(corner0, corner20);
            right = UnitFromTo(corner0, corner2);
        }
        std::int32_t code = list.AnchorCode2;
        // ComputeFrameStub refuses 11, so a leader sent to the centre by default has no stub.
        if (DefaultCentre != 0 && code == -1) {
            code = 11;
        }
        // The stub is worked out before the attach point because ComputeFrameSideStub replaces 13
        // or 23 by the side it picks, and the steps below need that final code.
        if (code == 13 || code == 23) {
            stub = ComputeFrameSideStub(i, code, state, parameters, last, stubEnd);
        } else {
            stub = ComputeFrameStub(state, parameters, code, stubRecord, stubEnd);
        }
        const bool align = RichText != nullptr && (TextKind == 0 || TextKind == 5) && Frame.GetEffectiveType() == 0;
        // The stub end gets the same shifts as the attach point further down, so the stub keeps
        // its length and direction.
        if (stub && align) {
            if (TextKind == 0) {
                AlignAnchorToLineEnd(code, right, width, RichText, stubEnd);
            }
            AlignAnchorToLineHeight(code, down, RichText, stubEnd);
        }
        Frame.GetAnchorPoint(code, attach, state, parameters);
        if (align) {
            if (TextKind == 0) {
                AlignAnchorToLineEnd(code, right, width, RichText, attach);
            }
            AlignAnchorToLineHeight(code, down, RichText, attach);
        }
    } else {
        const std::int32_t box = list.AnchorCode1;
        std::int32_t code = list.AnchorCode2;
        if (code == 13 || code == 23) {
            stub = ComputeBoxSideStub(i, box, code, state, parameters, last, stubEnd);
        } else {
            stub = ComputeBoxStub(state, parameters, box, code, stubRecord, stubEnd);
        }
        (void)PrimaryBoxes.GetAnchorPoint(box, code, attach);
    }
    if (stub) {
        bool drawn = false;
        {
            // The scope object covers this one call and ends with the block, before the leader's
            // own piece is clipped.
            palvex::detail::StubClippingScope clipping;
            drawn = DrawClippedSegment(stubEnd, attach, buffer, state, parameters, false, clip);
        }
        const bool target = framePath ? Frame.IsValid() : PrimaryBoxes.RowCount() != 0;
        // When clipping drew nothing, the stub is drawn whole if there is a frame or box to meet
        // or if no plane normal was given. With a normal and no target it is left out.
        if (!drawn && (target || !hasNormal)) {
            DrawSegment(buffer, state, stubEnd, attach);
        }
        // From here on the leader joins the stub's free end, not the text.
        attach = stubEnd;
    }
    if (DrawClippedSegment(last, attach, buffer, state, parameters, stub, clip)) {
        return;
    }
    const bool target = BoxesMode == 0 ? Frame.IsValid() : PrimaryBoxes.RowCount() != 0;
    if (target || !hasNormal) {
        DrawSegment(buffer, state, attach, last);
    }
}

// Extends the last segment of a leader to the text's side, and with UseOffset may first move that
// segment to the other side. p1 and p2 refer to the last two points in the caller's array, so
// moves made here show in the polyline drawn later. Left and right are judged through the inverse
// matrix, where x runs along the text.
void RkKLinkRiGi::DrawLeaderLanding(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                    RkKGraphicState& state, RkgArray<Point3>& points, const Point3& anchor,
                                    Point3& attach, const Point3* offset, const RkMatrix* matrix) {
    const std::uint32_t n = points.size;
    if (n < 3) {
        return;
    }
    RkMatrix inverse;
    if (matrix != nullptr) {
        inverse = *matrix;
        // A matrix without inverse leaves the identity.
        if (!inverse.Invert()) {
            inverse = RkMatrix();
        }
    }
    const bool boxes = BoxesMode != 0;
    Box3 text;
    if (boxes) {
        Point3 aMin;
        Point3 aMax;
        PrimaryBoxes.GetExtent(aMin, aMax, &inverse);
        // A turn can swap the corners: half a turn makes (0, 0) and (10, 4) into (0, 0) and (-10,
        // -4).
        Point3SortMinMax(aMin, aMax);
        text = Box3(aMin, aMax);
        Point3 bMin;
        Point3 bMax;
        if (SecondaryBoxes.GetExtent(bMin, bMax, &inverse)) {
            Box3AddPoint(text, bMin, true);
            Box3AddPoint(text, bMax, true);
        }
    }
    Box3 outline;
    if (boxes) {
        PrimaryBoxes.GetExtent(outline.min, outline.max, nullptr);
    } else {
        Frame.GetCorners(outline.min, outline.max, nullptr);
    }
    Point3& p1 = points.data[n - 1];
    Point3& p2 = points.data[n - 2];
    // The last two points are shifted by this while the earlier ones stay: an offset of (5, 0)
    // with the anchor at (7, 1) gives (2, 1).
    const Point3 delta = offset != nullptr ? Vector3Difference(anchor, *offset) : Point3();
    const Point3 q1 = Vector3Add(p1, delta);
    const Point3 q2 = Vector3Add(p2, delta);
    bool inside = (Box3ContainsPoint(outline, q1, 0.0, false) && Box3ContainsPoint(outline, q2, 0.0, false)) ||
                  (boxes && Box3ContainsPoint(text, q1, 0.0, false) && Box3ContainsPoint(text, q2, 0.0, false));
    if (offset != nullptr) {
        p1 = q1;
        p2 = q2;
    }
    const Point3 a = Linear(inverse, p1);
    const Point3 b = Linear(inverse, p2);
    const Point3 dir = UnitFromTo(b, a);
    bool right = dir.x > 0.0;
    const double middleY = (text.min.y + text.max.y) / 2.0;
    // A last segment heading right meets the text at its left side, one heading left at its right
    // side.
    if (right) {
        if (boxes) {
            attach = Point3(text.min.x, middleY, text.min.z);
        } else {
            Frame.GetLeftMidPoint(attach, &inverse);
        }
    } else if (boxes) {
        attach = Point3(text.max.x, middleY, text.min.z);
    } else {
        Frame.GetRightMidPoint(attach, &inverse);
    }
    if (matrix != nullptr) {
        attach = Linear(*matrix, attach);
    }
    if (parameters.UseOffset != 0) {
        const Point3 c = Linear(inverse, points.data[n - 3]);
        const float length = static_cast<float>(Point3Distance(a, b));
        const float width = boxes ? static_cast<float>(text.max.x - text.min.x) : Frame.GetWidth();
        const bool toLeft = !right && c.x < a.x;
        const bool toRight = right && a.x < c.x;
        // The third point from the end lies on the side the last segment runs towards, so the
        // landing is mirrored to that side. Say the text spans x 0 to 10, p1 is at 12, p2 at 15
        // and the third point at -20. The gap g is 2 and move is 10 + 4 = 14, so p1 goes to -2 and
        // p2 to 15 - 14 - 6 = -5: the same gap, now on the left.
        if (toLeft || toRight) {
            Point3 side;
            if (boxes) {
                if (toLeft) {
                    PrimaryBoxes.GetLeftMidPoint(side, &inverse);
                } else {
                    PrimaryBoxes.GetRightMidPoint(side, &inverse);
                }
            } else if (toLeft) {
                Frame.GetLeftMidPoint(side, &inverse);
            } else {
                Frame.GetRightMidPoint(side, &inverse);
            }
            // Measured while attach is still on the old side; attach changes to the new side at
            // the end of this block.
            double g = ProjectedDistance(p1, p2, attach);
            if (inside) {
                // For points inside the text the distance is turned round and halved: -4 becomes
                // 2.
                g = -g / 2.0;
            }
            const Point3 e = UnitFromTo(p2, p1);
            const double move = static_cast<double>(width) + 2.0 * g;
            p1 = Vector3Add(p1, Vector3Scale(e, move));
            p2 = Vector3Add(p2, Vector3Scale(e, move + 2.0 * static_cast<double>(length)));
            attach = matrix != nullptr ? Linear(*matrix, side) : side;
            inside = false;
        }
    }
    const Point3 u = Vector3Difference(p1, p2);
    const Point3 v = Vector3Difference(attach, p1);
    const double uLength = std::sqrt(Vector3Dot(u, u));
    const double vLength = std::sqrt(Vector3Dot(v, v));
    // This keeps the landing in line with the last segment, and the length test keeps the division
    // from meeting zero. With p1 at (0, 0), p2 at (-3, 0) and attach at (2, 1), the dot product is
    // 6, and 6 / 9 of u is 2, so attach becomes (2, 0).
    if (uLength >= kLengthEpsilon && vLength >= kLengthEpsilon) {
        // |v| cos(u, v) along u: the attach point dropped onto the segment's line.
        attach = Vector3Add(p1, Vector3Scale(u, Vector3Dot(u, v) / (uLength * uLength)));
    } else {
        attach = p1;
    }
    // A landing that already lies in the text needs no joining segment.
    if (!inside) {
        DrawSegment(buffer, state, p1, attach);
    }
}
