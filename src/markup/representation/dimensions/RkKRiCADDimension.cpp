/*
 * Collects the plane points, arrows, extension lines and value blocks of a dimension, then draws
 * them into a tessellation buffer. The Add calls create arrows and extension lines on demand and
 * SetValue creates the value blocks; the setters that adjust them find nothing to change before
 * that. CreateTexts measures the value blocks, and GenerateGraphics runs it first when texts are
 * due. Values are drawn before the dimension line because the line is cut where it crosses their
 * frames. Points stay in the markup plane, and the placement matrix pushed on the graphic state
 * carries them into the model.
 */
#include "markup/representation/dimensions/RkKRiCADDimension.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/RkCurve.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/dimensions/RkKRiDimValue.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkWireframeTessData.h"

namespace {

constexpr double kTolerance = 1e-12;

// The range also acts as a switch: a kind outside 0 to 19, such as -1, adds a point without
// creating an arrow.
bool IsArrowKind(std::int32_t kind) { return kind >= 0 && kind <= 19; }

}  // namespace

// Each constructor, and the assignment too, sets kFlagNote on top of the flags the base class
// left.
RkKRiCADDimension::RkKRiCADDimension() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiCADDimension::RkKRiCADDimension(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
    : dimensionType(type), fromDatum(builtFromDatum) {
    SetFlags(GetFlags() | kFlagNote);
}

// Arrows and extension lines are held by counted pointers, so the copy refers to the same objects
// as the source. A later change of size, colour or visibility through one dimension shows in the
// other until a pointer is replaced.
RkKRiCADDimension::RkKRiCADDimension(const RkKRiCADDimension& other)
    : RkKRiLink(other),
      unitFactor(other.unitFactor),
      textAngle(other.textAngle),
      hasTextAngle(other.hasTextAngle),
      textOffsetAcross(other.textOffsetAcross),
      textOffsetAlong(other.textOffsetAlong),
      valueTextWidth(other.valueTextWidth),
      firstValueTextWidth(other.firstValueTextWidth),
      arcExtensionPoint(other.arcExtensionPoint),
      extendArc(other.extendArc),
      startArrow(other.startArrow),
      endArrow(other.endArrow),
      leaderArrow(other.leaderArrow),
      firstExtensionLine(other.firstExtensionLine),
      secondExtensionLine(other.secondExtensionLine),
      // A copy is the same dimension: its symbol, one-line choice, origin
      // and line kind come along (the drawing reads all four).
      valueSymbolChar(other.valueSymbolChar),
      valueSymbolFlag(other.valueSymbolFlag),
      secondValueMode(other.secondValueMode),
      valuesOnOneLine(other.valuesOnOneLine),
      dimensionType(other.dimensionType),
      fromDatum(other.fromDatum),
      textPlacement(other.textPlacement),
      textDisplayMode(other.textDisplayMode),
      arrowPlacement(other.arrowPlacement),
      arrowDirectionMode(other.arrowDirectionMode),
      lineKind(other.lineKind) {
    SetFlags(GetFlags() | kFlagNote);
    // The colour is a plain array that the destructor frees, so the copy needs its own three
    // bytes; sharing the pointer would free it twice.
    if (other.dimensionColor != nullptr) {
        dimensionColor = new std::uint8_t[3]{other.dimensionColor[0], other.dimensionColor[1], other.dimensionColor[2]};
    }
}

RkKRiCADDimension& RkKRiCADDimension::operator=(const RkKRiCADDimension& other) {
    // Assigning an object to itself leaves it as it is, flags included.
    if (&other == this) {
        return *this;
    }
    RkKRiLink::operator=(other);
    unitFactor = other.unitFactor;
    dimensionType = other.dimensionType;
    textOffsetAcross = other.textOffsetAcross;
    textOffsetAlong = other.textOffsetAlong;
    valueTextWidth = other.valueTextWidth;
    firstValueTextWidth = other.firstValueTextWidth;
    textAngle = other.textAngle;
    hasTextAngle = other.hasTextAngle;
    textPlacement = other.textPlacement;
    secondValueMode = other.secondValueMode;
    startArrow = other.startArrow;
    endArrow = other.endArrow;
    leaderArrow = other.leaderArrow;
    firstExtensionLine = other.firstExtensionLine;
    secondExtensionLine = other.secondExtensionLine;
    textDisplayMode = other.textDisplayMode;
    arcExtensionPoint = other.arcExtensionPoint;
    extendArc = other.extendArc;
    valueSymbolFlag = other.valueSymbolFlag;
    if (other.dimensionColor != nullptr) {
        // An array that is already owned gets overwritten in place, so the old one is neither
        // leaked nor reallocated.
        if (dimensionColor == nullptr) {
            dimensionColor = new std::uint8_t[3];
        }
        std::copy(other.dimensionColor, other.dimensionColor + 3, dimensionColor);
    }
    SetFlags(GetFlags() | kFlagNote);
    return *this;
}

// Deleting a null array does nothing, which covers a dimension that never got a colour of its own.
RkKRiCADDimension::~RkKRiCADDimension() { delete[] dimensionColor; }

PALVEX_DEFINE_KRI_KIND(RkKRiCADDimension, kKindDimension)

RkKRiCADDimension* RkKRiCADDimension::Unit(double factor) {
    unitFactor = factor;
    // Answers the object itself, so the call can be chained.
    return this;
}

// There is no layout at this level: the arguments are ignored, the last one keeps its value, and 0
// comes back.
std::int32_t RkKRiCADDimension::BuildLayout(const RkMarkupDimension&, RkMarkupTessParam&, double&) { return 0; }

// The point is appended whatever the arrow kind is. The first valid kind for an end creates its
// arrow and later ones are ignored, so adding more points never replaces an arrow that has already
// been shaped or coloured.
std::int32_t RkKRiCADDimension::AddLinePoint(const Point2& point, std::int32_t arrowKind, std::uint32_t which) {
    linePoints.Append(point);
    if (IsArrowKind(arrowKind)) {
        // Any value but 0 picks the end arrow here, so the test below also checks for 0 or 1; with
        // 2 the point is added and no arrow is made.
        RkgCountedPtr<RkKRiArrow>& arrow = which == 0 ? startArrow : endArrow;
        if ((which == 0 || which == 1) && arrow.IsNull()) {
            arrow = new RkKRiArrow(static_cast<std::uint8_t>(arrowKind), 0.0f, 0.0f);
        }
    }
    return 0;
}

// Works like AddLinePoint, but with a single arrow. It is drawn at the first leader point
// whichever point brought the kind, so the order of the calls decides where the arrow sits.
std::int32_t RkKRiCADDimension::AddLeaderPoint(const Point2& point, std::int32_t arrowKind) {
    leaderPoints.Append(point);
    if (IsArrowKind(arrowKind) && leaderArrow.IsNull()) {
        leaderArrow = new RkKRiArrow(static_cast<std::uint8_t>(arrowKind), 0.0f, 0.0f);
    }
    return 0;
}

// Radius and diameter dimensions need the radius variant of the wire. The type is read when the
// first point of a line arrives, so a change of dimensionType after that does not change a wire
// already made.
RkgCountedPtr<RkKRiDimensionWire> RkKRiCADDimension::NewExtensionLine() const {
    if (dimensionType == kTypeRadius || dimensionType == kTypeDiameter) {
        return RkgCountedPtr<RkKRiDimensionWire>(new RkKRiDimensionWireRadius());
    }
    return RkgCountedPtr<RkKRiDimensionWire>(new RkKRiDimensionWire());
}

std::int32_t RkKRiCADDimension::AddExtensionLinePoint(const Point2& point, std::uint32_t which) {
    // ExtensionLine answers a reference to the member itself, so the assignment below fills the
    // member and the next point finds the same wire.
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which);
    if (line.IsNull()) {
        line = NewExtensionLine();
    }
    line->AddPoint(point);
    return 1;
}

