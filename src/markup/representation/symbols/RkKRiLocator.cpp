/*
 * Turns a locator markup into a placed symbol with a leader, a base line and up to six texts, and
 * draws it. BuildFromMarkup reads the markup into the text fields, the placement and the leader
 * points, and CreateTexts turns the fields into rich texts and records their widths.
 * GenerateGraphics runs CreateTexts first when texts are due, because the text scale and the
 * widths size the symbol and place the texts. Without a main placement it draws nothing. Leader
 * points run from the arrow end to the anchor, and drawing relies on that order.
 */
#include "markup/representation/symbols/RkKRiLocator.h"

#include <algorithm>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

RkKRiLocator::RkKRiLocator() noexcept { SetFlags(GetFlags() | kFlagNote); }

// The arrow object is shared through its counted pointer. The rich texts start null, so the copy
// draws no text until CreateTexts has run on it.
RkKRiLocator::RkKRiLocator(const RkKRiLocator& other)
    : RkKRiLink(other),
      locatorKind(other.locatorKind),
      anchor(other.anchor),
      leaderPoints(other.leaderPoints),
      leaderArrow(other.leaderArrow) {
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        fields[i] = other.fields[i];
        widths[i] = other.widths[i];
    }
    SetFlags(GetFlags() | kFlagNote);
}

RkKRiLocator& RkKRiLocator::operator=(const RkKRiLocator& other) {
    // Self-assignment must leave early, or ResetRichTexts below would drop the object's own texts.
    if (&other == this) {
        return *this;
    }
    RkKRiLink::operator=(other);
    locatorKind = other.locatorKind;
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        fields[i] = other.fields[i];
        widths[i] = other.widths[i];
    }
    anchor = other.anchor;
    leaderPoints = other.leaderPoints;
    leaderArrow = other.leaderArrow;
    // The old rich texts were built from the previous fields and would otherwise be drawn at
    // positions computed from the new widths.
    ResetRichTexts();
    return *this;
}

RkKRiLocator::~RkKRiLocator() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiLocator, kKindLocator)

RKG_DEFINE_CLONE(RkKRiLocator, RkKRi)

bool RkKRiLocator::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    return palvex::detail::PlacedAnchor(*this, anchor, parameters, out);
}

bool RkKRiLocator::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

void RkKRiLocator::SetAnchor2d(const Point2& point) {
    // Each call appends one more leader point; kind -1 keeps it from creating an arrow.
    anchor = point;
    (void)AddLeaderPoint(point, -1);
}

bool RkKRiLocator::SetField(std::uint32_t index, const RkStringWithFont& text) {
    if (index >= kFieldCount) {
        return false;
    }
    // The trimmed copy only serves the test for blanks. A text with other characters is stored
    // with its leading blanks intact.
    RkString rest(text);
    rest.TrimLeft();
    if (rest.IsEmpty()) {
        RkStringWithFont empty(RkString(u""));
        empty.SetFont(text.GetFont());
        fields[index] = empty;
    } else {
        fields[index] = text;
    }
    return true;
}

bool RkKRiLocator::AddLeaderPoint(const Point2& point, std::int32_t arrowKind) {
    (void)leaderPoints.Append(point);
    // Only the first valid kind counts: once an arrow exists, later kinds are ignored and just the
    // point is added.
    if (arrowKind < 0 || !leaderArrow.IsNull()) {
        return true;
    }
    // Only the low byte selects the arrow, so 257 acts as kind 1, while 276 becomes 20 and is
    // refused. The point has been appended by then and stays in the list.
    const std::uint8_t kind = static_cast<std::uint8_t>(arrowKind & 0xFF);
    if (kind >= 20) {
        return false;
    }
    leaderArrow = new RkKRiArrow(kind);
    return true;
}

void RkKRiLocator::ResetRichTexts() {
    for (RkgCountedPtr<RkLinesRichText>& text : richTexts) {
        text = nullptr;
    }
}

// The code is an index into the table, not a bit mask: 2 gives Z, 3 gives XY and 4 gives XZ.
const char16_t* RkKRiLocator::AxisLetters(std::uint32_t code) noexcept {
    static const char16_t* const kLetters[] = {u"X", u"Y", u"Z", u"XY", u"XZ", u"YZ", u"XYZ"};
    return code < 7 ? kLetters[code] : u"";
}

