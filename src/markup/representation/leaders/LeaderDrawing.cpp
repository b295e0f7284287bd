// Leader drawing: every leader list of a link part with its colour, line
// style, joining piece, terminators, polyline and sub-list, into the given
// buffer or one buffer per leader.

#include <cmath>

#include "base/RkGraphics.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/leaders/RkKLinkRiGi.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Option bit: terminators are arrows even without a plane normal.
constexpr std::uint8_t kOptionArrowsWithoutNormal = 8;
// Leader-end symbol codes: a plain mark and the default (cone) symbol.
constexpr std::int32_t kEndSymbol = 4;
constexpr std::int32_t kDefaultEndSymbol = -4;

double ScaleOf(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

float ArrowSizeOf(const RkMarkupTessParam& parameters) {
    return static_cast<float>(parameters.ArrowSize * ScaleOf(parameters));
}

// Writes a colour change to the buffer and the state together, and skips it when the state already
// has that colour. The test looks at the shared state, not at the buffer, which matters once
// leaders have buffers of their own. Null leaves the colour alone.
void ApplyColor(RkMarkupTessData& buffer, RkKGraphicState& state, const std::uint8_t* color) {
    if (color == nullptr) {
        return;
    }
    const std::uint8_t* current = state.GetCurrentColor();
    if (current == nullptr || current[0] != color[0] || current[1] != color[1] || current[2] != color[2]) {
        buffer.SetColor(color[0], color[1], color[2]);
        state.SetColor(color);
    }
}

// The arrow drawn at `at`, its +x along the direction and its +y the normal
// crossed with it.
void DrawArrowAt(const RkKRiArrow& arrow, RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& at,
                 const Point3& direction, const Point3& normal, float size) {
    // For a direction of (1, 0, 0) and a normal of (0, 0, 1) the second column is (0, 1, 0);
    // swapping the operands of the cross product would turn the arrow's y side over.
    RkMatrix frame;
    frame.SetColumn(0, direction);
    frame.SetColumn(1, Vector3Cross(normal, direction));
    frame.SetTranslation(at.x, at.y, at.z);
    state.PushMatrix();
    state.MultMatrix(frame);
    arrow.Draw(buffer, state, size);
    state.PopMatrix();
}

void EndSymbol(RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& at, const Point3& normal,
               const Point3& direction, std::int32_t code, const std::uint8_t* color) {
    const double point[3] = {at.x, at.y, at.z};
    const double n[3] = {normal.x, normal.y, normal.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    DrawLeaderEndSymbol(buffer, state, point, n, d, code, color);
}

Point3 UnitFromTo(const Point3& from, const Point3& to) {
    Point3 d = Vector3Difference(to, from);
    Vector3Normalize(d);
    return d;
}

}  // namespace

// True means that a stipple was opened and the caller has to close it with EndLineStipple. A
// missing owner, markup, leader or data record, an index of 0xFFFF and a style without a pattern
// leave the buffer untouched.
bool BeginLeaderLineStipple(const RkKRiMarkup* owner, std::int32_t i, RkMarkupTessData& buffer) {
    if (owner == nullptr || owner->GetSourceMarkup().IsNull() || i < 0) {
        return false;
    }
    const auto& leaders = owner->GetSourceMarkup()->Leaders();
    if (static_cast<std::uint32_t>(i) >= leaders.size || leaders.data[i].IsNull()) {
        return false;
    }
    const RkSpecificBaseData* record = leaders.data[i]->GetSpecificBaseData();
    if (record == nullptr) {
        return false;
    }
    const std::uint16_t index = record->GetLineStyleIndex();
    if (index == 0xFFFF || !palvex::detail::LineStyleHasPattern(index)) {
        return false;
    }
    buffer.BeginLineStipple(index);
    return true;
}

bool RkKLinkRiGi::HasDrawableLeaders(const RkMarkupTessParam& parameters) const {
    std::int32_t count = GetLeaderCount();
    if (count == 0) {
        count = parameters.GetLeaderEntryCount();
    }
    // With no lists the parameter's entries decide: 0 lists and 2 entries answer true here, and
    // DrawLeaders in that state likewise answers true without drawing.
    if (count != GetLeaderCount()) {
        return true;
    }
    for (std::uint32_t k = 0; k < lists.size; ++k) {
        const RkKListPointGi& list = *lists.data[k];
        // Counts as drawable here, though DrawLeaders passes over anchor-only leaders.
        if (list.HasFlag(RkKListPointGi::kAnchorOnly)) {
            return true;
        }
        // A list read from a leader without positions is never drawn.
        if (list.IsDrawn() && list.Points().size != 0) {
            return true;
        }
    }
    return false;
}

// Ends the joining piece with arrows when there is a plane normal or the option forces them, and
// otherwise with one symbol at last. The second arrow's size comes from the caller, the first
// arrow's from the parameters.
void RkKLinkRiGi::DrawAttachmentTerminators(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                            RkKGraphicState& state, const Point3& normal, float secondArrowSize,
                                            std::uint8_t singlePointSymbol, const std::uint8_t* color,
                                            const RkgArray<Point3>& points, const Point3& last, const Point3& attach,
                                            bool hasNormal, const RkgCountedPtr<RkKRiArrow>& firstArrow,
                                            const RkgCountedPtr<RkKRiArrow>& secondArrow, const Point3& direction) {
    const std::uint32_t n = points.size;
    if (hasNormal || (parameters.Options & kOptionArrowsWithoutNormal) != 0) {
        // A longer leader gets its first arrow from DrawLeaderPolyline, at its first point; a
        // single point has no polyline to carry it.
        if (!firstArrow.IsNull() && n == 1) {
            DrawArrowAt(*firstArrow, buffer, state, last, direction, normal, ArrowSizeOf(parameters));
        }
        if (!secondArrow.IsNull()) {
            DrawArrowAt(*secondArrow, buffer, state, attach, direction, normal, secondArrowSize);
        }
        return;
    }
    const std::int32_t code = singlePointSymbol != 0 && n == 1 ? kDefaultEndSymbol : kEndSymbol;
    EndSymbol(buffer, state, last, normal, direction, code, color);
}

void RkKLinkRiGi::DrawLeaderPolyline(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                     RkKGraphicState& state, const std::uint8_t lineColor[3], const Point3& normal,
                                     float secondArrowSize, const RkMarkupTessLeaderEntry* entry,
                                     const RkgArray<Point3>& points, bool hasNormal,
                                     const RkgCountedPtr<RkKRiArrow>& firstArrow,
                                     const RkgCountedPtr<RkKRiArrow>& secondArrow, Point3& direction) {
    const std::uint32_t n = points.size;
    if (n < 2) {
        return;
    }
    const bool pushed = entry != nullptr && entry->ApplyMatrix != 0;
    // The points have not been through the entry's matrix, so it is applied by way of the state.
    // The arrows and symbols below need it too, which is why the pop comes last.
    if (pushed) {
        state.PushMatrix();
        state.MultMatrix(entry->Matrix);
    }
    buffer.BeginPolyLine();
    for (std::uint32_t k = 0; k < n; ++k) {
        const Point3& p = points.data[k];
        const double* placed = state.TransformPoint(p.x, p.y, p.z);
        buffer.AddPolyLinePoint(Point3(placed[0], placed[1], placed[2]));
    }
    buffer.EndPolyLine();
    if (!hasNormal) {
        // One direction, from the first point to the second and not made a unit vector, serves the
        // symbols at all the points.
        const Point3 along = Vector3Difference(points.data[1], points.data[0]);
        for (std::uint32_t k = 0; k < n; ++k) {
            EndSymbol(buffer, state, points.data[k], normal, along, k == 0 ? kDefaultEndSymbol : kEndSymbol,
                      lineColor);
        }
    } else {
        if (!firstArrow.IsNull()) {
            // Both arrows take their +x from their own end point towards its neighbour, hence n -
            // 1 to n - 2 further down. direction keeps the caller's value when neither arrow
            // exists.
            direction = UnitFromTo(points.data[0], points.data[1]);
            DrawArrowAt(*firstArrow, buffer, state, points.data[0], direction, normal, ArrowSizeOf(parameters));
        }
        if (!secondArrow.IsNull()) {
            direction = UnitFromTo(points.data[n - 1], points.data[n - 2]);
            DrawArrowAt(*secondArrow, buffer, state, points.data[n - 1], direction, normal, secondArrowSize);
        }
    }
    if (pushed) {
        state.PopMatrix();
    }
}

// Takes the leaders one by one in a fixed order: points and arrows, colour and line style, landing
// or attachment, its terminators, the polyline, the sub-list. The landing or attachment has to
// precede the terminators and the polyline, because it settles attach and may move the points. The
// result says whether a leader with points was met, not that something was drawn.
bool RkKLinkRiGi::DrawLeaders(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                              const Point3& anchor, const std::uint8_t lineColor[3], const std::uint8_t* color,
                              float secondArrowSize, std::uint8_t singlePointSymbol, const Point3& normal,
                              const Point3* offset, const RkMatrix* matrix, std::uint8_t clip,
                              const RkgCountedPtr<RkKRiArrow>* defaultFirstArrow) {
    std::int32_t count = GetLeaderCount();
    if (count == 0) {
        count = parameters.GetLeaderEntryCount();
    }
    // Reached when there are no lists but the parameter has entries: there is nothing to draw
    // from, and the answer is still true.
    if (GetLeaderCount() < count) {
        return true;
    }
    const bool separate = parameters.SeparateBuffers != 0;
    if (separate) {
        // Old buffers go first, then one is made for every leader index, drawn or not, so that
        // buffer i belongs to leader i.
        parameters.LeaderBuffers.SetCapacity(0);
        parameters.LeaderBuffers.Reserve(static_cast<std::uint32_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            parameters.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
        }
    }
    if (clip != 0) {
        // A caller can turn clipping off, but a nonzero value just defers to the link part's own
        // flag.
        clip = ClipFlag;
    }
    bool drew = false;
    Point3 attach = anchor;
    Point3 last;
    const bool hasNormal = Vector3Dot(normal, normal) != 0.0;
    for (std::int32_t i = 0; i < count; ++i) {
        // Separate buffers are filled even for leaders that are not marked as drawn; those of
        // anchor-only leaders stay empty.
        if (IsLeaderAnchorOnly(i) || (!IsLeaderDrawn(i) && !separate)) {
            continue;
        }
        RkgArray<Point3> points;
        RkgCountedPtr<RkKRiArrow> firstArrow;
        const bool listed = GetLeaderPoints(i, points, firstArrow);
        // A list read from a leader without positions is never drawn.
        if (points.size == 0) {
            continue;
        }
        // Set before the entry is consulted, so a leader that its entry suppresses still counts.
        drew = true;
        if (listed && firstArrow.IsNull() && defaultFirstArrow != nullptr) {
            firstArrow = *defaultFirstArrow;
        }
        RkgCountedPtr<RkKRiArrow> secondArrow;
        (void)GetSecondArrow(i, secondArrow);
        const std::uint32_t n = points.size;
        const RkMarkupTessLeaderEntry* entry = parameters.GetLeaderEntry(i);
        // Draw and Skip matter for the shared buffer; with separate buffers they are ignored.
        if (entry != nullptr && !(entry->Draw != 0 && entry->Skip == 0) && !separate) {
            continue;
        }
        ApplyColor(buffer, state, color);
        RkMarkupTessData& target = separate ? *parameters.LeaderBuffers.data[i] : buffer;
        // ApplyColor above has already put this colour into the state, so a further ApplyColor on
        // the leader's own buffer would see no change and write nothing. The colour is therefore
        // set directly.
        if (separate && color != nullptr) {
            target.SetColor(color[0], color[1], color[2]);
        }
        const bool stipple = BeginLeaderLineStipple(Owner, i, target);
        if (GetLeaderDataFlag(i) == 1 && n >= 3) {
            DrawLeaderLanding(target, parameters, state, points, anchor, attach, offset, matrix);
            // Read after the landing, which may have moved this point.
            last = points.data[n - 1];
        } else {
            DrawLeaderAttachment(target, parameters, state, i, last, anchor, hasNormal, points, entry, attach, clip);
        }
        const Point3 direction = UnitFromTo(last, attach);
        DrawAttachmentTerminators(target, parameters, state, normal, secondArrowSize, singlePointSymbol, color, points,
                                  last, attach, hasNormal, firstArrow, secondArrow, direction);
        if (n > 1) {
            ApplyColor(target, state, color);
            // The call needs somewhere to put its direction; the value is not read afterwards.
            Point3 along;
            DrawLeaderPolyline(target, parameters, state, lineColor, normal, secondArrowSize, entry, points, hasNormal,
                               firstArrow, secondArrow, along);
        }
        ListPtr list;
        // The sub-list is drawn before the stipple ends, so it falls under the leader's line
        // style.
        if (GetLeader(i, list) && !list->SubList().IsNull()) {
            list->SubList()->DrawSubList(target, parameters, state, list.GetPointer());
        }
        if (stipple) {
            target.EndLineStipple();
        }
    }
    return drew;
}