// Creates the wire just as AddExtensionLinePoint does, so straight and arc points can be added to
// one line in either order.
std::int32_t RkKRiCADDimension::AddExtensionArcPoint(const Point2& point, std::uint32_t which) {
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which);
    if (line.IsNull()) {
        line = NewExtensionLine();
    }
    line->AddArcPoint(point);
    return 1;
}

// Does nothing while the line does not exist, and reports nothing either: a point has to be added
// to the line before its attach point is set.
void RkKRiCADDimension::SetExtensionLineAttachPoint(const Point3& point, std::uint32_t which) {
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which);
    if (!line.IsNull()) {
        line->attachPoint = point;
        line->hasAttachPoint = 1;
    }
}

std::int32_t RkKRiCADDimension::SetArrowShape(double size, double angleDegrees, std::uint32_t which) {
    RkgCountedPtr<RkKRiArrow>& arrow = which == 0 ? startArrow : endArrow;
    // The reference above already points at the end arrow for any value over 1, so this test must
    // come before the arrow is touched.
    if (which > 1 || arrow.IsNull()) {
        return -1;
    }
    // A size or angle of practically zero means keep what the arrow has. A call with size 0 and
    // angle 30 changes just the angle, and still answers 1.
    if (std::fabs(size) >= kTolerance) {
        arrow->SetSize(size);
    }
    if (std::fabs(angleDegrees) >= kTolerance) {
        arrow->SetAngle(angleDegrees);
    }
    return 1;
}

std::int32_t RkKRiCADDimension::SetArrowReversed(std::uint8_t reversed, std::uint32_t which) {
    // Values other than 1 fall to the start arrow here, whereas SetArrowShape refuses those above
    // 1.
    RkgCountedPtr<RkKRiArrow>& arrow = which == 1 ? endArrow : startArrow;
    if (arrow.IsNull()) {
        return -1;
    }
    arrow->reversed = reversed;
    return 0;
}

// Besides the two line ends, 2 reaches the leader arrow, which SetArrowShape and SetArrowReversed
// do not. The answer is -1 for another number or for an arrow that was not created.
std::int32_t RkKRiCADDimension::SetArrowColor(std::uint32_t packedRgb, std::uint32_t which) {
    RkgCountedPtr<RkKRiArrow>* arrow = nullptr;
    switch (which) {
    case 0:
        arrow = &startArrow;
        break;
    case 1:
        arrow = &endArrow;
        break;
    case 2:
        arrow = &leaderArrow;
        break;
    default:
        return -1;
    }
    if (arrow->IsNull()) {
        return -1;
    }
    (*arrow)->SetColor(packedRgb);
    return 0;
}

std::int32_t RkKRiCADDimension::ApplyExtensionLineGap(float length, std::uint32_t which) {
    // Anything other than 1 is taken as the first line, so the number never leaves the valid
    // range; the overshoot and visibility setters do the same.
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which == 1 ? 1 : 0);
    if (line.IsNull()) {
        return -1;
    }
    line->ApplyGap(length);
    return 0;
}

std::int32_t RkKRiCADDimension::ApplyExtensionLineOvershoot(float length, std::uint32_t which) {
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which == 1 ? 1 : 0);
    if (line.IsNull()) {
        return -1;
    }
    line->ApplyOvershoot(length);
    return 0;
}

std::int32_t RkKRiCADDimension::SetExtensionLineVisible(std::uint8_t visible, std::uint32_t which) {
    RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(which == 1 ? 1 : 0);
    if (line.IsNull()) {
        return -1;
    }
    line->visible = visible;
    return 0;
}

// Needs the main block from SetValue and answers -1 without it. Just the text is replaced: the
// widths measured by CreateTexts stay as they were until the texts are built again.
std::int32_t RkKRiCADDimension::SetMainValueText(const RkString& text) {
    if (mainValue.IsNull()) {
        return -1;
    }
    mainValue->valueText = RkStringWithFont(text);
    return 0;
}