std::int32_t RkKRiLocator::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                           RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // The static_cast below is valid only for this class, so the type is checked first.
    if (!markupPointer->IsOfType(kRkMarkupLocatorType)) {
        RaiseStrongAssert();
    }
    const RkMarkupLocator& markup = static_cast<const RkMarkupLocator&>(*markupPointer);
    locatorKind = static_cast<std::int32_t>(markup.locatorKind);
    RkStringWithFont symbol(markup.SymbolText());
    symbol.SetFont(RkString(u""));
    (void)SetField(0, symbol);
    (void)SetField(1, RkStringWithFont(RkString(AxisLetters(markup.axes))));
    static const char16_t* const kOptions[] = {u"O", u"S", u"K", u"C", u"F"};
    RkString options(u"");
    // Bit 0 stands for O and bit 4 for F, and the letters keep that order: 5 (bits 0 and 2) gives
    // OK, 18 (bits 1 and 4) gives SF. Higher bits are ignored.
    for (std::uint32_t bit = 0; bit < 5; ++bit) {
        if ((markup.optionLetters & (1u << bit)) != 0) {
            options.Append(1, kOptions[bit]);
        }
    }
    (void)SetField(2, RkStringWithFont(options));
    (void)SetField(3, markup.firstText);
    (void)SetField(4, markup.secondText);
    // Formatting happens twice: a decimal count of 2 first yields the format "%.2f ", which then
    // prints each coordinate. Its trailing blank separates the values, so 1, 2.5 and 3 at factor 1
    // become "1.00 2.50 3.00 ".
    RkString format;
    format.Format(u"%%.%df ", GetDecimalCount(markup.coordinatePrecision));
    const double divisor = parameters.ModelUnitFactor;
    // A zero unit factor counts as 1 to avoid dividing by zero. With a text size divisor of 1 and
    // a unit factor of 2, a coordinate of 10 is printed as 5.
    const double factor = parameters.TextSizeDivisor / (divisor == 0.0 ? 1.0 : divisor);
    RkString values(u"");
    for (const double v : {markup.position.x, markup.position.y, markup.position.z}) {
        RkString printed;
        printed.Format(format.GetText(), v * factor);
        values.Append(printed.GetLength(), printed.GetText());
    }
    (void)SetField(5, RkStringWithFont(values));

    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    if (leaders.size != 0) {
        const RkgArray<RkgCountedPtr<RkMarkupPosition>>& points = leaders[0].Get()->Positions();
        // The first position of the first leader supplies the plane for the placement. The text
        // fields are already filled when this returns -1.
        if (points.size == 0 || points[0].Get()->GetPlane() == nullptr) {
            return -1;
        }
        (void)ComputeMarkupPlacement(*this, markup, points[0].GetPointer(), parameters, nullptr);
        // Walks backwards, so positions P0, P1, P2 are stored as P2, P1, P0: the arrow goes to the
        // first stored point and the anchor replaces the last one when drawing. Testing k before
        // the decrement ends the unsigned loop at zero. Positions without plane coordinates are
        // skipped.
        for (std::uint32_t k = points.size; k-- > 0;) {
            const double* uv = points[static_cast<std::int32_t>(k)].Get()->GetPlaneCoordinates();
            if (uv != nullptr) {
                (void)AddLeaderPoint(Point2(uv[0], uv[1]), 0);
            }
        }
        return 0;
    }
    RkMarkupPosition* position = markup.GetPosition();
    if (position == nullptr) {
        return -1;
    }
    (void)ComputeMarkupPlacement(*this, markup, position, parameters, nullptr);
    return 0;
}

void RkKRiLocator::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The rich-text builders record options in the parameter, which the
    // request owns.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        // Cleared before the test for an empty field, so that a field without text adds nothing to
        // the base line length.
        widths[i] = 0.0f;
        if (fields[i].IsEmpty()) {
            continue;
        }
        richTexts[i] = CreateRichText(fields[i], parameters, 1.0f, 0.0f);
        if (!richTexts[i].IsNull()) {
            widths[i] = richTexts[i]->Width();
            SetTextScale(richTexts[i]->Height());
        }
    }
    // Clears the request, so GenerateGraphics does not build the texts again until they are marked
    // due.
    SetTextsDue(0);
    ComputeDefaultTextScale(parameters);
}

// The extra h leaves h / 2 free on either side of the wider centred text. Widths 6 and 4 with h =
// 2 give 8.
float RkKRiLocator::BaseLineLength(float h) const noexcept {
    return (widths[1] > widths[2] ? widths[1] : widths[2]) + h;
}

// The symbol covers x from 0 to 2h and the base line the next w. With h = 2 and widths 6, 4 and 5
// for fields 1, 2 and 4, w is 8: field 1 starts at x = 5, field 2 at 6, fields 3 and 4 at 12.
// Field 5 starts at 18.6, which is 0.2w past the end of field 4 at 17. Another index leaves x and
// y as they were.
void RkKRiLocator::GetFieldPosition(std::uint32_t index, float h, double& x, double& y) const {
    const float w = BaseLineLength(h);
    switch (index) {
    case 0: x = h - widths[0] / 2.0f; y = h / 2.0f - h; break;
    case 1: x = w / 2.0f - widths[1] / 2.0f + 2.0f * h; y = 0.0; break;
    case 2: x = w / 2.0f - widths[2] / 2.0f + 2.0f * h; y = -h; break;
    case 3: x = w + 2.0f * h; y = 0.0; break;
    case 4: x = w + 2.0f * h; y = -h; break;
    case 5: x = 1.2 * w + 2.0 * h + widths[4]; y = -h; break;
    default: break;
    }
}