// Counterpart of SetMainValueText for the block that SetValue stored with main equal to 0.
std::int32_t RkKRiCADDimension::SetSecondValueText(const RkString& text) {
    if (secondValue.IsNull()) {
        return -1;
    }
    secondValue->valueText = RkStringWithFont(text);
    return 0;
}

// Carries a stored extension line record over to the arrows and wires, so both must exist by now:
// missing arrows or lines are passed over without an error. Direction code 2 reverses both arrows,
// 3 the end arrow, 4 the start arrow, and any other code clears both. The part is read without a
// null test, so the caller must hand over a real record.
std::int32_t RkKRiCADDimension::ApplyExtensionLineSettings(const RkgCountedPtr<RkDimExtentionLine>& part,
                                                           std::uint16_t arrowDirectionCode,
                                                           const RkMarkupTessParam& parameters,
                                                           std::uint8_t swapped) {
    (void)SetArrowReversed(arrowDirectionCode == 2 || arrowDirectionCode == 4 ? 1 : 0, 0);
    (void)SetArrowReversed(arrowDirectionCode == 2 || arrowDirectionCode == 3 ? 1 : 0, 1);
    const RkDimExtentionLine& settings = *part.Get();
    bool shown[2] = {false, false};
    double overshoot[2] = {0.0, 0.0};
    double gap[2] = {0.0, 0.0};
    settings.GetExtentionLine1(shown[0], overshoot[0], gap[0]);
    settings.GetExtentionLine2(shown[1], overshoot[1], gap[1]);
    double lineValue = 0.0;
    std::uint16_t style = 65535;
    float factor = 0.0f;
    settings.GetLineParameters(lineValue, style, factor);
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    GetLineStyleColor(style, rgb);
    std::uint32_t packed = 0;
    for (int i = 0; i < 3; ++i) {
        // Clamped before the cast: a stored colour outside [0, 1] must not
        // overflow the channel.
        const float channel = std::isnan(rgb[i]) ? 0.0f : std::clamp(rgb[i], 0.0f, 1.0f);
        // Channel i lands in bits 8i to 8i + 7, red lowest: (0, 0.5, 1) packs to 0xFF7F00.
        // SetDimensionColor unpacks in the same order.
        packed |= static_cast<std::uint32_t>(channel * 255.0f) << (8 * i);
    }
    SetOwnColor(packed);
    // An ordinate dimension gets no overshoot for its first stored line. This works on the stored
    // index, before any swap, so with swapped set it is the second wire that goes without.
    if (dimensionType == kTypeOrdinate) {
        overshoot[0] = 0.0;
    }
    // Overshoot and gap follow the text scale, as the arrow size does: a stored overshoot of 2.0
    // with a TextScale of 0.5 is applied as 1.0. Without UseTextScale the stored lengths count as
    // they are.
    const double scale = parameters.UseTextScale == 1 ? parameters.TextScale : 1.0;
    for (std::uint32_t stored = 0; stored < 2; ++stored) {
        // With swapped set, stored entry 0 goes to wire 1 and entry 1 to wire 0. The loop runs
        // over the stored entries so that visibility, overshoot and gap of one entry stay
        // together.
        RkgCountedPtr<RkKRiDimensionWire>& line = ExtensionLine(swapped != 0 ? 1 - stored : stored);
        if (line.IsNull()) {
            continue;
        }
        line->visible = shown[stored] ? 1 : 0;
        line->ApplyOvershoot(static_cast<float>(overshoot[stored] * scale));
        line->ApplyGap(static_cast<float>(gap[stored] * scale));
    }
    return 0;
}

// Once this colour exists, GenerateGraphics uses it for the dimension line and the leader instead
// of the general colour. The array is made on the first call and reused afterwards.
void RkKRiCADDimension::SetDimensionColor(std::uint32_t packedRgb) {
    if (dimensionColor == nullptr) {
        dimensionColor = new std::uint8_t[3];
    }
    dimensionColor[0] = static_cast<std::uint8_t>(packedRgb & 0xFF);
    dimensionColor[1] = static_cast<std::uint8_t>(packedRgb >> 8 & 0xFF);
    dimensionColor[2] = static_cast<std::uint8_t>(packedRgb >> 16 & 0xFF);
}

// Each call builds a new block and drops the one that stood in the same slot, so texts set earlier
// by SetMainValueText or SetSecondValueText are lost. displayValue is shared by both slots and
// keeps the value of the latest call.
void RkKRiCADDimension::SetValue(double toleranceScale, const RkStringWithFont& valueText, std::uint8_t frameMode,
                                 std::uint8_t lineMode, double value, double upperDeviation, double lowerDeviation,
                                 std::uint16_t openingChar, std::uint16_t closingChar,
                                 const RkStringWithFont& upperText, const RkStringWithFont& lowerText,
                                 const RkStringWithFont& prefix, const RkStringWithFont& suffix,
                                 const RkStringWithFont& above, const RkStringWithFont& below, std::uint8_t main) {
    displayValue = value;
    RkgCountedPtr<RkKRiDimValue> block(new RkKRiDimValue(toleranceScale, valueText, frameMode, lineMode,
                                                         upperDeviation, lowerDeviation, openingChar, closingChar,
                                                         upperText, lowerText, prefix, suffix, above, below));
    if (main != 0) {
        mainValue = block;
    } else {
        secondValue = block;
    }
}

// Measures the room between the line ends and whether the value sits between them;
// DrawLineEndArrow uses both to decide if the arrows go outside. Without enough points the length
// stays 0 and textInside stays 0.
void RkKRiCADDimension::ComputeValueSpan(float& length, std::uint8_t& textInside) const {
    length = 0.0f;
    textInside = 0;
    const auto inBox = [this](const Point2& a, const Point2& b) -> std::uint8_t {
        const double minX = std::min(a.x, b.x);
        const double maxX = std::max(a.x, b.x);
        const double minY = std::min(a.y, b.y);
        const double maxY = std::max(a.y, b.y);
        // The box is parallel to the axes and includes its edges. For a level line from (0, 0) to
        // (10, 0) it has no height: an anchor at (5, 0) is inside, one at (5, 1) is not.
        return minX <= anchor2d.x && anchor2d.x <= maxX && minY <= anchor2d.y && anchor2d.y <= maxY ? 1 : 0;
    };
    const auto distance = [](const Point2& a, const Point2& b) {
        return static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
    };
    // An angle with two usable extension lines gives the chord between the first two line points,
    // not the arc length, and leaves textInside at 0. With a line missing it is measured like any
    // other type at the end.
    if (dimensionType == kTypeAngle && !firstExtensionLine.IsNull() && firstExtensionLine->points.Size() > 1 &&
        !secondExtensionLine.IsNull() && secondExtensionLine->points.Size() > 1) {
        if (linePoints.Size() >= 2) {
            length = distance(linePoints[0], linePoints[1]);
        }
        return;
    }
    // A radius is measured along its second extension line. There is no fallback to the line
    // points, so the length is 0 when that line has fewer than two.
    if (dimensionType == kTypeRadius) {
        if (!secondExtensionLine.IsNull() && secondExtensionLine->points.Size() >= 2) {
            const AlignedPoint2Array& points = secondExtensionLine->points;
            length = distance(points[0], points[1]);
            textInside = inBox(points[0], points[1]);
        }
        return;
    }
    if (linePoints.Size() >= 2) {
        const Point2& first = linePoints[0];
        const Point2& last = linePoints[linePoints.Size() - 1];
        // The straight distance between the outer points, whatever bends lie between them.
        length = distance(first, last);
        textInside = inBox(first, last);
    }
}

void RkKRiCADDimension::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The rich-text builders record options in the parameter, which the
    // request owns.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    if (!HasContent()) {
        return;
    }
    const bool oneLine = IsOneLine();
    // Recomputed per layout, so that building the texts again does not
    // widen it.
    valueTextWidth = 0.0f;
    firstValueTextWidth = 0.0f;
    float valueHeight = 0.0f;
    if (!mainValue.IsNull()) {
        const float w1 = mainValue->Layout(parameters, valueSymbolChar, valueSymbolFlag, SpacingUnit, valueHeight);
        TakeRtfTextColor();
        // Kept just for the one-line layout, where GenerateGraphics shifts the second value by it.
        // For stacked values it stays 0 and so does their shift.
        if (oneLine) {
            firstValueTextWidth = w1;
        }
        valueTextWidth = std::max(valueTextWidth, w1);
    }
    if (!secondValue.IsNull()) {
        // The second block is given no symbol, so the symbol appears once, with the main value.
        const float w2 = secondValue->Layout(parameters, RkKRiDimValue::kNoSymbol, valueSymbolFlag, SpacingUnit,
                                             valueHeight);
        TakeRtfTextColor();
        // With widths 12 and 8, one line gives 20 while stacked values give 12, the wider of the
        // two.
        valueTextWidth = oneLine ? valueTextWidth + w2 : std::max(valueTextWidth, w2);
    }
    // Marks the texts as built, so GenerateGraphics does not build them a second time.
    SetTextsDue(0);
    ComputeDefaultTextScale(parameters);
}

namespace {

// The frame as the value drawing left it, moved within the text plane.
void ShiftFrame(RkKRiFrame& frame, double dx) {
    // A circle is moved by its centre and a box by its BoxX. A box of negative width holds nothing
    // and is left alone.
    if (frame.Circular) {
        frame.Centre.x += dx;
    } else if (frame.BoxWidth >= 0.0f) {
        frame.BoxX = static_cast<float>(frame.BoxX + dx);
    }
}

float FrameHeight(const RkKRiFrame& frame) { return frame.Circular ? 2.0f * frame.Radius : frame.BoxHeight; }

// The rotation of both value blocks about the anchor, then the main value's
// own frame: the anchor as origin, x along the text angle.
void ApplyValueRotation(RkKGraphicState& state, const Point2& anchor, double degrees) {
    // The last call acts first on a point: it is taken relative to the anchor, turned, and put
    // back, so the anchor itself stays fixed. With the anchor at (5, 0) and 90 degrees, (6, 0)
    // goes to (5, 1).
    state.Translate(anchor.x, anchor.y, 0.0);
    state.RotateZ(degrees);
    state.Translate(-anchor.x, -anchor.y, 0.0);
}

void ApplyValueFrame(RkKGraphicState& state, const Point2& anchor, double degrees) {
    state.Translate(anchor.x, anchor.y, 0.0);
    state.RotateZ(degrees);
}

void DrawPlaneLine(RkMarkupTessData& buffer, RkKGraphicState& state, const Point2* points, std::uint32_t count) {
    // One point makes no line, so no empty polyline is opened in the buffer.
    if (count < 2) {
        return;
    }
    buffer.BeginPolyLine();
    for (std::uint32_t i = 0; i < count; ++i) {
        const double* p = state.TransformPoint(points[i].x, points[i].y, 0.0);
        buffer.AddPolyLinePoint(Point3(p[0], p[1], p[2]));
    }
    buffer.EndPolyLine();
}

void DrawPlaneLine(RkMarkupTessData& buffer, RkKGraphicState& state, const std::vector<Point2>& points) {
    DrawPlaneLine(buffer, state, points.data(), static_cast<std::uint32_t>(points.size()));
}

// Callers trim or lengthen this copy. The member arrays stay as laid out, so a second drawing
// starts from the same points.
std::vector<Point2> ToVector(const AlignedPoint2Array& points) {
    std::vector<Point2> out;
    out.reserve(points.Size());
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        out.push_back(points[i]);
    }
    return out;
}

// Under the state's matrix: the frame of an arrow at `at` whose +x runs
// along d.
void PushArrowMatrix(RkKGraphicState& state, const Point2& d, const Point2& at) {
    // Four numbers at a time: the images of x, y and z, then the position. With d = (0, 1) and at
    // = (3, 4), the arrow's point (1, 0) lands on (3, 5). The vector d must have length 1, or the
    // arrow is scaled along with it.
    const double m[16] = {d.x, d.y, 0.0, 0.0, -d.y, d.x, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, at.x, at.y, 0.0, 1.0};
    // The caller has to pop this matrix once the arrow is drawn.
    state.PushMatrix();
    state.MultMatrix(m);
}