void RkKRiLocator::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                    RkKGraphicState& state) {
    // Restarted from Value2d on each call, so that the offset is not added again to an anchor that
    // already contains it.
    anchor = Value2d;
    if (parameters.UseOffset != 0) {
        anchor.x += parameters.Offset2d.x;
        anchor.y += parameters.Offset2d.y;
    }
    Point3 scratch;
    if (GetMainPlacement().IsNull() || !GetAnchor3d(scratch, parameters, state)) {
        return;
    }
    // Must come before h and w are read, since CreateTexts sets both the text scale and the
    // widths.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    // The leader's last point follows the anchor, including its offset. A single point forms no
    // segment and is left alone.
    if (leaderPoints.Size() > 1) {
        leaderPoints[leaderPoints.Size() - 1] = anchor;
    }
    RkMatrix placement;
    GetMainPlacement()->GetMatrix(placement, parameters);
    const float h = GetTextScale();
    const float w = BaseLineLength(h);
    state.PushMatrix();
    state.MultMatrix(placement);
    ApplyColor(buffer, parameters, state, 0);
    {
        // The leader is drawn before the translation to the anchor because its points are plane
        // coordinates, not offsets from the anchor.
        RkMarkupTessData& leaderBuffer = palvex::detail::SymbolLeaderBuffer(*this, buffer, parameters, state);
        palvex::detail::DrawPlanePolyline(leaderBuffer, state, leaderPoints);
        palvex::detail::DrawArrowAtStart(leaderBuffer, parameters, state, leaderPoints, leaderArrow.GetPointer());
    }
    // From here on, coordinates are relative to the anchor.
    state.Translate(anchor.x, anchor.y, 0.0);
    auto polyline = [&](std::initializer_list<Point2> points) {
        buffer.BeginPolyLine();
        for (const Point2& p : points) {
            const double* q = state.TransformPoint(p.x, p.y, 0.0);
            buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
        }
        buffer.EndPolyLine();
    };
    auto circle = [&]() {
        state.PushMatrix();
        // The centre lies h to the right, so that the circle begins at the anchor like the other
        // shapes.
        state.Translate(h, 0.0, 0.0);
        DrawCircle30(buffer, state, h, true);
        (void)state.PopMatrix();
    };
    auto square = [&]() {
        polyline({Point2(0, -h), Point2(2.0f * h, -h), Point2(2.0f * h, h), Point2(0, h), Point2(0, -h)});
    };
    switch (locatorKind) {
    case 0:
        circle();
        break;
    case 1: {
        const float q = h / 4.0f;
        // Two rows at 3h / 4 above and below the axis, each of two arcs that meet at x = 5q. With
        // h = 4, q is 1 and the rows lie at y = 3 and y = -3, with the arcs spanning x from 3 to
        // 7.
        for (const float y : {h / 2.0f + q, -(h / 2.0f) - q}) {
            DrawArc2d(buffer, state, Point2(4.0f * q, y), Point2(5.0f * q, y), Point2(3.0f * q, y), true, false, 10.0);
            DrawArc2d(buffer, state, Point2(6.0f * q, y), Point2(5.0f * q, y), Point2(7.0f * q, y), true, false, 10.0);
        }
        break;
    }
    case 2:
        polyline({Point2(0, 0), Point2(h, -h), Point2(2.0f * h, 0), Point2(h, h), Point2(0, 0)});
        break;
    case 3:
        square();
        break;
    case 4:
        circle();
        square();
        break;
    default:
        break;
    }
    polyline({Point2(2.0f * h, 0), Point2(2.0f * h + w, 0)});
    const std::uint8_t* own = GetOwnColor();
    if (own != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        // The buffer and the state are changed together, so that later comparisons with the
        // current colour match what the buffer holds.
        if (current == nullptr || current[0] != own[0] || current[1] != own[1] || current[2] != own[2]) {
            buffer.SetColor(own[0], own[1], own[2]);
            state.SetColor(own);
        }
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        if (richTexts[i].IsNull()) {
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        GetFieldPosition(i, h, x, y);
        // Each text gets its own pushed matrix; without it the translations of the fields would
        // add up.
        state.PushMatrix();
        state.Translate(x, y, 0.0);
        DrawRichText(*richTexts[i], buffer, parameters, state, true, false, 0);
        (void)state.PopMatrix();
    }
    (void)state.PopMatrix();
}

namespace palvex::detail {

RkKRiLink* NewRkKRiLocator() { return new RkKRiLocator(); }

}  // namespace palvex::detail