// Positive when the turn from p to q about c is counter-clockwise, negative when it is clockwise,
// and 0 when the three are in line.
double Cross(const Point2& c, const Point2& p, const Point2& q) {
    return (p.x - c.x) * (q.y - c.y) - (p.y - c.y) * (q.x - c.x);
}

}  // namespace

float RkKRiCADDimension::ArrowSize(const RkMarkupTessParam& parameters) {
    const float factor = parameters.UseTextScale == 1 ? static_cast<float>(parameters.TextScale) : 1.0f;
    return parameters.ArrowSize * factor;
}

// Draws the arrow at one end and answers its setback, the length by which DrawStraightLine then
// shortens that end. A missing arrow or a line of fewer than two points gives 0, so the line keeps
// its full length.
double RkKRiCADDimension::DrawLineEndArrow(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                           RkKGraphicState& state, float length, std::uint8_t textInside,
                                           std::uint32_t which) {
    RkgCountedPtr<RkKRiArrow>& arrow = which == 0 ? startArrow : endArrow;
    if (arrow.IsNull() || linePoints.Size() < 2) {
        return 0.0;
    }
    const float size = ArrowSize(parameters);
    const std::uint32_t last = linePoints.Size() - 1;
    const Point2 end = which == 0 ? linePoints[0] : linePoints[last];
    Point2 direction;
    if (dimensionType == kTypeAngle) {
        const RkgCountedPtr<RkKRiDimensionWire>& line = which == 0 ? firstExtensionLine : secondExtensionLine;
        if (!line.IsNull() && line->points.Size() > 1) {
            const Point2& p0 = line->points[0];
            const Point2& p1 = line->points[1];
            Point2 e(p1.x - p0.x, p1.y - p0.y);
            // A chord under three arrow sizes leaves no room between the extension lines, so both
            // arrows turn round: with size 3 that is any chord below 9. This happens just in
            // direction mode 0 and with a main value.
            if (arrowDirectionMode == 0 && !mainValue.IsNull() && length < 3.0f * size) {
                e = Point2(-e.x, -e.y);
            }
            // The arrow stands at right angles to its extension line, and the two turn in opposite
            // senses so that they face each other. For lines along (1, 0) and (0, 1) the
            // directions are (0, 1) and (1, 0), both into the angle between them.
            direction = which == 0 ? Point2(-e.y, e.x) : Point2(e.y, -e.x);
        }
    } else {
        // Direction mode 5 acts like placement 1. Any other non-zero mode skips this block, so the
        // reversed flags remain as SetArrowReversed last left them.
        if (arrowDirectionMode == 0 || arrowDirectionMode == 5) {
            const std::uint32_t mode = arrowDirectionMode == 5 ? 1 : arrowPlacement;
            if (mode <= 2) {
                // Placement 0 reverses the arrows when the value is not between the ends, 1 never
                // does and 2 does. Both flags are written on each call; the start arrow is already
                // drawn when the call for the end arrow resets it, so a reversal made below for
                // lack of room has taken effect by then.
                const std::uint8_t reversed = mode == 0 ? (textInside != 0 ? 0 : 1) : (mode == 1 ? 0 : 1);
                (void)SetArrowReversed(reversed, 0);
                (void)SetArrowReversed(reversed, 1);
            }
            if (dimensionType != kTypeRadius) {
                // Too little room between the ends: this arrow goes outside.
                if (textInside != 0 && !mainValue.IsNull() && length - mainValue->totalWidth < 2.0f * size) {
                    arrow->reversed = 1;
                }
                if (textInside == 0 && length <= 3.0f * size) {
                    arrow->reversed = 1;
                }
            }
        }
        // Points from the end towards its neighbour, so each arrow's own x axis runs into the
        // line.
        direction = which == 0 ? Point2(linePoints[1].x - linePoints[0].x, linePoints[1].y - linePoints[0].y)
                               : Point2(linePoints[last - 1].x - linePoints[last].x,
                                        linePoints[last - 1].y - linePoints[last].y);
    }
    Vector2NormalizeIfNonZero(direction);
    PushArrowMatrix(state, direction, end);
    const double setback = arrow->Draw(buffer, state, size);
    state.PopMatrix();
    return setback;
}

void RkKRiCADDimension::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                         RkKGraphicState& state) {
    if (!HasContent()) {
        return;
    }
    // Has to come before any drawing: the measured width of the first value places the second one
    // beside it.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    ApplyColor(buffer, parameters, state, 0);

    RkMatrix placement;
    GetMainPlacement()->GetMatrix(placement, parameters);
    // From here to the last PopMatrix everything is in markup plane coordinates. A return in
    // between would leave the placement on the caller's matrix stack.
    state.PushMatrix();
    state.MultMatrix(placement);
    const bool hasLine = linePoints.Size() >= 2;
    const bool oneLine = IsOneLine();
    const float size = ArrowSize(parameters);

    // The source may be absent or of another kind. The value line code is then 0 and there is no
    // stored line to consult further down.
    const RkMarkupDimension* markup = dynamic_cast<const RkMarkupDimension*>(GetSourceMarkup().GetPointer());
    std::uint32_t valueLineCode = 0;
    if (markup != nullptr) {
        std::uint16_t lineMode = 0;
        std::uint16_t target = 0;
        markup->GetEndSettingB(valueLineCode, lineMode, target);
    }

    // Split output: a buffer per extension line, and one for the rest of the
    // line work when no extension line gave one.
    const bool split = parameters.SeparateBuffers != 0;
    RkMarkupTessParam::LeaderBufferList& buffers = parameters.LeaderBuffers;
    RkMarkupTessData* firstBuffer = nullptr;
    RkMarkupTessData* secondBuffer = nullptr;
    if (split) {
        // Buffers from an earlier drawing are dropped, since the list is filled anew in the order
        // first line, second line.
        buffers.Clear();
        if (!firstExtensionLine.IsNull()) {
            buffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
            // The list keeps the buffer alive, and the plain pointer refers to the buffer rather
            // than to its slot, so it still holds when the list grows.
            firstBuffer = buffers[static_cast<std::int32_t>(buffers.size - 1)].GetPointer();
        }
        if (!secondExtensionLine.IsNull()) {
            buffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
            secondBuffer = buffers[static_cast<std::int32_t>(buffers.size - 1)].GetPointer();
        }
        if ((hasLine || leaderPoints.Size() > 1) && buffers.size == 0) {
            buffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
        }
    }
    const auto drawExtensionLine = [&](const RkgCountedPtr<RkKRiDimensionWire>& line, RkMarkupTessData* own) {
        if (line.IsNull() || line->points.Size() == 0) {
            return;
        }
        if (split) {
            // In split output a buffer was made for each existing line above, so own is not null
            // once the line is known to exist.
            ApplyColor(*own, parameters, state, 1);
            line->Draw(*own, parameters, state, placement);
        } else {
            line->Draw(buffer, parameters, state, placement);
        }
    };
    drawExtensionLine(firstExtensionLine, firstBuffer);
    drawExtensionLine(secondExtensionLine, secondBuffer);

    // The value texts are placed about a copy of the anchor: drawing again
    // must not move them again.
    Point2 anchor = anchor2d;
    const double textDegrees = GetAngle();
    float maxAngle = 0.0f;
    RkKRiFrame firstFrame;
    RkKRiFrame secondFrame;
    // Mode 2 draws no values at all, and mode 1 passes outlineOnly on to the blocks. Without drawn
    // values both frames keep their initial state, and the line has nothing to be cut by.
    if (textDisplayMode != 2) {
        const std::uint8_t* own = GetOwnColor();
        if (own != nullptr) {
            WriteColor(buffer, state, own, 0);
        }
        const bool alongApplies = !(fromDatum != 0 && (dimensionType == kTypeDiameter || dimensionType == kTypeRadius));
        // The conditions mirror noExtraPoint further down, so the value moves along the text
        // direction in the same cases in which the leader gets its extra piece.
        if (hasTextAngle != 0 && alongApplies && lineKind != 2 && std::fabs(textOffsetAlong) >= kTolerance) {
            anchor.x += static_cast<float>(textOffsetAlong * std::cos(textAngle));
            anchor.y += static_cast<float>(textOffsetAlong * std::sin(textAngle));
        }
        const bool acrossMovesAnchor = lineKind == 0 && dimensionType == 0 && fromDatum == 0;
        if (acrossMovesAnchor && hasLine) {
            const Point2& first = linePoints[0];
            const Point2& last = linePoints[linePoints.Size() - 1];
            Point2 d(last.x - first.x, last.y - first.y);
            (void)Vector2Normalize(d);
            // (-d.y, d.x) is the unit direction turned a quarter counter-clockwise: for a line
            // along (1, 0) an offset of 2 lifts the anchor by (0, 2).
            anchor.x += textOffsetAcross * -d.y;
            anchor.y += textOffsetAcross * d.x;
        }
        const float mainAngle = mainValue.IsNull() ? 0.0f : mainValue->MaxTextAngle();
        const float secondAngle = secondValue.IsNull() ? 0.0f : secondValue->MaxTextAngle();
        // Both blocks turn by the larger of their angles, so that they stay aligned with each
        // other.
        maxAngle = std::max(mainAngle, secondAngle);
        state.PushMatrix();
        ApplyValueRotation(state, anchor, maxAngle);
        // An offset that has already moved the anchor must not reach the blocks as well, or it
        // would count twice.
        const float across = acrossMovesAnchor ? 0.0f : textOffsetAcross;
        const std::uint8_t outlineOnly = textDisplayMode == 1 ? 1 : 0;
        if (!mainValue.IsNull()) {
            state.PushMatrix();
            ApplyValueFrame(state, anchor, textDegrees);
            if (secondValueMode == 2 && !secondValue.IsNull()) {
                const float w = mainValue->totalWidth;
                // The separator spans the main value and follows its alignment. For a width of 10
                // it runs from -5 to 5 with placement 1, from -10 to 0 with placement 2, and from
                // 0 to 10 otherwise.
                const float x0 = textPlacement == 1 ? -w / 2.0f : (textPlacement == 2 ? -w : 0.0f);
                const Point2 separator[2] = {Point2(x0, 0.0), Point2(x0 + w, 0.0)};
                DrawPlaneLine(buffer, state, separator, 2);
            }
            float w1 = 0.0f;
            mainValue->Draw(buffer, parameters, state, textPlacement,
                            !secondValue.IsNull() && !oneLine ? 1 : 0, 1,
                            static_cast<std::uint8_t>(valueSymbolChar), valueSymbolFlag, SpacingUnit, across, w1,
                            firstFrame, valueLineCode, outlineOnly);
            state.PopMatrix();
            valueTextWidth = std::max(valueTextWidth, w1);
        }
        if (!secondValue.IsNull()) {
            state.PushMatrix();
            ApplyValueFrame(state, anchor, textDegrees);
            // On one line a first width of 12 and a spacing of 2 put the second value at 14. For
            // stacked values both terms are 0.
            const double shift = firstValueTextWidth + (oneLine ? SpacingUnit : 0.0f);
            state.Translate(shift, 0.0, 0.0);
            float w2 = 0.0f;
            secondValue->Draw(buffer, parameters, state, textPlacement, 0, oneLine ? 1 : 0,
                              static_cast<std::uint8_t>(RkKRiDimValue::kNoSymbol), valueSymbolFlag, SpacingUnit,
                              across, w2, secondFrame, valueLineCode, outlineOnly);
            state.PopMatrix();
            valueTextWidth = oneLine ? valueTextWidth + w2 : std::max(valueTextWidth, w2);
            // The second frame was reported about its own origin; the union
            // below is taken in the main value's frame.
            ShiftFrame(secondFrame, shift);
        }
        state.PopMatrix();
    }

    const RkDimLine* storedLine = markup != nullptr ? markup->dimensionLine.GetPointer() : nullptr;
    // For these two types a curve reference replaces the drawn line. Arrows still come from the
    // line points, and without at least two of those the curve is not drawn either.
    const bool curveSource = (dimensionType == 3 || dimensionType == 17) && storedLine != nullptr &&
                             !storedLine->extraReference.IsNull();

    RkMarkupTessData* lineBuffer = &buffer;
    // The dimension line and the leader share the first buffer of the list, which is that of an
    // extension line when one exists. The value texts stay in the main buffer.
    if (split && buffers.size != 0) {
        lineBuffer = buffers[0].GetPointer();
        ApplyColor(*lineBuffer, parameters, state, 1);
    }
    const auto applyLineColor = [&] {
        if (dimensionColor != nullptr) {
            WriteColor(*lineBuffer, state, dimensionColor, 0);
        } else {
            ApplyColor(*lineBuffer, parameters, state, 0);
        }
    };

    if (hasLine) {
        float length = 0.0f;
        std::uint8_t textInside = 0;
        // Measured before the arrows, which choose their side by these results.
        ComputeValueSpan(length, textInside);
        const double s0 = startArrow.IsNull() ? 0.0 : DrawLineEndArrow(*lineBuffer, parameters, state, length,
                                                                       textInside, 0);
        const double s1 = endArrow.IsNull() ? 0.0 : DrawLineEndArrow(*lineBuffer, parameters, state, length,
                                                                     textInside, 1);
        // Written after the arrows, because an arrow can carry a colour of its own that must not
        // run on into the line.
        applyLineColor();
        const bool bothExtensionLines = !firstExtensionLine.IsNull() && firstExtensionLine->points.Size() > 1 &&
                                        !secondExtensionLine.IsNull() && secondExtensionLine->points.Size() > 1;
        if (curveSource) {
            DrawCurveLine(*lineBuffer, *storedLine);
        } else if (dimensionType == kTypeAngle && bothExtensionLines && !(fromDatum != 0 && ExtensionLinesParallel())) {
            DrawAngleArcs(*lineBuffer, state);
        } else {
            DrawStraightLine(*lineBuffer, parameters, state, s0, s1, firstFrame, secondFrame, anchor, maxAngle,
                             textDegrees, storedLine);
        }
    }

    if (leaderPoints.Size() > 1) {
        applyLineColor();
        if (!leaderArrow.IsNull()) {
            Point2 d(leaderPoints[1].x - leaderPoints[0].x, leaderPoints[1].y - leaderPoints[0].y);
            Vector2NormalizeIfNonZero(d);
            PushArrowMatrix(state, d, leaderPoints[0]);
            (void)leaderArrow->Draw(*lineBuffer, state, size);
            state.PopMatrix();
        }
        std::vector<Point2> leader = ToVector(leaderPoints);
        const bool noExtraPoint = hasTextAngle == 0 ||
                                  (fromDatum != 0 && (dimensionType == kTypeDiameter || dimensionType == kTypeRadius)) ||
                                  lineKind == 2;
        if (!noExtraPoint) {
            double move = textOffsetAlong;
            if (std::fabs(textOffsetAlong) >= kTolerance) {
                // A real offset is replaced by the width of the text, so the leader runs along the
                // whole value. With a width of 20 the piece is 20 long, or -20, hence backwards,
                // for placement 2 on a type other than 0.
                move = textPlacement == 2 && dimensionType != 0 ? -valueTextWidth : valueTextWidth;
            }
            const Point2& tail = leader.back();
            leader.push_back(Point2(tail.x + move * std::cos(textAngle), tail.y + move * std::sin(textAngle)));
        }
        if (dimensionType == kTypeAngle) {
            // The first leg of an angle's leader follows the circle about the arc centre; the next
            // leg, if there is one, is straight.
            DrawArc2d(*lineBuffer, state, arcCenter, leader[0], leader[1], true, false, kArcStepDegrees);
            if (leader.size() > 2) {
                DrawPlaneLine(*lineBuffer, state, &leader[1], 2);
            }
        } else {
            DrawPlaneLine(*lineBuffer, state, leader);
        }
    }

    state.PopMatrix();
    SetTextsDue(0);
}

// Decides between arcs and a straight line for an angle. Missing or too short lines answer false,
// but a line whose first two points coincide has no direction and counts as parallel.
bool RkKRiCADDimension::ExtensionLinesParallel() const {
    if (firstExtensionLine.IsNull() || secondExtensionLine.IsNull() || firstExtensionLine->points.Size() < 2 ||
        secondExtensionLine->points.Size() < 2) {
        return false;
    }
    const AlignedPoint2Array& a = firstExtensionLine->points;
    const AlignedPoint2Array& b = secondExtensionLine->points;
    Point2 u(a[1].x - a[0].x, a[1].y - a[0].y);
    Point2 v(b[1].x - b[0].x, b[1].y - b[0].y);
    if (!Vector2NormalizeIfNonZero(u) || !Vector2NormalizeIfNonZero(v)) {
        return true;
    }
    // For unit vectors the cross product is the sine of the angle between them; the absolute value
    // lets opposite directions count as parallel too.
    return std::fabs(u.x * v.y - u.y * v.x) < kTolerance;
}

// Relies on the caller for at least two line points, and uses just the first two.
void RkKRiCADDimension::DrawAngleArcs(RkMarkupTessData& buffer, RkKGraphicState& state) const {
    const Point2& first = linePoints[0];
    const Point2& second = linePoints[1];
    DrawArc2d(buffer, state, arcCenter, first, second, true, false, kArcStepDegrees);
    if (extendArc == 0) {
        return;
    }
    // The extension arc runs from the dimension arc's end nearest the value
    // out to it.
    if (arrowPlacement == 2 && textOffsetAlong < 0.0f) {
        // The order of the two points sets the way the arc sweeps. With the centre at (0, 0),
        // second at (1, 0) and the extension point at (0, -1) the product is -1, so the arc starts
        // at the extension point and ends at second.
        if (Cross(arcCenter, second, arcExtensionPoint) < 0.0) {
            DrawArc2d(buffer, state, arcCenter, arcExtensionPoint, second, true, false, kArcStepDegrees);
        } else {
            DrawArc2d(buffer, state, arcCenter, second, arcExtensionPoint, true, false, kArcStepDegrees);
        }
    } else if (arrowPlacement == 2) {
        DrawArc2d(buffer, state, arcCenter, arcExtensionPoint, first, true, false, kArcStepDegrees);
    } else if (textOffsetAlong < 0.0f) {
        DrawArc2d(buffer, state, arcCenter, arcExtensionPoint, first, true, false, kArcStepDegrees);
    } else {
        DrawArc2d(buffer, state, arcCenter, second, arcExtensionPoint, true, false, kArcStepDegrees);
    }
}

void RkKRiCADDimension::DrawStraightLine(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                         RkKGraphicState& state, double s0, double s1, RkKRiFrame& firstFrame,
                                         const RkKRiFrame& secondFrame, const Point2& anchor, double rotationDegrees,
                                         double textDegrees, const RkDimLine* stored) {
    std::vector<Point2> line = ToVector(linePoints);
    const std::size_t last = line.size() - 1;
    if (!(std::fabs(s0) < kTolerance && std::fabs(s1) < kTolerance)) {
        // Both directions are taken before either end moves, since on a two-point line each end is
        // the other's neighbour. Setbacks of 3 turn a line from x = 0 to 20 into one from 3 to 17.
        Point2 u0(line[1].x - line[0].x, line[1].y - line[0].y);
        Point2 u1(line[last - 1].x - line[last].x, line[last - 1].y - line[last].y);
        Vector2NormalizeIfNonZero(u0);
        Vector2NormalizeIfNonZero(u1);
        line[0].x += s0 * u0.x;
        line[0].y += s0 * u0.y;
        line[last].x += s1 * u1.x;
        line[last].y += s1 * u1.y;
    }
    // A reference to the caller's frame: after the union it covers both values, also for the
    // caller.
    RkKRiFrame& united = firstFrame;
    united.Unite(secondFrame);
    RkMarkup* source = GetSourceMarkup().GetPointer();
    if (source != nullptr) {
        // An empty frame (no value drawn) has no extent.
        source->frameWidth = std::max(0.0f, united.GetWidth());
        source->frameHeight = std::max(0.0f, FrameHeight(united));
    }
    // The frame's contour is taken in the markup plane (the text matrix
    // without the placement), so the crossings are plane points.
    RkKGraphicState plane;
    // The same two steps in the same order as when the values were drawn; otherwise the contour
    // would not lie where the text does.
    ApplyValueRotation(plane, anchor, rotationDegrees);
    ApplyValueFrame(plane, anchor, textDegrees);
    RkKRiFrame::PointList crossings;
    const bool clipped = united.IsValid() &&
                         united.IntersectSegment(Point3(line[0].x, line[0].y, 0.0), Point3(line[1].x, line[1].y, 0.0),
                                                 crossings, plane, parameters, true, false, true, false);
    // Two crossings mean that the line passes right through the frame. A line from x = 3 to 17
    // crossed at 7 and 13 is drawn as 3 to 7 and 13 to 17. With any other number the line is not
    // cut. The crossings must come in order from line[0], and just the first segment is tested.
    if (clipped && crossings.size == 2) {
        const Point2 before[2] = {line[0], Point2(crossings.data[0].x, crossings.data[0].y)};
        DrawPlaneLine(buffer, state, before, 2);
        // The points past the first segment belong to the second part.
        std::vector<Point2> after(line.begin() + 1, line.end());
        after.insert(after.begin(), Point2(crossings.data[1].x, crossings.data[1].y));
        DrawPlaneLine(buffer, state, after);
        return;
    }
    // Reached just when the text did not cut the line. A stored value of 16 draws nothing, 4 the
    // half from the middle to the second point, 8 the half from the first point to the middle, and
    // anything else or no stored line the whole. The middle is that of the trimmed first segment.
    const std::uint32_t radiusMode = stored != nullptr ? stored->lineCountValue : 0;
    const Point2 mid((line[0].x + line[1].x) / 2.0, (line[0].y + line[1].y) / 2.0);
    if (radiusMode == 16) {
        return;
    }
    if (radiusMode == 4) {
        const Point2 half[2] = {mid, line[1]};
        DrawPlaneLine(buffer, state, half, 2);
    } else if (radiusMode == 8) {
        const Point2 half[2] = {line[0], mid};
        DrawPlaneLine(buffer, state, half, 2);
    } else {
        DrawPlaneLine(buffer, state, line);
    }
}

void RkKRiCADDimension::DrawCurveLine(RkMarkupTessData& buffer, const RkDimLine& stored) {
    RkCurve* curve = dynamic_cast<RkCurve*>(stored.extraReference.GetPointer());
    // A reference that is no curve, a failed tessellation or fewer than two points leaves the
    // buffer untouched and reports nothing.
    if (curve == nullptr) {
        return;
    }
    RkGraphicParameters request;
    if (curve->GetTessellation(request) != 0) {
        return;
    }
    const RkWireframeTessData* wire = dynamic_cast<const RkWireframeTessData*>(request.Auxiliary.GetPointer());
    if (wire == nullptr || wire->GetNumberOfPoints() < 2 || wire->GetCoordinates() == nullptr) {
        return;
    }
    // The tessellation is in model coordinates: written as it is, outside
    // the placement.
    const float* xyz = wire->GetCoordinates();
    buffer.BeginPolyLine();
    for (std::uint32_t i = 0; i < wire->GetNumberOfPoints(); ++i) {
        // Three floats per point in one run: point 2 is read from places 6, 7 and 8.
        buffer.AddPolyLinePoint(Point3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]));
    }
    buffer.EndPolyLine();
}
